/*
 * Holds the vector operations that need a square root, trigonometry or an error check. Lengths are
 * tested before dividing: the angle functions answer 0 for a zero vector, while normalising and
 * plane distances throw.
 */
#include "geometry/vector.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/errors.hpp"
#include "core/value.hpp"

namespace structifc {

double Vector::Length() const { return std::sqrt(x * x + y * y + z * z); }

double Vector::getAngle(const Vector& b) const {
  const double la = Length();
  const double lb = b.Length();
  if (la == 0.0 || lb == 0.0) return 0.0;
  // Rounding can push the quotient just past 1, where acos would give NaN.
  return std::acos(std::clamp(dot(b) / (la * lb), -1.0, 1.0));
}

double Vector::distanceToPlane(const Vector& base, const Vector& normal) const {
  const double ln = normal.Length();
  if (ln == 0.0) throw ZeroDivisionError("distance to a plane with a zero normal");
  return (*this - base).dot(normal) / ln;
}

Vector Vector::projectToPlane(const Vector& base, const Vector& normal) const {
  const Vector n = unit(normal);
  // Removes the component along the unit normal, leaving the part in the plane.
  return *this - n * (*this - base).dot(n);
}

Vector& Vector::normalize() {
  const double l = Length();
  // Squaring very large components can overflow to infinity; dividing by that would silently give
  // zeros.
  if (l == 0.0 || !std::isfinite(l))
    throw GeometryError("cannot normalise the vector (" + formatReal(x) + ", " + formatReal(y) +
                        ", " + formatReal(z) + ")" +
                        (l == 0.0 ? "" : ": its length is beyond the range of numbers"));
  x /= l;
  y /= l;
  z /= l;
  return *this;
}

Vector Vector::operator/(double s) const {
  if (s == 0.0) throw ZeroDivisionError("vector divided by zero");
  return {x / s, y / s, z / s};
}

Vector unit(const Vector& v) {
  Vector u = v;
  return u.normalize();
}

namespace DraftVecUtils {

Vector rotate(const Vector& v, double angle, const Vector& axis) {
  // Rodrigues' rotation about the unit axis.
  const Vector k = unit(axis);
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // For a quarter turn of (1, 0, 0) about z, the middle term alone remains and gives (0, 1, 0), up
  // to rounding.
  return v * c + k.cross(v) * s + k * (k.dot(v) * (1.0 - c));
}

double angle(const Vector& u, const Vector& v, const Vector& normal) {
  const double lu = u.Length();
  const double lv = v.Length();
  if (lu == 0.0 || lv == 0.0) return 0.0;
  const double a = std::acos(std::clamp(u.dot(v) / (lu * lv), -1.0, 1.0));
  // Parallel vectors have a zero cross product and keep the positive sign, so opposite ones give
  // pi.
  return u.cross(v).dot(normal) < 0.0 ? -a : a;
}

}  // namespace DraftVecUtils
}  // namespace structifc
