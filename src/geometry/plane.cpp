/*
 * Computes the distance between two vertices and the point where an infinite line meets a face's
 * plane. The plane becomes ax + by + cz + d = 0 and the line A + k(B - A), which leaves one
 * equation for k.
 */
#include "geometry/plane.hpp"

#include <cmath>

namespace structifc {

double distance(const Vertex& vertex1, const Vertex& vertex2) {
  const double x1 = vertex1.X, y1 = vertex1.Y, z1 = vertex1.Z;
  const double x2 = vertex2.X, y2 = vertex2.Y, z2 = vertex2.Z;
  return std::sqrt(std::pow(x2 - x1, 2.0) + std::pow(y2 - y1, 2.0) + std::pow(z2 - z1, 2.0));
}

LinePlanePoint intersecLinePlane(const Vector& A, const Vector& B, const PlanarFace& plane) {
  const Vector N = plane.normalAt(0, 0);
  const double a = N.x, b = N.y, c = N.z;
  const Vector p1 = plane.CenterOfMass;
  const double d = -(a * p1.x + b * p1.y + c * p1.z);

  const double ax = A.x, ay = A.y, az = A.z;
  const double ux = B.x - ax, uy = B.y - ay, uz = B.z - az;
  const Vector U(ux, uy, uz);

  // Exact tests: a line that is parallel only up to rounding still gets a (far) point.
  const double atA = a * ax + b * ay + c * az + d;
  // Coinciding A and B give a zero U and so count as parallel.
  if (U.dot(N) == 0.0) return atA == 0.0 ? LinePlanePoint::argument(A) : LinePlanePoint::none();

  // For A = (0, 0, 4), B = (0, 0, 2) and the plane z = 0, k is -4 / -2 = 2: the point may lie
  // beyond B.
  const double k = -1 * atA / (a * ux + b * uy + c * uz);
  return LinePlanePoint::point(Vector(ax + k * ux, ay + k * uy, az + k * uz));
}

}  // namespace structifc
