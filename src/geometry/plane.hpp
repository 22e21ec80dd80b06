#pragma once
// Point distance and line-plane intersection for the host's topological objects.

#include <optional>

#include "geometry/topology.hpp"
#include "geometry/vector.hpp"

namespace structifc {

/// Euclidean distance between two vertices.
double distance(const Vertex& vertex1, const Vertex& vertex2);

/// The result of intersecLinePlane: a new point, the caller's A itself, or nothing.
/// When the line lies in the plane the result refers to A (no copy), so `&*r == &A` and
/// A must outlive the result; a new point is held by the result.
class LinePlanePoint {
 public:
  static LinePlanePoint none() { return LinePlanePoint(); }
  static LinePlanePoint argument(const Vector& a) { return LinePlanePoint(&a); }
  static LinePlanePoint point(const Vector& p) { return LinePlanePoint(p); }

  bool has_value() const { return a_ != nullptr || own_.has_value(); }
  explicit operator bool() const { return has_value(); }
  /// True when the result is the argument A itself.
  bool isArgument() const { return a_ != nullptr; }
  /// The point; only valid when has_value().
  const Vector& operator*() const { return a_ ? *a_ : *own_; }
  const Vector* operator->() const { return &**this; }

 private:
  LinePlanePoint() = default;
  explicit LinePlanePoint(const Vector* a) : a_(a) {}
  explicit LinePlanePoint(const Vector& p) : own_(p) {}

  const Vector* a_ = nullptr;
  std::optional<Vector> own_;
};

/// Where the infinite line through A and B meets the plane of `plane` (its normal at (0, 0)
/// and its centre of mass). A line parallel to the plane gives A itself when A lies in the
/// plane and nothing otherwise; both tests are exact comparisons with zero.
LinePlanePoint intersecLinePlane(const Vector& A, const Vector& B, const PlanarFace& plane);
/// A temporary A could not be referred to by the result.
LinePlanePoint intersecLinePlane(const Vector&& A, const Vector& B,
                                 const PlanarFace& plane) = delete;

}  // namespace structifc
