#pragma once
// Rectangular openings through a slab panel.

#include <vector>

#include "core/value.hpp"
#include "ifc/elements.hpp"
#include "ifc/file.hpp"

namespace structifc {

/// One IfcOpeningElement "Slab_Hole" per hole record, in record order: the rectangle
/// w x h (shape string fields 1, 2) spanned from the corner (x0, y0) + rotated (eccX, eccY),
/// its frame turned by `rotation` degrees, extruded 10000.0 from z = 0 along the extrusion
/// direction of the swept solid of `s` (found under any booleans, so folded slabs work too).
/// `slab` names the panel in errors; `flr_tk` is not used.
/// GeometryError when `s` has no swept solid to read the direction from (checked first, also
/// without holes); for a hole, IndexError / TypeError / ValueError for missing or
/// non-numeric fields, and a ValueError for a width or depth that is not positive or a kind
/// other than 1 (a rectangle), each naming the hole. Openings made before a failing hole stay in
/// the file.
Elements CreateHolesInSlab(ifc::File& ifcfile, ifc::Entity s, const Record& slab,
                           const std::vector<Record>& slabHoles, const Value& flr_tk);

}  // namespace structifc
