/*
 * Derives a local frame for a roughly rectangular face from its boundary edges. The edges are
 * split into those running along X in plan and the rest, one edge is picked from each group, and
 * the ends of the two are compared to find the corner they share. The returned axes keep the
 * lengths of those edges, so a caller that needs unit vectors must normalise them.
 */
#include "members/slabs/face_frame.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/errors.hpp"
#include "core/value.hpp"
#include "geometry/plane.hpp"

namespace structifc {

namespace {

// How far an edge may turn from the X axis in plan and still run along X.
constexpr double kAngleScope = 0.2;
// How close two edge ends must be to make one corner.
constexpr double kDistScope = 10;

const Vertex& vertexOf(const Edge& e, std::size_t i, std::size_t edgeIndex) {
  if (e.Vertexes.size() < 2)
    throw IndexError("face frame: edge " + std::to_string(edgeIndex) + " has " +
                     std::to_string(e.Vertexes.size()) + " vertices, needs 2");
  return e.Vertexes[i];
}

bool runsAlongX(const Edge& e, std::size_t edgeIndex) {
  const Vertex& a = vertexOf(e, 0, edgeIndex);
  const Vertex& b = vertexOf(e, 1, edgeIndex);
  // Z is dropped, so a sloping edge is judged by its plan direction. An edge towards (10, 1) turns
  // about 0.1 rad and counts as along X; one towards (10, 3) turns about 0.29 and does not. An
  // edge towards -X has an angle of pi and counts too.
  const double xAngle = Vector(b.X - a.X, b.Y - a.Y, 0).getAngle(Vector(1, 0, 0));
  constexpr double pi = std::numbers::pi;
  return xAngle < kAngleScope || std::abs(xAngle - pi) < kAngleScope ||
         2 * pi - xAngle < kAngleScope;
}

Vector operator-(const Vertex& a, const Vertex& b) {
  return a.point() - b.point();
}

std::string show(const Vertex& a, const Vertex& b) {
  const auto p = [](const Vertex& v) {
    return "(" + text(v.X) + ", " + text(v.Y) + ", " + text(v.Z) + ")";
  };
  return p(a) + "-" + p(b);
}

}  // namespace

FaceFrame getPositionAndDirection(const std::vector<Edge>& edges) {
  // Pointers into the caller's edges, so sorting leaves the input order alone. Every edge that
  // does not run along X lands in the second group, even a diagonal one.
  std::vector<const Edge*> xEdges;
  std::vector<const Edge*> yEdges;
  for (std::size_t i = 0; i < edges.size(); ++i)
    (runsAlongX(edges[i], i) ? xEdges : yEdges).push_back(&edges[i]);
  if (xEdges.empty()) throw IndexError("face frame: no edge runs along X");
  if (yEdges.empty()) throw IndexError("face frame: every edge runs along X");

  // Only the start vertex is compared: an edge running from Y 50 down to Y 0 ranks as 50.
  std::stable_sort(xEdges.begin(), xEdges.end(), [](const Edge* a, const Edge* b) {
    return a->Vertexes[0].Y < b->Vertexes[0].Y;
  });
  std::stable_sort(yEdges.begin(), yEdges.end(), [](const Edge* a, const Edge* b) {
    return a->Vertexes[0].X < b->Vertexes[0].X;
  });
  // Both vertices are known to exist, as runsAlongX fetched them through vertexOf for each edge.
  const Vertex& xs = xEdges.front()->Vertexes[0];
  const Vertex& xe = xEdges.front()->Vertexes[1];
  const Vertex& ys = yEdges.front()->Vertexes[0];
  const Vertex& ye = yEdges.front()->Vertexes[1];

  // The corner may be either end of either edge; both axes point away from it.
  if (distance(xs, ys) < kDistScope) return {xs.point(), xe - xs, ye - ys};
  // For an X edge (0, 0)-(500, 0) and another edge (0, 300)-(0, 0), this test is the first to
  // hold. The base is (0, 0), vx is (500, 0) and vy is (0, 300), turned round to point away from
  // the corner. If several pairs of ends are close, the earliest test wins.
  if (distance(xs, ye) < kDistScope) return {xs.point(), xe - xs, ys - ye};
  if (distance(xe, ys) < kDistScope) return {xe.point(), xs - xe, ye - ys};
  if (distance(xe, ye) < kDistScope) return {xe.point(), xs - xe, ys - ye};
  throw GeometryError("face frame: the lowest X edge " + show(xs, xe) +
                      " and the left-most other edge " + show(ys, ye) +
                      " have no ends closer than 10");
}

}  // namespace structifc
