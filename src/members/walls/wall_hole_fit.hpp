#pragma once
// Where a wall's openings lie in its elevation: outside it, partly outside, overlapping.

#include <vector>

#include "geometry/opening_fit.hpp"
#include "members/walls/wall_hole_record.hpp"
#include "members/walls/wall_record.hpp"

namespace structifc {

/// The fit of each hole in the elevation of the straight wall between its recorded ends, from
/// its base to its top at each end (`heights`), with a message naming the wall and the hole for
/// one that lies wholly outside (inside == 0: the caller leaves it out), one partly outside
/// (cut as given; its net quantities take out only the part within) and one overlapping an
/// earlier hole (the overlap is taken out once). An arc wall's holes are compared with one
/// another along its chord only. GeometryError for a wall whose ends coincide.
std::vector<OpeningFit> fitWallHoles(const WallRecord& wall, const WallHeights& heights,
                                     const std::vector<WallHoleRecord>& holes);

}  // namespace structifc
