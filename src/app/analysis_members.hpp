#pragma once
// Writes the items of the analysis model: point connections at the nodes, curve and surface
// members with their topology in the 'Reference' sub-context, and the relations from each
// member's ends to its nodes. Every item sits on one shared placement, in building
// coordinates.

#include <cstddef>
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
  AnalysisWriter(ifc::File& file, ifc::Entity history, ifc::Entity context, ifc::Entity placement);

  /// One IfcStructuralPointConnection per node of `nodes`, in node order; the nodes within
  /// the table's tolerance of `supportLevel` are held rigidly.
  void writeNodes(const NodeTable& nodes, double supportLevel);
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
  ifc::Entity direction(const Vector& v);
  ifc::Entity shape(const char* type, const std::vector<ifc::Entity>& items);
  ifc::Entity connect(ifc::Entity member, std::size_t node, const Vector& offset);
  ifc::Entity edge(std::size_t a, std::size_t b);
  ifc::Entity arcEdge(std::size_t a, std::size_t b, const Vector& centre, bool counterClockwise);

  ifc::File& file_;
  ifc::Entity history_, context_, placement_;
  std::vector<ifc::Entity> vertices_, connections_;
  std::vector<Vector> positions_;
  double tolerance_ = 0.0;
  std::size_t supports_ = 0;
};

}  // namespace structifc
