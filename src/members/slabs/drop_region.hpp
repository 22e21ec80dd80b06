#pragma once
// The plan region of a folded slab's drop, read from the slab's property rows: its outline
// vertices, the edges whose outside is widened, and the drop's depth and floor thickness.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/value.hpp"
#include "members/slabs/plan_polygon.hpp"

namespace structifc {

/// An edge of the drop region between two kept vertices, pushed outward by `offset`.
struct DropEdge {
  std::size_t i1 = 0;
  std::size_t i2 = 0;
  double offset = 0.0;
  constexpr bool operator==(const DropEdge&) const = default;
};

struct DropRegion {
  std::vector<PlanPoint> verts;  // de-duplicated, in listed order
  std::vector<DropEdge> edges;   // only edges between two different kept vertices
  double z_diff = 0.0;           // from the slab's top face down to the sunk floor's top
  double tk_fd = 0.0;            // thickness of the sunk floor
};

/// Reads the rows "FoldedSlab_nPt" (nVert, nEdge) and "FoldedSlab_PosWid" (nVert x, y pairs,
/// nEdge quintuples x1, y1, x2, y2, offset, then z_diff and tk_fd); the first row of each
/// name counts. Edges whose ends are not exactly kept vertices, or are one vertex, are left
/// out. `label` names the panel in errors (an empty label leaves them for the caller to label):
/// IndexError for a missing row or too few fields, TypeError for a value that is not text,
/// ValueError for a field that is not a number or a drop depth that is not positive.
DropRegion readDropRegion(std::span<const Record> slabProps, std::string_view label);

/// The vertices without near-duplicates: a vertex closer than 1 unit to any earlier one
/// (dropped ones included) is left out; the first is always kept.
std::vector<PlanPoint> removeDupliate(const std::vector<PlanPoint>& verts);

/// Index of the first vertex exactly equal to p, or -1.
std::ptrdiff_t findIndex(const PlanPoint& p, const std::vector<PlanPoint>& verts);

/// The far end of the first other edge (not equal to `edge`) that has an end at p, in the
/// current coordinates of `verts`; nothing when no other edge touches p.
std::optional<PlanPoint> getPoint(const PlanPoint& p, const DropEdge& edge,
                                  const std::vector<DropEdge>& edges,
                                  const std::vector<PlanPoint>& verts);

/// Pushes every edge with a positive offset outward, in edge order, by moving both its ends
/// along their neighbouring edges by the offset (away from the polygon's strict interior);
/// a vertex of two offset edges moves twice. Changes `verts` in place and returns it.
/// GeometryError naming `label` when an end has no neighbouring edge or the neighbour has
/// no length in plan.
std::vector<PlanPoint>& offsetEdges(const std::vector<DropEdge>& edges,
                                    std::vector<PlanPoint>& verts, std::string_view label);

}  // namespace structifc
