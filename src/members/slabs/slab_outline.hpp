#pragma once
// The 3-D outline of a polygonal slab panel: vertex lists, upward normal, planarity.

#include <optional>
#include <string_view>
#include <vector>

#include "core/value.hpp"
#include "geometry/vector.hpp"
#include "members/slabs/slab_panel.hpp"
#include "members/slabs/slab_record.hpp"

namespace structifc {

/// The level a sloped panel is built flat at when all its grid nodes share `gridOffset`: the
/// highest adjoining beam above it, then the lowest beam below that (so a beam below
/// the floor wins whenever beams lie on both sides). An entry's field offset is the beam's
/// vertical offset; 0 or None is no offset. IndexError / TypeError naming "adjoining beam i"
/// for an entry without a numeric offset.
double beamLevel(double gridOffset, const std::vector<Record>& adj_beams);

/// How the outline of a polygonal panel came out.
enum class OutlineKind {
  Points,    // points holds the 3-D outline
  NoPieces,  // a sloped panel without outline pieces: nothing to build
  Conflict,  // vertex offsets and grid offsets disagree (reported)
};

struct PanelOutline {
  OutlineKind kind = OutlineKind::Points;
  std::vector<Vector> points;
};

/// The 3-D outline of a polygonal panel from the record's vertex lists: at the vertices'
/// own offsets when flat or when they agree with the grid nodes of `cords`, flat at the
/// grid or beam level when the grid nodes all share one offset. Reports
/// "楼板{id}轮廓线顶点坐标与网格坐标冲突！" for a conflict. IndexError when the lists are
/// shorter than the x list; errors of Grid::sortGrids propagate.
PanelOutline panelOutline(const SlabRecord& slab, const SlabPanel& panel, const Value& cords,
                          const std::vector<Record>& adj_beams);
/// panelOutline into `out`, whose points keep their room, for a caller that builds many panels.
void panelOutline(const SlabRecord& slab, const SlabPanel& panel, const Value& cords,
                  const std::vector<Record>& adj_beams, PanelOutline& out);

/// The upward normal of an outline (not normalised): the first edge crossed with the next
/// edge that leaves its line by more than 0.01 rad (or the last one tried).
/// IndexError for fewer than three points, GeometryError when the normal has no length
/// (repeated or collinear points).
Vector panelNormal(const std::vector<Vector>& points);

/// Brings points within 10 units of the plane through points[0] with normal v onto it.
/// Returns false, after reporting "楼板{id}未生成" and the points, at the first point farther
/// off (points checked before it stay projected).
bool flattenOutline(std::vector<Vector>& points, const Vector& v, const Value& panelId);

/// The upward normal of a triangle and its points in an order that makes it point up.
struct OrientedPoints {
  Vector v;
  std::vector<Vector> points;
};

/// (v, points) for a counter-clockwise triangle seen from above; otherwise the negated
/// normal and the first three points reversed (also for a vertical triangle).
/// IndexError for fewer than three points.
OrientedPoints adjustPoints(const std::vector<Vector>& points);

}  // namespace structifc
