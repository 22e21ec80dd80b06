/*
 * Gives elements that agree in class, predefined type, object type, name and material set one
 * shared IFC type object. A first pass over the material uses groups the elements and creates each
 * type with its property set when its key first appears. A second pass writes the relations, once
 * the occurrences of each type are complete.
 */
#include "app/element_types.hpp"

#include <string>
#include <string_view>
#include <unordered_map>

#include "app/section_names.hpp"
#include "ifc/guid.hpp"

namespace structifc {
namespace {

struct TypeClass {
  std::string_view occurrence, type, commonSet;
};

constexpr TypeClass kClasses[] = {
    {"IfcBeam", "IfcBeamType", "Pset_BeamCommon"},
    {"IfcColumn", "IfcColumnType", "Pset_ColumnCommon"},
    {"IfcMember", "IfcMemberType", "Pset_MemberCommon"},
    {"IfcWall", "IfcWallType", "Pset_WallCommon"},
    {"IfcSlab", "IfcSlabType", "Pset_SlabCommon"},
};

// Returns null for a class outside the table; defineTypes then leaves that element without a type.
const TypeClass* classOf(std::string_view occurrence) {
  for (const TypeClass& c : kClasses)
    if (c.occurrence == occurrence) return &c;
  return nullptr;
}

struct TypeEntry {
  ifc::Entity type, set;
  std::vector<ifc::Entity> occurrences;
};

}  // namespace

// Each use must point to a living element whose materialEntry is set, since both are dereferenced
// unchecked.
void defineTypes(ifc::File& file, const SpatialFrame& frame, const std::vector<MaterialUse>& uses) {
  const ifc::Entity history = SpatialFrame::in(file, frame.ownerHistory);
  // The map has no dependable iteration order, so the keys are also kept in order of first use,
  // which the second pass follows.
  std::vector<std::string> order;
  std::unordered_map<std::string, TypeEntry> types;
  std::string key;
  for (const MaterialUse& use : uses) {
    const BuiltElement& e = *use.element;
    const TypeClass* c = classOf(e.entity.type());
    if (!c) continue;
    const ifc::Attr predefined = e.entity.get("PredefinedType");
    const std::string word = predefined.is_unset() ? "NOTDEFINED" : predefined.as_text();
    const ifc::Attr objectType = e.entity.get("ObjectType");
    const std::string name = typeName(e.kind, e.section, e.materialEntry->name);
    // The NUL after each part keeps neighbouring parts from running together: "AB" then "C"
    // differs from "A" then "BC".
    key.assign(c->type);
    key += '\0';
    key += word;
    key += '\0';
    if (!objectType.is_unset()) key += objectType.as_text();
    key += '\0';
    key += name;
    key += '\0';
    key += std::to_string(use.set.index());
    auto [it, fresh] = types.try_emplace(key);
    TypeEntry& t = it->second;
    if (fresh) {
      // Section, name and object type are taken from the first element of the group; later ones
      // only join the occurrences.
      order.push_back(key);
      const std::string section = e.section.is_text()     ? e.section.as_text()
                                  : e.section.is_number() ? plainNumber(e.section.as_real())
                                                          : text(e.section);
      const ifc::Entity reference =
          file.create("IfcPropertySingleValue",
                      {"Reference", nullptr, file.typed("IfcIdentifier", section), nullptr});
      const ifc::Entity common = file.create(
          "IfcPropertySet",
          {create_guid(), history, std::string(c->commonSet), nullptr, ifc::List{reference}});
      t.type = file.create(std::string(c->type),
                           {create_guid(), history, name, nullptr, nullptr, ifc::List{common},
                            nullptr, nullptr, objectType, ifc::Attr::enumeration(word)});
      t.set = use.set;
    }
    t.occurrences.push_back(e.entity);
  }
  for (const std::string& k : order) {
    const TypeEntry& t = types.at(k);
    // The type is tied to the material set itself, not to a usage that places the set on one
    // element.
    file.create("IfcRelAssociatesMaterial",
                {create_guid(), history, nullptr, nullptr, ifc::List{t.type}, t.set});
    file.create("IfcRelDefinesByType",
                {create_guid(), history, nullptr, nullptr, ifc::Attr(t.occurrences), t.type});
  }
}

}  // namespace structifc
