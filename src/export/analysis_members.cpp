/*
 * Turns planned lines and surfaces, whose nodes are already numbered, into structural entities
 * inside one ifc::File. A member's edges come first and bring in the nodes they touch; the
 * topology, the member itself and its relations to the nodes follow, each step using entities from
 * the one before. Tables kept by node number, edge number and geometry let later members reuse
 * what earlier ones made. The node table must therefore be filled before a writer is constructed.
 * The relations of all members go into one running list, and each member keeps only its starting
 * position and count there.
 */
#include "export/analysis_members.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <span>
#include <string>

#include "core/errors.hpp"
#include "ifc/guid.hpp"

namespace structifc {
namespace {

// The turn from a to b about the vertical through c is counter-clockwise.
bool counterClockwise(const Vector& c, const Vector& a, const Vector& b) {
  // This is the z part of the cross product of c-to-a and c-to-b; heights play no part. With c at
  // (0,0), a at (1,0) and b at (0,1) it gives 1*1 - 0*0 = 1, so true; swapping a and b gives -1.
  return (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x) > 0;
}

// The polygon's normal by Newell's sum: sound for any simple outline, warped a little or not.
Vector normalOf(const std::vector<Vector>& corners) {
  Vector n;
  if (corners.size() < 3) return Vector(0, 0, 1);  // two arcs: a flat panel
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Vector& p = corners[i];
    const Vector& q = corners[(i + 1) % corners.size()];
    // The sum points along the normal with twice the outline's area as its length, so callers must
    // normalise it. A unit square at z = 0 taken counter-clockwise from the origin sums to (0, 0,
    // 2); taken clockwise it gives (0, 0, -2).
    n = n + Vector((p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x), (p.x - q.x) * (p.y + q.y));
  }
  return n;
}

}  // namespace

// The types the writer creates for every member, looked up once.
struct AnalysisWriter::Types {
  ifc::EntityType direction{"IfcDirection"}, topology{"IfcTopologyRepresentation"},
      productShape{"IfcProductDefinitionShape"}, point{"IfcCartesianPoint"},
      vertex{"IfcVertexPoint"}, connection{"IfcStructuralPointConnection"},
      connects{"IfcRelConnectsStructuralMember"}, eccentricity{"IfcConnectionPointEccentricity"},
      connectsOffset{"IfcRelConnectsWithEccentricity"}, edge{"IfcEdge"},
      oriented{"IfcOrientedEdge"}, placement{"IfcAxis2Placement3D"}, circle{"IfcCircle"},
      edgeCurve{"IfcEdgeCurve"}, plane{"IfcPlane"}, curveMember{"IfcStructuralCurveMember"},
      loop{"IfcEdgeLoop"}, bound{"IfcFaceOuterBound"}, cylinder{"IfcCylindricalSurface"},
      face{"IfcFaceSurface"}, surfaceMember{"IfcStructuralSurfaceMember"};
};
const AnalysisWriter::Types& AnalysisWriter::typesOnce() {
  // A local static is initialised once even when several threads arrive together, which matters
  // because buildAnalysisModel constructs writers on its workers.
  static const Types t;
  return t;
}

namespace {

using Refs = std::span<const ifc::Entity>;

// Ends a node's chain of edges, both as a node's first link and as a link's next.
constexpr std::uint32_t kNoLink = UINT32_MAX;

}  // namespace

AnalysisWriter::AnalysisWriter(ifc::File& part, const AnalysisShared& shared,
                               const NodeTable& nodes, double supportLevel,
                               std::function<bool(std::size_t)> owned,
                               std::function<NodeEntities(std::size_t)> written, NodeSpan used)
    : types_(typesOnce()),
      file_(part),
      shared_(shared),
      table_(nodes),
      supportLevel_(supportLevel),
      tolerance_(nodes.tolerance()),
      owned_(std::move(owned)),
      written_(std::move(written)) {
  // The span's last node is included, so 3 to 5 in a table of 10 gives end 6 and room for 3.
  // Comparing before adding one keeps the default last, SIZE_MAX, from wrapping to 0; it selects
  // the table's end instead. Limiting the first node to that end keeps the count from going below
  // zero.
  const std::size_t end = used.last < nodes.size() ? used.last + 1 : nodes.size();
  firstNode_ = std::min(used.first, end);
  nodeCount_ = end - firstNode_;
  nodes_.resize(nodeCount_);
  firstEdge_.assign(nodeCount_, kNoLink);
}

void AnalysisWriter::outside(std::size_t n) const {
  // Node numbers are printed one higher than they are stored, matching the Node_ names given in
  // the file.
  throw Error("analysis node " + std::to_string(n + 1) + " lies outside nodes " +
              std::to_string(firstNode_ + 1) + " to " + std::to_string(firstNode_ + nodeCount_) +
              " of this part's writer");
}

// Follows the chain of straight edges that start at `from`; an edge made the other way is found
// only by swapping the arguments. The pointer leads into edgeLinks_, so it must be copied from
// before another link is added, as edge() does.
const AnalysisWriter::Directed* AnalysisWriter::findEdge(std::size_t from, std::size_t to) {
  for (std::uint32_t i = firstEdge_[slotOf(from)]; i != kNoLink; i = edgeLinks_[i].next)
    if (edgeLinks_[i].to == to) return &edgeLinks_[i].edge;
  return nullptr;
}

ifc::Entity AnalysisWriter::direction(const Vector& v) {
  if (v.x == 0 && v.y == 0 && v.z == 1) return shared_.directionZ;
  if (v.x == 1 && v.y == 0 && v.z == 0) return shared_.directionX;
  if (v.x == 0 && v.y == 1 && v.z == 0) return shared_.directionY;
  // The lookup inserts an unset entity for a new direction, which the next line fills. Keys are
  // the exact coordinates, so directions that differ in the last digit stay separate.
  ifc::Entity& d = directions_[{v.x, v.y, v.z}];
  if (!d) d = file_.create(types_.direction, {std::array<double, 3>{v.x, v.y, v.z}});
  return d;
}

ifc::Entity AnalysisWriter::shape(const char* type, std::span<const ifc::Entity> items) {
  const ifc::Entity rep =
      file_.create(types_.topology, {shared_.context, "Reference", type, Refs(items)});
  return file_.create(types_.productShape, {nullptr, nullptr, Refs(&rep, 1)});
}

// The connection marks an entry as complete because it is the last of the three to be set. Each
// node is thus recorded in uses_ once, on first use. The returned reference stays valid while
// other nodes are added, since nodes_ gets its full size in the constructor.
const NodeEntities& AnalysisWriter::node(std::size_t n) {
  NodeEntities& e = nodes_[slotOf(n)];
  if (e.connection) return e;
  if (!owned_(n)) {
    // Without `written_` these are bare entities with no values; the merge in buildAnalysisModel
    // maps them onto those the owning part wrote.
    e = written_ ? written_(n)
                 : NodeEntities{file_.create(types_.point), file_.create(types_.vertex),
                                file_.create(types_.connection)};
    uses_.push_back({n, true});
    return e;
  }
  const Vector& q = table_.position(n);
  e.point = file_.create(types_.point, {std::array<double, 3>{q.x, q.y, q.z}});
  e.vertex = file_.create(types_.vertex, {e.point});
  // The prefix takes 5 of the 32 characters, leaving 27 for a number of at most 20 digits. Node 0
  // becomes Node_1.
  char name[32] = "Node_";
  const char* const nameEnd = std::to_chars(name + 5, name + sizeof name, n + 1).ptr;
  const GuidText guid = create_guid();
  const ifc::Entity rep = shape("Vertex", Refs(&e.vertex, 1));
  // The condition is the last value set (a node not held leaves it out with what follows).
  const bool held = std::abs(q.z - supportLevel_) < tolerance_;
  const std::array<ifc::Arg, 8> values{guid,    shared_.history, std::string_view(name, nameEnd),
                                       nullptr, nullptr,         shared_.placement,
                                       rep,     shared_.fixed};
  e.connection =
      file_.create(types_.connection, std::span<const ifc::Arg>(values.data(), held ? 8 : 7));
  uses_.push_back({n, false});
  return e;
}

void AnalysisWriter::connect(WrittenMember& w, std::size_t node, const Vector& offset) {
  const NodeEntities& n = this->node(node);
  // A member is found again by start and count alone, so all its relations must be added before
  // those of the next member.
  if (w.connectionCount++ == 0) w.firstConnection = static_cast<std::uint32_t>(connections_.size());
  if (offset.Length() < tolerance_) {
    connections_.push_back(file_.create(types_.connects, {create_guid(), shared_.history, nullptr,
                                                          nullptr, w.member, n.connection}));
    return;
  }
  // The body stands off the node: the offset from the node, in the model's axes.
  const ifc::Entity eccentricity =
      file_.create(types_.eccentricity, {n.vertex, nullptr, offset.x, offset.y, offset.z});
  // The first six values are those of the plain relation; four optional ones are left unset to
  // reach the eccentricity in last place.
  connections_.push_back(file_.create(
      types_.connectsOffset, {create_guid(), shared_.history, nullptr, nullptr, w.member,
                              n.connection, nullptr, nullptr, nullptr, nullptr, eccentricity}));
}

AnalysisWriter::Directed AnalysisWriter::made(const ifc::Entity& edge) {
  // The number is the row about to be added to oriented_, so the two lines belong together: the
  // fifth edge gets number 4 and row 4.
  const Directed d{edge, true, static_cast<std::uint32_t>(oriented_.size())};
  oriented_.push_back({kNoUse, kNoUse});
  return d;
}

AnalysisWriter::Directed AnalysisWriter::edge(std::size_t a, std::size_t b, bool eitherWay) {
  // If a beam made the edge from 3 to 7, a panel side from 7 to 3 gets that same edge with
  // `forward` false. Arcs are never linked here, so a chord cannot be mistaken for an arc between
  // the same nodes.
  if (eitherWay)
    if (const Directed* back = findEdge(b, a)) return {back->edge, false, back->number};
  if (const Directed* e = findEdge(a, b)) return *e;
  const Directed d = made(file_.create(types_.edge, {node(a).vertex, node(b).vertex}));
  std::uint32_t& first = firstEdge_[slotOf(a)];
  // The new link goes to the head of the chain: if the node's first link was 4 and this one lands
  // at 9, its next becomes 4 and the node's first becomes 9.
  edgeLinks_.push_back({static_cast<std::uint32_t>(b), first, d});
  first = static_cast<std::uint32_t>(edgeLinks_.size() - 1);
  return d;
}

ifc::Entity AnalysisWriter::oriented(const Directed& d) {
  if (d.number >= oriented_.size())
    throw Error("analysis edge #" + std::to_string(d.edge.id()) +
                " was not made by this part's writer");
  // The flag picks the column, 0 for backward and 1 for forward, so an edge gets at most one
  // oriented edge each way, however many panels meet along it.
  std::uint32_t& o = oriented_[d.number][d.forward];
  static const ifc::Attr derived = ifc::Attr::derived();
  if (o == kNoUse) o = file_.create(types_.oriented, {derived, derived, d.edge, d.forward}).index();
  return ifc::Entity(&file_, o);
}

AnalysisWriter::Directed AnalysisWriter::arcEdge(std::size_t a, std::size_t b, const Vector& centre,
                                                 bool ccw) {
  // The circle is level with node a, whatever height the centre has. For a node at (3, 4, 10) and
  // a centre at (0, 0, 0), the radius is 5 and the circle's centre (0, 0, 10). The placement names
  // no axes, so the standard's default of z upwards applies, and the sense flag relies on that.
  const Vector& p = table_.position(a);
  const double radius = std::hypot(p.x - centre.x, p.y - centre.y);
  const ifc::Entity position =
      file_.create(types_.placement,
                   {file_.create(types_.point, {std::array<double, 3>{centre.x, centre.y, p.z}})});
  const ifc::Entity circle = file_.create(types_.circle, {position, radius});
  // The circle runs counter-clockwise seen from above: a clockwise arc runs against it.
  return made(file_.create(types_.edgeCurve, {node(a).vertex, node(b).vertex, circle, ccw}));
}

ifc::Entity AnalysisWriter::plane(const std::vector<Vector>& corners, std::size_t firstNode) {
  const Vector normal = unit(normalOf(corners));
  const Vector& o = table_.position(firstNode);
  // Panels in one plane (within the tolerance, facing one way) share it: the floor's panels,
  // the walls along a grid line.
  const auto round = [](double v, double step) { return std::llround(v / step); };
  // With a tolerance of 1, a floor facing up at height 3000 has the key (0, 0, 1000000000, 3000),
  // and one at 2999.6 shares it. A panel facing down has the opposite signs and gets its own
  // plane.
  const std::array<std::int64_t, 4> key{round(normal.x, 1e-9), round(normal.y, 1e-9),
                                        round(normal.z, 1e-9), round(normal.dot(o), tolerance_)};
  ifc::Entity& plane = planes_[key];
  if (plane) return plane;
  // In the plane: the first side, square to the normal.
  const Vector side = corners[1] - corners[0];
  // Taking away the side's part along the normal keeps the reference direction square to it even
  // when the panel is slightly warped. The first two corners must lie apart, as their difference
  // sets the direction.
  const Vector ref = unit(side - normal * side.dot(normal));
  plane = file_.create(
      types_.plane,
      {file_.create(types_.placement, {node(firstNode).point, direction(normal), direction(ref)})});
  return plane;
}

WrittenMember AnalysisWriter::curveMember(const std::string& name, const AnalysisLine& line,
                                          std::size_t end1, std::size_t end2) {
  // The member refers to the edge itself, with no oriented edge to reverse it, so a straight edge
  // is reused only if it runs from end1 to end2.
  const Directed d = line.centre ? arcEdge(end1, end2, *line.centre,
                                           counterClockwise(*line.centre, line.start, line.end))
                                 : edge(end1, end2, false);
  WrittenMember w;
  w.member =
      file_.create(types_.curveMember,
                   {create_guid(), shared_.history, name, nullptr, nullptr, shared_.placement,
                    shape("Edge", Refs(&d.edge, 1)), "RIGID_JOINED_MEMBER", direction(line.axis)});
  connect(w, end1, line.offset1);
  connect(w, end2, line.offset2);
  return w;
}

WrittenMember AnalysisWriter::surfaceMember(const std::string& name, const AnalysisSurface& surface,
                                            std::span<const std::size_t> corners) {
  // The scratch lists are the writer's, kept from one member to the next.
  faces_.clear();
  const auto loop = [&](std::span<const Directed> edges) {
    loopUses_.clear();
    for (const Directed& e : edges) loopUses_.push_back(oriented(e));
    const ifc::Entity l = file_.create(types_.loop, {Refs(loopUses_)});
    return file_.create(types_.bound, {l, true});
  };
  if (surface.arc) {
    const AnalysisArcFace& a = *surface.arc;
    const bool ccw = counterClockwise(a.centre, a.start, a.end);
    if (corners.size() != 4)
      throw Error("analysis member " + name + ": an arc face has 4 corners, not " +
                  std::to_string(corners.size()));
    const std::size_t s = corners[0], e = corners[1], et = corners[2], st = corners[3];
    // The top is an arc where both ends stand as high; otherwise the chord stands for it.
    const Directed top = std::abs(a.height1 - a.height2) < tolerance_
                             ? arcEdge(et, st, a.centre, !ccw)
                             : edge(et, st, true);
    const ifc::Entity bound = loop(std::array<Directed, 4>{
        arcEdge(s, e, a.centre, ccw), edge(e, et, true), top, edge(st, s, true)});
    const Vector& p = table_.position(s);
    const ifc::Entity position = file_.create(
        types_.placement,
        {file_.create(types_.point, {std::array<double, 3>{a.centre.x, a.centre.y, p.z}})});
    const ifc::Entity cylinder =
        file_.create(types_.cylinder, {position, std::hypot(p.x - a.centre.x, p.y - a.centre.y)});
    faces_.push_back(file_.create(types_.face, {Refs(&bound, 1), cylinder, true}));
  } else {
    std::size_t k = 0;
    for (const AnalysisFace& f : surface.faces) {
      // The nodes of all faces lie end to end, and `k` is where the current face begins. Faces of
      // 4 and 3 corners take nodes 0 to 3 and 4 to 6. The check must come before the span is made,
      // which would otherwise reach past the list.
      if (k + f.corners.size() > corners.size() || f.corners.empty())
        throw Error("analysis member " + name + ": a face of " + std::to_string(f.corners.size()) +
                    " corners past its " + std::to_string(corners.size()) + " nodes");
      const std::span<const std::size_t> ids(corners.data() + k, f.corners.size());
      k += f.corners.size();
      loopEdges_.clear();
      for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::size_t j = (i + 1) % ids.size();
        // Entry i belongs to the side from corner i to the next, the last side returning to corner
        // 0. The list of arcs may be shorter than the corners; sides beyond its end are straight.
        const std::optional<Vector> centre = i < f.arcs.size() ? f.arcs[i] : std::nullopt;
        loopEdges_.push_back(centre ? arcEdge(ids[i], ids[j], *centre,
                                              counterClockwise(*centre, f.corners[i], f.corners[j]))
                                    : edge(ids[i], ids[j], true));
      }
      const ifc::Entity bound = loop(loopEdges_);
      faces_.push_back(
          file_.create(types_.face, {Refs(&bound, 1), plane(f.corners, ids[0]), true}));
    }
  }
  WrittenMember w;
  w.member = file_.create(types_.surfaceMember,
                          {create_guid(), shared_.history, name, nullptr, nullptr,
                           shared_.placement, shape("Face", faces_), "SHELL", surface.thickness});
  // One relation a node, however many faces it is a corner of.
  for (std::size_t i = 0; i < corners.size(); ++i)
    if (std::find(corners.begin(), corners.begin() + static_cast<std::ptrdiff_t>(i), corners[i]) ==
        corners.begin() + static_cast<std::ptrdiff_t>(i))
      connect(w, corners[i], surface.offset);
  // Corners on nodes 5, 6, 7, 8, 7, 6, 9 leave five relations here, in order of first appearance:
  // 5, 6, 7, 8, 9.
  return w;
}

}  // namespace structifc
