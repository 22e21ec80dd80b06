/*
 * Assigns materials and colours to the built elements of all storeys. Each distinct material is
 * created once with its surface style, which is also put on the body items of its elements. Beams,
 * columns and the like get a profile set, walls and slabs a layer set, and each set is placed
 * through a usage shared by the elements it sits on alike. The remaining elements take the bare
 * material. Relations are written last, when each group is complete.
 */
#include "app/materials.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "app/body_shape.hpp"
#include "app/section_names.hpp"
#include "ifc/guid.hpp"
#include "members/walls/wall_record.hpp"

namespace structifc {
namespace {

bool isLinear(MemberKind k) {
  return k == MemberKind::Beam || k == MemberKind::SubBeam || k == MemberKind::Column ||
         k == MemberKind::Brace;
}

// The tolerance grows with the profile's size: at scale 400 it is about 0.0004.
bool near(double a, double b, double scale) {
  return std::abs(a - b) <= 1e-6 * (1 + scale);
}

// Where the profile sits on the line its body is swept along (the profile's origin): the
// cardinal point of its extent, none where it is neither a corner, a side's middle nor
// the centre.
std::optional<int> cardinalPoint(ifc::Entity profile) {
  const std::optional<std::array<double, 4>> box = profileExtent(profile);
  if (!box) {
    // Parameterised profiles are centred on their bounding box.
    if (profile && profile.is_a("IfcParameterizedProfileDef") && profile.get("Position").is_unset())
      return 5;
    return std::nullopt;
  }
  // The extent is ordered low x, low y, high x, high y. A profile from -150 to 150 across and -600
  // to 0 upwards gives column 1 and row 2, hence 2 * 3 + 1 + 1 = 8, the middle of the top side.
  const double scale = std::max(box->at(2) - box->at(0), box->at(3) - box->at(1));
  const auto place = [&](double lo, double hi) -> int {
    if (near(lo + hi, 0, scale)) return 1;
    if (near(lo, 0, scale)) return 0;
    if (near(hi, 0, scale)) return 2;
    return -1;
  };
  const int col = place(box->at(0), box->at(2)), row = place(box->at(1), box->at(3));
  if (col < 0 || row < 0) return std::nullopt;
  return row * 3 + col + 1;
}

// The body's top face above the element's own plane: the layers of a slab run down from it.
double topOf(const BodyShape& body, double thickness) {
  if (!body.solid || !body.solid.is_a("IfcExtrudedAreaSolid")) return thickness;
  const Frame3 f = Frame3::of(body.solid.get("Position").as_entity());
  const std::vector<double> d =
      body.solid.get("ExtrudedDirection").as_entity().get("DirectionRatios").as_reals();
  // Direction ratios need not have unit length; unscaled they would falsify the rise computed from
  // the depth.
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const Point3 dir = f.direction({d[0] / len, d[1] / len, d[2] / len});
  const double depth = body.solid.get("Depth").as_real();
  return f.origin[2] + std::max(0.0, dir[2] * depth);
}

// A numeric section takes precedence over the solid's depth; with neither, the thickness is 0.
double thicknessOf(const BuiltElement& e, const BodyShape& body) {
  if (e.section.is_number()) return e.section.as_real();
  if (body.solid && body.solid.is_a("IfcExtrudedAreaSolid"))
    return body.solid.get("Depth").as_real();
  return 0.0;
}

// The category is part of the key, so equal names in different categories stay separate materials.
std::string materialKey(const Material& m) {
  return m.name + '\0' + std::string(categoryWord(m.category));
}

struct MaterialEntry {
  ifc::Entity material, style;
  std::vector<ifc::Entity> plain;  // elements that take the material itself
};

// Elements that share a set and its placement, gathered so that one relation can serve them all.
struct UsageEntry {
  ifc::Entity usage;
  std::vector<ifc::Entity> elements;
};

}  // namespace

// Red, green and blue from 0 to 1. Other leaves the switch and gets the grey at the end.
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

// The returned uses point into `storeys`, so they are valid only while its element lists stay
// alive and unchanged. Elements that took the bare material are not among them.
std::vector<MaterialUse> associateMaterials(ifc::File& file, const SpatialFrame& frame,
                                            const std::vector<StoreyResult>& storeys) {
  const ifc::Entity history = SpatialFrame::in(file, frame.ownerHistory);
  const ifc::Entity context = file.first("IfcGeometricRepresentationContext");
  std::vector<std::string> order;  // material keys in order of first use
  std::unordered_map<std::string, MaterialEntry> materials;
  std::unordered_map<std::string, ifc::Entity> sets;
  std::vector<std::string> usageOrder;
  std::unordered_map<std::string, UsageEntry> usages;
  std::vector<MaterialUse> uses;

  // The returned reference survives later insertions, because an unordered_map does not move its
  // elements when it rehashes.
  const auto materialOf = [&](const Material& m) -> MaterialEntry& {
    auto [it, fresh] = materials.try_emplace(materialKey(m));
    if (!fresh) return it->second;
    order.push_back(it->first);
    MaterialEntry& entry = it->second;
    entry.material = file.create(
        "IfcMaterial", {m.name, nullptr, ifc::Attr(std::string(categoryWord(m.category)))});
    const std::array<double, 3> rgb = categoryColour(m.category);
    const ifc::Entity colour = file.create("IfcColourRgb", {m.name, rgb[0], rgb[1], rgb[2]});
    const ifc::Entity shading = file.create("IfcSurfaceStyleShading", {colour, 0.0});
    entry.style = file.create("IfcSurfaceStyle",
                              {m.name, ifc::Attr::enumeration("BOTH"), ifc::List{shading}});
    // This chain shows the style on the material itself; the bodies get it separately in the
    // element loop.
    const ifc::Entity styled =
        file.create("IfcStyledItem", {nullptr, ifc::List{entry.style}, nullptr});
    const ifc::Entity shown =
        file.create("IfcStyledRepresentation", {context, "Style", "Material", ifc::List{styled}});
    file.create("IfcMaterialDefinitionRepresentation",
                {nullptr, nullptr, ifc::List{shown}, entry.material});
    return entry;
  };

  std::string key;
  for (const StoreyResult& s : storeys)
    for (const BuiltElement& e : s.elements) {
      // An element without a material gets neither an association nor a colour.
      if (!e.materialEntry) continue;
      MaterialEntry& m = materialOf(*e.materialEntry);
      const std::optional<BodyShape> body = bodyOf(e.entity);
      if (body)
        for (const ifc::Entity item : body->items)
          file.create("IfcStyledItem", {item, ifc::List{m.style}, nullptr});
      const bool linear = isLinear(e.kind);
      const bool layered = e.kind == MemberKind::Wall || e.kind == MemberKind::Slab ||
                           e.kind == MemberKind::CantiSlab;
      // A set needs a solid to take its profile or position from, so other bodies and kinds fall
      // back to the bare material.
      if (!body || !body->solid || (!linear && !layered)) {
        m.plain.push_back(e.entity);
        continue;
      }
      const std::string name = typeName(e.kind, e.section, e.materialEntry->name);
      // The length is given because the literal contains a NUL, at which assign would otherwise
      // stop. The letter keeps profile sets and layer sets of equal names apart.
      key.assign(linear ? "P\0" : "L\0", 2);
      key += name;
      key += '\0';
      key += materialKey(*e.materialEntry);
      auto [set, freshSet] = sets.try_emplace(key);
      const double thickness = linear ? 0.0 : thicknessOf(e, *body);
      // The first element with this key supplies the profile or the layer thickness; later ones
      // reuse the set.
      if (freshSet) {
        if (linear) {
          const ifc::Entity profile = file.create(
              "IfcMaterialProfile", {name, nullptr, m.material, body->profile, nullptr, nullptr});
          set->second =
              file.create("IfcMaterialProfileSet", {name, nullptr, ifc::List{profile}, nullptr});
        } else {
          const ifc::Entity layer =
              file.create("IfcMaterialLayer", {m.material, thickness, nullptr, name});
          set->second = file.create("IfcMaterialLayerSet", {ifc::List{layer}, name});
        }
      }
      // The usage: how the set sits on this element.
      std::string usageKey = key;
      ifc::Entity usage;
      std::optional<int> cardinal;
      double offset = 0.0;
      if (linear) {
        cardinal = cardinalPoint(body->profile);
        // 0 stands for no cardinal point in the key only; the usage itself then leaves the
        // attribute unset.
        usageKey += "/cp" + std::to_string(cardinal.value_or(0));
      } else {
        if (e.kind == MemberKind::Wall) {
          // Centred on the wall's axis, which lies the eccentricity off the body's middle.
          const WallRecord w = decodeWall(*e.record);
          // With thickness 200 the layers start at -100 for eccentricity 0 and at -50 for
          // eccentricity 50, and run in the positive direction.
          offset = w.plan.ecc - thickness / 2.0;
        } else {
          offset = topOf(*body, thickness);
        }
        usageKey += "/o" + plainNumber(offset);
      }
      // Equal sets at different offsets or cardinal points need separate usages; equal ones share
      // a single usage.
      auto [u, freshUsage] = usages.try_emplace(usageKey);
      if (freshUsage) {
        usageOrder.push_back(usageKey);
        if (linear)
          u->second.usage =
              file.create("IfcMaterialProfileSetUsage",
                          {set->second, cardinal ? ifc::Attr(*cardinal) : ifc::Attr(), nullptr});
        else
          u->second.usage = file.create(
              "IfcMaterialLayerSetUsage",
              {set->second, ifc::Attr::enumeration(e.kind == MemberKind::Wall ? "AXIS2" : "AXIS3"),
               ifc::Attr::enumeration(e.kind == MemberKind::Wall ? "POSITIVE" : "NEGATIVE"), offset,
               nullptr});
      }
      u->second.elements.push_back(e.entity);
      uses.push_back({&e, set->second});
    }
  for (const std::string& k : order) {
    const MaterialEntry& m = materials.at(k);
    // A material used only through sets has no elements of its own, and a relation needs at least
    // one.
    if (m.plain.empty()) continue;
    file.create("IfcRelAssociatesMaterial",
                {create_guid(), history, nullptr, nullptr, ifc::Attr(m.plain), m.material});
  }
  for (const std::string& k : usageOrder) {
    const UsageEntry& u = usages.at(k);
    file.create("IfcRelAssociatesMaterial",
                {create_guid(), history, nullptr, nullptr, ifc::Attr(u.elements), u.usage});
  }
  return uses;
}

}  // namespace structifc
