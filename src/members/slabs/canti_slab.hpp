#pragma once
// Cantilever slabs: strips of floor slab projecting sideways from a straight floor edge or
// from a circular arc edge (balconies, canopies).

#include <vector>

#include "core/value.hpp"
#include "ifc/file.hpp"
#include "members/slabs/canti_thickness.hpp"

namespace structifc {

/// Builds one cantilever slab record as an IfcSlab named "CantiSlab_{id}": a box extruded
/// upward along a straight edge (cs[13] >= 0), or a ring sector revolved about the arc's
/// centre (cs[13] < 0), always the shorter way round. IndexError for a record shorter than
/// 18 fields or an unknown rectangle section; ZeroDivisionError for cs[4] = 0 (no side);
/// ValueError for a thickness that is not positive; GeometryError for a straight edge of
/// zero length, an arc end on its centre, or an inner-side strip as wide as the radius.
ifc::Entity CreateCantiSlab(ifc::File& ifcfile, const Record& cs, const Record& stdFlr,
                            const Value& flr_tk, const std::vector<Record>& slabs);

}  // namespace structifc
