#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/messages.hpp"
#include "core/record_tables.hpp"
#include "geometry/eccentricity.hpp"
#include "geometry/joint_limits.hpp"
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

// The plan positions and width of a wall.
struct WallAxis {
  Vector p1;
  Vector p2;
  double width = 0.0;
  Vector v() const { return p2 - p1; }
};

WallAxis axisOf(const WallPlan& w) {
  return {Vector(w.x1, w.y1, 0.0), Vector(w.x2, w.y2, 0.0), w.width};
}

std::string coincideAt(const WallAxis& a) {
  return "its ends coincide at (" + formatReal(a.p1.x) + ", " + formatReal(a.p1.y) + ")";
}

// The fields of the wall's record that reviseEcc reads, in the wall table's places.
Record positional(const WallPlan& w) {
  Record r(tables::wall["width"].index + 1);
  r[tables::wall["id"].index] = w.id;
  r[tables::wall["eccentricity"].index] = w.ecc;
  r[tables::wall["joint1"].index] = w.joint1;
  r[tables::wall["joint2"].index] = w.joint2;
  r[tables::wall["x1"].index] = w.x1;
  r[tables::wall["y1"].index] = w.y1;
  r[tables::wall["x2"].index] = w.x2;
  r[tables::wall["y2"].index] = w.y2;
  r[tables::wall["width"].index] = w.width;
  return r;
}

// An arc wall's face at the joint runs along its tangent there, not along its chord: the
// plan of `arc` with its far end moved onto that tangent, one unit from the joint.
WallPlan tangentPlan(WallPlan arc, const Record& record, const Value& jt) {
  const Fields f(record, tables::wall);
  const Vector centre(f.number(tables::wall["x0"]), f.number(tables::wall["y0"]), 0.0);
  const bool atEnd1 = arc.joint1 == jt;
  const Vector end = atEnd1 ? Vector(arc.x1, arc.y1, 0.0) : Vector(arc.x2, arc.y2, 0.0);
  const Vector other = atEnd1 ? Vector(arc.x2, arc.y2, 0.0) : Vector(arc.x1, arc.y1, 0.0);
  const Vector radius = end - centre;
  if (radius.Length() == 0.0)
    throw GeometryError(memberLabel(tables::wall, arc.id) + " at joint " + text(jt) +
                        ": the arc's end lies on its centre");
  Vector tangent = unit(Vector(0.0, 0.0, 1.0).cross(radius));
  if (tangent.dot(other - end) < 0.0) tangent = -tangent;
  const Vector far = end + tangent;
  if (atEnd1) {
    arc.x2 = far.x;
    arc.y2 = far.y;
  } else {
    arc.x1 = far.x;
    arc.y1 = far.y;
  }
  return arc;
}

bool isArc(const Record& wall) {
  constexpr std::size_t flag = tables::wall["arcFlag"].index;
  return wall.size() > flag && wall[flag].is_number() && wall[flag].as_real() < 0.0;
}

// Distance from the wall axis, along the axis, from an extended end back to the point
// where the mitre starts: the half width seen obliquely.
double mitreSetback(double w0, double angle) {
  return std::abs((w0 / 2.0) / std::tan(angle));
}

}  // namespace

WallEnds adjustWallByWall(const WallPlan& wall, const JointWalls& connectWalls) {
  const Value& jt1 = wall.joint1;
  const double ecc0 = wall.ecc;
  const WallAxis axis = axisOf(wall);
  const Vector v0 = axis.v();
  const double w0 = axis.width;

  WallEnds out{axis.p1.x, axis.p1.y, {}, {}, axis.p2.x, axis.p2.y, {}, {}};
  double angle1 = 0.0;
  double angle2 = 0.0;
  if (!connectWalls.empty() && v0.Length() == 0.0) throw GeometryError(coincideAt(axis));

  bool told1 = false, told2 = false;
  for (const auto& [jt, other] : connectWalls) {
    const bool arc = isArc(other);
    WallPlan g = readWallPlan(Fields(other, tables::wall));
    if (arc) g = tangentPlan(g, other, jt);
    const WallAxis adjoining = axisOf(g);
    const double w = adjoining.width;
    const Vector v1 = adjoining.v();
    if (v1.Length() == 0.0)
      throw GeometryError(memberLabel(tables::wall, g.id) + " at joint " + text(jt) + ": " +
                          coincideAt(adjoining));
    const double ecc1 = g.ecc;

    // Both directions point away from the joint.
    const bool atEnd1 = jt == jt1;
    const Vector v00 = atEnd1 ? v0 : -v0;
    const Vector p = atEnd1 ? axis.p1 : axis.p2;
    const Vector v11 = g.joint1 == jt ? v1 : -v1;
    const double angle = v11.getAngle(v00);
    if (angle < kInLineTol || angle > kPi - kInLineTol) continue;

    const double ecc =
        (ecc0 != 0.0 || ecc1 != 0.0)
            ? reviseEcc(positional(wall), arc ? positional(g) : other.get(), jt, "wall")
            : 0.0;
    const double offset0 = w / 2.0 + ecc * std::sin(angle);
    const double offset = offset0 / std::sin(angle) + mitreSetback(w0, angle);
    // Walls folding back onto each other would run on far past the joint.
    const double reach = kMaxEndMoveWidths * std::max(w, w0);
    if (std::abs(offset) > reach) {
      // Once per end: a joint of many walls would say it for every pair.
      bool& told = atEnd1 ? told1 : told2;
      if (!told)
        message(foldBackMessage(memberLabel(tables::wall, wall.id) + " at joint " + text(jt) +
                                    " with " + memberLabel(tables::wall, g.id),
                                "wall", angle, std::abs(offset), std::max(w, w0)));
      told = true;
      continue;
    }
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
  const Value& jt2 = wall.joint2;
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

WallEnds adjustWallByWall(const Record& wall, const JointWalls& connectWalls) {
  const Fields f(wall, tables::wall);
  const WallPlan plan = readWallPlan(f);
  try {
    return adjustWallByWall(plan, connectWalls);
  } catch (Error& e) {
    e.within(f.label());
    throw;
  }
}

}  // namespace structifc
