#include "app/materials.hpp"

#include <utility>

#include "ifc/guid.hpp"

namespace structifc {

void associateMaterials(ifc::File& file, const SpatialFrame& frame,
                        const std::vector<StoreyResult>& storeys) {
  const std::pair<MaterialKind, const char*> kinds[] = {{MaterialKind::Concrete, "Concrete"},
                                                        {MaterialKind::Steel, "Steel"}};
  const ifc::Entity history = SpatialFrame::in(file, frame.ownerHistory);
  for (const auto& [kind, name] : kinds) {
    std::vector<ifc::Entity> elements;
    for (const StoreyResult& s : storeys)
      for (const BuiltElement& e : s.elements)
        if (e.materialKind == kind) elements.push_back(e.entity);
    if (elements.empty()) continue;
    const ifc::Entity material = file.create("IfcMaterial", {name});
    file.create("IfcRelAssociatesMaterial",
                {create_guid(), history, nullptr, nullptr, ifc::Attr(elements), material});
  }
}

}  // namespace structifc
