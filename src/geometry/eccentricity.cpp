#include "geometry/eccentricity.hpp"

#include <cmath>
#include <cstddef>
#include <string>
#include <tuple>

#include "core/errors.hpp"
#include "core/fields.hpp"

namespace structifc {
namespace {

struct Layout {
  std::size_t startJoint, x1, y1, x2, y2;
};

constexpr Layout kBeamLayout{3, 5, 6, 7, 8};
constexpr Layout kWallLayout{4, 6, 7, 8, 9};
constexpr std::size_t kEccIndex = 2;

const Layout& layoutOf(std::string_view type) {
  return type == "beam" ? kBeamLayout : kWallLayout;
}

// The member word for messages: the layout word itself ("beam", "wall").
std::string memberWord(std::string_view type) {
  return type.empty() ? std::string("member") : std::string(type);
}

}  // namespace

std::pair<double, double> findIntersection(double x1, double y1, double x2, double y2, double x3,
                                           double y3, double x4, double y4) {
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

std::pair<Vector, Vector> getCentLineOffset(const Record& element, std::string_view type) {
  const Layout& l = layoutOf(type);
  const Fields f(element, memberWord(type));
  const double x1 = f.number(l.x1, "x1");
  const double y1 = f.number(l.y1, "y1");
  const double x2 = f.number(l.x2, "x2");
  const double y2 = f.number(l.y2, "y2");
  const double ecc = f.number(kEccIndex, "eccentricity");

  const Vector p1(x1, y1, 0.0);
  const Vector p2(x2, y2, 0.0);
  Vector vv = Vector(0.0, 0.0, 1.0).cross(p2 - p1);
  try {
    vv.normalize();
  } catch (const GeometryError&) {
    throw GeometryError(f.label() + ": both ends at (" + formatReal(x1) + ", " + formatReal(y1) +
                        "), the centre line has no direction");
  }
  return {p1 + vv * ecc, p2 + vv * ecc};
}

double reviseEcc(const Record& target, const Record& reference, const Value& jt,
                 std::string_view type) {
  // The crossing lies on the target's own shifted centre line, so v is parallel or opposite
  // to v0 up to rounding.
  constexpr double kSameDirectionTol = 0.05;

  const std::string word = memberWord(type);
  const std::string where = Fields(target, word).label() + " at joint " + text(jt) + " with " +
                            Fields(reference, word).label() + ": ";
  Vector p1, p2, p3, p4;
  Value jt1;
  try {
    std::tie(p1, p2) = getCentLineOffset(target, type);
    std::tie(p3, p4) = getCentLineOffset(reference, type);
    jt1 = Fields(target, word).at(layoutOf(type).startJoint, "start joint");
  } catch (const GeometryError& e) {
    throw GeometryError(where + e.what());
  } catch (const IndexError& e) {
    throw IndexError(where + e.what());
  } catch (const TypeError& e) {
    throw TypeError(where + e.what());
  } catch (const ValueError& e) {
    throw ValueError(where + e.what());
  }

  const bool atStart = jt == jt1;
  const Vector p = atStart ? p1 : p2;
  const Vector v0 = atStart ? p2 - p1 : p1 - p2;

  double x = 0.0, y = 0.0;
  try {
    std::tie(x, y) = findIntersection(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y);
  } catch (const ZeroDivisionError& e) {
    throw ZeroDivisionError(where + "the shifted centre lines do not cross: " + e.what());
  }
  const Vector v = Vector(x, y, 0.0) - p;
  if (std::abs(v.getAngle(v0)) < kSameDirectionTol) return -v.Length();
  return v.Length();
}

}  // namespace structifc
