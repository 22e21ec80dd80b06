/*
 * Shifts the plan ends of a beam or wall sideways onto its real centre line and measures how far
 * an end lies from the crossing with another shifted line. The record overloads choose a field
 * table from the type word, read a PlanLine and hand it to the overloads that work on plain
 * points. Errors thrown by the geometry pick up the joint and member labels as they pass back out.
 */
#include "geometry/eccentricity.hpp"

#include <cmath>
#include <string>
#include <tuple>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/record_tables.hpp"

namespace structifc {
namespace {

// Beams and walls name their plan ends and their shift alike; only the indices differ.
struct PlanFields {
  const FieldSpec &x1, &y1, &x2, &y2, &ecc;
};
constexpr PlanFields kBeamPlan{tables::beam["x1"], tables::beam["y1"], tables::beam["x2"],
                               tables::beam["y2"], tables::beam["eccentricity"]};
constexpr PlanFields kWallPlan{tables::wall["x1"], tables::wall["y1"], tables::wall["x2"],
                               tables::wall["y2"], tables::wall["eccentricity"]};

PlanLine planLineOf(const Fields& f, const PlanFields& p) {
  return {.x1 = f.number(p.x1),
          .y1 = f.number(p.y1),
          .x2 = f.number(p.x2),
          .y2 = f.number(p.y2),
          .ecc = f.number(p.ecc)};
}

const RecordTable& tableOf(std::string_view type) {
  return type == "beam" ? tables::beam : tables::wall;
}

// The table's address tells the kind, so f has to be built on tables::beam or tables::wall itself;
// anything that is not the beam table is read with the wall's fields.
PlanLine planLine(const Fields& f) {
  return planLineOf(f, &f.table() == &tables::beam ? kBeamPlan : kWallPlan);
}

const Value& startJoint(const Fields& f) {
  return &f.table() == &tables::beam ? f.at(tables::beam["joint1"]) : f.at(tables::wall["joint1"]);
}

}  // namespace

std::pair<double, double> findIntersection(double x1, double y1, double x2, double y2, double x3,
                                           double y3, double x4, double y4) {
  // The determinant is the cross product of the two directions. For (0, 0)-(10, 0) and (4, -5)-(4,
  // 5) it is 100, a is 0 and b is 40, which gives the crossing (4, 0).
  const double d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
  if (d == 0.0)
    throw ZeroDivisionError("the lines through (" + formatReal(x1) + ", " + formatReal(y1) + ")-(" +
                            formatReal(x2) + ", " + formatReal(y2) + ") and (" + formatReal(x3) +
                            ", " + formatReal(y3) + ")-(" + formatReal(x4) + ", " + formatReal(y4) +
                            ") are parallel (determinant 0)");
  const double a = x1 * y2 - y1 * x2;
  const double b = x3 * y4 - y3 * x4;
  const double px = (a * (x3 - x4) - (x1 - x2) * b) / d;
  const double py = (a * (y3 - y4) - (y1 - y2) * b) / d;
  return {px, py};
}

std::pair<Vector, Vector> centLineOffset(const PlanLine& l) {
  const Vector p1(l.x1, l.y1, 0.0);
  const Vector p2(l.x2, l.y2, 0.0);
  // Up crossed with the direction points left of end 1 -> end 2: for (0, 0)-(10, 0) it is (0, 10,
  // 0), scaled to (0, 1, 0), so ecc = 50 moves both ends to y = 50.
  Vector vv = Vector(0.0, 0.0, 1.0).cross(p2 - p1);
  try {
    vv.normalize();
  } catch (const GeometryError&) {
    throw GeometryError("both ends at (" + formatReal(l.x1) + ", " + formatReal(l.y1) +
                        "), the centre line has no direction");
  }
  return {p1 + vv * l.ecc, p2 + vv * l.ecc};
}

std::pair<Vector, Vector> getCentLineOffset(const Record& element, std::string_view type) {
  const Fields f(element, tableOf(type));
  const PlanLine line = planLine(f);
  try {
    return centLineOffset(line);
  } catch (Error& e) {
    e.within(f.label());
    throw;
  }
}

double reviseEcc(const std::pair<Vector, Vector>& target,
                 const std::pair<Vector, Vector>& reference, bool atStart) {
  // The crossing lies on the target's own shifted centre line, so v is parallel or opposite
  // to v0 up to rounding.
  constexpr double kSameDirectionTol = 0.05;

  const auto& [p1, p2] = target;
  const auto& [p3, p4] = reference;
  const Vector p = atStart ? p1 : p2;
  // Points from the chosen end into the member, whichever end that is, so one sign test serves
  // both.
  const Vector v0 = atStart ? p2 - p1 : p1 - p2;

  double x = 0.0, y = 0.0;
  try {
    std::tie(x, y) = findIntersection(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y);
  } catch (const ZeroDivisionError& e) {
    throw ZeroDivisionError(std::string("the shifted centre lines do not cross: ") + e.what());
  }
  const Vector v = Vector(x, y, 0.0) - p;
  // With the start at (0, 0) and the far end at (10, 0), a crossing at x = 4 gives angle 0 and -4,
  // one at x = -3 gives angle pi and 3. A crossing exactly on the end makes v zero, for which
  // getAngle returns 0.
  if (std::abs(v.getAngle(v0)) < kSameDirectionTol) return -v.Length();
  return v.Length();
}

double reviseEcc(const Record& target, const Record& reference, const Value& jt,
                 std::string_view type) {
  try {
    const std::pair<Vector, Vector> t = getCentLineOffset(target, type);
    const std::pair<Vector, Vector> r = getCentLineOffset(reference, type);
    const bool atStart = jt == startJoint(Fields(target, tableOf(type)));
    return reviseEcc(t, r, atStart);
  } catch (Error& e) {
    // The joint is added before the member because the later label goes in front.
    e.within("at joint " + text(jt) + " with " + recordLabel(reference, tableOf(type)));
    e.within(recordLabel(target, tableOf(type)));
    throw;
  }
}

}  // namespace structifc
