#pragma once
// The 3-D vector of the geometry code. Only normalize() and multiply() change the vector
// itself; every other operation returns a new value.

#include <array>

namespace structifc {

struct Vector {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  constexpr Vector() = default;
  constexpr Vector(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  constexpr explicit Vector(const std::array<double, 3>& t) : x(t[0]), y(t[1]), z(t[2]) {}

  constexpr std::array<double, 3> triple() const { return {x, y, z}; }

  double Length() const;
  constexpr double dot(const Vector& b) const { return x * b.x + y * b.y + z * b.z; }
  constexpr Vector cross(const Vector& b) const {
    return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
  }
  /// Unsigned angle to b in radians, 0 to pi (0 when either vector is zero).
  double getAngle(const Vector& b) const;
  /// Signed distance from the plane through base: (p - base) . normal / |normal|.
  double distanceToPlane(const Vector& base, const Vector& normal) const;
  /// Orthogonal projection of this point onto the plane through base.
  Vector projectToPlane(const Vector& base, const Vector& normal) const;

  /// Scales this vector to unit length and returns it; GeometryError for the zero vector.
  Vector& normalize();
  /// Scales this vector by s and returns it.
  constexpr Vector& multiply(double s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }

  constexpr Vector operator+(const Vector& b) const { return {x + b.x, y + b.y, z + b.z}; }
  constexpr Vector operator-(const Vector& b) const { return {x - b.x, y - b.y, z - b.z}; }
  constexpr Vector operator-() const { return {-x, -y, -z}; }
  constexpr Vector operator*(double s) const { return {x * s, y * s, z * s}; }
  /// ZeroDivisionError for s == 0.
  Vector operator/(double s) const;
  constexpr bool operator==(const Vector&) const = default;
};

constexpr Vector operator*(double s, const Vector& v) { return v * s; }

/// A unit copy of v; GeometryError for the zero vector.
Vector unit(const Vector& v);

namespace DraftVecUtils {
/// v turned by angle radians about axis through the origin (right-hand rule).
Vector rotate(const Vector& v, double angle, const Vector& axis = Vector(0, 0, 1));
/// Signed angle from u to v in radians, negative when (u x v) . normal < 0; 0 when either
/// vector has zero length.
double angle(const Vector& u, const Vector& v = Vector(1, 0, 0),
             const Vector& normal = Vector(0, 0, 1));
}  // namespace DraftVecUtils

}  // namespace structifc
