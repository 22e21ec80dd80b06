/*
 * Writes the materials in two steps that meet in the frame's styles. The first reads the member
 * codes of the floors in use and stores a style for each table entry they reach; the second goes
 * over the built storeys and creates the materials, sets, usages and associations. Sharing is
 * decided by text keys, while vectors filled at first use fix the output order, which the hash
 * maps could not give. The styles point into the model's table and the returned uses into the
 * storey results, so both must stay in place while these are read.
 */
#include "export/materials.hpp"

#include <string>
#include <unordered_map>
#include <utility>

#include "core/record_tables.hpp"
#include "export/body_shape.hpp"
#include "ifc/guid.hpp"

namespace structifc {
namespace {

// One IfcMaterial, created at its first use, with the elements to be associated with it directly
// once all storeys are read.
struct MaterialEntry {
  ifc::Entity material;
  std::vector<ifc::Entity> plain;  // elements that take the material itself
};

}  // namespace

std::array<double, 3> categoryColour(MaterialCategory c) {
  switch (c) {
    case MaterialCategory::Concrete: return {0.78, 0.78, 0.76};
    case MaterialCategory::Steel: return {0.42, 0.50, 0.60};
    case MaterialCategory::Timber: return {0.72, 0.53, 0.32};
    case MaterialCategory::Masonry: return {0.70, 0.36, 0.27};
    case MaterialCategory::Aluminium: return {0.82, 0.84, 0.87};
    case MaterialCategory::Other: break;
  }
  return {0.60, 0.60, 0.60};
}

std::string materialKey(const Material& m) {
  // The zero byte keeps the end of the name apart from the category word, so two different pairs
  // do not run together into one key.
  return m.name + '\0' + std::string(categoryWord(m.category));
}

void addMaterialStyles(ifc::File& file, const Model& model, SpatialFrame& frame) {
  const MaterialTable& table = model.materials;
  std::vector<const Material*> wanted;
  bool linear = false, slabs = false;
  std::vector<bool> seenFloor(model.standardFloors.size());
  const auto codes = [&](const std::vector<Record>& records, const RecordTable& t) {
    // The field is found once for the whole list. A table without it, or a record too short to
    // hold it, adds no material.
    const FieldSpec* f = t.find("materialCode");
    for (const Record& r : records) {
      if (!f || f->index >= r.size()) continue;
      try {
        wanted.push_back(&table.of(r[f->index]));
      } catch (const Error&) {
        // A code the table lacks fails its member; it takes no style.
      }
    }
  };
  for (const Storey& s : model.storeys) {
    // Storeys that repeat a floor add nothing new, so each floor is read once; an index past the
    // floors is skipped.
    if (s.floor >= seenFloor.size() || seenFloor[s.floor]) continue;
    seenFloor[s.floor] = true;
    const StandardFloor& f = model.standardFloors[s.floor];
    codes(f.beams, tables::beam);
    codes(f.subBeams, tables::subBeam);
    codes(f.columns, tables::column);
    codes(f.braces, tables::brace);
    codes(f.walls, tables::wall);
    linear = linear || !f.beams.empty() || !f.subBeams.empty() || !f.columns.empty() ||
             !f.braces.empty();
    slabs = slabs || !f.slabs.empty() || !f.cantiSlabs.empty();
  }
  // Composite sections are concrete round a steel core, whatever their code names.
  if (linear || slabs) wanted.push_back(&table.concrete());
  // Steel is needed only as the core of linear members, so a model of slabs alone gets no steel
  // style from here.
  if (linear) wanted.push_back(&table.steel());

  std::unordered_map<std::string, std::uint32_t> made;
  for (const Material* m : wanted) {
    bool known = false;
    // Table entries are told apart here by address and below by content. If codes "5" and "7" both
    // name the same steel, the frame gets two entries, but both hold the index of one
    // IfcSurfaceStyle.
    for (const MaterialStyle& s : frame.styles) known = known || s.material == m;
    if (known) continue;
    auto [it, fresh] = made.try_emplace(materialKey(*m));
    if (fresh) {
      const std::array<double, 3> rgb = categoryColour(m->category);
      const ifc::Entity colour = file.create("IfcColourRgb", {m->name, rgb[0], rgb[1], rgb[2]});
      // The 0.0 is the transparency, so the colour is drawn opaque.
      const ifc::Entity shading = file.create("IfcSurfaceStyleShading", {colour, 0.0});
      it->second = file.create("IfcSurfaceStyle",
                               {m->name, ifc::Attr::enumeration("BOTH"), ifc::List{shading}})
                       .index();
    }
    frame.styles.push_back({m, it->second});
  }
}

const MaterialStyle* styleOf(const SpatialFrame& frame, const Material& m) {
  // The address is the quick, exact match. The second pass compares content, so an equal material
  // held elsewhere, such as a copy, still finds its style.
  for (const MaterialStyle& s : frame.styles)
    if (s.material == &m) return &s;
  for (const MaterialStyle& s : frame.styles)
    if (s.material->name == m.name && s.material->category == m.category) return &s;
  return nullptr;
}

std::vector<MaterialUse> associateMaterials(ifc::File& file, const SpatialFrame& frame,
                                            const std::vector<StoreyResult>& storeys) {
  const ifc::Entity history = SpatialFrame::in(file, frame.ownerHistory);
  const ifc::Entity context = file.first("IfcGeometricRepresentationContext");
  std::vector<std::string> order;  // material keys in order of first use
  std::unordered_map<std::string, MaterialEntry> materials;
  std::unordered_map<std::string, ifc::Entity> sets;
  std::unordered_map<std::string, std::size_t> usageOf;  // usage key → its first use
  std::vector<ifc::Entity> usageEntities;                // by first use
  std::vector<std::vector<ifc::Entity>> usageElements;
  std::unordered_map<std::string, std::size_t> useOf;  // usage and type → uses
  std::vector<MaterialUse> uses;

  // Creates the material on first request and returns the same entry afterwards. The reference
  // stays valid while the map grows, because unordered_map does not move its elements;
  // localMaterial relies on this.
  const auto materialOf = [&](const Material& m) -> MaterialEntry& {
    auto [it, fresh] = materials.try_emplace(materialKey(m));
    if (!fresh) return it->second;
    order.push_back(it->first);
    MaterialEntry& entry = it->second;
    entry.material = file.create(
        "IfcMaterial", {m.name, nullptr, ifc::Attr(std::string(categoryWord(m.category)))});
    if (const MaterialStyle* s = styleOf(frame, m)) {
      // The styled item names no geometry: the style reaches the material through the definition
      // representation created below.
      const ifc::Entity styled =
          file.create("IfcStyledItem", {nullptr, ifc::List{file.at(s->style)}, nullptr});
      const ifc::Entity shown =
          file.create("IfcStyledRepresentation", {context, "Style", "Material", ifc::List{styled}});
      file.create("IfcMaterialDefinitionRepresentation",
                  {nullptr, nullptr, ifc::List{shown}, entry.material});
    }
    return entry;
  };

  std::vector<std::size_t> local;  // a storey's uses → uses (SIZE_MAX: the material itself)
  std::vector<MaterialEntry*> localMaterial;
  for (const StoreyResult& s : storeys) {
    // Both lists are indexed like s.bimUses and reset for each storey, since an element's bimUse
    // counts within its own storey.
    local.assign(s.bimUses.size(), SIZE_MAX);
    localMaterial.assign(s.bimUses.size(), nullptr);
    for (std::size_t k = 0; k < s.bimUses.size(); ++k) {
      const BimUse& u = s.bimUses[k];
      MaterialEntry& m = materialOf(*u.material);
      localMaterial[k] = &m;
      if (u.set == BimUse::Set::None) continue;
      // The first use with a key supplies the set's name, profile or thickness for all later ones,
      // so setKey must differ wherever those differ.
      auto [set, freshSet] = sets.try_emplace(u.setKey);
      if (freshSet) {
        if (u.set == BimUse::Set::Profile) {
          // The profile is taken from the body of the element this use names, so the set shares
          // that entity instead of making another.
          const std::optional<BodyShape> body = bodyOf(s.elements.at(u.element).entity);
          const ifc::Entity profile = file.create(
              "IfcMaterialProfile", {u.name, nullptr, m.material,
                                     body ? body->profile : ifc::Entity(), nullptr, nullptr});
          set->second =
              file.create("IfcMaterialProfileSet", {u.name, nullptr, ifc::List{profile}, nullptr});
        } else {
          const ifc::Entity layer =
              file.create("IfcMaterialLayer", {m.material, u.thickness, nullptr, u.name});
          set->second = file.create("IfcMaterialLayerSet", {ifc::List{layer}, u.name});
        }
      }
      // The stored number indexes both usageEntities and usageElements, so the two must grow
      // together.
      auto [usage, freshUsage] = usageOf.try_emplace(u.usageKey, usageEntities.size());
      if (freshUsage) {
        if (u.set == BimUse::Set::Profile)
          usageEntities.push_back(file.create(
              "IfcMaterialProfileSetUsage",
              {set->second, u.cardinal ? ifc::Attr(*u.cardinal) : ifc::Attr(), nullptr}));
        else {
          // Layers are stacked along the local y axis in a wall and the local z axis in a slab;
          // NEGATIVE makes a slab's layer run down from the offset.
          const bool wall = u.kind == MemberKind::Wall;
          usageEntities.push_back(file.create(
              "IfcMaterialLayerSetUsage",
              {set->second, ifc::Attr::enumeration(wall ? "AXIS2" : "AXIS3"),
               ifc::Attr::enumeration(wall ? "POSITIVE" : "NEGATIVE"), u.offset, nullptr}));
        }
        usageElements.emplace_back();
      }
      // One usage met with two types gives two uses, so that each type can be given its elements,
      // but still a single usage entity and a single association.
      auto [use, freshUse] = useOf.try_emplace(u.usageKey + '\1' + u.typeKey, uses.size());
      // The use keeps a pointer into s.bimUses, not a copy.
      if (freshUse) uses.push_back({&u, set->second, {}});
      local[k] = use->second;
      // The usage's own elements are gathered below through the use.
      (void)usage;
    }
    for (const BuiltElement& e : s.elements) {
      // UINT32_MAX marks an element without a material use; it gets no association here.
      if (e.bimUse == UINT32_MAX) continue;
      const std::size_t k = e.bimUse;
      if (local[k] == SIZE_MAX)
        localMaterial[k]->plain.push_back(e.entity);
      else
        uses[local[k]].elements.push_back(e.entity);
    }
  }
  for (const std::string& k : order) {
    const MaterialEntry& m = materials.at(k);
    // A material whose elements all took sets has nothing to relate, and the relation may not have
    // an empty list.
    if (m.plain.empty()) continue;
    file.create("IfcRelAssociatesMaterial",
                {create_guid(), history, nullptr, nullptr, ifc::Attr(m.plain), m.material});
  }
  // A usage's elements: those of its uses, in order of first use.
  for (const MaterialUse& u : uses) {
    // The key is always found, since each use was added after its usage had been entered in
    // usageOf.
    std::vector<ifc::Entity>& into = usageElements[usageOf.at(u.use->usageKey)];
    into.insert(into.end(), u.elements.begin(), u.elements.end());
  }
  for (std::size_t i = 0; i < usageEntities.size(); ++i)
    file.create("IfcRelAssociatesMaterial", {create_guid(), history, nullptr, nullptr,
                                             ifc::Attr(usageElements[i]), usageEntities[i]});
  return uses;
}

}  // namespace structifc
