#include "members/columns/brace_frame.hpp"

#include <numbers>

#include "core/fields.hpp"

namespace structifc {

BraceEnds braceEnds(const Record& brace, const Record& stdFlr) {
  const Fields f(brace, "brace");
  const double eccx1 = f.number(4, "eccentricity x1");
  const double eccy1 = f.number(5, "eccentricity y1");
  const double eccx2 = f.number(6, "eccentricity x2");
  const double eccy2 = f.number(7, "eccentricity y2");
  const double hDiff1 = f.number(8, "height code 1");
  const double hDiff2 = f.number(9, "height code 2");
  const double rotation = f.number(10, "rotation");
  const double x1 = f.number(11, "x1");
  const double y1 = f.number(12, "y1");
  const double x2 = f.number(13, "x2");
  const double y2 = f.number(14, "y2");
  f.at(18, "height offset 1");
  f.at(19, "height offset 2");
  // Ends on the same reference share one level: their offsets do not apply.
  const bool sameReference = f.at(2, "end reference 1") == f.at(3, "end reference 2");
  const double zDiff1 = sameReference ? 0.0 : f.number(18, "height offset 1");
  const double zDiff2 = sameReference ? 0.0 : f.number(19, "height offset 2");
  const double flrHeight = Fields(stdFlr, "standard floor", 0).number(1, "storey height");

  const double h1 = hDiff1 == 1.0 ? flrHeight : hDiff1;
  const double h2 = hDiff2 == 1.0 ? flrHeight : hDiff2;
  return BraceEnds{
      .start = Vector(x1 + eccx1, y1 + eccy1, h1 + zDiff1),
      .end = Vector(x2 + eccx2, y2 + eccy2, h2 + zDiff2),
      .rotation = rotation * std::numbers::pi / 180.0,
  };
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
