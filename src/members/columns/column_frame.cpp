/*
 * Works out where a column stands, how its section is turned in plan and how long it is. The
 * record overload decodes its input and then defers to the decoded one.
 */
#include "members/columns/column_frame.hpp"

#include <numbers>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/record_tables.hpp"

namespace structifc {

ColumnFrame columnFrame(const ColumnRecord& column, const FloorRecord& floor) {
  const double theta = column.rotation * std::numbers::pi / 180.0;
  const Vector vx = unit(DraftVecUtils::rotate(Vector(1, 0, 0), theta));
  const Vector vy = unit(DraftVecUtils::rotate(Vector(0, 1, 0), theta));
  // With rotation 90, eccX 100 and eccY 0 the offset is (0, 100, 0); storey height 3000, hDiffB
  // -500 and hDiff 200 give the length 3700.
  return ColumnFrame{
      .base = Vector(column.x, column.y, column.hDiffB),
      .offset = vx * column.eccX + vy * column.eccY,
      .vx = vx,
      .length = floor.storeyHeight - column.hDiffB + column.hDiff,
  };
}

ColumnFrame columnFrame(const Record& column, const Record& stdFlr) {
  const ColumnRecord c = decodeColumn(column);
  try {
    return columnFrame(c, decodeFloor(stdFlr));
  } catch (Error& e) {
    e.within(memberLabel(tables::column, c.id));
    throw;
  }
}

}  // namespace structifc
