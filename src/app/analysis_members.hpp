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
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/analysis_geometry.hpp"
#include "app/analysis_nodes.hpp"
#include "ifc/file.hpp"

namespace structifc {

/// A member and the relations that tie its ends to nodes, as written.
struct WrittenMember {
  ifc::Entity member;
  std::vector<ifc::Entity> connections;  // one per end (a surface: per distinct corner)
};

class AnalysisWriter {
 public:
  /// Nodes are those of `nodes`; the ones within its tolerance of `supportLevel` are held
  /// rigidly.
  AnalysisWriter(ifc::File& file, ifc::Entity history, ifc::Entity context, ifc::Entity placement,
                 NodeTable& nodes, double supportLevel);

  /// The node at `p` (see NodeTable::at), its IfcStructuralPointConnection written when it
  /// is new.
  std::size_t node(const Vector& p);
  /// The point connections, in node order.
  const std::vector<ifc::Entity>& nodes() const { return connections_; }
  std::size_t supports() const { return supports_; }

  /// `ends` are the nodes of line.start and line.end.
  WrittenMember curveMember(const std::string& name, const AnalysisLine& line, std::size_t end1,
                            std::size_t end2);
  /// `corners` are the nodes of the faces' corners in order (an arc face: base start, base
  /// end, top end, top start).
  WrittenMember surfaceMember(const std::string& name, const AnalysisSurface& surface,
                              const std::vector<std::size_t>& corners);

 private:
  // A straight edge from node a to b: the one already between them where it runs that way
  // (or either way, when `eitherWay`; `forward` then says which).
  struct Directed {
    ifc::Entity edge;
    bool forward = true;
  };
  Directed edge(std::size_t a, std::size_t b, bool eitherWay);
  ifc::Entity arcEdge(std::size_t a, std::size_t b, const Vector& centre, bool counterClockwise);
  ifc::Entity oriented(const Directed& d);
  ifc::Entity direction(const Vector& v);
  ifc::Entity plane(const std::vector<Vector>& corners, std::size_t firstNode);
  ifc::Entity shape(const char* type, const std::vector<ifc::Entity>& items);
  ifc::Entity connect(ifc::Entity member, std::size_t node, const Vector& offset);

  ifc::File& file_;
  ifc::Entity history_, context_, placement_;
  NodeTable& table_;
  double supportLevel_, tolerance_;
  ifc::Entity fixed_;
  std::vector<ifc::Entity> vertices_, points_, connections_;
  std::size_t supports_ = 0;
  std::unordered_map<std::uint64_t, ifc::Entity> edges_;     // node pair, in its order -> edge
  std::unordered_map<std::uint64_t, ifc::Entity> oriented_;  // edge, orientation -> its use
  std::map<std::array<double, 3>, ifc::Entity> directions_;
  std::map<std::array<std::int64_t, 4>, ifc::Entity> planes_;  // normal and offset, rounded
};

}  // namespace structifc
