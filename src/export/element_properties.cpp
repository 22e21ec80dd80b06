#include "export/element_properties.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/errors.hpp"
#include "ifc/attr.hpp"
#include "ifc/body_measures.hpp"
#include "ifc/file.hpp"
#include "ifc/file_impl.hpp"
#include "ifc/guid.hpp"

namespace structifc {

namespace {

// Sorts v by key(element), elements of equal keys kept in their order: a radix sort, least
// significant digit first, that skips the digits all keys share. The passes sort the
// hundreds of thousands of elements of a tower, where a comparison sort cost more than the
// rest of a pass.
template <class T, class Key>
void stableSortBy(std::vector<T>& v, const Key& key) {
  std::uint64_t any = 0, all = ~std::uint64_t{0};
  for (const T& t : v) {
    any |= key(t);
    all &= key(t);
  }
  constexpr int kBits = 11;
  constexpr std::uint64_t kDigit = (std::uint64_t{1} << kBits) - 1;
  std::vector<T> out;
  std::vector<std::uint32_t> start;
  for (int shift = 0; shift < 64; shift += kBits) {
    if ((((any ^ all) >> shift) & kDigit) == 0) continue;
    out.resize(v.size());
    start.assign(kDigit + 1, 0);
    for (const T& t : v) ++start[(key(t) >> shift) & kDigit];
    std::uint32_t sum = 0;
    for (std::uint32_t& s : start) sum += std::exchange(s, sum);
    for (const T& t : v) out[start[(key(t) >> shift) & kDigit]++] = t;
    v.swap(out);
  }
}

// Element positions by entity index, for finding an opening's host: sorted pairs instead of a
// hash map, since the elements come nearly in entity order and a tower has millions.
class ElementsByEntity {
 public:
  template <class IndexOf>
  ElementsByEntity(std::size_t n, const IndexOf& indexOf) {
    pairs_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) pairs_.emplace_back(indexOf(i), i);
    // In element order already, so sorting by entity alone orders the pairs.
    if (!std::is_sorted(pairs_.begin(), pairs_.end()))
      stableSortBy(pairs_, [](const auto& p) { return std::uint64_t{p.first}; });
  }
  /// The first element built as `entity`.
  std::optional<std::size_t> find(std::uint32_t entity) const {
    const auto it =
        std::lower_bound(pairs_.begin(), pairs_.end(), std::pair{entity, std::size_t{0}});
    if (it == pairs_.end() || it->first != entity) return std::nullopt;
    return it->second;
  }

 private:
  std::vector<std::pair<std::uint32_t, std::size_t>> pairs_;
};

using ifc::Attr;
using ifc::Entity;

// The types created for every element, looked up once.
struct Types {
  ifc::EntityType single{"IfcPropertySingleValue"}, set{"IfcPropertySet"},
      quantities{"IfcElementQuantity"}, defines{"IfcRelDefinesByProperties"};
  // By Measure.
  ifc::EntityType measures[4]{
      ifc::EntityType("IfcQuantityLength"), ifc::EntityType("IfcQuantityArea"),
      ifc::EntityType("IfcQuantityVolume"), ifc::EntityType("IfcQuantityWeight")};
};
const Types& types() {
  static const Types t;
  return t;
}

// The IFC entity's own common set and base quantity set; empty for types that get neither.
struct TypeSets {
  const char* common;
  const char* quantities;
  bool wall = false, slab = false;  // the two whose quantities are not a linear member's
};

TypeSets setsOf(const Entity& e) {
  if (e.is_a("IfcBeam")) return {"Pset_BeamCommon", "Qto_BeamBaseQuantities"};
  if (e.is_a("IfcColumn")) return {"Pset_ColumnCommon", "Qto_ColumnBaseQuantities"};
  if (e.is_a("IfcMember")) return {"Pset_MemberCommon", "Qto_MemberBaseQuantities"};
  if (e.is_a("IfcWall")) return {"Pset_WallCommon", "Qto_WallBaseQuantities", true};
  if (e.is_a("IfcSlab")) return {"Pset_SlabCommon", "Qto_SlabBaseQuantities", false, true};
  return {nullptr, nullptr};
}

// setsOf for every element of a file: each entity type's sets found once, kept by the type's
// index (a few hundred at most).
class SetsByType {
 public:
  const TypeSets& of(const Entity& e) {
    const auto type = static_cast<std::size_t>(e.file().impl().entities[e.index()].type);
    if (type >= sets_.size()) sets_.resize(type + 1);
    std::optional<TypeSets>& sets = sets_[type];
    if (!sets) sets = setsOf(e);
    return *sets;
  }

 private:
  std::vector<std::optional<TypeSets>> sets_;
};

// A thickness or size as the record gives it; nothing when it is not a number.
std::optional<double> number(const Value& v) {
  try {
    return toNumber(v);
  } catch (const Error&) {
    return std::nullopt;
  }
}

// The code before the first comma of a section string: "2,300,600,..." is 2.
std::optional<std::int64_t> sectionCode(const Value& section) {
  if (!section.is_text()) return std::nullopt;
  const std::string& s = section.as_text();
  std::int64_t code = 0;
  const std::size_t comma = s.find(',');
  const char* stop = s.data() + (comma == std::string::npos ? s.size() : comma);
  const auto [end, ec] = std::from_chars(s.data(), stop, code);
  if (ec != std::errc() || end != stop) return std::nullopt;
  return code;
}

enum class Measure : std::uint8_t { Length, Area, Volume, Weight };

// A base quantity: its name and what it measures. Each is an object of its own, whose
// address keys the quantities of that name.
struct QuantityName {
  const char* name;
  Measure measure;
};
constexpr QuantityName kLength{"Length", Measure::Length}, kWidth{"Width", Measure::Length},
    kHeight{"Height", Measure::Length}, kDepth{"Depth", Measure::Length},
    kPerimeter{"Perimeter", Measure::Length}, kGrossSideArea{"GrossSideArea", Measure::Area},
    kNetSideArea{"NetSideArea", Measure::Area}, kGrossArea{"GrossArea", Measure::Area},
    kNetArea{"NetArea", Measure::Area}, kCrossSectionArea{"CrossSectionArea", Measure::Area},
    kGrossVolume{"GrossVolume", Measure::Volume}, kNetVolume{"NetVolume", Measure::Volume},
    kGrossWeight{"GrossWeight", Measure::Weight}, kNetWeight{"NetWeight", Measure::Weight};

std::string key(std::string_view a, std::string_view b, std::string_view c) {
  std::string k;
  k.reserve(a.size() + b.size() + c.size() + 2);
  k.append(a).push_back('\x1f');
  k.append(b).push_back('\x1f');
  k.append(c);
  return k;
}

class PropertyWriter {
 public:
  PropertyWriter(ifc::File& file, const PropertyOptions& options)
      : file_(file), history_(file.first("IfcOwnerHistory")) {
    const bool mm = options.lengthUnit == "mm";
    areaFactor_ = mm ? 1e-6 : 1.0;
    volumeFactor_ = mm ? 1e-9 : 1.0;
  }

  Entity single(const std::string& name, const char* type, const Attr& value,
                const std::string& valueKey) {
    auto [it, fresh] = properties_.try_emplace(key(name, type, valueKey));
    if (fresh)
      it->second = file_.create(types().single, {name, nullptr, file_.typed(type, value), nullptr});
    return it->second;
  }
  /// A member's identifier: one property per identifier, found by the identifier alone (each
  /// member has its own, so this is looked up for every member).
  Entity memberId(std::string value) {
    auto [it, fresh] = memberIds_.try_emplace(std::move(value));
    if (fresh)
      it->second = file_.create(
          types().single, {"MemberId", nullptr, file_.typed("IfcIdentifier", it->first), nullptr});
    return it->second;
  }
  /// Room for `n` more member identifiers.
  void reserve(std::size_t n) { memberIds_.reserve(memberIds_.size() + n); }
  Entity text(const std::string& name, const char* type, const std::string& value) {
    return single(name, type, value, value);
  }
  Entity integer(const std::string& name, std::int64_t value) {
    return single(name, "IfcInteger", value, std::to_string(value));
  }
  Entity boolean(const std::string& name, bool value) {
    return single(name, "IfcBoolean", value, value ? "T" : "F");
  }

  /// A property set or quantity set with these members, shared with every object that
  /// carries the same one: one relation holds all of them. `name` must outlive the writer.
  /// Returns the set's place, for relating more objects to it with also().
  std::size_t define(const Entity& object, const char* setType, std::string_view name,
                     std::span<const Entity> members) {
    // Found by a hash of the name and the members' places, checked against the sets that
    // have it: no key is built for the many objects whose set is there already.
    std::uint64_t h = std::hash<std::string_view>()(name);
    for (const Entity& m : members) h = (h ^ m.index()) * 0x9E3779B97F4A7C15ull;
    auto [it, fresh] = sets_.try_emplace(h, static_cast<std::uint32_t>(order_.size()));
    if (!fresh)
      for (std::uint32_t at = it->second; at != kNone; at = order_[at].sameHash)
        if (sameSet(order_[at], name, members)) {
          order_[at].objects.push_back(object);
          return at;
        }
    const bool quantities = std::string_view(setType) == "IfcElementQuantity";
    Entity set = quantities ? file_.create(types().quantities, {create_guid(), history_, name,
                                                                nullptr, nullptr, members})
                            : file_.create(ifc::EntityType(setType),
                                           {create_guid(), history_, name, nullptr, members});
    Defined d{set,
              {},
              name,
              static_cast<std::uint32_t>(memberPlaces_.size()),
              static_cast<std::uint32_t>(members.size()),
              kNone};
    for (const Entity& m : members) memberPlaces_.push_back(m.index());
    if (!fresh) {
      // Behind the others of its hash.
      d.sameHash = it->second;
      it->second = static_cast<std::uint32_t>(order_.size());
    }
    order_.push_back(std::move(d));
    order_.back().objects.push_back(object);
    return order_.size() - 1;
  }
  /// One more object that the set at `place` (from define) defines.
  void also(std::size_t place, const Entity& object) { order_[place].objects.push_back(object); }

  /// A property set of one object alone: created and related at once, not looked up.
  void defineOwn(const Entity& object, std::string_view name, const std::vector<Entity>& members) {
    const Entity set = file_.create(types().set, {create_guid(), history_, name, nullptr, members});
    file_.create(types().defines, {create_guid(), history_, nullptr, nullptr,
                                   std::span<const Entity>(&object, 1), set});
  }

  Entity length(const QuantityName& name, double value) { return quantity(name, value); }
  Entity area(const QuantityName& name, double value) {
    return quantity(name, value * areaFactor_);
  }
  Entity volume(const QuantityName& name, double value) {
    return quantity(name, value * volumeFactor_);
  }
  /// The mass in kg (the project's mass unit) of `volume`, in project length units cubed.
  Entity weight(const QuantityName& name, double volume, double density) {
    return quantity(name, volume * volumeFactor_ * density);
  }

  /// The relations, one per distinct set, in the order the sets were first used.
  void relate() {
    for (const Defined& d : order_)
      file_.create(types().defines, {create_guid(), history_, nullptr, nullptr, d.objects, d.set});
  }

 private:
  Entity quantity(const QuantityName& name, double value) {
    auto [it, fresh] =
        quantities_.try_emplace(QuantityKey{&name, std::bit_cast<std::uint64_t>(value)});
    if (fresh)
      it->second = file_.create(types().measures[static_cast<int>(name.measure)],
                                {name.name, nullptr, nullptr, value});
    return it->second;
  }

  static constexpr std::uint32_t kNone = UINT32_MAX;
  struct Defined {
    Entity set;
    std::vector<Entity> objects;
    std::string_view name;
    std::uint32_t firstMember, members;  // into memberPlaces_
    std::uint32_t sameHash;              // the set defined before it with its hash; kNone
  };
  bool sameSet(const Defined& d, std::string_view name, std::span<const Entity> members) const {
    if (d.name != name || d.members != members.size()) return false;
    for (std::size_t i = 0; i < members.size(); ++i)
      if (memberPlaces_[d.firstMember + i] != members[i].index()) return false;
    return true;
  }

  ifc::File& file_;
  Entity history_;
  double areaFactor_ = 1.0, volumeFactor_ = 1.0;
  // A quantity by its name (which tells its type) and value (equal doubles have equal bits
  // here: no NaN, and -0 is a value of its own as its text is).
  struct QuantityKey {
    const QuantityName* name;
    std::uint64_t bits;
    bool operator==(const QuantityKey&) const = default;
  };
  struct QuantityHash {
    std::size_t operator()(const QuantityKey& k) const {
      const auto h = reinterpret_cast<std::uintptr_t>(k.name);
      return (h + k.bits) * 0x9E3779B97F4A7C15ull ^ (k.bits >> 29);
    }
  };
  std::unordered_map<std::string, Entity> properties_;
  std::unordered_map<std::string, Entity> memberIds_;  // by the identifier
  std::unordered_map<QuantityKey, Entity, QuantityHash> quantities_;
  std::unordered_map<std::uint64_t, std::uint32_t> sets_;  // the last set of each hash
  std::vector<std::uint32_t> memberPlaces_;
  std::vector<Defined> order_;
};

// Section types 21 and 23 are a side view swept across the beam's width: the profile's x
// axis runs along the beam.
bool sweptAcross(const BuiltElement& b) {
  if (!b.section.is_text()) return false;
  const std::string& s = b.section.as_text();
  return s.starts_with("21,") || s.starts_with("23,");
}

// The body's measures the build kept, or measured here for an element built elsewhere.
std::optional<ifc::BodyMeasures> measuresOf(const BuiltElement& b) {
  if (b.measures) return b.measures->measures();
  return ifc::measureBody(b.entity);
}

// The element's base quantities from its body, or nothing when it has no measurable body.
// What the openings of one host take out of it: their volume, and the area of their
// cross-sections (a wall's side, a slab's plan).
struct Removed {
  double volume = 0, area = 0;
};

// Appends them to q.
void baseQuantities(PropertyWriter& w, const BuiltElement& b, const TypeSets& sets,
                    const Removed& openings, std::vector<Entity>& q) {
  const double openingVolume = openings.volume;
  const std::optional<ifc::BodyMeasures> m = measuresOf(b);
  if (!m || m->grossVolume <= 0) return;
  // The body as written less what its openings void; unknown for a clipped or joined body
  // whose own volume could not be worked out.
  std::optional<double> net = m->netVolume;
  if (openingVolume > 0 && (net || !m->modified))
    net = std::max(0.0, net.value_or(m->grossVolume) - openingVolume);

  if (sets.wall) {
    const double a = m->section.width, d = m->section.depth;
    const double thickness = number(b.section).value_or(std::min(a, d));
    const double other = std::abs(a - thickness) > std::abs(d - thickness) ? a : d;
    const double length = m->revolved ? m->length : other;
    const double height = m->revolved ? other : m->rise;
    q.push_back(w.length(kLength, length));
    q.push_back(w.length(kWidth, thickness));
    q.push_back(w.length(kHeight, height));
    q.push_back(w.area(kGrossSideArea, length * height));
    q.push_back(w.area(kNetSideArea, std::max(0.0, length * height - openings.area)));
  } else if (sets.slab) {
    q.push_back(w.length(kDepth, m->revolved ? m->section.depth : m->rise));
    // A revolved slab (an arc cantilever) is its section swept round: its plan is the ring
    // sector, the section's radial width along the centroid's arc, bounded by two arcs and
    // two radial edges.
    const double area = m->revolved ? m->length * m->section.width : m->section.area;
    q.push_back(w.length(kPerimeter,
                         m->revolved ? 2 * (m->length + m->section.width) : m->section.perimeter));
    q.push_back(w.area(kGrossArea, area));
    q.push_back(w.area(kNetArea, std::max(0.0, area - openings.area)));
  } else if (sweptAcross(b)) {
    // Its cross-section changes along the beam: no one CrossSectionArea to give.
    q.push_back(w.length(kLength, m->section.width));
  } else if (m->tapered) {
    q.push_back(w.length(kLength, m->length));
  } else {
    q.push_back(w.length(kLength, m->length));
    q.push_back(w.area(kCrossSectionArea, m->section.area));
  }
  q.push_back(w.volume(kGrossVolume, m->grossVolume));
  if (net) q.push_back(w.volume(kNetVolume, *net));
  const std::optional<double> density = b.materialEntry ? b.materialEntry->density : std::nullopt;
  if (density && b.role != ElementRole::Opening) {
    q.push_back(w.weight(kGrossWeight, m->grossVolume, *density));
    if (net) q.push_back(w.weight(kNetWeight, *net, *density));
  }
}

}  // namespace

namespace {

// The PredefinedType word of an element; null for the types that take none.
const char* predefinedWord(const Entity& e, MemberKind kind) {
  if (e.is_a("IfcElementAssembly")) return "USERDEFINED";
  if (e.is_a("IfcBeam")) return kind == MemberKind::SubBeam ? "JOIST" : "BEAM";
  if (e.is_a("IfcColumn")) return "COLUMN";
  if (e.is_a("IfcMember")) return "BRACE";
  if (e.is_a("IfcWall")) return "STANDARD";
  if (e.is_a("IfcSlab")) return "FLOOR";
  if (e.is_a("IfcOpeningElement")) return "OPENING";
  return nullptr;
}

// setPredefinedType for a storey's elements: what each entity type (and kind of member)
// takes is found once, not through the type's names for every element.
class PredefinedTypes {
 public:
  void set(const BuiltElement& b) {
    const Entity& e = b.entity;
    const ifc::File::Impl& m = e.file().impl();
    const int type = m.entities[e.index()].type;
    const std::size_t k =
        static_cast<std::size_t>(type) << 1 | (b.kind == MemberKind::SubBeam ? 1 : 0);
    if (k >= entryOf_.size()) entryOf_.resize(k + 1, kNone);
    const bool fresh = entryOf_[k] == kNone;
    if (fresh) {
      entryOf_[k] = static_cast<std::uint32_t>(entries_.size());
      entries_.emplace_back();
    }
    Entry& t = entries_[entryOf_[k]];
    if (fresh) {
      if (const char* word = predefinedWord(e, b.kind)) {
        t.value = Attr::enumeration(word);
        t.predefined = m.schema.attributePosition(type, "PredefinedType");
        if (e.is_a("IfcElementAssembly"))
          t.objectType = m.schema.attributePosition(type, "ObjectType");
      }
    }
    if (t.predefined < 0) return;
    e.set(static_cast<std::size_t>(t.predefined), t.value);
    if (t.objectType >= 0) e.set(static_cast<std::size_t>(t.objectType), compositeSection());
  }

 private:
  static const Attr& compositeSection() {
    static const Attr a("Composite section");
    return a;
  }
  struct Entry {
    int predefined = -1, objectType = -1;  // positions; -1: not set
    Attr value;
  };
  static constexpr std::uint32_t kNone = UINT32_MAX;
  // By entity type and kind, twice the type's index and one for a secondary beam: the few
  // entries of a storey's types.
  std::vector<std::uint32_t> entryOf_;
  std::vector<Entry> entries_;
};

}  // namespace

void setPredefinedType(const BuiltElement& b) {
  const Entity& e = b.entity;
  const char* word = predefinedWord(e, b.kind);
  if (!word) return;
  e.set("PredefinedType", Attr::enumeration(word));
  if (e.is_a("IfcElementAssembly")) e.set("ObjectType", "Composite section");
}

void addStoreyProperties(ifc::File& file, const Model& model,
                         const std::vector<BuiltElement>& elements) {
  PropertyWriter w(file, {});
  w.reserve(elements.size());
  const ElementsByEntity byIndex(elements.size(),
                                 [&](std::size_t i) { return elements[i].entity.index(); });
  // Each member's identifier property by the member's place, for its openings to find: the
  // writer's own lookup, by the identifier's text, only for the first of them.
  std::vector<Entity> memberIds(elements.size());
  std::vector<Entity> storeyNames(model.storeys.size());
  // The few values every element of a storey takes from a handful: found by value, not
  // through the writer's text keys.
  std::unordered_map<std::int64_t, Entity> sectionTypes, materialCodes;
  std::vector<std::pair<Value, Entity>> floorIds;
  const auto cached = [](auto& cache, std::int64_t value, const auto& make) {
    Entity& e = cache[value];
    if (!e) e = make();
    return e;
  };
  std::vector<Entity> own;
  PredefinedTypes predefined;
  for (const BuiltElement& b : elements) {
    predefined.set(b);
    own.clear();
    // An opening is traced to the member it is cut in.
    const BuiltElement* member = &b;
    if (b.role == ElementRole::Opening && b.host)
      if (const auto h = byIndex.find(b.host.index())) member = &elements[*h];
    const FieldSpec* idSpec = recordTable(member->kind).idField;
    const std::size_t idField = idSpec ? idSpec->index : 0;
    if (idSpec && member->record && member->record->size() > idField) {
      Entity& id = memberIds[static_cast<std::size_t>(member - elements.data())];
      if (!id) id = w.memberId(text((*member->record)[idField]));
      own.push_back(id);
    }
    if (const auto code = sectionCode(b.section))
      own.push_back(cached(sectionTypes, *code, [&] { return w.integer("SectionType", *code); }));
    if (b.material.is_number()) {
      const auto code = static_cast<std::int64_t>(b.material.as_real());
      own.push_back(cached(materialCodes, code, [&] { return w.integer("MaterialCode", code); }));
    }
    if (b.storey < model.storeys.size()) {
      Entity& name = storeyNames[b.storey];
      if (!name) name = w.text("Storey", "IfcLabel", model.storeys[b.storey].name);
      own.push_back(name);
    }
    if (!b.floorId.is_none()) {
      auto it = std::find_if(floorIds.begin(), floorIds.end(),
                             [&](const auto& f) { return f.first == b.floorId; });
      if (it == floorIds.end())
        it = floorIds.insert(
            floorIds.end(), {b.floorId, w.text("StandardFloor", "IfcIdentifier", text(b.floorId))});
      own.push_back(it->second);
    }
    // Unique to the element (its storey is in it): nothing to share.
    if (!own.empty()) w.defineOwn(b.entity, "structifc_Member", own);
  }
}

namespace {

constexpr std::size_t kNoSet = static_cast<std::size_t>(-1);

// The Reference property of each section, found by the section as the record gives it
// rather than through its text key (most elements share a few sections).
class References {
 public:
  Entity of(PropertyWriter& w, const Value& section) {
    Key k{section.kind(), 0, {}};
    if (section.is_text())
      k.text = section.as_text();
    else if (section.is_int())
      k.bits = static_cast<std::uint64_t>(section.as_int());
    else if (section.is_real())
      k.bits = std::bit_cast<std::uint64_t>(section.as_real());
    else
      return w.text("Reference", "IfcIdentifier", text(section));
    auto [it, fresh] = known_.try_emplace(k);
    if (fresh) it->second = w.text("Reference", "IfcIdentifier", text(section));
    return it->second;
  }

 private:
  // A text section is seen where its element holds it, which outlives the writer.
  struct Key {
    Value::Kind kind;
    std::uint64_t bits;
    std::string_view text;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<std::string_view>()(k.text) ^
             ((k.bits + static_cast<std::uint64_t>(k.kind)) * 0x9E3779B97F4A7C15ull);
    }
  };
  std::unordered_map<Key, Entity, KeyHash> known_;
};

// The elements of every storey in order, seen through pointers rather than copied.
void sharedProperties(ifc::File& file, const std::vector<const BuiltElement*>& elements,
                      const PropertyOptions& options) {
  const auto at = [&](std::size_t i) -> const BuiltElement& { return *elements[i]; };
  PropertyWriter w(file, options);

  // The same record of one standard floor builds the same bodies on every storey that repeats
  // the floor, so the bodies are measured once per (record, n-th element built from it) and
  // the storeys' copies share one quantity set.
  std::vector<std::size_t> shape(elements.size());
  std::vector<std::size_t> firstOfShape;  // element index of each shape's first element
  {
    // Each element's first like it, the first built n-th from its record in a run of one
    // storey's elements: found by sorting the elements by record rather than through maps.
    struct Built {
      const Record* record;
      std::uint32_t run, element;
    };
    std::vector<Built> byRecord;
    byRecord.reserve(elements.size());
    std::uint32_t run = 0;
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (i && at(i).storey != at(i - 1).storey) ++run;
      if (at(i).record) byRecord.push_back({at(i).record, run, static_cast<std::uint32_t>(i)});
    }
    stableSortBy(byRecord, [](const Built& b) {
      return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(b.record));
    });
    std::vector<std::uint32_t> first(elements.size());
    std::vector<std::uint32_t> leads;  // of one record: the first element of each n-th
    for (std::size_t k = 0; k < byRecord.size();) {
      const std::size_t begin = k;
      std::size_t nth = 0;
      leads.clear();
      for (; k < byRecord.size() && byRecord[k].record == byRecord[begin].record; ++k) {
        if (k > begin && byRecord[k].run != byRecord[k - 1].run) nth = 0;
        if (nth == leads.size()) leads.push_back(byRecord[k].element);
        first[byRecord[k].element] = leads[nth++];
      }
    }
    // Shapes numbered as their first elements come; an element of no record is its own.
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (!at(i).record || first[i] == i) {
        shape[i] = firstOfShape.size();
        firstOfShape.push_back(i);
      } else {
        shape[i] = shape[first[i]];
      }
    }
  }

  const ElementsByEntity byIndex(elements.size(),
                                 [&](std::size_t i) { return at(i).entity.index(); });

  // What the openings take out of each host shape: the opening's cross-section through the
  // host's thickness, since every opening passes through the whole element.
  std::vector<Removed> removed(firstOfShape.size());
  if (options.quantities)
    for (std::size_t s = 0; s < firstOfShape.size(); ++s) {
      const BuiltElement& b = at(firstOfShape[s]);
      if (b.role != ElementRole::Opening || !b.host) continue;
      const auto host = byIndex.find(b.host.index());
      if (!host) continue;
      const BuiltElement& h = at(*host);
      const auto m = measuresOf(b);
      if (!m) continue;
      if (sweptAcross(h)) {
        // The hollow of a type-23 beam runs past both its ends: only its part within the
        // beam's length counts (its side view is a trapezoid centred on the beam's).
        const auto hm = measuresOf(h);
        if (hm && m->section.width > 0)
          removed[shape[*host]].volume +=
              m->grossVolume * std::min(1.0, hm->section.width / m->section.width);
        continue;
      }
      // The part of the opening within its host, less what an earlier opening already took,
      // when the build worked it out.
      const double area = b.voidArea.value_or(m->section.area);
      if (const std::optional<double> thickness = number(h.section)) {
        removed[shape[*host]].volume += area * *thickness;
        removed[shape[*host]].area += area;
      }
    }

  // Quantity sets per shape, made when the shape's first element comes.
  // Each shape's quantities, a run of quantityList ({0, kNotMade} until made).
  constexpr std::uint32_t kNotMade = UINT32_MAX;
  std::vector<Entity> quantityList;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> quantitySets(firstOfShape.size(),
                                                                    {0, kNotMade});
  // The sets a shape's first element was given: the shape's other elements (the same record
  // on the storeys that repeat its floor) have the same type and section, so the same sets.
  struct ShapeSets {
    const char* type = nullptr;
    std::size_t common = kNoSet, quantities = kNoSet;
  };
  std::vector<ShapeSets> shapeSets(firstOfShape.size());
  SetsByType setsByType;
  Entity loadBearing;
  References references;
  std::vector<Entity> common;
  // A common set by its name and its Reference (LoadBearing is the same in all of them).
  struct CommonKey {
    const char* name;
    std::uint32_t reference;  // its index + 1; 0: none
    bool operator==(const CommonKey&) const = default;
  };
  struct CommonHash {
    std::size_t operator()(const CommonKey& k) const {
      return std::hash<const void*>()(k.name) ^ (k.reference * 0x9E3779B97F4A7C15ull);
    }
  };
  std::unordered_map<CommonKey, std::size_t, CommonHash> commonSets;

  for (std::size_t i = 0; i < elements.size(); ++i) {
    const BuiltElement& b = at(i);
    const Entity& e = b.entity;
    const std::size_t s = shape[i];
    ShapeSets& known = shapeSets[s];
    const char* type = e.type().data();
    if (known.type == type) {
      if (known.common != kNoSet) w.also(known.common, e);
      if (known.quantities != kNoSet) w.also(known.quantities, e);
      continue;
    }
    known = {type, kNoSet, kNoSet};
    const TypeSets& sets = setsByType.of(e);
    if (sets.common) {
      if (!loadBearing) loadBearing = w.boolean("LoadBearing", true);
      common.assign(1, loadBearing);
      if (!b.section.is_none()) common.push_back(references.of(w, b.section));
      // Most elements of a type share a section: its set is found by its members' places
      // before a text key is made.
      const CommonKey ck{sets.common, common.size() > 1 ? common[1].index() + 1 : 0};
      if (const auto c = commonSets.find(ck); c != commonSets.end()) {
        known.common = c->second;
        w.also(known.common, e);
      } else {
        known.common = w.define(e, "IfcPropertySet", sets.common, common);
        commonSets.emplace(ck, known.common);
      }
    }

    if (options.quantities && sets.quantities) {
      auto& [from, count] = quantitySets[s];
      if (count == kNotMade) {
        from = static_cast<std::uint32_t>(quantityList.size());
        baseQuantities(w, b, sets, removed[s], quantityList);
        count = static_cast<std::uint32_t>(quantityList.size() - from);
      }
      if (count)
        known.quantities = w.define(e, "IfcElementQuantity", sets.quantities,
                                    std::span<const Entity>(quantityList.data() + from, count));
    }
  }
  w.relate();
}

}  // namespace

void addSharedProperties(ifc::File& file, const std::vector<const BuiltElement*>& elements,
                         const PropertyOptions& options) {
  sharedProperties(file, elements, options);
}

void addElementProperties(ifc::File& file, const Model& model,
                          const std::vector<BuiltElement>& elements,
                          const PropertyOptions& options) {
  addStoreyProperties(file, model, elements);
  std::vector<const BuiltElement*> refs;
  refs.reserve(elements.size());
  for (const BuiltElement& b : elements) refs.push_back(&b);
  addSharedProperties(file, refs, options);
}

}  // namespace structifc
