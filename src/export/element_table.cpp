#include "export/element_table.hpp"

#include <algorithm>
#include <functional>
#include <tuple>

#include "ifc/attr.hpp"
#include "ifc/schema_index.hpp"

namespace structifc {

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;

std::uint64_t textHash(std::string_view s) {
  return std::hash<std::string_view>{}(s);
}

// Text attributes read as text; unset and anything else read as empty.
std::string textOf(const ifc::Attr& a) {
  return a.kind() == ifc::Attr::Kind::Text || a.kind() == ifc::Attr::Kind::Enum ? a.as_text()
                                                                                : std::string();
}

// An attribute the entity may not have (PredefinedType is declared on each subtype).
ifc::Attr optionalAttribute(const ifc::Entity& e, std::string_view name) {
  const ifc::SchemaIndex& schema = ifc::SchemaIndex::get();
  const int position = schema.attributePosition(schema.entity(e.type()), name);
  return position < 0 ? ifc::Attr() : e.get(static_cast<std::size_t>(position));
}

// The instances of a reference or of a list of them (a select may hold either).
std::vector<ifc::Entity> entitiesOf(const ifc::Attr& a) {
  switch (a.kind()) {
    case ifc::Attr::Kind::Ref: return {a.as_entity()};
    case ifc::Attr::Kind::List: {
      std::vector<ifc::Entity> out;
      for (const ifc::Attr& v : a.as_list())
        if (v.kind() == ifc::Attr::Kind::Ref) out.push_back(v.as_entity());
      return out;
    }
    case ifc::Attr::Kind::Typed: return entitiesOf(a.typed_value());
    default: return {};
  }
}

// The materials a material definition stands for, as hashes of name and category: the
// sets and usages other programs write are followed to their materials.
void collectMaterials(const ifc::Entity& m, std::vector<std::uint64_t>& out) {
  if (m.is_a("IfcMaterial")) {
    out.push_back(
        ifc::hashCombine(textHash(textOf(m.get("Name"))), textHash(textOf(m.get("Category")))));
    return;
  }
  const auto follow = [&](const char* attribute) {
    for (const ifc::Entity& e : entitiesOf(m.get(attribute))) collectMaterials(e, out);
  };
  if (m.is_a("IfcMaterialList"))
    follow("Materials");
  else if (m.is_a("IfcMaterialLayerSetUsage"))
    follow("ForLayerSet");
  else if (m.is_a("IfcMaterialLayerSet"))
    follow("MaterialLayers");
  else if (m.is_a("IfcMaterialProfileSetUsage"))
    follow("ForProfileSet");
  else if (m.is_a("IfcMaterialProfileSet"))
    follow("MaterialProfiles");
  else if (m.is_a("IfcMaterialConstituentSet"))
    follow("MaterialConstituents");
  else if (m.is_a("IfcMaterialLayer") || m.is_a("IfcMaterialProfile") ||
           m.is_a("IfcMaterialConstituent"))
    follow("Material");
}

}  // namespace

DuplicateGlobalId::DuplicateGlobalId(const std::string& globalId, std::uint32_t first,
                                     std::uint32_t second)
    : Error("GlobalId " + globalId + " occurs twice: #" + std::to_string(first) + " and #" +
            std::to_string(second)),
      globalId_(globalId) {}

ElementTable::ElementTable(const ifc::File& file)
    : file_(file), hasher_(file), placements_(file), positionOf_(file.size(), kNone) {
  const std::vector<ifc::Entity> all = file.by_type("IfcElement");
  elements_.reserve(all.size());
  for (const ifc::Entity& e : all) {
    positionOf_[e.index()] = static_cast<std::uint32_t>(elements_.size());
    ElementFacts& f = elements_.emplace_back();
    f.entity = e;
    f.globalId = textOf(e.get("GlobalId"));
  }
  byGlobalId_.reserve(elements_.size());
  for (std::uint32_t i = 0; i < elements_.size(); ++i) {
    const auto [it, fresh] = byGlobalId_.emplace(elements_[i].globalId, i);
    if (!fresh)
      throw DuplicateGlobalId(elements_[i].globalId, elements_[it->second].entity.id(),
                              elements_[i].entity.id());
  }

  // The relations, once each, inverted onto the elements.
  propertySets_.resize(elements_.size());
  typeObject_.resize(elements_.size());
  materials_.resize(elements_.size());
  const auto positionOf = [&](const ifc::Entity& e) {
    return e.index() < positionOf_.size() ? positionOf_[e.index()] : kNone;
  };
  for (const ifc::Entity& rel : file.by_type("IfcRelDefinesByProperties")) {
    const std::vector<ifc::Entity> sets = entitiesOf(rel.get("RelatingPropertyDefinition"));
    for (const ifc::Entity& o : entitiesOf(rel.get("RelatedObjects")))
      if (const std::uint32_t p = positionOf(o); p != kNone)
        propertySets_[p].insert(propertySets_[p].end(), sets.begin(), sets.end());
  }
  for (const ifc::Entity& rel : file.by_type("IfcRelDefinesByType")) {
    const ifc::Attr type = rel.get("RelatingType");
    if (type.kind() != ifc::Attr::Kind::Ref) continue;
    for (const ifc::Entity& o : entitiesOf(rel.get("RelatedObjects")))
      if (const std::uint32_t p = positionOf(o); p != kNone) typeObject_[p] = type.as_entity();
  }
  for (const ifc::Entity& rel : file.by_type("IfcRelAssociatesMaterial")) {
    const ifc::Attr material = rel.get("RelatingMaterial");
    if (material.kind() != ifc::Attr::Kind::Ref) continue;
    for (const ifc::Entity& o : entitiesOf(rel.get("RelatedObjects"))) {
      if (const std::uint32_t p = positionOf(o); p != kNone)
        materials_[p].push_back(material.as_entity());
      else if (o.is_a("IfcTypeObject"))
        typeMaterials_[o.index()].push_back(material.as_entity());
    }
  }

  for (std::uint32_t i = 0; i < elements_.size(); ++i) {
    ElementFacts& f = elements_[i];
    const ifc::Entity& e = f.entity;
    f.name = textOf(e.get("Name"));
    f.description = textHash(textOf(e.get("Description")));
    f.kind =
        ifc::hashCombine(ifc::hashCombine(textHash(e.type()),
                                          textHash(textOf(optionalAttribute(e, "PredefinedType")))),
                         textHash(textOf(e.get("ObjectType"))));
    const ifc::Attr placement = e.get("ObjectPlacement");
    if (placement.kind() == ifc::Attr::Kind::Ref) {
      f.placement = placements_.resolve(placement.as_entity());
      if (!f.placement) f.placementHash = hasher_.entity(placement.as_entity());
    }
    f.shape = shapeHash(e);
    f.material = materialHash(i);
    std::vector<std::tuple<std::uint64_t, bool, std::uint64_t>> values;
    forEachProperty(
        i, [&](std::string_view set, std::string_view name, std::uint64_t value, bool fromType) {
          values.emplace_back(ifc::hashCombine(textHash(set), textHash(name)), fromType, value);
        });
    std::sort(values.begin(), values.end());
    std::uint64_t h = 0;
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (k > 0 && std::get<0>(values[k]) == std::get<0>(values[k - 1])) continue;
      h = ifc::hashCombine(ifc::hashCombine(h, std::get<0>(values[k])), std::get<2>(values[k]));
    }
    f.properties = h;
  }
}

const ElementFacts* ElementTable::find(std::string_view globalId) const {
  const auto it = byGlobalId_.find(globalId);
  return it == byGlobalId_.end() ? nullptr : &elements_[it->second];
}

std::vector<PropertyValue> ElementTable::properties(const ElementFacts& element) {
  const std::uint32_t position = positionOf_[element.entity.index()];
  std::vector<std::tuple<std::string, bool, std::uint64_t>> values;
  forEachProperty(position, [&](std::string_view set, std::string_view name, std::uint64_t value,
                                bool fromType) {
    std::string key;
    key.reserve(set.size() + 1 + name.size());
    key.append(set).append(".").append(name);
    values.emplace_back(std::move(key), fromType, value);
  });
  std::sort(values.begin(), values.end());
  std::vector<PropertyValue> out;
  for (auto& [key, fromType, value] : values)
    if (out.empty() || out.back().first != key) out.emplace_back(std::move(key), value);
  return out;
}

template <class Sink>
void ElementTable::forEachProperty(std::uint32_t position, Sink&& sink) {
  const auto visit = [&](const ifc::Entity& set, bool fromType) {
    const std::string setName = textOf(set.get("Name"));
    if (set.is_a("IfcPropertySet")) {
      for (const ifc::Entity& p : entitiesOf(set.get("HasProperties"))) {
        const std::uint64_t value = p.is_a("IfcPropertySingleValue")
                                        ? hasher_.attribute(p, 2)  // NominalValue
                                        : hasher_.entity(p);
        sink(setName, textOf(p.get("Name")), value, fromType);
      }
    } else if (set.is_a("IfcElementQuantity")) {
      for (const ifc::Entity& q : entitiesOf(set.get("Quantities"))) {
        // A simple quantity's value and unit; a complex one as a whole.
        const std::uint64_t value =
            q.is_a("IfcPhysicalSimpleQuantity")
                ? ifc::hashCombine(hasher_.attribute(q, 3), hasher_.attribute(q, 2))
                : hasher_.entity(q);
        sink(setName, textOf(q.get("Name")), value, fromType);
      }
    } else {
      // A predefined set (IfcDoorLiningProperties and the like) as a whole.
      sink(setName.empty() ? std::string(set.type()) : setName, "", hasher_.entity(set), fromType);
    }
  };
  for (const ifc::Entity& set : propertySets_[position]) visit(set, false);
  if (const ifc::Entity& type = typeObject_[position])
    for (const ifc::Entity& set : entitiesOf(optionalAttribute(type, "HasPropertySets")))
      visit(set, true);
}

std::uint64_t ElementTable::materialHash(std::uint32_t position) {
  const std::vector<ifc::Entity>* sources = &materials_[position];
  if (sources->empty() && typeObject_[position]) {
    const auto it = typeMaterials_.find(typeObject_[position].index());
    if (it != typeMaterials_.end()) sources = &it->second;
  }
  std::vector<std::uint64_t> found;
  for (const ifc::Entity& m : *sources) collectMaterials(m, found);
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  std::uint64_t h = 0;
  for (const std::uint64_t m : found) h = ifc::hashCombine(h, m);
  return h;
}

std::uint64_t ElementTable::shapeHash(const ifc::Entity& element) {
  const ifc::Attr shape = element.get("Representation");
  if (shape.kind() != ifc::Attr::Kind::Ref) return 0;
  std::uint64_t h = 1;
  // The items only (and what each representation calls itself): the contexts are the
  // file's, not the element's.
  for (const ifc::Entity& r : entitiesOf(shape.as_entity().get("Representations"))) {
    std::vector<std::uint64_t> items;
    for (const ifc::Entity& item : entitiesOf(r.get("Items")))
      items.push_back(hasher_.entity(item));
    std::sort(items.begin(), items.end());  // a SET: its order is the writer's
    std::uint64_t rh = ifc::hashCombine(textHash(textOf(r.get("RepresentationIdentifier"))),
                                        textHash(textOf(r.get("RepresentationType"))));
    for (const std::uint64_t i : items) rh = ifc::hashCombine(rh, i);
    h = ifc::hashCombine(h, rh);
  }
  return h;
}

}  // namespace structifc
