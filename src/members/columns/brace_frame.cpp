#include "members/columns/brace_frame.hpp"

#include <numbers>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/record_tables.hpp"

namespace structifc {

BraceEnds braceEnds(const BraceRecord& brace, const FloorRecord& floor) {
  const double h1 = brace.hDiff1 == 1.0 ? floor.storeyHeight : brace.hDiff1;
  const double h2 = brace.hDiff2 == 1.0 ? floor.storeyHeight : brace.hDiff2;
  return BraceEnds{
      .start = Vector(brace.x1 + brace.eccX1, brace.y1 + brace.eccY1, h1 + brace.zDiff1),
      .end = Vector(brace.x2 + brace.eccX2, brace.y2 + brace.eccY2, h2 + brace.zDiff2),
      .rotation = brace.rotation * std::numbers::pi / 180.0,
  };
}

BraceEnds braceEnds(const Record& brace, const Record& stdFlr) {
  const BraceRecord b = decodeBrace(brace);
  try {
    return braceEnds(b, decodeFloor(stdFlr));
  } catch (Error& e) {
    e.within(memberLabel(tables::brace, b.id));
    throw;
  }
}

Vector braceRefDirection(const Vector& axis, double theta) {
  const Vector along = unit(axis);
  const Vector vx = DraftVecUtils::rotate(Vector(1, 0, 0), theta, along);
  if (unit(vx).cross(along).Length() >= kRefParallelSine) return vx;
  // A brace along x: the turned y axis is square to it, so the section keeps a frame that
  // turns with the rotation as for any other brace.
  return DraftVecUtils::rotate(Vector(0, 1, 0), theta, along);
}

}  // namespace structifc
