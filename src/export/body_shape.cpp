#include "export/body_shape.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "ifc/file_impl.hpp"
#include "ifc/stored_attr.hpp"

namespace structifc {
namespace {

Point3 coords(ifc::Entity e) {
  const std::vector<double> v = ifc::realsAt(e, std::size_t{0});
  return {v.size() > 0 ? v[0] : 0.0, v.size() > 1 ? v[1] : 0.0, v.size() > 2 ? v[2] : 0.0};
}

Point3 unitOf(const Point3& v) {
  const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return l > 0 ? Point3{v[0] / l, v[1] / l, v[2] / l} : v;
}

Point3 cross(const Point3& a, const Point3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Point3& a, const Point3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A list of instances read where it is stored (every element's body is looked up: a decoded
// copy of the list costs more than the lookup); through Entity::get (and its errors) otherwise.
std::vector<ifc::Entity> refsAt(const ifc::Entity& e, std::string_view name) {
  if (const ifc::Slot* s = ifc::stored(e, name); s && s->kind() == ifc::SlotKind::ListOf) {
    const ifc::File::Impl& m = e.file().impl();
    const ifc::Slot::Run run = m.list(*s);
    std::vector<ifc::Entity> out;
    out.reserve(run.count);
    for (std::uint32_t k = 0; k < run.count; ++k) {
      const ifc::Slot& item = m.slots[run.first + k];
      if (item.kind() != ifc::SlotKind::Ref) break;
      out.emplace_back(&e.file(), item.ref());
    }
    if (out.size() == run.count) return out;
  }
  return e.get(name).as_entities();
}

// Whether a text attribute holds `text`, read where it is stored; false when it is unset.
bool holdsText(const ifc::Entity& e, std::string_view name, std::string_view text) {
  if (const ifc::Slot* s = ifc::stored(e, name); s && s->kind() == ifc::SlotKind::Text)
    return e.file().impl().text(*s) == text;
  const ifc::Attr a = e.get(name);
  return !a.is_unset() && a.as_text() == text;
}

ifc::Entity sweptUnder(ifc::Entity item) {
  for (int depth = 0; item && depth < 64; ++depth) {
    if (item.is_a("IfcSweptAreaSolid")) return item;
    if (!item.is_a("IfcBooleanResult")) return {};
    item = item.get("FirstOperand").as_entity();
  }
  return {};
}

}  // namespace

std::optional<BodyShape> bodyOf(ifc::Entity element) {
  if (!element.is_a("IfcProduct")) return std::nullopt;
  const ifc::Slot* rep = ifc::stored(element, "Representation");
  if (rep && rep->kind() == ifc::SlotKind::Unset) return std::nullopt;
  const ifc::Entity shape = ifc::refAt(element, "Representation");
  for (const ifc::Entity r : refsAt(shape, "Representations")) {
    if (!holdsText(r, "RepresentationIdentifier", "Body")) continue;
    BodyShape b{shape, refsAt(r, "Items"), {}, {}};
    if (!b.items.empty()) b.solid = sweptUnder(b.items.front());
    if (b.solid) b.profile = ifc::refAt(b.solid, "SweptArea");
    return b;
  }
  return std::nullopt;
}

Frame3 Frame3::of(ifc::Entity p) {
  Frame3 f;
  if (!p) return f;
  f.origin = coords(p.get("Location").as_entity());
  if (!p.is_a("IfcAxis2Placement3D")) return f;
  const ifc::Attr axis = p.get("Axis"), ref = p.get("RefDirection");
  if (!axis.is_unset()) f.z = unitOf(coords(axis.as_entity()));
  Point3 x = ref.is_unset() ? Point3{1, 0, 0} : unitOf(coords(ref.as_entity()));
  if (std::abs(dot(x, f.z)) > 1 - 1e-12)
    x = std::abs(f.z[0]) < 0.9 ? Point3{1, 0, 0} : Point3{0, 1, 0};
  // The x axis is the reference direction made normal to z, as the placement defines it.
  const double d = dot(x, f.z);
  f.x = unitOf({x[0] - d * f.z[0], x[1] - d * f.z[1], x[2] - d * f.z[2]});
  f.y = cross(f.z, f.x);
  return f;
}

Point3 Frame3::direction(const Point3& v) const {
  return {x[0] * v[0] + y[0] * v[1] + z[0] * v[2], x[1] * v[0] + y[1] * v[1] + z[1] * v[2],
          x[2] * v[0] + y[2] * v[1] + z[2] * v[2]};
}

Point3 Frame3::point(const Point3& v) const {
  const Point3 d = direction(v);
  return {origin[0] + d[0], origin[1] + d[1], origin[2] + d[2]};
}

std::optional<std::array<double, 4>> profileExtent(ifc::Entity profile) {
  if (!profile) return std::nullopt;
  double dx = 0, dy = 0;
  if (profile.is_a("IfcParameterizedProfileDef")) {
    const ifc::Slot* pos = ifc::stored(profile, "Position");
    if (!pos || pos->kind() != ifc::SlotKind::Unset) {
      const Point3 o = coords(ifc::refAt(ifc::refAt(profile, "Position"), "Location"));
      dx = o[0], dy = o[1];
    }
  }
  const auto half = [&](const char* a, const char* b) -> std::optional<std::array<double, 4>> {
    const double w = ifc::realAt(profile, a) / 2, h = ifc::realAt(profile, b) / 2;
    return std::array<double, 4>{dx - w, dy - h, dx + w, dy + h};
  };
  if (profile.is_a("IfcRectangleProfileDef")) return half("XDim", "YDim");
  if (profile.is_a("IfcIShapeProfileDef")) return half("OverallWidth", "OverallDepth");
  if (profile.is_a("IfcCircleProfileDef")) {
    const double r = ifc::realAt(profile, "Radius");
    return std::array<double, 4>{dx - r, dy - r, dx + r, dy + r};
  }
  if (profile.is_a("IfcArbitraryClosedProfileDef")) {
    const ifc::Entity curve = ifc::refAt(profile, "OuterCurve");
    if (!curve.is_a("IfcPolyline")) return std::nullopt;
    std::array<double, 4> box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const ifc::Entity p : refsAt(curve, "Points")) {
      const Point3 c = coords(p);
      box = {std::min(box[0], c[0]), std::min(box[1], c[1]), std::max(box[2], c[0]),
             std::max(box[3], c[1])};
    }
    if (!(box[0] <= box[2])) return std::nullopt;
    return box;
  }
  return std::nullopt;
}

}  // namespace structifc
