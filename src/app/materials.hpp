#pragma once
// Materials gather elements across storeys: one IfcMaterial per kind, one association
// holding every element of that kind.

#include <vector>

#include "app/spatial_frame.hpp"
#include "app/storey_build.hpp"
#include "ifc/file.hpp"

namespace structifc {

/// Creates "Concrete" and "Steel" (each only when some element is of it) and their
/// IfcRelAssociatesMaterial, the elements in storey and creation order.
void associateMaterials(ifc::File& file, const SpatialFrame& frame,
                        const std::vector<StoreyResult>& storeys);

}  // namespace structifc
