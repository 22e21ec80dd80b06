/*
 * Turns an IFC file into grouped totals by resolving its relations into tables first and visiting
 * the elements last. projectUnits supplies the factors with which measuresOf brings stored values
 * to SI. takeOff numbers the counted elements, then records parents, quantities and materials by
 * entity position. The final loop depends on all these tables being filled, since it climbs
 * parents to find storeys and materials. An ordered map collects the groups, so its key order
 * becomes the row order.
 */
#include "export/takeoff.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/errors.hpp"
#include "ifc/attr.hpp"

namespace structifc {

namespace {

using ifc::Attr;
using ifc::Entity;

// Marks both a position that holds no counted element and an entity without a parent, so no real
// index may reach this value.
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
constexpr const char* kNoValue = "(none)";

// A value that may come wrapped in its defined type, as select-typed attributes do.
Attr unwrapped(const Attr& a) {
  return a.kind() == Attr::Kind::Typed ? a.typed_value() : a;
}

// Enumerations count as text because unit names, prefixes and unit types are stored that way. An
// unset attribute gives nothing, which lets callers choose their own fallback.
std::optional<std::string> textOf(const Attr& attr) {
  const Attr a = unwrapped(attr);
  if (a.kind() == Attr::Kind::Text || a.kind() == Attr::Kind::Enum) return a.as_text();
  return std::nullopt;
}

// The entities an attribute refers to, whether one reference or a list of them.
std::vector<Entity> entitiesOf(const Attr& attr) {
  const Attr a = unwrapped(attr);
  if (a.kind() == Attr::Kind::Ref) return {a.as_entity()};
  std::vector<Entity> found;
  // An unset attribute or an empty list gives an empty result, so loops over it simply do nothing.
  if (a.kind() == Attr::Kind::List)
    for (const Attr& item : a.as_list())
      if (item.kind() == Attr::Kind::Ref) found.push_back(item.as_entity());
  return found;
}

double prefixFactor(const Attr& prefix) {
  static const std::map<std::string_view, double> factors{
      {"EXA", 1e18},  {"PETA", 1e15},  {"TERA", 1e12},   {"GIGA", 1e9},
      {"MEGA", 1e6},  {"KILO", 1e3},   {"HECTO", 1e2},   {"DECA", 1e1},
      {"DECI", 1e-1}, {"CENTI", 1e-2}, {"MILLI", 1e-3},  {"MICRO", 1e-6},
      {"NANO", 1e-9}, {"PICO", 1e-12}, {"FEMTO", 1e-15}, {"ATTO", 1e-18}};
  const std::optional<std::string> word = textOf(prefix);
  // A unit without a prefix leaves the attribute unset, which means a factor of one.
  if (!word) return 1.0;
  const auto it = factors.find(*word);
  return it == factors.end() ? 1.0 : it->second;
}

// What one of `unit` is in SI base units (m, m2, m3, kg); nothing for a unit it cannot
// follow.
std::optional<double> siFactor(const Entity& unit, int depth = 0) {
  // A conversion unit may be defined by another one, so the depth limit ends a chain that leads
  // back to itself.
  if (!unit || depth > 8) return std::nullopt;
  if (unit.is_a("IfcSIUnit")) {
    const std::optional<std::string> name = textOf(unit.get("Name"));
    const double p = prefixFactor(unit.get("Prefix"));
    // The prefix belongs to the metre, not to the square, so it is raised to the same power: MILLI
    // with SQUARE_METRE is 1e-3 * 1e-3 = 1e-6 m2.
    if (name == "SQUARE_METRE") return p * p;
    if (name == "CUBIC_METRE") return p * p * p;
    // Mass is counted in kilograms while the SI name is the gram: KILO gives 1e3 * 1e-3 = 1.
    if (name == "GRAM") return p * 1e-3;
    return p;
  }
  if (unit.is_a("IfcConversionBasedUnit")) {
    const Attr factor = unit.get("ConversionFactor");
    if (factor.kind() != Attr::Kind::Ref) return std::nullopt;
    const Entity measure = factor.as_entity();
    const Attr value = unwrapped(measure.get("ValueComponent"));
    const Attr component = measure.get("UnitComponent");
    if (!value.is_number() || component.kind() != Attr::Kind::Ref) return std::nullopt;
    const std::optional<double> inner = siFactor(component.as_entity(), depth + 1);
    if (!inner) return std::nullopt;
    // An inch given as 25.4 of a MILLI METRE unit becomes 25.4 * 1e-3 = 0.0254 m.
    return value.as_real() * *inner;
  }
  return std::nullopt;
}

// The project's units: SI factors of length, area, volume and mass, and the length unit's
// short name.
struct Units {
  // These defaults stay in force for a file without a project, or for a unit that is absent or
  // cannot be followed.
  double length = 1.0, area = 1.0, volume = 1.0, mass = 1.0;
  std::string lengthName = "m";
};

Units projectUnits(const ifc::File& file) {
  Units u;
  std::optional<double> area, volume;
  const Entity project = file.first("IfcProject");
  if (project) {
    const Attr context = project.get("UnitsInContext");
    if (context.kind() == Attr::Kind::Ref)
      for (const Entity unit : entitiesOf(context.as_entity().get("Units"))) {
        if (!unit.is_a("IfcNamedUnit")) continue;
        const std::optional<std::string> type = textOf(unit.get("UnitType"));
        const std::optional<double> f = siFactor(unit);
        if (!type || !f) continue;
        if (*type == "LENGTHUNIT") {
          u.length = *f;
          // Exact comparison works here because a prefixed metre returns the table's literal
          // unchanged. Other prefixes are spelled out, so KILO reads "x1000.000000 m".
          if (unit.is_a("IfcSIUnit"))
            u.lengthName = *f == 1e-3   ? "mm"
                           : *f == 1e-2 ? "cm"
                           : *f == 1.0  ? "m"
                                        : "x" + std::to_string(*f) + " m";
          else
            u.lengthName = textOf(unit.get("Name")).value_or("?");
        } else if (*type == "AREAUNIT") {
          // Held back rather than stored in u, because the length unit may come later in the list
          // and the fallback below needs its final value.
          area = f;
        } else if (*type == "VOLUMEUNIT") {
          volume = f;
        } else if (*type == "MASSUNIT") {
          u.mass = *f;
        }
      }
  }
  // Without their own units, areas and volumes follow the length unit.
  u.area = area.value_or(u.length * u.length);
  // In a millimetre project without a volume unit the factor is 1e-9, so a stored 2.5e9 counts as
  // 2.5 m3.
  u.volume = volume.value_or(u.length * u.length * u.length);
  return u;
}

// The take-off quantities of one quantity set, in SI units.
struct Measures {
  // An empty value means the file does not state the quantity, which differs from a stated zero:
  // only an empty net value lets the gross one stand in.
  std::optional<double> netVolume, grossVolume, netArea, grossArea, netSideArea, grossSideArea,
      netWeight, grossWeight;
  // Takes over only what is still empty, so the first set to state a quantity wins. After a set
  // with NetVolume 2, one with NetVolume 3 and GrossVolume 4 adds just the 4.
  void fill(const Measures& m) {
    const auto take = [](std::optional<double>& mine, const std::optional<double>& theirs) {
      if (!mine) mine = theirs;
    };
    take(netVolume, m.netVolume);
    take(grossVolume, m.grossVolume);
    take(netArea, m.netArea);
    take(grossArea, m.grossArea);
    take(netSideArea, m.netSideArea);
    take(grossSideArea, m.grossSideArea);
    take(netWeight, m.netWeight);
    take(grossWeight, m.grossWeight);
  }
};

// Accepts the bare name and the standard form such as Qto_WallBaseQuantities. Quantity sets under
// other names are left out of the sums.
bool isBaseQuantities(const std::string& name) {
  constexpr std::string_view tail = "BaseQuantities";
  return name == tail ||
         (name.starts_with("Qto_") && name.size() > tail.size() && name.ends_with(tail));
}

Measures measuresOf(const Entity& set, const Units& u) {
  Measures m;
  for (const Entity q : entitiesOf(set.get("Quantities"))) {
    const std::optional<std::string> name = textOf(q.get("Name"));
    if (!name) continue;
    // Lengths, counts and other kinds of quantity get no value name and are skipped.
    const char* valueName = q.is_a("IfcQuantityVolume")   ? "VolumeValue"
                            : q.is_a("IfcQuantityArea")   ? "AreaValue"
                            : q.is_a("IfcQuantityWeight") ? "WeightValue"
                                                          : nullptr;
    if (!valueName) continue;
    const Attr value = unwrapped(q.get(valueName));
    if (!value.is_number()) continue;
    const char* kind = valueName;
    // The initials V, A and W tell the three value names apart, here and in the choice of slot
    // below.
    double factor = kind[0] == 'V' ? u.volume : kind[0] == 'A' ? u.area : u.mass;
    // A unit on the quantity itself takes precedence over the project's. If it cannot be followed,
    // the project factor stays.
    const Attr own = q.get("Unit");
    if (own.kind() == Attr::Kind::Ref)
      if (const std::optional<double> f = siFactor(own.as_entity())) factor = *f;
    const double v = value.as_real() * factor;
    std::optional<double>* slot = nullptr;
    if (kind[0] == 'V') {
      slot = *name == "NetVolume"     ? &m.netVolume
             : *name == "GrossVolume" ? &m.grossVolume
                                      : nullptr;
    } else if (kind[0] == 'A') {
      slot = *name == "NetArea"         ? &m.netArea
             : *name == "GrossArea"     ? &m.grossArea
             : *name == "NetSideArea"   ? &m.netSideArea
             : *name == "GrossSideArea" ? &m.grossSideArea
                                        : nullptr;
    } else {
      slot = *name == "NetWeight"     ? &m.netWeight
             : *name == "GrossWeight" ? &m.grossWeight
                                      : nullptr;
    }
    // The slot is null for a quantity name the take-off does not use, and a name repeated within
    // the set keeps its first value.
    if (slot && !*slot) *slot = v;
  }
  return m;
}

// Names of a material select: a material, or the materials of a set or usage, joined.
std::string materialName(const Entity& m, int depth = 0) {
  // Sets can lead to further material selects, so the depth is bounded against definitions that
  // refer to themselves.
  if (!m || depth > 8) return kNoValue;
  if (m.is_a("IfcMaterial")) return textOf(m.get("Name")).value_or(kNoValue);
  std::vector<Entity> parts;
  const char* member = nullptr;
  if (m.is_a("IfcMaterialLayerSetUsage"))
    return materialName(m.get("ForLayerSet").as_entity(), depth + 1);
  if (m.is_a("IfcMaterialProfileSetUsage"))
    return materialName(m.get("ForProfileSet").as_entity(), depth + 1);
  if (m.is_a("IfcMaterialLayerSet")) member = "MaterialLayers";
  if (m.is_a("IfcMaterialProfileSet")) member = "MaterialProfiles";
  if (m.is_a("IfcMaterialConstituentSet")) member = "MaterialConstituents";
  if (m.is_a("IfcMaterialList")) {
    parts = entitiesOf(m.get("Materials"));
  } else if (member) {
    // Layers, profiles and constituents all name their substance in Material. One that leaves it
    // unset contributes no name.
    for (const Entity p : entitiesOf(m.get(member))) {
      const Attr material = p.get("Material");
      if (material.kind() == Attr::Kind::Ref) parts.push_back(material.as_entity());
    }
  }
  std::vector<std::string> names;
  for (const Entity p : parts) {
    std::string n = materialName(p, depth + 1);
    // Each name appears once, at its first place: layers of plaster, concrete and plaster read
    // "plaster / concrete".
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(std::move(n));
  }
  if (names.empty()) return kNoValue;
  std::string joined = names.front();
  for (std::size_t i = 1; i < names.size(); ++i) joined.append(" / ").append(names[i]);
  return joined;
}

// The profile name a material profile set gives, if any.
std::optional<std::string> materialProfileName(const Entity& m) {
  Entity set = m;
  if (set.is_a("IfcMaterialProfileSetUsage")) set = set.get("ForProfileSet").as_entity();
  if (!set || !set.is_a("IfcMaterialProfileSet")) return std::nullopt;
  for (const Entity p : entitiesOf(set.get("MaterialProfiles"))) {
    const Attr profile = p.get("Profile");
    if (profile.kind() != Attr::Kind::Ref) continue;
    // The first profile that has a name decides, and unnamed ones before it are passed over.
    if (auto name = textOf(profile.as_entity().get("ProfileName"))) return name;
  }
  return std::nullopt;
}

// The profile name of the swept solid the element's body is made of, if any.
std::optional<std::string> bodyProfileName(const Entity& element) {
  const Attr shape = element.get("Representation");
  if (shape.kind() != Attr::Kind::Ref) return std::nullopt;
  for (const Entity rep : entitiesOf(shape.as_entity().get("Representations"))) {
    if (textOf(rep.get("RepresentationIdentifier")) != "Body") continue;
    const std::vector<Entity> items = entitiesOf(rep.get("Items"));
    // Only the first item of the body is examined, so a body of several solids is named after that
    // one.
    Entity item = items.empty() ? Entity() : items.front();
    // Steps through clippings and mapped copies down to the solid beneath them. The limit of eight
    // steps ends a chain that refers back to itself.
    for (int depth = 0; item && depth < 8; ++depth) {
      if (item.is_a("IfcSweptAreaSolid")) {
        const Attr area = item.get("SweptArea");
        if (area.kind() != Attr::Kind::Ref) return std::nullopt;
        return textOf(area.as_entity().get("ProfileName"));
      }
      // A cut or clipped member keeps the section of its first operand, the solid being cut.
      if (item.is_a("IfcBooleanResult")) {
        const std::vector<Entity> first = entitiesOf(item.get("FirstOperand"));
        item = first.empty() ? Entity() : first.front();
      } else if (item.is_a("IfcMappedItem")) {
        const Entity map = item.get("MappingSource").as_entity();
        const std::vector<Entity> mapped =
            entitiesOf(map.get("MappedRepresentation").as_entity().get("Items"));
        item = mapped.empty() ? Entity() : mapped.front();
      } else {
        return std::nullopt;
      }
    }
  }
  return std::nullopt;
}

// Reference of a Pset_*Common set, if it has one.
std::optional<std::string> commonReference(const Entity& set) {
  if (!set.is_a("IfcPropertySet")) return std::nullopt;
  const std::optional<std::string> name = textOf(set.get("Name"));
  if (!name || !name->starts_with("Pset_") || !name->ends_with("Common")) return std::nullopt;
  // The value usually comes wrapped in a type such as IfcIdentifier, which textOf strips.
  for (const Entity p : entitiesOf(set.get("HasProperties")))
    if (p.is_a("IfcPropertySingleValue") && textOf(p.get("Name")) == "Reference")
      return textOf(p.get("NominalValue"));
  return std::nullopt;
}

// Openings are feature elements, so the second test drops them along with the other features that
// only modify a host element.
bool counted(const Entity& e) {
  return e.is_a("IfcElement") && !e.is_a("IfcFeatureElement") && !e.is_a("IfcVirtualElement");
}

}  // namespace

const char* takeoffKeyName(TakeoffKey key) {
  switch (key) {
    case TakeoffKey::Storey: return "storey";
    case TakeoffKey::Material: return "material";
    case TakeoffKey::Type: return "type";
    case TakeoffKey::Section: return "section";
  }
  return "?";
}

// Compares against takeoffKeyName so that both directions share one spelling. A new key must also
// join the list in this loop, or its word is rejected.
TakeoffKey parseTakeoffKey(const std::string& word) {
  for (const TakeoffKey k :
       {TakeoffKey::Storey, TakeoffKey::Material, TakeoffKey::Type, TakeoffKey::Section})
    if (word == takeoffKeyName(k)) return k;
  throw ValueError("--by \"" + word + "\": expected storey, material, type or section");
}

Takeoff takeOff(const ifc::File& file, const std::vector<TakeoffKey>& keys) {
  const auto wants = [&](TakeoffKey k) {
    return std::find(keys.begin(), keys.end(), k) != keys.end();
  };
  const Units units = projectUnits(file);
  const std::size_t n = file.size();

  // The element each counted entity is, by position.
  std::vector<std::uint32_t> slotOf(n, kNone);
  std::vector<Entity> elements;
  for (std::size_t i = 0; i < n; ++i) {
    const Entity e = file.at(i);
    if (counted(e)) {
      // Slots run from zero in file order, so the per-element tables below can be plain vectors
      // addressed by slot.
      slotOf[i] = static_cast<std::uint32_t>(elements.size());
      elements.push_back(e);
    }
  }

  // Up the spatial tree: what contains or aggregates each entity.
  std::vector<std::uint32_t> parentOf(n, kNone);
  std::vector<char> hasParts(elements.size(), 0);
  for (const Entity rel : file.by_type("IfcRelAggregates")) {
    const Entity whole = rel.get("RelatingObject").as_entity();
    for (const Entity part : entitiesOf(rel.get("RelatedObjects"))) {
      parentOf[part.index()] = whole.index();
      // Both ends must be counted elements. A building that aggregates storeys marks nothing, and
      // an element whose parts are all uncounted is still counted itself.
      if (slotOf[whole.index()] != kNone && slotOf[part.index()] != kNone)
        hasParts[slotOf[whole.index()]] = 1;
    }
  }
  // Runs after the aggregations and overwrites their entries, so an entity found in both kinds of
  // relation has its spatial structure as parent.
  for (const Entity rel : file.by_type("IfcRelContainedInSpatialStructure")) {
    const Entity structure = rel.get("RelatingStructure").as_entity();
    for (const Entity e : entitiesOf(rel.get("RelatedElements")))
      parentOf[e.index()] = structure.index();
  }

  // Quantities and common-set references, each set read once however many share it.
  std::vector<Measures> measures(elements.size());
  std::vector<std::optional<std::string>> references(elements.size());
  std::unordered_map<std::uint32_t, Measures> setMeasures;
  for (const Entity rel : file.by_type("IfcRelDefinesByProperties")) {
    for (const Entity set : entitiesOf(rel.get("RelatingPropertyDefinition"))) {
      const Measures* m = nullptr;
      std::optional<std::string> reference;
      if (set.is_a("IfcElementQuantity")) {
        // A set that is not a base quantity set keeps its empty Measures here, from which fill
        // takes nothing.
        auto [it, fresh] = setMeasures.try_emplace(set.index());
        if (fresh && isBaseQuantities(textOf(set.get("Name")).value_or("")))
          it->second = measuresOf(set, units);
        m = &it->second;
      } else if (wants(TakeoffKey::Section)) {
        // Property sets matter only to the section key, so other groupings do not read them.
        reference = commonReference(set);
        if (!reference) continue;
      } else {
        continue;
      }
      for (const Entity e : entitiesOf(rel.get("RelatedObjects"))) {
        const std::uint32_t s = slotOf[e.index()];
        if (s == kNone) continue;
        if (m) measures[s].fill(*m);
        if (reference && !references[s]) references[s] = reference;
      }
    }
  }

  // Materials by the entity they are associated with (elements, or assemblies for parts).
  std::unordered_map<std::uint32_t, std::uint32_t> materialOf;  // entity -> name index
  std::vector<std::string> materialNames;
  std::unordered_map<std::uint32_t, std::optional<std::string>> profileOf;
  if (wants(TakeoffKey::Material) || wants(TakeoffKey::Section)) {
    std::unordered_map<std::uint32_t, std::uint32_t> nameOfMaterial;
    for (const Entity rel : file.by_type("IfcRelAssociatesMaterial")) {
      const Entity m = rel.get("RelatingMaterial").as_entity();
      // The size is taken before the name is appended, so it is exactly the index that name will
      // get.
      auto [it, fresh] =
          nameOfMaterial.try_emplace(m.index(), static_cast<std::uint32_t>(materialNames.size()));
      if (fresh) materialNames.push_back(materialName(m));
      const std::optional<std::string> profile =
          wants(TakeoffKey::Section) ? materialProfileName(m) : std::nullopt;
      for (const Entity e : entitiesOf(rel.get("RelatedObjects"))) {
        // The first association of an entity stands, and later ones do not replace it.
        materialOf.try_emplace(e.index(), it->second);
        if (profile) profileOf.try_emplace(e.index(), profile);
      }
    }
  }

  // Storeys in order of elevation, then of the file.
  std::vector<Entity> storeys = file.by_type("IfcBuildingStorey");
  // A storey without an elevation counts as infinitely high and sorts last. Elevations are only
  // compared with each other, so they need no unit conversion.
  std::stable_sort(storeys.begin(), storeys.end(), [](const Entity& a, const Entity& b) {
    const Attr ea = a.get("Elevation"), eb = b.get("Elevation");
    const double x = ea.is_number() ? ea.as_real() : std::numeric_limits<double>::infinity();
    const double y = eb.is_number() ? eb.as_real() : std::numeric_limits<double>::infinity();
    return x < y;
  });
  std::unordered_map<std::uint32_t, std::size_t> storeyRank;
  for (std::size_t i = 0; i < storeys.size(); ++i) storeyRank.emplace(storeys[i].index(), i);

  // Up from an entity through its containers and wholes (bounded, for a cyclic file).
  const auto upward = [&](std::uint32_t index, const auto& found) -> bool {
    // The entity itself is tested before its parents, so what is attached directly to it wins over
    // what its assembly carries.
    for (int depth = 0; index != kNone && depth < 64; ++depth) {
      if (found(index)) return true;
      index = parentOf[index];
    }
    return false;
  };

  using Part = std::pair<std::size_t, std::string>;  // rank, then text
  // The rank is compared before the text, which puts storeys in order of elevation and keeps two
  // storeys of the same name in separate groups. Materials, types and sections share rank 0 and so
  // sort by text.
  std::map<std::vector<Part>, TakeoffTotals> groups;
  Takeoff result;
  result.keys = keys;
  result.lengthUnit = units.lengthName;
  // Reused for every element, which is sound because the loop below resets each entry before it
  // serves as a key.
  std::vector<Part> group(keys.size());
  for (std::size_t s = 0; s < elements.size(); ++s) {
    // The parts are counted in their own right, so counting the whole as well would take the same
    // member twice.
    if (hasParts[s]) continue;
    const Entity& e = elements[s];
    for (std::size_t k = 0; k < keys.size(); ++k) {
      Part& p = group[k];
      // Rank 1 places elements without a value after those with one, which have rank 0.
      p = {1, kNoValue};
      switch (keys[k]) {
        case TakeoffKey::Storey:
          // Real storeys hold ranks 0 to size - 1, so this one puts elements outside any storey
          // last.
          p.first = storeys.size();
          upward(e.index(), [&](std::uint32_t i) {
            const auto it = storeyRank.find(i);
            if (it == storeyRank.end()) return false;
            p = {it->second, textOf(storeys[it->second].get("Name")).value_or(kNoValue)};
            return true;
          });
          break;
        case TakeoffKey::Material:
          upward(e.index(), [&](std::uint32_t i) {
            const auto it = materialOf.find(i);
            if (it == materialOf.end()) return false;
            p = {0, materialNames[it->second]};
            return true;
          });
          break;
        case TakeoffKey::Type: p = {0, std::string(e.type())}; break;
        // Tries the Reference property first, then the profile set, and walks the body geometry
        // only when both give nothing. Unlike the material, the section is not looked up on an
        // assembly.
        case TakeoffKey::Section: {
          std::optional<std::string> name = references[s];
          if (!name) {
            const auto it = profileOf.find(e.index());
            if (it != profileOf.end()) name = it->second;
          }
          if (!name) name = bodyProfileName(e);
          if (name) p = {0, *name};
          break;
        }
      }
    }
    const Measures& m = measures[s];
    TakeoffTotals add;
    add.elements = 1;
    // An element that states no volume adds zero but still raises the element count.
    add.volume = m.netVolume.value_or(m.grossVolume.value_or(0.0));
    if (e.is_a("IfcSlab")) add.area = m.netArea.value_or(m.grossArea.value_or(0.0));
    if (e.is_a("IfcWall")) add.area = m.netSideArea.value_or(m.grossSideArea.value_or(0.0));
    if (m.netWeight || m.grossWeight) {
      // Kilograms become tonnes, 2400 giving 2.4. The weighed count shows how many elements a
      // weight sum really covers.
      add.weight = m.netWeight.value_or(m.grossWeight.value_or(0.0)) / 1000.0;
      add.weighed = 1;
    }
    // Adding to the group and the total together keeps the total equal to the sum of the rows.
    // Without keys the group is empty, and all elements fall into a single row.
    for (TakeoffTotals* t : {&groups[group], &result.total}) {
      t->elements += add.elements;
      t->volume += add.volume;
      t->area += add.area;
      t->weight += add.weight;
      t->weighed += add.weighed;
    }
  }
  result.rows.reserve(groups.size());
  // The ranks have done their work in the ordering and are dropped, so storeys of the same name
  // appear as separate rows with equal text.
  for (const auto& [parts, totals] : groups) {
    TakeoffRow row{{}, totals};
    for (const Part& p : parts) row.group.push_back(p.second);
    result.rows.push_back(std::move(row));
  }
  return result;
}

}  // namespace structifc
