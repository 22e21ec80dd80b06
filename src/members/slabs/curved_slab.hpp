#pragma once
// Slab panels whose outline holds circular arcs: slab creation hands them over here.

#include "core/value.hpp"
#include "ifc/elements.hpp"
#include "ifc/file.hpp"
#include "members/slabs/slab_panel.hpp"

namespace structifc {

/// Builds a panel bounded partly by arcs from its outline pieces `cords` (two points for a
/// straight piece, centre, start and end for an arc), flat with its top face at
/// panel.floorHeight + panel.vz[0], in global plan axes; a folded panel gets its pocket and
/// extension from createBooleanSolids without reference points and the Description
/// kFoldedSlabDescription. Returns the one element.
/// Errors of Grid::sortCords and createBooleanSolids propagate; IndexError when vz is empty
/// or a piece has fewer than two points, GeometryError for an arc that starts on its centre.
Elements createCurvedSlab(ifc::File& ifcfile, const Value& cords, const SlabPanel& panel);

}  // namespace structifc
