#pragma once
// The outlines of profile definitions as rings of points, arcs sampled: what measuring a
// profile and meshing a swept solid start from.

#include <functional>
#include <numbers>
#include <string_view>
#include <vector>

#include "ifc/attr.hpp"
#include "ifc/entity.hpp"

namespace structifc::ifc::outline {

struct P2 {
  double x, y;
};
using Ring = std::vector<P2>;

constexpr double kDeg = std::numbers::pi / 180.0;

/// The first two coordinates of an IfcCartesianPoint.
P2 point2(const Entity& cartesianPoint);

/// The placement of a profile or a circle in its parent's 2-D coordinates.
struct Frame2 {
  P2 origin{0, 0};
  P2 xAxis{1, 0};
  P2 apply(P2 p) const {
    return {origin.x + p.x * xAxis.x - p.y * xAxis.y, origin.y + p.x * xAxis.y + p.y * xAxis.x};
  }
};
/// The frame of an IfcAxis2Placement2D; the identity when unset.
Frame2 frame2(const Attr& placement);

/// Signed area and first moments of a closed ring (shoelace).
struct RingSums {
  double area = 0, mx = 0, my = 0;
};
RingSums sums(const Ring& r);

/// A circle's arc from a1 to a2 degrees, counter-clockwise when `ccw`, sampled finely enough
/// that the area error stays below 1e-6 of the circle's.
void appendArc(Ring& ring, const Frame2& f, double radius, double a1, double a2, bool ccw);

/// A rectangle centred on (cx, cy), counter-clockwise.
Ring rect(double w, double h, double cx = 0, double cy = 0);

/// Reads a dimension of a profile, or the fallback when it is unset; so that a profile
/// halfway between two can be measured too.
using Dim = std::function<double(std::string_view, double)>;

/// The rings of a profile in its own coordinates (before its Position): the first is the
/// outer boundary, the others holes. Circles are not among them (they are measured exactly);
/// SchemaError for a profile kind it does not know.
std::vector<Ring> rings(const Entity& profile, const Dim& num);

}  // namespace structifc::ifc::outline
