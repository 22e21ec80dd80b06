#pragma once
// Writes the items of the analysis model: point connections at the nodes, curve and surface
// members with their topology in the 'Reference' sub-context, and the relations from each
// member's ends to its nodes. Every item sits on one shared placement, in building
// coordinates. What IFC lets items share is written once: a node's vertex and point, the
// edge between two nodes (a panel's side is the beam along it), the oriented edges of
// panels, the planes of panels lying in one, and directions.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "export/analysis_geometry.hpp"
#include "export/analysis_nodes.hpp"
#include "ifc/file.hpp"

namespace structifc {

/// A member and the relations that tie its ends to nodes, as written: one per end (a
/// surface: per distinct corner), in the writer's list of relations from `firstConnection`.
struct WrittenMember {
  ifc::Entity member;
  std::uint32_t firstConnection = 0, connectionCount = 0;
};

/// The entities of a node as a part refers to them.
struct NodeEntities {
  ifc::Entity point, vertex, connection;
};

/// What a part's writer needs of the file it is merged into, as stand-ins in the part.
struct AnalysisShared {
  ifc::Entity history, context, placement, fixed;
  ifc::Entity directionX, directionY, directionZ;
};

/// The numbers of the nodes a part's members end at, from `first` up to `last`: its writer
/// keeps room for those alone (a storey of a tower meets a few of the tower's nodes).
struct NodeSpan {
  std::size_t first = 0, last = SIZE_MAX;
};

/// Writes one part of the analysis model (a storey's members), either into a file of its own
/// to be merged with File::append_mapped, or straight into the file it belongs to. Nodes are
/// found before (their numbers are `nodes`'); a node is written by the part that owns it;
/// the others stand in for it, or, written into the file itself, refer to it as `written`
/// gives it.
class AnalysisWriter {
 public:
  /// `owned(n)` says whether this part writes node n; the nodes within the table's tolerance
  /// of `supportLevel` are held by `shared.fixed`. `written(n)`, where given, is a node
  /// another part wrote into the same file already. A node outside `used` is an Error.
  AnalysisWriter(ifc::File& part, const AnalysisShared& shared, const NodeTable& nodes,
                 double supportLevel, std::function<bool(std::size_t)> owned,
                 std::function<NodeEntities(std::size_t)> written = {}, NodeSpan used = {});

  /// Node n's entities in the part: written on first use when owned, else stand-ins (or
  /// the node as written).
  const NodeEntities& node(std::size_t n);
  /// The nodes this part wrote or stood in for, and which were stand-ins.
  struct NodeUse {
    std::size_t node;
    bool standIn;
  };
  const std::vector<NodeUse>& nodeUses() const { return uses_; }

  /// `ends` are the nodes of line.start and line.end.
  WrittenMember curveMember(const std::string& name, const AnalysisLine& line, std::size_t end1,
                            std::size_t end2);
  /// `corners` are the nodes of the faces' corners in order (an arc face: base start, base
  /// end, top end, top start).
  WrittenMember surfaceMember(const std::string& name, const AnalysisSurface& surface,
                              std::span<const std::size_t> corners);

  /// The relations of every member written, member by member (one list rather than a heap
  /// block a member); `take` hands them over, leaving the writer's empty.
  const std::vector<ifc::Entity>& connections() const { return connections_; }
  std::vector<ifc::Entity> takeConnections() { return std::move(connections_); }

 private:
  // An edge this writer made, the `number`-th, and which way it is taken.
  struct Directed {
    ifc::Entity edge;
    bool forward = true;
    std::uint32_t number = 0;
  };
  // A straight edge from node a to b: the one already between them where it runs that way
  // (or either way, when `eitherWay`; `forward` then says which).
  Directed edge(std::size_t a, std::size_t b, bool eitherWay);
  Directed arcEdge(std::size_t a, std::size_t b, const Vector& centre, bool counterClockwise);
  // Numbers a new edge.
  Directed made(const ifc::Entity& edge);
  ifc::Entity oriented(const Directed& d);
  ifc::Entity direction(const Vector& v);
  ifc::Entity plane(const std::vector<Vector>& corners, std::size_t firstNode);
  ifc::Entity shape(const char* type, std::span<const ifc::Entity> items);
  void connect(WrittenMember& member, std::size_t node, const Vector& offset);

  struct Types;  // the entity types it creates, looked up once for every writer
  static const Types& typesOnce();
  const Types& types_;
  ifc::File& file_;
  AnalysisShared shared_;
  const NodeTable& table_;
  double supportLevel_, tolerance_;
  std::function<bool(std::size_t)> owned_;
  std::function<NodeEntities(std::size_t)> written_;
  // Node n's place in the tables by node number below (one test: below the first wraps).
  std::size_t slotOf(std::size_t n) const {
    if (n - firstNode_ >= nodeCount_) outside(n);
    return n - firstNode_;
  }
  [[noreturn]] void outside(std::size_t n) const;
  std::size_t firstNode_ = 0, nodeCount_ = 0;
  std::vector<NodeEntities> nodes_;  // by node number; unset until used
  std::vector<NodeUse> uses_;
  // The straight edges from each node, by node number: a node has a few, so a short list
  // beats hashing every pair.
  struct EdgeLink {
    std::uint32_t to, next;
    Directed edge;
  };
  const Directed* findEdge(std::size_t from, std::size_t to);
  std::vector<std::uint32_t> firstEdge_;  // per node: its first link, or none
  std::vector<EdgeLink> edgeLinks_;
  // The uses of the edges this writer made, by the edge's number and the orientation
  // (backward, forward): an instance's position, or kNoUse.
  static constexpr std::uint32_t kNoUse = UINT32_MAX;
  std::vector<std::array<std::uint32_t, 2>> oriented_;
  std::map<std::array<double, 3>, ifc::Entity> directions_;
  std::map<std::array<std::int64_t, 4>, ifc::Entity> planes_;  // normal and offset, rounded
  // A panel's lists while it is written.
  std::vector<Directed> loopEdges_;
  std::vector<ifc::Entity> loopUses_, faces_;
  std::vector<ifc::Entity> connections_;
};

}  // namespace structifc
