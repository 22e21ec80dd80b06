#include <cmath>
#include <numbers>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "geometry/eccentricity.hpp"
#include "members/walls/adjust_wall.hpp"

namespace structifc {
namespace {

constexpr double kPi = std::numbers::pi;
// rad: a joint this close to square is reached by the extension alone, without a mitre.
constexpr double kRightAngleTol = 0.001;
// rad: walls this close to continuing each other (or folding back) have no face to reach;
// the extension would divide by a sine of (nearly) zero.
constexpr double kInLineTol = 0.001;

// What one joint does to the end of the wall that meets it.
struct JointEnd {
  double x = 0.0;
  double y = 0.0;
  std::optional<Vector> pp;
  std::optional<Vector> np;
  double angle = 0.0;
};

// The plan positions and width of a wall record.
struct WallAxis {
  Vector p1;
  Vector p2;
  double width = 0.0;
  Vector v() const { return p2 - p1; }
};

WallAxis readAxis(const Fields& f) {
  return {Vector(f.number(6, "x1"), f.number(7, "y1"), 0.0),
          Vector(f.number(8, "x2"), f.number(9, "y2"), 0.0), f.number(10, "width")};
}

void requireLength(const Fields& f, const WallAxis& a, const std::string& context) {
  if (a.v().Length() == 0.0)
    throw GeometryError(f.label() + context + ": its ends coincide at (" + formatReal(a.p1.x) +
                        ", " + formatReal(a.p1.y) + ")");
}

// Distance from the wall axis, along the axis, from an extended end back to the point
// where the mitre starts: the half width seen obliquely.
double mitreSetback(double w0, double angle) {
  return std::abs((w0 / 2.0) / std::tan(angle));
}

}  // namespace

WallEnds adjustWallByWall(const Record& wall, const JointWalls& connectWalls) {
  const Fields f(wall, "wall");
  const Value& jt1 = f.at(4, "joint 1");
  const double ecc0 = f.number(2, "eccentricity");
  const WallAxis axis = readAxis(f);
  const Vector v0 = axis.v();
  const double w0 = axis.width;

  WallEnds out{axis.p1.x, axis.p1.y, {}, {}, axis.p2.x, axis.p2.y, {}, {}};
  double angle1 = 0.0;
  double angle2 = 0.0;
  if (!connectWalls.empty()) requireLength(f, axis, "");

  for (const auto& [jt, other] : connectWalls) {
    const Fields g(other, "wall");
    const WallAxis adjoining = readAxis(g);
    const double w = adjoining.width;
    const Vector v1 = adjoining.v();
    requireLength(g, adjoining, " (joined to " + f.label() + " at joint " + text(jt) + ")");
    const double ecc1 = g.number(2, "eccentricity");

    // Both directions point away from the joint.
    const bool atEnd1 = jt == jt1;
    const Vector v00 = atEnd1 ? v0 : -v0;
    const Vector p = atEnd1 ? axis.p1 : axis.p2;
    const Vector v11 = g.at(4, "joint 1") == jt ? v1 : -v1;
    const double angle = v11.getAngle(v00);
    if (angle < kInLineTol || angle > kPi - kInLineTol) continue;

    const double ecc = (ecc0 != 0.0 || ecc1 != 0.0) ? reviseEcc(wall, other, jt, "wall") : 0.0;
    const double offset0 = w / 2.0 + ecc * std::sin(angle);
    const double offset = offset0 / std::sin(angle) + mitreSetback(w0, angle);
    const Vector moved = p + unit(v00) * -offset;

    JointEnd end{moved.x, moved.y, {}, {}, angle};
    if (std::abs(angle - kPi / 2.0) > kRightAngleTol) {
      double ang = DraftVecUtils::angle(v00, v11);
      if (ang < 0.0) ang += 2.0 * kPi;
      // The normal is square to the adjoining wall and points back into this one.
      const Vector zAxis(0.0, 0.0, 1.0);
      if (atEnd1) {
        end.pp = Vector(-v0.Length() / 2.0 + mitreSetback(w0, angle), 0.0, 0.0);
        end.np = DraftVecUtils::rotate(Vector(1.0, 0.0, 0.0), ang - kPi / 2.0, zAxis);
      } else {
        end.pp = Vector(v0.Length() / 2.0 - mitreSetback(w0, angle), 0.0, 0.0);
        end.np = DraftVecUtils::rotate(Vector(-1.0, 0.0, 0.0), ang - kPi / 2.0, zAxis);
      }
      if (ang > kPi) end.np = -*end.np;
    }

    if (atEnd1) {
      out.x1 = end.x;
      out.y1 = end.y;
      out.p_plane1 = end.pp;
      out.v_plane1 = end.np;
      angle1 = end.angle;
    } else {
      out.x2 = end.x;
      out.y2 = end.y;
      out.p_plane2 = end.pp;
      out.v_plane2 = end.np;
      angle2 = end.angle;
    }
  }

  // The plane points move with the middle of the wall, which the extensions shifted.
  const double length = Vector(out.x2 - out.x1, out.y2 - out.y1, 0.0).Length();
  bool listed1 = false;
  bool listed2 = false;
  const Value& jt2 = f.at(5, "joint 2");
  for (const auto& entry : connectWalls) {
    listed1 = listed1 || entry.first == jt1;
    listed2 = listed2 || entry.first == jt2;
  }
  if (listed1 && out.p_plane1)
    out.p_plane1 = Vector(-length / 2.0 + mitreSetback(w0, angle1), 0.0, 0.0);
  if (listed2 && out.p_plane2)
    out.p_plane2 = Vector(length / 2.0 - mitreSetback(w0, angle2), 0.0, 0.0);
  return out;
}

}  // namespace structifc
