#pragma once
// Materials gather elements across storeys: one IfcMaterial per distinct material of the
// model's table, with its surface style; one profile set (linear members) or layer set
// (walls, slabs) per distinct section or thickness and material, and one usage of it per
// distinct placing, each shared by every element it fits.

#include <array>
#include <string>
#include <vector>

#include "export/spatial_frame.hpp"
#include "export/storey_build.hpp"
#include "ifc/file.hpp"

namespace structifc {

/// The colour readers draw a material of the category in (red, green, blue from 0 to 1):
/// concrete light grey, steel blue-grey, timber brown, masonry brick red, aluminium silver.
std::array<double, 3> categoryColour(MaterialCategory c);

/// What tells materials apart: name and category.
std::string materialKey(const Material& m);

/// Creates, before any storey, the surface style of every material the members of the
/// model's storeys may take (their codes, concrete for slabs and the encasing of composite
/// sections, steel for their core) and records them in `frame.styles`.
void addMaterialStyles(ifc::File& file, const Model& model, SpatialFrame& frame);

/// The style made for `m` (by the entry, else by name and category); null when none.
const MaterialStyle* styleOf(const SpatialFrame& frame, const Material& m);

/// The elements of one material set usage and one type, in storey and creation order.
struct MaterialUse {
  const BimUse* use = nullptr;
  ifc::Entity set;  // IfcMaterialProfileSet or IfcMaterialLayerSet
  std::vector<ifc::Entity> elements;
};

/// Creates the materials the elements took (with the representation of their style), the
/// sets and usages and the associations of the usages (in order of first use, the
/// elements in storey and creation order); an element that took no set is associated with
/// its IfcMaterial itself. Returns the elements that took a set, by usage and type, for
/// their types (which the sets are associated to).
std::vector<MaterialUse> associateMaterials(ifc::File& file, const SpatialFrame& frame,
                                            const std::vector<StoreyResult>& storeys);

}  // namespace structifc
