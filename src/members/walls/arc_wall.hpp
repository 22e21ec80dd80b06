#pragma once
// The revolved solid of an arc wall.

#include "core/fields.hpp"
#include "ifc/entity.hpp"
#include "ifc/file.hpp"
#include "members/walls/wall_record.hpp"

namespace structifc {

/// The IfcWall of an arc wall record: its section at the arc's start point revolved about
/// the vertical axis through the centre (moved out with the eccentricity), over the
/// unsigned angle between the two radii.
ifc::Entity createArcWall(ifc::File& ifcfile, const Fields& wall, const WallHeights& heights);

}  // namespace structifc
