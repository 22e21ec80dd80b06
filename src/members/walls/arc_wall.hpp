#pragma once
// The revolved solid of an arc wall.

#include "ifc/entity.hpp"
#include "ifc/file.hpp"
#include "members/walls/wall_record.hpp"

namespace structifc {

/// The IfcWall of an arc wall: its section at the arc's start point revolved about the
/// vertical axis through the centre (moved out with the eccentricity), over the unsigned
/// angle between the two radii. GeometryError (unlabelled: the caller names the wall) for
/// an arc that sweeps nothing or whose inner face reaches its centre.
ifc::Entity createArcWall(ifc::File& ifcfile, const WallRecord& wall, const WallHeights& heights);

}  // namespace structifc
