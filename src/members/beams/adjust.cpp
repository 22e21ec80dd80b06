#include "members/beams/adjust.hpp"

#include <cmath>
#include <numbers>
#include <string>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "geometry/eccentricity.hpp"
#include "members/beams/context.hpp"

namespace structifc {
namespace {

constexpr double kPi = std::numbers::pi;

// The width of a beam: field 1 of its section string.
double widthOf(const Fields& f) {
  const std::string& shapeValue = f.text(9, "section string");
  const std::vector<std::string> paras = splitSection(shapeValue);
  try {
    return sectionField(paras, 1, shapeValue);
  } catch (const Error&) {
    detail::rethrowIn(f.where(9, "section string"));
  }
}

std::string jointLabel(const Record& beam, const Value& jt, const Record& b) {
  return Fields(beam, "beam").label() + " at joint " + text(jt) + " with " +
         Fields(b, "beam").label();
}

std::string point(const Vector& p) { return "(" + formatReal(p.x) + ", " + formatReal(p.y) + ")"; }

}  // namespace

JointEnd adjustOneJt(const JointInput& in) {
  // Beams square to each other within this reach the far face by the extension alone.
  constexpr double kRightAngleTol = 0.001;

  const Fields f(in.beam, "beam");
  const Fields fb(in.b, "beam");
  const bool atStart = f.at(3, "start joint") == in.jt;

  Vector v00 = in.v0;
  Vector v11 = in.v1;
  Vector p = in.p1;
  if (!atStart) {
    v00 = -in.v0;
    p = in.p2;
  }
  if (fb.at(3, "start joint") != in.jt) v11 = -in.v1;

  const std::string where = jointLabel(in.beam, in.jt, in.b);
  if (v00 == Vector())
    throw GeometryError(where + ": the beam has zero length, both ends at " + point(in.p1));
  if (v11 == Vector())
    throw GeometryError(where + ": " + fb.label() + " has zero length");

  const double angle = v11.getAngle(v00);
  const double sinA = std::sin(angle);
  const double tanA = std::tan(angle);
  if (sinA == 0.0 || tanA == 0.0)
    throw ZeroDivisionError(where + ": " + fb.label() +
                            " lies along this beam (angle 0), the end offset divides by "
                            "sin(angle) = 0");

  const double offset0 = in.w * 0.5 + in.ecc * sinA;
  const double halfWidthRun = std::abs(in.w0 * 0.5 / tanA);
  const double offset = offset0 / sinA + halfWidthRun;

  JointEnd out;
  const Vector moved = p + unit(v00) * -offset;
  out.x = moved.x;
  out.y = moved.y;
  out.angle = angle;

  if (std::abs(angle - kPi / 2) > kRightAngleTol) {
    double ang = DraftVecUtils::angle(v00, v11);
    if (ang < 0) ang += 2 * kPi;
    const Vector yAxis(0, 1, 0);
    Vector np;
    if (atStart) {
      out.pp = Vector(0, 0, halfWidthRun);
      np = DraftVecUtils::rotate(Vector(0, 0, 1), -(ang - kPi / 2), yAxis);
    } else {
      out.pp = Vector(0, 0, in.v0.Length() + offset0 / sinA);
      np = DraftVecUtils::rotate(Vector(0, 0, -1), -(ang - kPi / 2), yAxis);
    }
    // Past a half turn the rotated normal points out of the beam; turn it back in.
    if (ang > kPi) np = -np;
    out.np = np;
  }
  return out;
}

AdjustedEnds adjustBeam(const Record& beam, const JointBeams& connectBeams) {
  const Fields f(beam, "beam");
  AdjustedEnds r;
  r.x1 = f.number(5, "x1");
  r.y1 = f.number(6, "y1");
  r.x2 = f.number(7, "x2");
  r.y2 = f.number(8, "y2");

  const Vector p1(r.x1, r.y1, 0);
  const Vector p2(r.x2, r.y2, 0);
  const Vector v0 = p2 - p1;
  const double w0 = widthOf(f);

  double angle1 = 0.0, angle2 = 0.0;
  for (const auto& [jt, b] : connectBeams) {
    const Fields fb(b, "beam");
    double w = 0.0;
    Vector v1;
    try {
      w = widthOf(fb);
      v1 = Vector(fb.number(7, "x2") - fb.number(5, "x1"), fb.number(8, "y2") - fb.number(6, "y1"),
                  0);
    } catch (const Error&) {
      detail::rethrowIn(jointLabel(beam, jt, b));
    }

    double ecc = 0.0;
    if (f.number(2, "eccentricity") != 0 || fb.number(2, "eccentricity") != 0)
      ecc = reviseEcc(beam, b, jt, "beam");

    const JointEnd e = adjustOneJt({.beam = beam,
                                    .p1 = p1,
                                    .p2 = p2,
                                    .v0 = v0,
                                    .w0 = w0,
                                    .jt = jt,
                                    .b = b,
                                    .w = w,
                                    .v1 = v1,
                                    .ecc = ecc});
    if (jt == f.at(3, "start joint")) {
      r.x1 = e.x;
      r.y1 = e.y;
      r.p_plane1 = e.pp;
      r.v_plane1 = e.np;
      angle1 = e.angle;
    } else {
      r.x2 = e.x;
      r.y2 = e.y;
      r.p_plane2 = e.pp;
      r.v_plane2 = e.np;
      angle2 = e.angle;
    }
  }

  const auto listed = [&](const Value& joint) {
    for (const auto& entry : connectBeams)
      if (entry.first == joint) return true;
    return false;
  };
  const double adjustedLength = (Vector(r.x2, r.y2, 0) - Vector(r.x1, r.y1, 0)).Length();
  if (r.p_plane1 && listed(f.at(3, "start joint")))
    r.p_plane1 = Vector(0, 0, std::abs(w0 * 0.5 / std::tan(angle1)));
  // The end plane keeps its place relative to the end joint when the start moved too.
  if (r.p_plane2 && listed(f.at(4, "end joint")))
    r.p_plane2 = Vector(0, 0, adjustedLength - std::abs(w0 * 0.5 / std::tan(angle2)));
  return r;
}

}  // namespace structifc
