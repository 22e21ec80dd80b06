#pragma once
// The local frame of a planar, roughly rectangular face, taken from its boundary edges.

#include <vector>

#include "geometry/topology.hpp"
#include "geometry/vector.hpp"

namespace structifc {

/// A corner of a face and the two edges leaving it, neither normalised.
struct FaceFrame {
  Vector basePoint;
  Vector vx;  // along the lowest edge running along X, away from the corner
  Vector vy;  // along the left-most other edge, away from the corner
};

/// The corner where the lowest edge within 0.2 rad of the X axis (smallest start Y) meets the
/// left-most other edge (smallest start X), and the two edges as vectors from it; ties keep
/// the input order. Ends closer than 10 count as one corner; basePoint is the X edge's end.
/// IndexError when an edge has fewer than two vertices or either kind of edge is missing;
/// GeometryError when the two chosen edges share no corner.
FaceFrame getPositionAndDirection(const std::vector<Edge>& edges);

}  // namespace structifc
