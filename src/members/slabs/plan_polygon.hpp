#pragma once
// A polygon in plan that answers strict point containment (GEOS underneath).

#include <memory>
#include <optional>
#include <vector>

namespace structifc {

/// A point in plan.
struct PlanPoint {
  double x = 0.0;
  double y = 0.0;
  constexpr bool operator==(const PlanPoint&) const = default;
};

/// True when `ring` (closed implicitly) is sure to be strictly convex: finite points, every
/// turn to the same side, beyond what rounding could flip, and the whole ring turning once.
/// Such a ring is simple, so the caller needs no polygon to know it does not cross itself.
/// False says nothing either way.
bool surelyConvex(const std::vector<PlanPoint>& ring);

class PlanPolygon {
 public:
  /// The polygon of `ring` in list order, closed implicitly (the first point is not repeated).
  explicit PlanPolygon(const std::vector<PlanPoint>& ring);
  ~PlanPolygon();
  PlanPolygon(const PlanPolygon&) = delete;
  PlanPolygon& operator=(const PlanPolygon&) = delete;

  /// True only for a point strictly inside: a point on the boundary is outside. A ring of
  /// fewer than three points encloses nothing; a self-intersecting ring encloses what the
  /// even-odd rule gives. GeometryError when the geometry library fails.
  bool containsStrictly(const PlanPoint& p) const;

  /// Where the ring touches or crosses itself (a bow tie), or nothing for a simple ring, one
  /// of fewer than three points, or one invalid for another reason (no area: the caller's
  /// own checks word that better). GeometryError when the geometry library fails.
  std::optional<PlanPoint> selfIntersection() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace structifc
