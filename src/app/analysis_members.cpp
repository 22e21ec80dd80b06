/*
 * Turns nodes, lines and surfaces of an analysis model into IFC entities. writeNodes fills
 * positions_, vertices_ and connections_ with one entry per node in the same order and sets
 * tolerance_, so it has to run before curveMember and surfaceMember, which look nodes up by
 * number. Those two build their topology through edge and arcEdge, wrap it with shape, and tie the
 * member to its nodes through connect. Arcs lie on horizontal circles, so their sense is judged in
 * plan.
 */
#include "app/analysis_members.hpp"

#include <cmath>
#include <string>

#include "ifc/guid.hpp"

namespace structifc {
namespace {

// The turn from a to b about the vertical through c is counter-clockwise.
bool counterClockwise(const Vector& c, const Vector& a, const Vector& b) {
  // The sign of the plan cross product of c-a and c-b; z plays no part. With c (0,0), a (1,0), b
  // (0,1) it is 1, so true. It reads the shorter way round, and an exact half turn gives 0, hence
  // false.
  return (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x) > 0;
}

// The polygon's normal by Newell's sum: sound for any simple outline, warped a little or not.
Vector normalOf(const std::vector<Vector>& corners) {
  Vector n;
  // With two corners the sum below would cancel to zero, which has no direction to normalise.
  if (corners.size() < 3) return Vector(0, 0, 1);  // two arcs: a flat panel
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Vector& p = corners[i];
    const Vector& q = corners[(i + 1) % corners.size()];
    // The result is not of unit length: a unit square in plan, taken counter-clockwise, gives (0,
    // 0, 2), twice its area. Callers that need a direction pass it through unit.
    n = n + Vector((p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x), (p.x - q.x) * (p.y + q.y));
  }
  return n;
}

}  // namespace

AnalysisWriter::AnalysisWriter(ifc::File& file, ifc::Entity history, ifc::Entity context,
                               ifc::Entity placement)
    : file_(file), history_(history), context_(context), placement_(placement) {}

ifc::Entity AnalysisWriter::direction(const Vector& v) {
  const ifc::Config& c = file_.config();
  // The comparisons are exact: a vector that is only nearly an axis gets an IfcDirection of its
  // own.
  if (v.x == 0 && v.y == 0 && v.z == 1) return c.directionZ;
  if (v.x == 1 && v.y == 0 && v.z == 0) return c.directionX;
  if (v.x == 0 && v.y == 1 && v.z == 0) return c.directionY;
  return file_.create("IfcDirection", {ifc::List{v.x, v.y, v.z}});
}

ifc::Entity AnalysisWriter::shape(const char* type, const std::vector<ifc::Entity>& items) {
  const ifc::Entity rep =
      file_.create("IfcTopologyRepresentation", {context_, "Reference", type, ifc::Attr(items)});
  return file_.create("IfcProductDefinitionShape", {nullptr, nullptr, ifc::List{rep}});
}

void AnalysisWriter::writeNodes(const NodeTable& nodes, double supportLevel) {
  // connect, curveMember and surfaceMember measure with this same tolerance later on.
  tolerance_ = nodes.tolerance();
  ifc::Entity fixed;
  vertices_.reserve(nodes.size());
  connections_.reserve(nodes.size());
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    const Vector& p = nodes.position(n);
    positions_.push_back(p);
    const ifc::Entity vertex = file_.create(
        "IfcVertexPoint", {file_.create("IfcCartesianPoint", {ifc::List{p.x, p.y, p.z}})});
    vertices_.push_back(vertex);
    ifc::Attr condition;
    // The limit itself is excluded: with a tolerance of 1.0 and supports at 0, a node at 0.5 is
    // held and one at 1.0 is not. Other nodes keep an unset condition.
    if (std::abs(p.z - supportLevel) < tolerance_) {
      // Written at the first support and shared by the later ones, so a model without supports
      // gets no condition entity.
      if (!fixed) {
        const ifc::Attr rigid = file_.typed("IfcBoolean", true);
        fixed = file_.create("IfcBoundaryNodeCondition",
                             {"Fixed", rigid, rigid, rigid, rigid, rigid, rigid});
      }
      condition = fixed;
      ++supports_;
    }
    connections_.push_back(
        file_.create("IfcStructuralPointConnection",
                     {create_guid(), history_, "Node_" + std::to_string(n + 1), nullptr, nullptr,
                      placement_, shape("Vertex", {vertex}), condition, nullptr}));
  }
}

ifc::Entity AnalysisWriter::connect(ifc::Entity member, std::size_t node, const Vector& offset) {
  // The checked lookup comes first, so a bad node number throws before anything is written; the
  // unchecked vertices_[node] below relies on both vectors having the same length.
  const ifc::Entity to = connections_.at(node);
  // An offset shorter than the tolerance counts as none and gets the plain relation without
  // eccentricity.
  if (offset.Length() < tolerance_)
    return file_.create("IfcRelConnectsStructuralMember",
                        {create_guid(), history_, nullptr, nullptr, member, to, nullptr, nullptr,
                         nullptr, nullptr});
  // The body stands off the node: the offset from the node, in the model's axes.
  const ifc::Entity eccentricity = file_.create(
      "IfcConnectionPointEccentricity", {vertices_[node], nullptr, offset.x, offset.y, offset.z});
  return file_.create("IfcRelConnectsWithEccentricity",
                      {create_guid(), history_, nullptr, nullptr, member, to, nullptr, nullptr,
                       nullptr, nullptr, eccentricity});
}

ifc::Entity AnalysisWriter::edge(std::size_t a, std::size_t b) {
  return file_.create("IfcEdge", {vertices_.at(a), vertices_.at(b)});
}

// The radius comes from node a alone, measured in plan: a at (3,4) about a centre at (0,0) gives
// 5. Node b is expected to lie on the same circle and at the same height.
ifc::Entity AnalysisWriter::arcEdge(std::size_t a, std::size_t b, const Vector& centre, bool ccw) {
  const Vector& p = positions_.at(a);
  const double radius = std::hypot(p.x - centre.x, p.y - centre.y);
  // The centre takes its height from node a, so the z of the centre passed in has no effect. The
  // two nulls leave the axes at their IFC defaults, Z up and X as reference, which keeps the
  // circle horizontal.
  const ifc::Entity position = file_.create(
      "IfcAxis2Placement3D",
      {file_.create("IfcCartesianPoint", {ifc::List{centre.x, centre.y, p.z}}), nullptr, nullptr});
  const ifc::Entity circle = file_.create("IfcCircle", {position, radius});
  // The circle runs counter-clockwise seen from above: a clockwise arc runs against it.
  return file_.create("IfcEdgeCurve", {vertices_.at(a), vertices_.at(b), circle, ccw});
}

WrittenMember AnalysisWriter::curveMember(const std::string& name, const AnalysisLine& line,
                                          std::size_t end1, std::size_t end2) {
  // The sense of the arc is judged from the line's own ends, while the edge itself runs between
  // the node vertices, so end1 must belong to line.start and end2 to line.end.
  const ifc::Entity e = line.centre ? arcEdge(end1, end2, *line.centre,
                                              counterClockwise(*line.centre, line.start, line.end))
                                    : edge(end1, end2);
  WrittenMember w;
  w.member = file_.create("IfcStructuralCurveMember",
                          {create_guid(), history_, name, nullptr, nullptr, placement_,
                           shape("Edge", {e}), "RIGID_JOINED_MEMBER", direction(line.axis)});
  // The order of the connections is start, then end; callers can number them by it.
  w.connections.push_back(connect(w.member, end1, line.offset1));
  w.connections.push_back(connect(w.member, end2, line.offset2));
  return w;
}

WrittenMember AnalysisWriter::surfaceMember(const std::string& name, const AnalysisSurface& surface,
                                            const std::vector<std::size_t>& corners) {
  std::vector<ifc::Entity> faces;
  // Each edge is used forwards, so the edges must be handed over head to tail around the face.
  const auto loop = [&](const std::vector<ifc::Entity>& edges) {
    std::vector<ifc::Entity> oriented;
    for (const ifc::Entity& e : edges)
      oriented.push_back(
          file_.create("IfcOrientedEdge", {ifc::Attr::derived(), ifc::Attr::derived(), e, true}));
    const ifc::Entity l = file_.create("IfcEdgeLoop", {ifc::Attr(oriented)});
    return file_.create("IfcFaceOuterBound", {l, true});
  };
  if (surface.arc) {
    const AnalysisArcFace& a = *surface.arc;
    const bool ccw = counterClockwise(a.centre, a.start, a.end);
    // Fewer than four corners throws here, before any edge of the panel is written.
    const std::size_t s = corners.at(0), e = corners.at(1), et = corners.at(2), st = corners.at(3);
    // The top is an arc where both ends stand as high; otherwise the chord stands for it.
    const ifc::Entity top = std::abs(a.height1 - a.height2) < tolerance_
                                ? arcEdge(et, st, a.centre, !ccw)
                                : edge(et, st);
    // The loop goes along the base, up at the end, back along the top and down at the start. The
    // top runs against the base, hence !ccw above: a counter-clockwise base has a clockwise top.
    const ifc::Entity bound = loop({arcEdge(s, e, a.centre, ccw), edge(e, et), top, edge(st, s)});
    const Vector& p = positions_.at(s);
    const ifc::Entity position =
        file_.create("IfcAxis2Placement3D",
                     {file_.create("IfcCartesianPoint", {ifc::List{a.centre.x, a.centre.y, p.z}}),
                      nullptr, nullptr});
    // Centre and radius are reckoned as in arcEdge for the base, so the base arc lies on the
    // cylinder.
    const ifc::Entity cylinder = file_.create(
        "IfcCylindricalSurface", {position, std::hypot(p.x - a.centre.x, p.y - a.centre.y)});
    faces.push_back(file_.create("IfcFaceSurface", {ifc::List{bound}, cylinder, true}));
  } else {
    // Marks where the current face begins in the flat corner list: faces of 4 and 3 corners take
    // entries 0 to 3 and 4 to 6. The list must hold at least the sum of the faces' corners, in
    // face order.
    std::size_t k = 0;
    for (const AnalysisFace& f : surface.faces) {
      std::vector<std::size_t> ids(
          corners.begin() + static_cast<std::ptrdiff_t>(k),
          corners.begin() + static_cast<std::ptrdiff_t>(k + f.corners.size()));
      k += f.corners.size();
      std::vector<ifc::Entity> edges;
      for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::size_t j = (i + 1) % ids.size();
        // Entry i belongs to the side from corner i to the next; the list may be shorter than the
        // corners, and sides without an entry are straight.
        const std::optional<Vector> centre = i < f.arcs.size() ? f.arcs[i] : std::nullopt;
        edges.push_back(centre ? arcEdge(ids[i], ids[j], *centre,
                                         counterClockwise(*centre, f.corners[i], f.corners[j]))
                               : edge(ids[i], ids[j]));
      }
      const ifc::Entity bound = loop(edges);
      const Vector normal = unit(normalOf(f.corners));
      // In the plane: the first side, square to the normal.
      const Vector side = f.corners[1] - f.corners[0];
      // Taking away the part along the normal leaves a vector in the plane: side (4,0,1) with
      // normal (0,0,1) becomes (4,0,0), then (1,0,0). The first two corners must differ, or no
      // direction is left.
      const Vector ref = unit(side - normal * side.dot(normal));
      const Vector& o = f.corners[0];
      const ifc::Entity plane = file_.create(
          "IfcPlane", {file_.create("IfcAxis2Placement3D",
                                    {file_.create("IfcCartesianPoint", {ifc::List{o.x, o.y, o.z}}),
                                     direction(normal), direction(ref)})});
      faces.push_back(file_.create("IfcFaceSurface", {ifc::List{bound}, plane, true}));
    }
  }
  WrittenMember w;
  w.member = file_.create("IfcStructuralSurfaceMember",
                          {create_guid(), history_, name, nullptr, nullptr, placement_,
                           shape("Face", faces), "SHELL", surface.thickness});
  // Faces that share a side repeat its nodes, but a member is tied to a node once: corners
  // 1,2,3,2,3,4 give connections to 1,2,3,4, in order of first appearance.
  std::vector<std::size_t> seen;
  for (const std::size_t n : corners) {
    bool again = false;
    for (const std::size_t m : seen) again = again || m == n;
    if (again) continue;
    seen.push_back(n);
    w.connections.push_back(connect(w.member, n, surface.offset));
  }
  return w;
}

}  // namespace structifc
