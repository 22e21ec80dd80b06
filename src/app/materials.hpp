#pragma once
// Materials gather elements across storeys: one IfcMaterial per distinct material of the
// model's table, one association holding every element of it.

#include <vector>

#include "app/spatial_frame.hpp"
#include "app/storey_build.hpp"
#include "ifc/file.hpp"

namespace structifc {

/// Creates an IfcMaterial (Name, Category) for each material some element is of, in the
/// order of first use, and its IfcRelAssociatesMaterial, the elements in storey and
/// creation order.
void associateMaterials(ifc::File& file, const SpatialFrame& frame,
                        const std::vector<StoreyResult>& storeys);

}  // namespace structifc
