#pragma once
// Rectangular openings through a slab panel.

#include <vector>

#include "core/value.hpp"
#include "ifc/elements.hpp"
#include "ifc/file.hpp"
#include "members/slabs/slab_hole_record.hpp"
#include "members/slabs/slab_record.hpp"

namespace structifc {

/// The openings of decoded holes through the element `s` of the panel `slab`, as
/// CreateHolesInSlab describes; errors about the element name the panel once.
Elements buildHolesInSlab(ifc::File& ifcfile, ifc::Entity s, const SlabRecord& slab,
                          const std::vector<SlabHoleRecord>& holes);

/// One IfcOpeningElement "Slab_Hole" per hole record, in record order: the rectangle
/// w x h (shape string fields 1, 2) spanned from the corner (x0, y0) + rotated (eccX, eccY),
/// its frame turned by `rotation` degrees, extruded 10000.0 from z = 0 along the extrusion
/// direction of the swept solid of `s` (found under any booleans, so folded slabs work too).
/// `slab` names the panel in errors; `flr_tk` is not used. Every hole is decoded
/// (decodeSlabHole) before anything is made, so a bad hole record leaves the file as it was.
/// GeometryError when `s` has no swept solid to read the direction from (also without
/// holes).
Elements CreateHolesInSlab(ifc::File& ifcfile, ifc::Entity s, const Record& slab,
                           const std::vector<Record>& slabHoles, const Value& flr_tk);

}  // namespace structifc
