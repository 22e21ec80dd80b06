#pragma once
// Wall creation: one wall record of a standard floor becomes one IfcWall.

#include "core/floor_record.hpp"
#include "core/value.hpp"
#include "ifc/elements.hpp"
#include "ifc/entity.hpp"
#include "ifc/file.hpp"
#include "members/walls/wall_record.hpp"

namespace structifc {

/// Builds the IfcWall "Wall_<id>" of a decoded wall. A straight wall is its plan rectangle
/// extruded from its base elevation, with its ends first adjusted against `connectWalls`
/// (adjustWallByWall) and then `connectBeams` (adjustWallByBeam), clipped at mitred ends
/// (the mitres stay on the adjoining walls' faces when a beam moves an end afterwards) and
/// under a sloping top. An arc wall is a rectangle `width` by `height` revolved about the
/// arc centre over at most 180 degrees, concentric with the arc at `radius +
/// eccentricity`; it ignores both lists.
/// Throws, labelled "wall 7", GeometryError for a top nowhere above the base, a straight
/// wall whose adjusted ends coincide or an arc that sweeps nothing or whose inner face
/// reaches its centre, and whatever the adjustments (a malformed adjoining wall or beam
/// record), the section catalogue or the file throw; entities created before a failure
/// stay in the file.
ifc::Entity buildWall(ifc::File& ifcfile, const WallRecord& wall, const FloorRecord& floor,
                      const JointWalls& connectWalls, const JointBeamSets& connectBeams);

/// Decodes `wall` and `stdFlr` and builds the wall. Throws, labelled "wall 7", before
/// creating anything for a short record (19 fields, 21 for an arc wall), a non-numeric
/// field, a width not above zero or a standard floor without its height, and what
/// buildWall throws.
ifc::Entity CreateWall(ifc::File& ifcfile, const Record& wall, const Record& stdFlr,
                       const JointWalls& connectWalls, const JointBeamSets& connectBeams);

}  // namespace structifc
