#pragma once
// Geometric checks of written walls and openings, in the plan frame of a wall record.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "clipped_solid.hpp"
#include "core/value.hpp"
#include "ifc_test_support.hpp"
#include "members/walls/wall_record.hpp"

namespace structifc::testing {

/// A wall's plan axis: end 1, the unit direction to end 2 and the unit left normal.
struct PlanAxis {
  Vector origin;
  Vector u;
  Vector n;
  /// The point `along` from end 1, `across` to the left, at height z.
  Vector at(double along, double across, double z) const {
    return origin + u * along + n * across + Vector(0, 0, z);
  }
};

inline PlanAxis planAxis(const Record& wall) {
  const WallPlan w = decodeWall(wall).plan;
  const Vector p1(w.x1, w.y1, 0);
  const Vector p2(w.x2, w.y2, 0);
  const Vector u = unit(p2 - p1);
  return {p1, u, Vector(-u.y, u.x, 0)};
}

/// Extent of points in a wall's frame: along the axis, across it (left positive), and up.
struct LocalBox {
  double along0, along1, across0, across1, z0, z1;
};

inline LocalBox localBox(const PlanAxis& a, const std::vector<Vector>& points) {
  LocalBox b{1e300, -1e300, 1e300, -1e300, 1e300, -1e300};
  for (const Vector& p : points) {
    const Vector d = p - a.origin;
    b.along0 = std::min(b.along0, d.dot(a.u));
    b.along1 = std::max(b.along1, d.dot(a.u));
    b.across0 = std::min(b.across0, d.dot(a.n));
    b.across1 = std::max(b.across1, d.dot(a.n));
    b.z0 = std::min(b.z0, p.z);
    b.z1 = std::max(b.z1, p.z);
  }
  return b;
}

inline void expectBoxNear(const LocalBox& actual, const LocalBox& expected, double tol) {
  EXPECT_NEAR(actual.along0, expected.along0, tol) << "start along the wall";
  EXPECT_NEAR(actual.along1, expected.along1, tol) << "end along the wall";
  EXPECT_NEAR(actual.across0, expected.across0, tol) << "right side";
  EXPECT_NEAR(actual.across1, expected.across1, tol) << "left side";
  EXPECT_NEAR(actual.z0, expected.z0, tol) << "bottom";
  EXPECT_NEAR(actual.z1, expected.z1, tol) << "top";
}

/// The face of the adjoining wall `other` that lies away from a wall leaving the joint
/// `joint` in the direction `into` (plan, unit), as the half-space holding that wall.
inline HalfSpace farFace(const Record& other, const Vector& joint, const Vector& into) {
  const PlanAxis b = planAxis(other);
  const WallPlan w = decodeWall(other).plan;
  const double ecc = w.ecc;
  const double half = w.width / 2.0;
  // The wall lies on the adjoining wall's left when `into` points to its left.
  if (into.dot(b.n) > 0) return {joint + b.n * (ecc - half), b.n};
  return {joint + b.n * (ecc + half), -b.n};
}

inline bool hasCorner(const std::vector<Vector>& corners, const Vector& p, double tol) {
  return std::any_of(corners.begin(), corners.end(),
                     [&](const Vector& q) { return (q - p).Length() < tol; });
}

/// The wall's solid ends on `face` across its whole width and height: each of its four long
/// edges (its two side faces `across0`, `across1`, at `bottom` and `top`) meets the face
/// in a corner of the solid, and nothing of the solid lies beyond the face.
inline void expectEndsOnFace(const std::vector<Vector>& corners, const PlanAxis& axis,
                             double across0, double across1, double bottom, double top,
                             const HalfSpace& face, double tol = 1e-6) {
  for (const double across : {across0, across1})
    for (const double z : {bottom, top}) {
      const Vector q = axis.at(0, across, z);
      const double t = -face.distance(q) / axis.u.dot(face.normal);
      const Vector onFace = q + axis.u * t;
      EXPECT_TRUE(hasCorner(corners, onFace, tol))
          << "no corner where the edge " << across << " at z " << z << " meets the face, at "
          << show(onFace);
    }
  for (const Vector& c : corners)
    EXPECT_GE(face.distance(c), -tol) << show(c) << " lies beyond the face";
}

}  // namespace structifc::testing
