#pragma once
// Materials gather elements across storeys: one IfcMaterial per distinct material of the
// model's table, with its surface style; one profile set (linear members) or layer set
// (walls, slabs) per distinct section or thickness and material, and one usage of it per
// distinct placing, each shared by every element it fits.

#include <vector>

#include "app/spatial_frame.hpp"
#include "app/storey_build.hpp"
#include "ifc/file.hpp"

namespace structifc {

/// The colour readers draw a material of the category in (red, green, blue from 0 to 1):
/// concrete light grey, steel blue-grey, timber brown, masonry brick red, aluminium silver.
std::array<double, 3> categoryColour(MaterialCategory c);

/// An element that took a material set: what its type is made of.
struct MaterialUse {
  const BuiltElement* element = nullptr;
  ifc::Entity set;  // IfcMaterialProfileSet or IfcMaterialLayerSet
};

/// Creates the materials with their styles, the sets and usages, the associations of the
/// usages (in order of first use, the elements in storey and creation order) and a styled
/// item on every body item of an element of that material. An element whose body has no
/// swept solid takes its IfcMaterial itself. Returns the elements that took a set, for
/// their types (which the sets are associated to).
std::vector<MaterialUse> associateMaterials(ifc::File& file, const SpatialFrame& frame,
                                            const std::vector<StoreyResult>& storeys);

}  // namespace structifc
