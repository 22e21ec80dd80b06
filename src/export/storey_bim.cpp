#include "export/storey_bim.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>

#include "export/body_shape.hpp"
#include "export/element_types.hpp"
#include "export/materials.hpp"
#include "export/member_axis.hpp"
#include "export/section_names.hpp"
#include "members/walls/wall_record.hpp"

namespace structifc {
namespace {

bool isLinear(MemberKind k) {
  return k == MemberKind::Beam || k == MemberKind::SubBeam || k == MemberKind::Column ||
         k == MemberKind::Brace;
}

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
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const Point3 dir = f.direction({d[0] / len, d[1] / len, d[2] / len});
  const double depth = body.solid.get("Depth").as_real();
  return f.origin[2] + std::max(0.0, dir[2] * depth);
}

double thicknessOf(const BuiltElement& e, const BodyShape& body) {
  if (e.section.is_number()) return e.section.as_real();
  if (body.solid && body.solid.is_a("IfcExtrudedAreaSolid"))
    return body.solid.get("Depth").as_real();
  return 0.0;
}

// What the element takes, with the keys that tell it apart from the others'.
BimUse useOf(const BuiltElement& e, const std::optional<BodyShape>& body, std::size_t index) {
  BimUse u;
  u.material = e.materialEntry;
  u.kind = e.kind;
  u.element = index;
  const bool linear = isLinear(e.kind);
  const bool layered =
      e.kind == MemberKind::Wall || e.kind == MemberKind::Slab || e.kind == MemberKind::CantiSlab;
  if (!body || !body->solid || (!linear && !layered)) {
    u.usageKey = "M\0" + materialKey(*u.material);
    return u;
  }
  u.set = linear ? BimUse::Set::Profile : BimUse::Set::Layer;
  u.name = typeName(e.kind, e.section, u.material->name);
  u.setKey.assign(linear ? "P\0" : "L\0", 2);
  u.setKey += u.name;
  u.setKey += '\0';
  u.setKey += materialKey(*u.material);
  u.usageKey = u.setKey;
  if (linear) {
    u.cardinal = cardinalPoint(body->profile);
    u.usageKey += "/cp" + std::to_string(u.cardinal.value_or(0));
  } else {
    u.thickness = thicknessOf(e, *body);
    // Walls: centred on the wall's axis, which lies the eccentricity off the body's middle.
    u.offset = e.kind == MemberKind::Wall ? decodeWall(*e.record).plan.ecc - u.thickness / 2.0
                                          : topOf(*body, u.thickness);
    u.usageKey += "/o" + plainNumber(u.offset);
  }
  u.typeClass = typeClassOf(e.entity.type());
  if (u.typeClass >= 0) {
    const ifc::Attr predefined = e.entity.get("PredefinedType");
    u.predefined = predefined.is_unset() ? "NOTDEFINED" : predefined.as_text();
    u.objectType = e.entity.get("ObjectType");
    u.reference = e.section.is_text()     ? e.section.as_text()
                  : e.section.is_number() ? plainNumber(e.section.as_real())
                                          : text(e.section);
    u.typeKey.assign(e.entity.type());
    u.typeKey += '\0';
    u.typeKey += u.predefined;
    u.typeKey += '\0';
    if (!u.objectType.is_unset()) u.typeKey += u.objectType.as_text();
    u.typeKey += '\0';
    u.typeKey += u.setKey;
  }
  return u;
}

}  // namespace

void addStoreyBim(ifc::File& file, const SpatialFrame& frame, StoreyResult& storey) {
  if (!frame.axisContext) return;
  AxisWriter axes(file, SpatialFrame::in(file, frame.axisContext));
  // Styled items by material: every body item of the storey takes its material's style.
  std::vector<std::pair<const Material*, ifc::Entity>> styles;
  const auto styleFor = [&](const Material& m) -> ifc::Entity {
    for (const auto& [material, style] : styles)
      if (material == &m) return style;
    const MaterialStyle* s = styleOf(frame, m);
    styles.emplace_back(&m, s ? SpatialFrame::in(file, s->style) : ifc::Entity());
    return styles.back().second;
  };
  std::unordered_map<std::string, std::uint32_t> seen;
  std::string key;
  static const ifc::EntityType styledItem("IfcStyledItem");
  for (std::size_t k = 0; k < storey.elements.size(); ++k) {
    BuiltElement& e = storey.elements[k];
    setTag(e);
    if (!e.materialEntry) continue;
    const std::optional<BodyShape> body = bodyOf(e.entity);
    if (body) {
      if (const ifc::Entity style = styleFor(*e.materialEntry))
        for (const ifc::Entity item : body->items)
          file.create(styledItem, {item, std::span<const ifc::Entity>(&style, 1), nullptr});
      axes.add(e, &*body);
    }
    BimUse u = useOf(e, body, k);
    key = u.usageKey;
    key += '\1';
    key += u.typeKey;
    auto [it, fresh] = seen.try_emplace(key, static_cast<std::uint32_t>(storey.bimUses.size()));
    if (fresh) storey.bimUses.push_back(std::move(u));
    e.bimUse = it->second;
  }
}

}  // namespace structifc
