#include "members/columns/column_frame.hpp"

#include <numbers>

#include "core/fields.hpp"

namespace structifc {

ColumnFrame columnFrame(const Record& column, const Record& stdFlr) {
  const Fields f(column, "column");
  const double eccx = f.number(2, "eccentricity x");
  const double eccy = f.number(3, "eccentricity y");
  const double x1 = f.number(5, "x");
  const double y1 = f.number(6, "y");
  const double rotation = f.number(8, "rotation");
  const double hDiffB = f.number(9, "base height");
  const double hDiff = f.number(12, "top height difference");
  const double flrHeight = Fields(stdFlr, "standard floor", 0).number(1, "storey height");

  const double theta = rotation * std::numbers::pi / 180.0;
  const Vector vx = unit(DraftVecUtils::rotate(Vector(1, 0, 0), theta));
  const Vector vy = unit(DraftVecUtils::rotate(Vector(0, 1, 0), theta));
  return ColumnFrame{
      .base = Vector(x1, y1, hDiffB),
      .offset = vx * eccx + vy * eccy,
      .vx = vx,
      .length = flrHeight - hDiffB + hDiff,
  };
}

}  // namespace structifc
