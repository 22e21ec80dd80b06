#include "app/materials.hpp"

#include <utility>

#include "ifc/guid.hpp"

namespace structifc {

void associateMaterials(ifc::File& file, const SpatialFrame& frame,
                        const std::vector<StoreyResult>& storeys) {
  // Identical materials (two codes of one name and category) are one IfcMaterial.
  std::vector<std::pair<const Material*, std::vector<ifc::Entity>>> groups;
  for (const StoreyResult& s : storeys)
    for (const BuiltElement& e : s.elements) {
      if (!e.materialEntry) continue;
      auto g = groups.begin();
      while (g != groups.end() && !(g->first->name == e.materialEntry->name &&
                                    g->first->category == e.materialEntry->category))
        ++g;
      if (g == groups.end()) g = groups.insert(g, {e.materialEntry, {}});
      g->second.push_back(e.entity);
    }
  const ifc::Entity history = SpatialFrame::in(file, frame.ownerHistory);
  for (const auto& [material, elements] : groups) {
    const ifc::Entity m = file.create(
        "IfcMaterial",
        {material->name, nullptr, ifc::Attr(std::string(categoryWord(material->category)))});
    file.create("IfcRelAssociatesMaterial",
                {create_guid(), history, nullptr, nullptr, ifc::Attr(elements), m});
  }
}

}  // namespace structifc
