#pragma once
// Where a member lies in the analysis model, worked out from its decoded record alone: the
// record's own node points, before the body's end adjustments and eccentricity, at the
// member's reference level, in storey coordinates (the caller lifts them by the storey's
// elevation). Pure values: no file is touched.

#include <optional>
#include <vector>

#include "core/floor_record.hpp"
#include "geometry/vector.hpp"
#include "members/beams/beam_record.hpp"
#include "members/beams/sub_beam_record.hpp"
#include "members/columns/brace_record.hpp"
#include "members/columns/column_record.hpp"
#include "members/slabs/slab_record.hpp"
#include "members/walls/wall_record.hpp"

namespace structifc {

/// A member's analytical line, end 1 to end 2.
struct AnalysisLine {
  Vector start, end;
  /// An arc about this centre, on the level of `start`, the shorter way from start to end.
  std::optional<Vector> centre;
  /// The direction of the section's own y axis (its depth): the member's local z.
  Vector axis = Vector(0, 0, 1);
  /// From each end's node to the body's axis there, where the body is set off the line.
  Vector offset1, offset2;
};

/// A planar piece of a panel, its corners in order; the side from corner i to the next is
/// an arc (the shorter way) about arcs[i] where that is set.
struct AnalysisFace {
  std::vector<Vector> corners;
  std::vector<std::optional<Vector>> arcs;  // empty: every side straight
};

/// An arc wall's face: the cylinder about `centre` through the ends, from `base` up to the
/// tops.
struct AnalysisArcFace {
  Vector centre;      // on the base level
  Vector start, end;  // the ends on the base level
  double height1 = 0.0, height2 = 0.0;
};

struct AnalysisSurface {
  std::vector<AnalysisFace> faces;     // straight walls, slab panels (a warped one: two)
  std::optional<AnalysisArcFace> arc;  // arc walls
  double thickness = 0.0;
  Vector offset;  // from the face to the body's mid-surface (a wall's eccentricity)
};

AnalysisLine beamLine(const BeamRecord& beam, const FloorRecord& floor);
AnalysisLine subBeamLine(const SubBeamRecord& beam, const FloorRecord& floor);
AnalysisLine columnLine(const ColumnRecord& column, const FloorRecord& floor);
AnalysisLine braceLine(const BraceRecord& brace, const FloorRecord& floor);

AnalysisSurface wallSurface(const WallRecord& wall, const FloorRecord& floor);
/// `thickness` is the panel's built thickness. A panel whose corners leave one plane by more
/// than `tolerance` is split as its body is, into (0, 1, 2) and (0, 2, 3). A panel whose
/// outline pieces `cords` hold arcs is bounded by them, flat at its first vertex's level,
/// as its body is.
AnalysisSurface slabSurface(const SlabRecord& slab, const FloorRecord& floor, double thickness,
                            double tolerance, const Value& cords);

}  // namespace structifc
