#pragma once
// The small topological objects that the face-frame and plane helpers take: vertices with
// X, Y, Z, edges with their vertices (start first), and planar faces.

#include <vector>

#include "geometry/vector.hpp"

namespace structifc {

struct Vertex {
  double X = 0.0;
  double Y = 0.0;
  double Z = 0.0;
  constexpr Vector point() const { return {X, Y, Z}; }
};

struct Edge {
  std::vector<Vertex> Vertexes;  // start first
  static Edge line(const Vector& a, const Vector& b) {
    return Edge{{Vertex{a.x, a.y, a.z}, Vertex{b.x, b.y, b.z}}};
  }
};

/// A planar face given by a point on it and its normal.
struct PlanarFace {
  Vector CenterOfMass;
  Vector normal;
  /// The normal anywhere on the face (a plane's normal does not depend on u, v).
  Vector normalAt(double /*u*/ = 0.0, double /*v*/ = 0.0) const { return normal; }
};

}  // namespace structifc
