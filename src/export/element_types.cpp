/*
 * Groups material uses by type key and writes one IFC element type for each key. A first pass
 * creates the type and its property set when a key first appears and gathers the occurrences. A
 * second pass writes the relations, once those lists are complete.
 */
#include "export/element_types.hpp"

#include <string>
#include <unordered_map>

#include "ifc/guid.hpp"

namespace structifc {
namespace {

struct TypeClass {
  std::string_view occurrence, type, commonSet;
};

// The position is the type class: typeClassOf("IfcMember") gives 2, which defineTypes uses as an
// index here.
constexpr TypeClass kClasses[] = {
    {"IfcBeam", "IfcBeamType", "Pset_BeamCommon"},
    {"IfcColumn", "IfcColumnType", "Pset_ColumnCommon"},
    {"IfcMember", "IfcMemberType", "Pset_MemberCommon"},
    {"IfcWall", "IfcWallType", "Pset_WallCommon"},
    {"IfcSlab", "IfcSlabType", "Pset_SlabCommon"},
};

struct TypeEntry {
  ifc::Entity type, set;
  std::vector<ifc::Entity> occurrences;
};

}  // namespace

int typeClassOf(std::string_view occurrence) {
  for (std::size_t i = 0; i < std::size(kClasses); ++i)
    if (kClasses[i].occurrence == occurrence) return static_cast<int>(i);
  return -1;
}

void defineTypes(ifc::File& file, const SpatialFrame& frame, const std::vector<MaterialUse>& uses) {
  const ifc::Entity history = SpatialFrame::in(file, frame.ownerHistory);
  // Keeps first-use order, which iterating the hash map would lose; the pointers survive rehashing
  // because unordered_map never moves its elements.
  std::vector<TypeEntry*> order;
  std::unordered_map<std::string, TypeEntry> types;
  for (const MaterialUse& use : uses) {
    const BimUse& u = *use.use;
    // A negative class would index outside kClasses; such uses, and those with an empty key, get
    // no type.
    if (u.typeClass < 0 || u.typeKey.empty()) continue;
    const TypeClass& c = kClasses[u.typeClass];
    auto [it, fresh] = types.try_emplace(u.typeKey);
    TypeEntry& t = it->second;
    if (fresh) {
      order.push_back(&t);
      const ifc::Entity reference =
          file.create("IfcPropertySingleValue",
                      {"Reference", nullptr, file.typed("IfcIdentifier", u.reference), nullptr});
      const ifc::Entity common = file.create(
          "IfcPropertySet",
          {create_guid(), history, std::string(c.commonSet), nullptr, ifc::List{reference}});
      t.type = file.create(std::string(c.type),
                           {create_guid(), history, u.name, nullptr, nullptr, ifc::List{common},
                            nullptr, nullptr, u.objectType, ifc::Attr::enumeration(u.predefined)});
      // The first use's set serves the whole type: later uses with the same key add only their
      // occurrences.
      t.set = use.set;
    }
    t.occurrences.insert(t.occurrences.end(), use.elements.begin(), use.elements.end());
  }
  for (const TypeEntry* t : order) {
    file.create("IfcRelAssociatesMaterial",
                {create_guid(), history, nullptr, nullptr, ifc::List{t->type}, t->set});
    file.create("IfcRelDefinesByType",
                {create_guid(), history, nullptr, nullptr, ifc::Attr(t->occurrences), t->type});
  }
}

}  // namespace structifc
