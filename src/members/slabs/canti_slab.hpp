#pragma once
// Cantilever slabs: strips of floor slab projecting sideways from a straight floor edge or
// from a circular arc edge (balconies, canopies).

#include <vector>

#include "core/floor_record.hpp"
#include "core/value.hpp"
#include "ifc/entity.hpp"
#include "ifc/file.hpp"
#include "members/slabs/canti_slab_record.hpp"
#include "members/slabs/canti_thickness.hpp"

namespace structifc {

/// A built cantilever slab and the thickness it was built with (getCantiSlabThick), so
/// nobody resolves the thickness, and reports a missing neighbour, a second time.
struct BuiltCantiSlab {
  ifc::Entity element;
  Value thickness;
};

/// Builds one decoded cantilever slab, as CreateCantiSlab describes; every error names the
/// slab once ("cantilever slab 7: ...").
BuiltCantiSlab buildCantiSlab(ifc::File& ifcfile, const CantiSlabRecord& cs,
                              const FloorRecord& floor, const Value& flr_tk,
                              const std::vector<Record>& slabs);

/// Builds one cantilever slab record as an IfcSlab named "CantiSlab_{id}": a box extruded
/// upward along a straight edge (arcFlag >= 0), or a ring sector revolved about the arc's
/// centre (arcFlag < 0), always the shorter way round. IndexError for a record shorter than
/// 18 fields or an unknown rectangle section; ZeroDivisionError for a side of 0;
/// ValueError for a thickness that is not positive; GeometryError for a straight edge of
/// zero length, an arc end on its centre, or an inner-side strip as wide as the radius.
ifc::Entity CreateCantiSlab(ifc::File& ifcfile, const Record& cs, const Record& stdFlr,
                            const Value& flr_tk, const std::vector<Record>& slabs);

}  // namespace structifc
