/*
 * Reduces each IfcElement of a file to a row of facts: its names, its resolved placement, and
 * hashes of its kind, shape, material and properties. Both constructors run a temporary Builder,
 * which fixes every element's position, inverts the property, type and material relations onto
 * those positions, and then fills the rows; the later steps index by position, so this order is
 * needed. Values are mostly read through InPlace, and work on instances that many elements share
 * is kept in maps by instance index. Where the order of items in the file carries no meaning,
 * hashes are sorted before they are combined.
 */
#include "export/element_table.hpp"

#include <algorithm>
#include <functional>
#include <tuple>

#include "ifc/attr.hpp"
#include "ifc/file_impl.hpp"
#include "ifc/schema_index.hpp"

namespace structifc {

namespace {

// Marks an instance that is not an element in positionOf_.
constexpr std::uint32_t kNone = UINT32_MAX;

// The standard promises equal std::hash results only within one run of a program, so hashes built
// on this are for comparing in memory, not for storing.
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
  // Typed values are unwrapped to whatever they hold. In a list only direct references count;
  // other values, nested lists included, are passed over.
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

// Values read where they lie in the file's slots, not decoded: the table reads millions, and
// a decoded text or list is a heap block each. The answers are textIn's and forEachEntity's
// of the decoded value.
class InPlace {
 public:
  explicit InPlace(const ifc::File& file) : m_(file.impl()) {}

  ifc::Slot at(const ifc::Entity& e, std::size_t position) const {
    const ifc::EntityRec& r = m_.entities[e.index()];
    if (position >= r.attr_count) (void)e.get(position);  // throws, naming the type
    // An entity's attributes lie side by side from first_slot: with first_slot 100, position 2 is
    // slot 102. Without the check above, a position past attr_count would read a slot that is not
    // this entity's.
    return m_.slots[r.first_slot + position];
  }
  std::string_view text(const ifc::Slot& s) const {
    switch (s.kind()) {
      case ifc::SlotKind::Text:
      case ifc::SlotKind::Binary: return m_.text(s);
      // The slot holds an enumeration type and a word number; the text itself belongs to the
      // schema.
      case ifc::SlotKind::Enum: return m_.schema.word(s.enumType(), s.enumWord());
      // Typed values are not unwrapped here, so text wrapped in a type reads as empty, just as an
      // unset value does.
      default: return {};
    }
  }
  std::string_view text(const ifc::Entity& e, std::size_t position) const {
    return text(at(e, position));
  }
  // Calls f for a single reference, or for each direct reference of a list in its stored order,
  // without building a vector. A typed value is unwrapped first; anything else makes no call.
  template <class F>
  void forEachEntity(const ifc::Slot& s, F&& f) const {
    switch (s.kind()) {
      case ifc::SlotKind::Ref: f(ifc::Entity(m_.self, s.ref())); return;
      case ifc::SlotKind::ListOf: {
        const ifc::Slot::Run run = m_.list(s);
        for (std::uint32_t i = 0; i < run.count; ++i) {
          const ifc::Slot& v = m_.slots[run.first + i];
          if (v.kind() == ifc::SlotKind::Ref) f(ifc::Entity(m_.self, v.ref()));
        }
        return;
      }
      case ifc::SlotKind::Typed: forEachEntity(m_.slots[s.typedInner()], f); return;
      default: return;
    }
  }
  /// The instance a reference attribute holds; none for any other value.
  ifc::Entity entity(const ifc::Entity& e, std::size_t position) const {
    // A list or a typed value gives the empty entity too, so callers test the result before using
    // it.
    const ifc::Slot s = at(e, position);
    return s.kind() == ifc::SlotKind::Ref ? ifc::Entity(m_.self, s.ref()) : ifc::Entity();
  }

 private:
  // Refers into the file, so this object and the text views it returns must not outlive the file.
  const ifc::File::Impl& m_;
};

// Hashes text and finds it by a view, without a string made for the looking up.
struct TextHash {
  using is_transparent = void;
  // Lookup by view needs both is_transparent here and std::equal_to<> in the map. It works because
  // a string and a view of the same characters are guaranteed the same std::hash.
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The materials a material definition stands for, as hashes of name and category: the
// sets and usages other programs write are followed to their materials.
void collectMaterials(const ifc::Entity& m, std::vector<std::uint64_t>& out) {
  // Every path ends here: a layer set usage leads to its set, the set to its layers, each layer to
  // its material. Only the material's name and category are kept, so layer thicknesses and
  // profiles leave no trace. A definition of a type not listed below adds nothing.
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

// Attribute positions on the supertypes of what the table reads: a subtype has its inherited
// attributes first, so at the same places. Looked up once instead of by name per instance.
struct Positions {
  std::size_t globalId, name, description, objectType, placement, representation;
  std::size_t representations;                        // IfcProductRepresentation
  std::size_t identifier, representationType, items;  // IfcRepresentation
  std::size_t setName, hasProperties, quantities, propertyName, quantityName;
  std::size_t propertiesRelated, relatingDefinition;  // IfcRelDefinesByProperties
  std::size_t typeRelated, relatingType;              // IfcRelDefinesByType
  std::size_t materialRelated, relatingMaterial;      // IfcRelAssociatesMaterial

  static const Positions& get() {
    // Built on first use and shared by all builders; initialisation of a local static is
    // thread-safe.
    static const Positions p = [] {
      const ifc::SchemaIndex& s = ifc::SchemaIndex::get();
      const auto at = [&](std::string_view type, std::string_view attribute) {
        return s.declaredPosition(type, attribute);
      };
      // The values are assigned in the order the members are declared. All members are
      // std::size_t, so a swapped pair would still compile and read the wrong attribute: change
      // both lists together.
      return Positions{at("IfcElement", "GlobalId"),
                       at("IfcElement", "Name"),
                       at("IfcElement", "Description"),
                       at("IfcElement", "ObjectType"),
                       at("IfcElement", "ObjectPlacement"),
                       at("IfcElement", "Representation"),
                       at("IfcProductRepresentation", "Representations"),
                       at("IfcRepresentation", "RepresentationIdentifier"),
                       at("IfcRepresentation", "RepresentationType"),
                       at("IfcRepresentation", "Items"),
                       at("IfcPropertySetDefinition", "Name"),
                       at("IfcPropertySet", "HasProperties"),
                       at("IfcElementQuantity", "Quantities"),
                       at("IfcProperty", "Name"),
                       at("IfcPhysicalQuantity", "Name"),
                       at("IfcRelDefinesByProperties", "RelatedObjects"),
                       at("IfcRelDefinesByProperties", "RelatingPropertyDefinition"),
                       at("IfcRelDefinesByType", "RelatedObjects"),
                       at("IfcRelDefinesByType", "RelatingType"),
                       at("IfcRelAssociatesMaterial", "RelatedObjects"),
                       at("IfcRelAssociatesMaterial", "RelatingMaterial")};
    }();
    return p;
  }
};

}  // namespace

DuplicateGlobalId::DuplicateGlobalId(const std::string& globalId, std::uint32_t first,
                                     std::uint32_t second)
    : Error("GlobalId " + globalId + " occurs twice: #" + std::to_string(first) + " and #" +
            std::to_string(second)),
      globalId_(globalId) {}

// What the table is made from: the file, its hashes and placements and its relations inverted
// onto the elements, all dropped once the table is made.
class ElementTable::Builder {
 public:
  // positionOf_ gets a slot for every instance of the file, all kNone, so that run can look up a
  // related object by plain index.
  Builder(ElementTable& table, const ifc::File& file, ifc::CanonicalHasher hasher)
      : t_(table),
        file_(file),
        in_(file),
        hasher_(std::move(hasher)),
        placements_(file),
        positionOf_(file.size(), kNone) {}

  void run();

 private:
  template <class Sink>
  void forEachProperty(std::uint32_t position, Sink&& sink);
  std::uint64_t materialHash(std::uint32_t position);
  std::uint64_t shapeHash(const ifc::Entity& element);
  std::uint32_t nameId(std::string_view name);
  // The schema's answers per type, asked once each: an instance's type name is the schema's
  // own text, so its address stands for the type.
  enum Kind : std::uint8_t {
    // Separate bits, so one byte holds all four answers and 0 means none of these types.
    kPropertySet = 1,
    kElementQuantity = 2,
    kSingleValue = 4,
    kSimpleQuantity = 8,
  };
  std::uint8_t kindOf(const ifc::Entity& e);
  std::string_view predefinedType(const ifc::Entity& e);
  std::uint32_t keyOf(std::uint32_t set, std::uint32_t property);
  // A property's or quantity's name and value, once per instance however many sets share it.
  struct Named {
    // Index into names_, as given by nameId.
    std::uint32_t name;
    // A hash of the value, not the value itself.
    std::uint64_t value;
  };
  template <class Value>
  Named named(std::unordered_map<std::uint32_t, Named>& memo, const ifc::Entity& p,
              std::size_t namePosition, Value&& value);

  ElementTable& t_;
  const ifc::File& file_;
  InPlace in_;
  ifc::CanonicalHasher hasher_;
  PlacementResolver placements_;
  // Runs parallel to the table's elements_: the same position means the same element in both.
  std::vector<ifc::Entity> entities_;      // per element position
  std::vector<std::uint32_t> positionOf_;  // per instance: its position in elements_
  // Per element position, from the relations.
  std::vector<std::vector<ifc::Entity>> propertySets_;
  std::vector<ifc::Entity> typeObject_;
  std::vector<std::vector<ifc::Entity>> materials_;
  std::unordered_map<std::uint32_t, std::vector<ifc::Entity>> typeMaterials_;  // by instance
  // The names of sets and properties met, and the keys of their pairs.
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> nameIds_;
  // A name's id is its index here, so entries are only ever appended.
  std::vector<std::string> names_;
  // From a packed pair of name ids to the pair's index in the table's keys_.
  std::unordered_map<std::uint64_t, std::uint32_t> keyIds_;
  std::unordered_map<std::uint32_t, Named> properties_, quantities_;
  // Hashing and comparing a const char* uses the address, not the characters, so a lookup never
  // reads the type's name.
  std::unordered_map<const char*, std::uint8_t> kinds_;
  std::unordered_map<const char*, int> predefined_;  // PredefinedType's position, or -1
  // Per type object, the keys and values of its sets' properties in order; per material
  // definition, what collectMaterials finds of it.
  std::unordered_map<std::uint32_t, std::vector<std::pair<std::uint32_t, std::uint64_t>>>
      typeProperties_;
  std::unordered_map<std::uint32_t, std::vector<std::uint64_t>> materialsOf_;
  const Positions& at_ = Positions::get();
};

ElementTable::ElementTable(const ifc::File& file) {
  Builder(*this, file, ifc::CanonicalHasher(file)).run();
}

ElementTable::ElementTable(const ifc::File& file, std::vector<std::uint64_t> hashes) {
  Builder(*this, file, ifc::CanonicalHasher(file, std::move(hashes))).run();
}

std::span<const std::string_view> ElementTable::typesRead() {
  // What the builder and the placements read by attribute; representation items, property
  // values and the rest are only hashed.
  static constexpr std::string_view kRead[] = {"IfcElement",
                                               "IfcObjectPlacement",
                                               "IfcAxis2Placement2D",
                                               "IfcAxis2Placement3D",
                                               "IfcCartesianPoint",
                                               "IfcDirection",
                                               "IfcProductRepresentation",
                                               "IfcRepresentation",
                                               "IfcRelDefinesByProperties",
                                               "IfcRelDefinesByType",
                                               "IfcRelAssociatesMaterial",
                                               "IfcPropertySetDefinition",
                                               "IfcProperty",
                                               "IfcPhysicalQuantity",
                                               "IfcTypeObject",
                                               "IfcMaterialDefinition",
                                               "IfcMaterialUsageDefinition",
                                               "IfcMaterialList"};
  // The array is static, so the span stays valid after the call. Entries may be supertypes:
  // IfcMaterialDefinition stands for IfcMaterial, the layers, the profiles and their sets. A type
  // whose attributes the builder starts to read belongs in this list.
  return kRead;
}

void ElementTable::Builder::run() {
  std::vector<ElementFacts>& elements = t_.elements_;
  entities_ = file_.by_type("IfcElement");
  elements.reserve(entities_.size());
  for (const ifc::Entity& e : entities_) {
    // Taken before the row is added, so the current size is the index the new row will get.
    positionOf_[e.index()] = static_cast<std::uint32_t>(elements.size());
    ElementFacts& f = elements.emplace_back();
    f.type = e.type();
    f.globalId = in_.text(e, at_.globalId);
  }
  t_.byGlobalId_.reserve(elements.size());
  for (std::uint32_t i = 0; i < elements.size(); ++i) {
    // emplace leaves an existing entry alone, so on a clash it->second is the earlier element and
    // the exception names both. An unset GlobalId reads as empty text, so two elements without one
    // clash as well.
    const auto [it, fresh] = t_.byGlobalId_.emplace(elements[i].globalId, i);
    if (!fresh)
      throw DuplicateGlobalId(elements[i].globalId, entities_[it->second].id(), entities_[i].id());
  }

  // The relations, once each, inverted onto the elements.
  propertySets_.resize(elements.size());
  typeObject_.resize(elements.size());
  materials_.resize(elements.size());
  // Gives kNone for everything that is not an element, so the loops below can pass over other
  // related objects.
  const auto positionOf = [&](const ifc::Entity& e) {
    return e.index() < positionOf_.size() ? positionOf_[e.index()] : kNone;
  };
  for (const ifc::Entity& rel : file_.by_type("IfcRelDefinesByProperties")) {
    // The relating side may hold one set or a typed list of sets, so they are collected first and
    // then given to each related element: two sets and three elements make six entries.
    std::vector<ifc::Entity> sets;
    in_.forEachEntity(in_.at(rel, at_.relatingDefinition),
                      [&](const ifc::Entity& set) { sets.push_back(set); });
    in_.forEachEntity(in_.at(rel, at_.propertiesRelated), [&](const ifc::Entity& o) {
      if (const std::uint32_t p = positionOf(o); p != kNone)
        propertySets_[p].insert(propertySets_[p].end(), sets.begin(), sets.end());
    });
  }
  for (const ifc::Entity& rel : file_.by_type("IfcRelDefinesByType")) {
    const ifc::Entity type = in_.entity(rel, at_.relatingType);
    if (!type) continue;
    // An element keeps one type object; if several relations name it, the last one read wins.
    in_.forEachEntity(in_.at(rel, at_.typeRelated), [&](const ifc::Entity& o) {
      if (const std::uint32_t p = positionOf(o); p != kNone) typeObject_[p] = type;
    });
  }
  for (const ifc::Entity& rel : file_.by_type("IfcRelAssociatesMaterial")) {
    const ifc::Entity material = in_.entity(rel, at_.relatingMaterial);
    if (!material) continue;
    // Materials given to a type object are kept apart by the type's index; materialHash falls back
    // on them for occurrences without their own.
    in_.forEachEntity(in_.at(rel, at_.materialRelated), [&](const ifc::Entity& o) {
      if (const std::uint32_t p = positionOf(o); p != kNone)
        materials_[p].push_back(material);
      else if (o.is_a("IfcTypeObject"))
        typeMaterials_[o.index()].push_back(material);
    });
  }

  t_.propertiesFrom_.reserve(elements.size() + 1);
  // Element i owns the entries of properties_ from propertiesFrom_[i] up to, not including,
  // propertiesFrom_[i + 1]. Elements with 3, 0 and 2 properties give 0, 3, 3, 5, hence one entry
  // more than there are elements.
  t_.propertiesFrom_.push_back(0);
  std::vector<std::tuple<std::uint64_t, bool, std::uint64_t>> values;
  for (std::uint32_t i = 0; i < elements.size(); ++i) {
    ElementFacts& f = elements[i];
    const ifc::Entity& e = entities_[i];
    f.name = in_.text(e, at_.name);
    f.description = textHash(in_.text(e, at_.description));
    // One hash over the type name, the predefined type (empty where the type has none) and
    // ObjectType.
    f.kind = ifc::hashCombine(ifc::hashCombine(textHash(e.type()), textHash(predefinedType(e))),
                              textHash(in_.text(e, at_.objectType)));
    if (const ifc::Entity placement = in_.entity(e, at_.placement)) {
      f.placement = placements_.resolve(placement);
      // A placement that does not resolve is represented by the hash of its entity instead. An
      // element without a placement gets neither.
      if (!f.placement) f.placementHash = hasher_.entity(placement);
    }
    f.shape = shapeHash(e);
    f.material = materialHash(i);
    values.clear();
    forEachProperty(i, [&](std::uint32_t key, std::uint64_t value, bool fromType) {
      t_.properties_.push_back({key, fromType, value});
      // Uses the key's hash, not its index: indexes follow the order in which names were first
      // met, which can differ between files with the same content.
      values.emplace_back(t_.keys_[key].hash, fromType, value);
    });
    t_.propertiesFrom_.push_back(static_cast<std::uint32_t>(t_.properties_.size()));
    // Orders by key hash, then own values before the type's (false sorts before true), then value.
    // The result no longer depends on the order of sets or properties in the file.
    std::sort(values.begin(), values.end());
    std::uint64_t h = 0;
    for (std::size_t k = 0; k < values.size(); ++k) {
      // Only the first entry of a key counts, so an element's own value overrides its type's: of
      // (K, false, 7) and (K, true, 9), only 7 goes into the hash. Without any properties the hash
      // stays 0.
      if (k > 0 && std::get<0>(values[k]) == std::get<0>(values[k - 1])) continue;
      h = ifc::hashCombine(ifc::hashCombine(h, std::get<0>(values[k])), std::get<2>(values[k]));
    }
    f.properties = h;
  }
}

// Returns null for an unknown GlobalId. The pointer leads into the table's own rows, so it is good
// only while the table lives.
const ElementFacts* ElementTable::find(std::string_view globalId) const {
  const auto it = byGlobalId_.find(globalId);
  return it == byGlobalId_.end() ? nullptr : &elements_[it->second];
}

std::vector<PropertyValue> ElementTable::properties(const ElementFacts& element) const {
  // The position comes from the address, so element must be a row of this table, such as find
  // returns; a copy of a row would give a meaningless index.
  const auto position = static_cast<std::size_t>(&element - elements_.data());
  std::vector<std::tuple<std::string, bool, std::uint64_t>> values;
  for (std::uint32_t k = propertiesFrom_[position]; k < propertiesFrom_[position + 1]; ++k)
    values.emplace_back(keys_[properties_[k].key].name, properties_[k].fromType,
                        properties_[k].value);
  // Applies the same precedence as the properties hash, but by key name: the element's own value
  // comes first and later entries of that key are dropped below. The result is therefore sorted by
  // name, with one value per key.
  std::sort(values.begin(), values.end());
  std::vector<PropertyValue> out;
  for (auto& [key, fromType, value] : values)
    if (out.empty() || out.back().first != key) out.emplace_back(std::move(key), value);
  return out;
}

// Gives equal names the same id, numbered from 0 in order of first appearance. The map holds its
// own copy of the text, so growth of names_ does not disturb it.
std::uint32_t ElementTable::Builder::nameId(std::string_view name) {
  if (const auto it = nameIds_.find(name); it != nameIds_.end()) return it->second;
  const auto id = static_cast<std::uint32_t>(names_.size());
  names_.emplace_back(name);
  nameIds_.emplace(names_.back(), id);
  return id;
}

std::uint32_t ElementTable::Builder::keyOf(std::uint32_t set, std::uint32_t property) {
  // Set id 2 and property id 5 pack to 0x200000005. Each id has 32 bits to itself, so different
  // pairs cannot collide.
  const std::uint64_t pair = std::uint64_t{set} << 32 | property;
  // The proposed index is that of the next key to be added, so a fresh entry must be followed by
  // exactly one push_back to keys_, as below.
  const auto [it, fresh] = keyIds_.try_emplace(pair, static_cast<std::uint32_t>(t_.keys_.size()));
  if (fresh) {
    const std::string& s = names_[set];
    const std::string& p = names_[property];
    std::string name;
    name.reserve(s.size() + 1 + p.size());
    name.append(s).append(".").append(p);
    // The name joins both parts with a dot, as in Pset_BeamCommon.LoadBearing, but the hash takes
    // them separately: "a.b" with "c" and "a" with "b.c" share a name yet are hashed from
    // different parts.
    t_.keys_.push_back({std::move(name), ifc::hashCombine(textHash(s), textHash(p))});
  }
  return it->second;
}

std::uint8_t ElementTable::Builder::kindOf(const ifc::Entity& e) {
  const auto [it, fresh] = kinds_.try_emplace(e.type().data(), 0);
  if (fresh)
    it->second = (e.is_a("IfcPropertySet") ? kPropertySet : 0) |
                 (e.is_a("IfcElementQuantity") ? kElementQuantity : 0) |
                 (e.is_a("IfcPropertySingleValue") ? kSingleValue : 0) |
                 (e.is_a("IfcPhysicalSimpleQuantity") ? kSimpleQuantity : 0);
  return it->second;
}

std::string_view ElementTable::Builder::predefinedType(const ifc::Entity& e) {
  const auto [it, fresh] = predefined_.try_emplace(e.type().data(), -1);
  // The schema is searched by name once per type; a type without the attribute keeps -1 and reads
  // as empty from then on.
  if (fresh) {
    const ifc::SchemaIndex& schema = ifc::SchemaIndex::get();
    it->second = schema.attributePosition(schema.entity(e.type()), "PredefinedType");
  }
  return it->second < 0 ? std::string_view() : in_.text(e, static_cast<std::size_t>(it->second));
}

// The value function runs only the first time an instance is met, which saves hashing a shared
// property again for each set. The first result is kept, so all calls with the same memo must use
// the same name position and the same way of hashing.
template <class Value>
ElementTable::Builder::Named ElementTable::Builder::named(
    std::unordered_map<std::uint32_t, Named>& memo, const ifc::Entity& p, std::size_t namePosition,
    Value&& value) {
  const auto it = memo.find(p.index());
  if (it != memo.end()) return it->second;
  const Named n{nameId(in_.text(p, namePosition)), value()};
  memo.emplace(p.index(), n);
  return n;
}

// Calls sink(key, value hash, fromType) for the element's own sets first and then for its type's.
// A key may arrive more than once; run and properties settle which value counts.
template <class Sink>
void ElementTable::Builder::forEachProperty(std::uint32_t position, Sink&& sink) {
  const auto visit = [&](const ifc::Entity& set, auto&& found) {
    const std::string_view setName = in_.text(set, at_.setName);
    const std::uint8_t kind = kindOf(set);
    if (kind & kPropertySet) {
      const std::uint32_t s = nameId(setName);
      in_.forEachEntity(in_.at(set, at_.hasProperties), [&](const ifc::Entity& p) {
        // For a single value only NominalValue is hashed, so its description and unit do not
        // count; other kinds of property are hashed as whole entities.
        const Named n = named(properties_, p, at_.propertyName, [&] {
          return kindOf(p) & kSingleValue ? hasher_.attribute(p, 2)  // NominalValue
                                          : hasher_.entity(p);
        });
        found(keyOf(s, n.name), n.value);
      });
    } else if (kind & kElementQuantity) {
      const std::uint32_t s = nameId(setName);
      in_.forEachEntity(in_.at(set, at_.quantities), [&](const ifc::Entity& q) {
        // A simple quantity's value and unit; a complex one as a whole.
        const Named n = named(quantities_, q, at_.quantityName, [&] {
          return kindOf(q) & kSimpleQuantity
                     ? ifc::hashCombine(hasher_.attribute(q, 3), hasher_.attribute(q, 2))
                     : hasher_.entity(q);
        });
        found(keyOf(s, n.name), n.value);
      });
    } else {
      // A predefined set (IfcDoorLiningProperties and the like) as a whole.
      found(keyOf(nameId(setName.empty() ? set.type() : setName), nameId("")), hasher_.entity(set));
    }
  };
  for (const ifc::Entity& set : propertySets_[position])
    visit(set, [&](std::uint32_t key, std::uint64_t value) { sink(key, value, false); });
  // A type's sets are shared by its occurrences: read once.
  if (const ifc::Entity& type = typeObject_[position]) {
    // The index identifies the type object, so its sets are visited for its first occurrence only;
    // later ones replay the stored keys and hashes.
    const auto found = typeProperties_.try_emplace(type.index());
    auto& properties = found.first->second;
    if (found.second)
      for (const ifc::Entity& set : entitiesOf(optionalAttribute(type, "HasPropertySets")))
        visit(set,
              [&](std::uint32_t key, std::uint64_t value) { properties.emplace_back(key, value); });
    for (const auto& [key, value] : properties) sink(key, value, true);
  }
}

// Materials of the element itself replace those of its type; the two are never merged. The result
// is 0 when neither has any.
std::uint64_t ElementTable::Builder::materialHash(std::uint32_t position) {
  const std::vector<ifc::Entity>* sources = &materials_[position];
  if (sources->empty() && typeObject_[position]) {
    const auto it = typeMaterials_.find(typeObject_[position].index());
    if (it != typeMaterials_.end()) sources = &it->second;
  }
  std::vector<std::uint64_t> found;
  for (const ifc::Entity& m : *sources) {
    // Shared by every element of a section and material: followed once.
    const auto [it, fresh] = materialsOf_.try_emplace(m.index());
    if (fresh) collectMaterials(m, it->second);
    found.insert(found.end(), it->second.begin(), it->second.end());
  }
  // Order and repeats are dropped: hashes 9, 4, 9 become 4, 9. Two elements with the same
  // materials thus agree, whatever the order of their layers.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  std::uint64_t h = 0;
  for (const std::uint64_t m : found) h = ifc::hashCombine(h, m);
  return h;
}

std::uint64_t ElementTable::Builder::shapeHash(const ifc::Entity& element) {
  const ifc::Entity shape = in_.entity(element, at_.representation);
  if (!shape) return 0;
  // Starts at 1 so that a shape without representations differs from no shape at all, which is 0.
  std::uint64_t h = 1;
  // The items only (and what each representation calls itself): the contexts are the
  // file's, not the element's.
  std::vector<std::uint64_t> items;
  in_.forEachEntity(in_.at(shape, at_.representations), [&](const ifc::Entity& r) {
    // The vector is reused between representations to keep its storage, so it must be emptied
    // first.
    items.clear();
    in_.forEachEntity(in_.at(r, at_.items),
                      [&](const ifc::Entity& item) { items.push_back(hasher_.entity(item)); });
    std::sort(items.begin(), items.end());  // a SET: its order is the writer's
    // The identifier and type go in ahead of the items, so the same geometry under another
    // identifier counts as a different shape.
    std::uint64_t rh = ifc::hashCombine(textHash(in_.text(r, at_.identifier)),
                                        textHash(in_.text(r, at_.representationType)));
    for (const std::uint64_t i : items) rh = ifc::hashCombine(rh, i);
    // Representations are combined in their listed order; unlike the items, they are not sorted.
    h = ifc::hashCombine(h, rh);
  });
  return h;
}

}  // namespace structifc
