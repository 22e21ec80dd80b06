#pragma once
// Element types: one per distinct kind of element, section (walls and slabs: thickness)
// and material, named for them, carrying the material set its occurrences use and the
// section string in its common property set.

#include <string_view>
#include <vector>

#include "export/materials.hpp"
#include "export/spatial_frame.hpp"
#include "ifc/file.hpp"

namespace structifc {

/// The type class of an occurrence's entity type ("IfcBeam"): -1 when it has none.
int typeClassOf(std::string_view occurrence);

/// Creates the types of the elements in `uses` (in order of first use), their property
/// sets, the association of each type with its material set and the IfcRelDefinesByType
/// of each, the occurrences in the order given.
void defineTypes(ifc::File& file, const SpatialFrame& frame, const std::vector<MaterialUse>& uses);

}  // namespace structifc
