#pragma once
// The solid an element's body really encloses when it is an extruded rectangle cut by
// half-space clippings: its half-spaces and its corner points in model coordinates, read
// from the written entities. A convex body, so its corners are the points where three of
// its bounding planes meet and no other plane excludes them.

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/ifc_test_support.hpp"

namespace structifc::testing {

/// A plane with the side that is kept: the points p with (p - point) . normal >= 0.
struct HalfSpace {
  Vector point;
  Vector normal;  // unit

  double distance(const Vector& p) const { return (p - point).dot(normal); }
};

/// The half-spaces that the clippings of the element's body keep, in model coordinates,
/// outermost clipping first.
inline std::vector<HalfSpace> clippingHalfSpaces(ifc::Entity element) {
  const Frame world = elementFrame(element);
  std::vector<HalfSpace> out;
  for (ifc::Entity item = bodyItem(element); item.is_a("IfcBooleanResult");
       item = item.get("FirstOperand").as_entity()) {
    if (!item.is_a("IfcBooleanClippingResult")) continue;
    const ifc::Entity half = item.get("SecondOperand").as_entity();
    const ifc::Entity plane = half.get("BaseSurface").as_entity();
    const Frame f = frameOf(plane.get("Position").as_entity());
    // AgreementFlag true: the half space's material lies against the normal, and the
    // difference keeps what the normal points to.
    const double side = half.get("AgreementFlag").as_bool() ? 1.0 : -1.0;
    out.push_back({world.toWorld(f.origin), world.directionToWorld(f.z) * side});
  }
  return out;
}

namespace clipped_detail {

// The point common to three planes, when they meet in one.
inline bool meet(const HalfSpace& a, const HalfSpace& b, const HalfSpace& c, Vector& out) {
  const Vector bc = b.normal.cross(c.normal);
  const double det = a.normal.dot(bc);
  if (std::abs(det) < 1e-12) return false;
  const double da = a.normal.dot(a.point), db = b.normal.dot(b.point), dc = c.normal.dot(c.point);
  out = (bc * da + c.normal.cross(a.normal) * db + a.normal.cross(b.normal) * dc) / det;
  return true;
}

// The six faces of the prism whose 8 corners worldCorners gives, kept sides inward.
inline std::vector<HalfSpace> prismFaces(const std::vector<Vector>& c) {
  Vector centre;
  for (const Vector& p : c) centre = centre + p;
  centre = centre / static_cast<double>(c.size());
  const std::array<std::array<int, 3>, 6> faces{
      {{0, 1, 2}, {4, 5, 6}, {0, 1, 5}, {1, 2, 6}, {2, 3, 7}, {3, 0, 4}}};
  std::vector<HalfSpace> out;
  for (const auto& [i, j, k] : faces) {
    Vector n = unit((c[j] - c[i]).cross(c[k] - c[i]));
    if ((centre - c[i]).dot(n) < 0) n = -n;
    out.push_back({c[i], n});
  }
  return out;
}

}  // namespace clipped_detail

/// The corners of the element's extruded rectangle after its clippings, in model
/// coordinates (each once; points closer than `tol` are one).
inline std::vector<Vector> clippedCorners(ifc::Entity element, double tol = 1e-6) {
  std::vector<HalfSpace> planes = clipped_detail::prismFaces(worldCorners(element));
  for (const HalfSpace& h : clippingHalfSpaces(element)) planes.push_back(h);
  std::vector<Vector> out;
  for (std::size_t i = 0; i < planes.size(); ++i)
    for (std::size_t j = i + 1; j < planes.size(); ++j)
      for (std::size_t k = j + 1; k < planes.size(); ++k) {
        Vector p;
        if (!clipped_detail::meet(planes[i], planes[j], planes[k], p)) continue;
        bool inside = true;
        for (const HalfSpace& h : planes) inside = inside && h.distance(p) >= -tol;
        if (!inside) continue;
        bool known = false;
        for (const Vector& q : out) known = known || (p - q).Length() < tol;
        if (!known) out.push_back(p);
      }
  if (out.empty()) throw std::runtime_error("clippedCorners: the clippings leave nothing");
  return out;
}

}  // namespace structifc::testing
