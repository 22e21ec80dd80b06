#include "export/storey_bim.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>

#include "export/body_shape.hpp"
#include "export/element_types.hpp"
#include "export/materials.hpp"
#include "export/member_axis.hpp"
#include "export/section_names.hpp"
#include "ifc/file_impl.hpp"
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
double topOf(const std::optional<Extrusion>& x, double thickness) {
  if (!x) return thickness;
  const Point3& d = x->direction;
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const Point3 dir = x->frame.direction({d[0] / len, d[1] / len, d[2] / len});
  return x->frame.origin[2] + std::max(0.0, dir[2] * x->depth);
}

double thicknessOf(const BuiltElement& e, const std::optional<Extrusion>& x) {
  if (e.section.is_number()) return e.section.as_real();
  return x ? x->depth : 0.0;
}

// How the element's set sits on it, read from its body: all of the use that is not a name.
struct Placing {
  bool set = false;  // a profile or layer set; the bare material otherwise
  std::optional<int> cardinal;
  double thickness = 0.0, offset = 0.0;
};

// The members of one section share its profile: each profile's cardinal point is worked
// out once.
class Cardinals {
 public:
  explicit Cardinals(const ifc::File& file) : file_(file) {}
  std::optional<int> of(ifc::Entity profile) {
    if (!profile || &profile.file() != &file_) return cardinalPoint(profile);
    auto [it, fresh] = byProfile_.try_emplace(profile.index());
    if (fresh) it->second = cardinalPoint(profile);
    return it->second;
  }

 private:
  const ifc::File& file_;
  std::unordered_map<std::uint32_t, std::optional<int>> byProfile_;
};

Placing placingOf(const BuiltElement& e, const BodyShape* body, Cardinals& cardinals) {
  Placing p;
  const bool linear = isLinear(e.kind);
  const bool layered =
      e.kind == MemberKind::Wall || e.kind == MemberKind::Slab || e.kind == MemberKind::CantiSlab;
  if (!body || !body->solid || (!linear && !layered)) return p;
  p.set = true;
  if (linear) {
    p.cardinal = cardinals.of(body->profile);
  } else {
    // A wall's thickness is its section: only its offset is read from its body.
    const bool sized = e.kind == MemberKind::Wall && e.section.is_number();
    const std::optional<Extrusion> x = sized ? std::nullopt : extrusionOf(body->solid);
    p.thickness = thicknessOf(e, x);
    // Walls: centred on the wall's axis, which lies the eccentricity off the body's middle.
    p.offset = e.kind == MemberKind::Wall ? decodeWall(*e.record).plan.ecc - p.thickness / 2.0
                                          : topOf(x, p.thickness);
  }
  return p;
}

// What the element takes, with the keys that tell it apart from the others'.
BimUse useOf(const BuiltElement& e, const Placing& p, std::size_t index) {
  BimUse u;
  u.material = e.materialEntry;
  u.kind = e.kind;
  u.element = index;
  if (!p.set) {
    u.usageKey = "M\0" + materialKey(*u.material);
    return u;
  }
  const bool linear = isLinear(e.kind);
  u.set = linear ? BimUse::Set::Profile : BimUse::Set::Layer;
  u.name = typeName(e.kind, e.section, u.material->name);
  u.setKey.assign(linear ? "P\0" : "L\0", 2);
  u.setKey += u.name;
  u.setKey += '\0';
  u.setKey += materialKey(*u.material);
  u.usageKey = u.setKey;
  if (linear) {
    u.cardinal = p.cardinal;
    u.usageKey += "/cp" + std::to_string(u.cardinal.value_or(0));
  } else {
    u.thickness = p.thickness;
    u.offset = p.offset;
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

// Everything useOf reads of an element, as it is stored (the section seen where the element
// holds it): elements alike in all of it take the same use, so a storey makes the names and
// keys of each such kind of element once rather than for every element (most of a storey's
// elements repeat a few sections).
struct Alike {
  const Material* material = nullptr;
  MemberKind kind = MemberKind::Beam;
  int entityType = -1;
  Value::Kind sectionKind = Value::Kind::None;
  std::uint64_t sectionBits = 0;
  std::string_view sectionText;
  bool set = false;
  int cardinal = -1;  // -1: none
  std::uint64_t thickness = 0, offset = 0;
  std::uint64_t predefined = 0;  // the enumeration's type and word; 0 when unset
  bool objectTypeSet = false;
  std::string objectType;  // a copy: the file's text moves as the storey's instances grow
  bool operator==(const Alike&) const = default;
};

struct AlikeHash {
  std::size_t operator()(const Alike& a) const {
    std::size_t h = std::hash<const void*>()(a.material);
    const auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 0x9E3779B97F4A7C15ull; };
    mix(static_cast<std::uint64_t>(a.kind));
    mix(static_cast<std::uint64_t>(a.entityType));
    mix(static_cast<std::uint64_t>(a.sectionKind));
    mix(a.sectionBits);
    mix(std::hash<std::string_view>()(a.sectionText));
    mix(static_cast<std::uint64_t>(a.cardinal + 2) | (a.set ? 16 : 0));
    mix(a.thickness);
    mix(a.offset);
    mix(a.predefined);
    mix(std::hash<std::string>()(a.objectType));
    return h;
  }
};

// Where each entity type keeps its PredefinedType and ObjectType, found once per type.
class TypeAttrs {
 public:
  explicit TypeAttrs(const ifc::File& file) : file_(file.impl()) {}
  struct Positions {
    int predefined = -1, objectType = -1;
    bool found = false;
  };
  const Positions& of(int type) {
    const auto t = static_cast<std::size_t>(type);
    if (t >= positions_.size()) positions_.resize(t + 1);
    Positions& p = positions_[t];
    if (!p.found) {
      p.predefined = file_.schema.attributePosition(type, "PredefinedType");
      p.objectType = file_.schema.attributePosition(type, "ObjectType");
      p.found = true;
    }
    return p;
  }

 private:
  const ifc::File::Impl& file_;
  std::vector<Positions> positions_;  // by the type's index
};

// The element's Alike; none where something in it is stored in a form not compared here
// (its use is then made in full).
std::optional<Alike> alikeOf(const BuiltElement& e, const Placing& p, TypeAttrs& attrs) {
  const ifc::File::Impl& m = e.entity.file().impl();
  const ifc::EntityRec& rec = m.entities[e.entity.index()];
  Alike a;
  a.material = e.materialEntry;
  a.kind = e.kind;
  a.entityType = rec.type;
  a.sectionKind = e.section.kind();
  switch (a.sectionKind) {
    case Value::Kind::None: break;
    case Value::Kind::Bool: a.sectionBits = e.section.as_bool() ? 1 : 0; break;
    case Value::Kind::Int: a.sectionBits = static_cast<std::uint64_t>(e.section.as_int()); break;
    case Value::Kind::Real:
      a.sectionBits = std::bit_cast<std::uint64_t>(e.section.as_real());
      break;
    case Value::Kind::Text: a.sectionText = e.section.as_text(); break;
    default: return std::nullopt;
  }
  a.set = p.set;
  a.cardinal = p.cardinal.value_or(-1);
  a.thickness = std::bit_cast<std::uint64_t>(p.thickness);
  a.offset = std::bit_cast<std::uint64_t>(p.offset);
  const TypeAttrs::Positions& at = attrs.of(rec.type);
  const auto slot = [&](int position) -> const ifc::Slot* {
    if (position < 0 || position >= rec.attr_count) return nullptr;
    return &m.slots[rec.first_slot + static_cast<std::uint32_t>(position)];
  };
  if (const ifc::Slot* s = slot(at.predefined)) {
    if (s->kind() == ifc::SlotKind::Enum)
      a.predefined = (static_cast<std::uint64_t>(s->enumType()) << 32 |
                      static_cast<std::uint32_t>(s->enumWord())) +
                     1;
    else if (s->kind() != ifc::SlotKind::Unset)
      return std::nullopt;
  }
  if (const ifc::Slot* s = slot(at.objectType)) {
    if (s->kind() == ifc::SlotKind::Text) {
      a.objectTypeSet = true;
      a.objectType = m.text(*s);
    } else if (s->kind() != ifc::SlotKind::Unset) {
      return std::nullopt;
    }
  }
  return a;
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
  std::unordered_map<Alike, std::uint32_t, AlikeHash> alikes;
  TypeAttrs attrs(file);
  TagWriter tags;
  Cardinals cardinals(file);
  std::string key;
  static const ifc::EntityType styledItem("IfcStyledItem");
  BodyShape read;  // every element's body read into one, its lists reused
  for (std::size_t k = 0; k < storey.elements.size(); ++k) {
    BuiltElement& e = storey.elements[k];
    tags.set(e);
    if (!e.materialEntry) continue;
    const BodyShape* const body = readBody(e.entity, read) ? &read : nullptr;
    if (body) {
      if (const ifc::Entity style = styleFor(*e.materialEntry))
        for (const ifc::Entity item : body->items)
          file.create(styledItem, {item, std::span<const ifc::Entity>(&style, 1), nullptr});
      axes.add(e, body);
    }
    const Placing placing = placingOf(e, body, cardinals);
    const std::optional<Alike> alike = alikeOf(e, placing, attrs);
    if (alike)
      if (const auto known = alikes.find(*alike); known != alikes.end()) {
        e.bimUse = known->second;
        continue;
      }
    BimUse u = useOf(e, placing, k);
    key = u.usageKey;
    key += '\1';
    key += u.typeKey;
    auto [it, fresh] = seen.try_emplace(key, static_cast<std::uint32_t>(storey.bimUses.size()));
    if (fresh) storey.bimUses.push_back(std::move(u));
    e.bimUse = it->second;
    if (alike) alikes.emplace(*alike, it->second);
  }
}

}  // namespace structifc
