#pragma once
// Where the ends of a straight wall go when other walls and beams meet them. Pure plan
// geometry: nothing is written to a file and the records are only read.

#include <optional>

#include "core/value.hpp"
#include "geometry/vector.hpp"
#include "ifc/elements.hpp"
#include "members/walls/wall_record.hpp"

namespace structifc {

/// The ends of a wall after the wall-to-wall adjustment, with the clip plane of each end
/// that meets its adjoining wall obliquely. Planes are (point, normal) in the wall's local
/// frame: origin half way between the adjusted ends on the wall's eccentric centre line,
/// x from end 1 to end 2, z up; the side the normal points to is kept.
struct WallEnds {
  double x1 = 0.0;
  double y1 = 0.0;
  std::optional<Vector> p_plane1;
  std::optional<Vector> v_plane1;
  double x2 = 0.0;
  double y2 = 0.0;
  std::optional<Vector> p_plane2;
  std::optional<Vector> v_plane2;
};

/// Extends each end of `wall` through the wall joined to it there, onto that wall's far
/// face, and mitres ends that do not meet square (more than 0.001 rad off a right angle).
/// An entry whose joint is not end 1's moves end 2; when several entries concern one end,
/// the last decides it. Walls that meet in line (within 0.001 rad of 0 or pi) are left
/// alone at that joint. The adjoining walls' records are read through the wall table.
/// Throws IndexError / TypeError for a short or non-numeric adjoining record (naming it),
/// GeometryError for a wall whose ends coincide (unlabelled: the caller names the wall) or
/// an adjoining wall whose ends coincide ("wall 8 at joint 1: ..."), and what reviseEcc
/// throws for parallel eccentric centre lines.
WallEnds adjustWallByWall(const WallPlan& wall, const JointWalls& connectWalls);

/// The same for a positional wall record, its errors labelled "wall 7".
WallEnds adjustWallByWall(const Record& wall, const JointWalls& connectWalls);

/// Plan coordinates of the two ends of a wall.
struct WallEndPoints {
  double x1 = 0.0;
  double y1 = 0.0;
  double x2 = 0.0;
  double y2 = 0.0;
};

/// Moves each of the ends `ends` of the wall `modelled` (the ends may already be adjusted
/// against walls) onto the far face of the farthest beam at its joint, unless the end
/// already moved that far (to within one length unit) from where the model has it. Entries
/// for other joints are ignored. The beams' records are read through the beam table.
/// Throws IndexError / ValueError for a beam section string without a numeric width field
/// (naming the beam), GeometryError (unlabelled: the caller names the wall) for a wall whose
/// ends coincide when an end moves.
WallEndPoints adjustWallByBeam(const WallEndPoints& ends, const WallPlan& modelled,
                               const JointBeamSets& connectBeams);

/// The same for positional records: `wall` with the ends as they are now, `wall_origin` as
/// modelled; errors labelled "wall 7".
WallEndPoints adjustWallByBeam(const Record& wall, const JointBeamSets& connectBeams,
                               const Record& wall_origin);

}  // namespace structifc
