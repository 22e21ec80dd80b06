#include "ifc/body_measures.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "ifc/attr.hpp"
#include "ifc/file.hpp"
#include "ifc/file_impl.hpp"
#include "ifc/profile_outline.hpp"
#include "ifc/schema_index.hpp"
#include "ifc/solid_volume.hpp"
#include "ifc/stored_attr.hpp"

namespace structifc::ifc {

namespace {
using namespace outline;

// Every element is measured twice (when it is built and for its quantities): the types and
// attributes read are found once, not by name for every read.
int typeId(std::string_view name) {
  return SchemaIndex::get().entity(name);
}

bool isA(const Entity& e, int type) {
  const File::Impl& m = e.file().impl();
  return m.schema.isSubtype(m.entities[e.index()].type, type);
}

struct Known {
  int booleanResult = typeId("IfcBooleanResult"), extruded = typeId("IfcExtrudedAreaSolid"),
      tapered = typeId("IfcExtrudedAreaSolidTapered"), revolved = typeId("IfcRevolvedAreaSolid"),
      parameterized = typeId("IfcParameterizedProfileDef"),
      arbitraryClosed = typeId("IfcArbitraryClosedProfileDef"), polyline = typeId("IfcPolyline");
  StoredField representation{"IfcProduct", "Representation"},
      representations{"IfcProductRepresentation", "Representations"},
      identifier{"IfcRepresentation", "RepresentationIdentifier"},
      items{"IfcRepresentation", "Items"}, sweptArea{"IfcSweptAreaSolid", "SweptArea"},
      depth{"IfcExtrudedAreaSolid", "Depth"},
      extrudedDirection{"IfcExtrudedAreaSolid", "ExtrudedDirection"},
      directionRatios{"IfcDirection", "DirectionRatios"},
      outerCurve{"IfcArbitraryClosedProfileDef", "OuterCurve"}, points{"IfcPolyline", "Points"},
      xDim{"IfcRectangleProfileDef", "XDim"}, yDim{"IfcRectangleProfileDef", "YDim"},
      position{"IfcParameterizedProfileDef", "Position"};
  int rectangle = typeId("IfcRectangleProfileDef");
};
const Known& known() {
  static const Known k;
  return k;
}

ProfileMeasures measureRings(const std::vector<Ring>& rs, const Frame2& f, double circleArea) {
  ProfileMeasures m;
  double area = 0, mx = 0, my = 0;
  double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
  // One buffer for every ring measured on the thread: a slab panel's profile is one ring.
  thread_local Ring placed;
  for (std::size_t i = 0; i < rs.size(); ++i) {
    placed.clear();
    placed.reserve(rs[i].size());
    for (const P2& p : rs[i]) {
      placed.push_back(f.apply(p));
      if (i == 0) {
        xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
      }
    }
    if (i == 0)
      for (std::size_t k = 0, n = placed.size(); k < n; ++k)
        m.perimeter +=
            std::hypot(placed[(k + 1) % n].x - placed[k].x, placed[(k + 1) % n].y - placed[k].y);
    RingSums s = sums(placed);
    const double sign = (s.area < 0 ? -1.0 : 1.0) * (i == 0 ? 1.0 : -1.0);
    area += sign * s.area, mx += sign * s.mx, my += sign * s.my;
  }
  m.area = circleArea > 0 ? circleArea : area;
  m.width = xmax - xmin, m.depth = ymax - ymin;
  m.cx = area != 0 ? mx / area : f.origin.x;
  m.cy = area != 0 ? my / area : f.origin.y;
  return m;
}

// An x by y rectangle centred on the origin of `f`.
ProfileMeasures rectangle(double x, double y, const Frame2& f) {
  ProfileMeasures m;
  m.area = x * y;
  m.width = x, m.depth = y;
  m.perimeter = 2 * (x + y);
  m.cx = f.origin.x, m.cy = f.origin.y;
  return m;
}

// The two profiles of most bodies, read in place: a section's rectangle and a slab panel's
// closed polyline. The measures are those measureWith gives for them, by the same
// arithmetic; any other profile, or one stored otherwise, goes the general way.
std::optional<ProfileMeasures> measureStoredProfile(const Entity& profile) {
  const Known& k = known();
  const File::Impl& m = profile.file().impl();
  const int type = m.entities[profile.index()].type;
  if (type == k.rectangle) {
    const Slot* xDim = k.xDim.in(profile);
    const Slot* yDim = k.yDim.in(profile);
    if (!xDim || !yDim || xDim->kind() != SlotKind::Real || yDim->kind() != SlotKind::Real)
      return std::nullopt;
    // A section's rectangle is centred on its solid's axis: no position to read.
    const Slot* position = k.position.in(profile);
    const Frame2 f = position && position->kind() == SlotKind::Unset
                         ? Frame2{}
                         : frame2(profile.get("Position"));
    return rectangle(std::abs(xDim->real()), std::abs(yDim->real()), f);
  }
  if (type != k.arbitraryClosed) return std::nullopt;
  const Slot* outer = k.outerCurve.in(profile);
  if (!outer || outer->kind() != SlotKind::Ref) return std::nullopt;
  const Entity curve(&profile.file(), outer->ref());
  if (m.entities[curve.index()].type != k.polyline) return std::nullopt;
  const Slot* points = k.points.in(curve);
  if (!points || points->kind() != SlotKind::ListOf) return std::nullopt;
  const Slot::Run run = m.list(*points);
  thread_local std::vector<Ring> rs(1);
  Ring& ring = rs[0];
  ring.clear();
  ring.reserve(run.count);
  for (std::uint32_t i = 0; i < run.count; ++i) {
    const Slot& p = m.slots[run.first + i];
    if (p.kind() != SlotKind::Ref) return std::nullopt;
    ring.push_back(point2(Entity(&profile.file(), p.ref())));
  }
  return measureRings(rs, Frame2{}, 0);
}

ProfileMeasures measureWith(const Entity& profile, const Dim& num) {
  const Frame2 f = isA(profile, known().parameterized) ? frame2(profile.get("Position")) : Frame2{};
  const std::string_view t = profile.type();
  if (t == "IfcCircleProfileDef" || t == "IfcCircleHollowProfileDef") {
    const double r = num("Radius", std::nan(""));
    const double inner = t == "IfcCircleHollowProfileDef" ? r - num("WallThickness", 0) : 0;
    ProfileMeasures m;
    m.area = std::numbers::pi * (r * r - inner * inner);
    m.width = m.depth = 2 * r;
    m.perimeter = 2 * std::numbers::pi * r;
    m.cx = f.origin.x, m.cy = f.origin.y;
    return m;
  }
  if (t == "IfcRectangleProfileDef") {  // most sections: no outline needed
    return rectangle(std::abs(num("XDim", std::nan(""))), std::abs(num("YDim", std::nan(""))), f);
  }
  return measureRings(rings(profile, num), f, 0);
}

Dim dimsOf(const Entity& profile) {
  return [profile](std::string_view name, double fallback) {
    return optReal(profile, name, fallback);
  };
}

double extrusionFactor(const Entity& solid) {
  // The direction's three reals read in place where it has them (every extrusion built here).
  const Known& k = known();
  if (const Slot* ref = k.extrudedDirection.in(solid); ref && ref->kind() == SlotKind::Ref) {
    const Entity direction(&solid.file(), ref->ref());
    if (const Slot* ratios = k.directionRatios.in(direction);
        ratios && ratios->kind() == SlotKind::ListOf) {
      const File::Impl& m = solid.file().impl();
      const Slot::Run run = m.list(*ratios);
      if (run.count >= 3 && m.slots[run.first].kind() == SlotKind::Real &&
          m.slots[run.first + 1].kind() == SlotKind::Real &&
          m.slots[run.first + 2].kind() == SlotKind::Real) {
        bool reals = true;
        for (std::uint32_t i = 3; i < run.count && reals; ++i)
          reals = m.slots[run.first + i].kind() == SlotKind::Real;
        if (reals) {
          const double x = m.slots[run.first].real(), y = m.slots[run.first + 1].real(),
                       z = m.slots[run.first + 2].real();
          const double n = std::sqrt(x * x + y * y + z * z);
          return n > 0 ? std::abs(z) / n : 0.0;
        }
      }
    }
  }
  const std::vector<double> d = realsAt(refAt(solid, "ExtrudedDirection"), "DirectionRatios");
  const double n = std::sqrt(d.at(0) * d[0] + d.at(1) * d[1] + d.at(2) * d[2]);
  return n > 0 ? std::abs(d[2]) / n : 0.0;
}

// The area of the profile halfway between two of the same kind: what Simpson's rule needs
// to integrate a linear taper exactly (areas of linearly varying profiles are quadratic).
double midArea(const Entity& start, const Entity& end, double startArea, double endArea) {
  if (start.type() == end.type() && !start.is_a("IfcArbitraryClosedProfileDef")) {
    const Dim mid = [&](std::string_view name, double fallback) {
      return (optReal(start, name, fallback) + optReal(end, name, fallback)) / 2;
    };
    return measureWith(start, mid).area;
  }
  if (start.is_a("IfcArbitraryClosedProfileDef") && end.is_a("IfcArbitraryClosedProfileDef")) {
    const std::vector<Ring> a = rings(start, dimsOf(start)), b = rings(end, dimsOf(end));
    if (a.size() == b.size()) {
      std::vector<Ring> m = a;
      bool same = true;
      for (std::size_t i = 0; i < a.size() && same; ++i) {
        same = a[i].size() == b[i].size();
        for (std::size_t j = 0; same && j < a[i].size(); ++j)
          m[i][j] = {(a[i][j].x + b[i][j].x) / 2, (a[i][j].y + b[i][j].y) / 2};
      }
      if (same) return measureRings(m, Frame2{}, 0).area;
    }
  }
  return (std::sqrt(startArea) + std::sqrt(endArea)) * (std::sqrt(startArea) + std::sqrt(endArea)) /
         4;
}

}  // namespace

ProfileMeasures measureProfile(const Entity& profile) {
  if (std::optional<ProfileMeasures> m = measureStoredProfile(profile)) return *m;
  return measureWith(profile, dimsOf(profile));
}

std::optional<BodyMeasures> measureSolid(const Entity& item) {
  if (!item) return std::nullopt;
  const Known& k = known();
  if (isA(item, k.booleanResult)) {
    // The swept solid at the bottom of the first operands is the gross one; the volume of
    // the whole is the net one.
    Entity base = item;
    while (isA(base, k.booleanResult)) {
      const Attr first = base.get("FirstOperand");
      if (first.kind() != Attr::Kind::Ref) return std::nullopt;
      base = first.as_entity();
    }
    std::optional<BodyMeasures> m = measureSolid(base);
    if (m) {
      m->modified = true;
      m->netVolume = solidVolume(item);
    }
    return m;
  }
  BodyMeasures m;
  if (isA(item, k.extruded)) {
    const Slot* swept = k.sweptArea.in(item);
    const Entity start = swept && swept->kind() == SlotKind::Ref
                             ? Entity(&item.file(), swept->ref())
                             : refAt(item, "SweptArea");
    m.section = measureProfile(start);
    const Slot* depth = k.depth.in(item);
    m.length = depth && depth->kind() == SlotKind::Real ? depth->real() : realAt(item, "Depth");
    const double height = m.length * extrusionFactor(item);
    m.rise = height;
    if (isA(item, k.tapered)) {
      m.tapered = true;
      const Entity end = item.get("EndSweptArea").as_entity();
      const double a2 = measureProfile(end).area;
      m.grossVolume =
          height / 6 * (m.section.area + 4 * midArea(start, end, m.section.area, a2) + a2);
    } else {
      m.grossVolume = m.section.area * height;
    }
    return m;
  }
  if (isA(item, k.revolved)) {
    m.section = measureProfile(item.get("SweptArea").as_entity());
    const Entity axis = item.get("Axis").as_entity();
    const std::vector<double> o = axis.get("Location").as_entity().get("Coordinates").as_reals();
    std::vector<double> d{0, 0, 1};
    if (const Attr a = axis.get("Axis"); !a.is_unset())
      d = a.as_entity().get("DirectionRatios").as_reals();
    const double dn = std::hypot(d.at(0), d.at(1));
    if (dn == 0) return std::nullopt;
    // Distance of the centroid from the axis, which lies in the profile's plane.
    const double px = m.section.cx - o.at(0), py = m.section.cy - o.at(1);
    const double radius = std::abs(px * d[1] / dn - py * d[0] / dn);
    const double angle = item.get("Angle").as_real() * kDeg;
    m.length = radius * angle;
    m.revolved = true;
    m.grossVolume = m.section.area * m.length;
    return m;
  }
  return std::nullopt;
}

namespace {

// An attribute the element does not store where its type declares it, read by name: through
// Entity::get, and its error, when it has no such attribute.
[[gnu::noinline]] const Slot& byName(const Entity& e, std::string_view name) {
  if (const Slot* s = stored(e, name)) return *s;
  e.get(name);  // throws: no such attribute
  throw SchemaError("entity has no attribute " + std::string(name));
}

}  // namespace

std::optional<BodyMeasures> measureBody(const Entity& element) {
  const File::Impl& m = element.file().impl();
  const Known& known = ifc::known();
  // Every element is measured: read in place, by name only where it is stored otherwise.
  const auto at = [](const Entity& e, const StoredField& field,
                     std::string_view name) -> const Slot& {
    const Slot* s = field.in(e);
    return s ? *s : byName(e, name);
  };
  const auto entity = [&](const Slot& s) { return Entity(&element.file(), s.ref()); };
  const Slot& rep = at(element, known.representation, "Representation");
  if (rep.kind() != SlotKind::Ref) return std::nullopt;
  const Slot& reps = at(entity(rep), known.representations, "Representations");
  const Slot::Run repRun = reps.kind() == SlotKind::ListOf ? m.list(reps) : Slot::Run{0, 0};
  for (std::uint32_t k = 0; k < repRun.count; ++k) {
    const Slot& r = m.slots[repRun.first + k];
    if (r.kind() != SlotKind::Ref) continue;
    const Slot& id = at(entity(r), known.identifier, "RepresentationIdentifier");
    if (id.kind() != SlotKind::Text || m.text(id) != "Body") continue;
    const Slot& items = at(entity(r), known.items, "Items");
    if (items.kind() != SlotKind::ListOf || m.list(items).count == 0) return std::nullopt;
    const Slot& first = m.slots[m.list(items).first];
    if (first.kind() != SlotKind::Ref) return std::nullopt;
    return measureSolid(entity(first));
  }
  return std::nullopt;
}

}  // namespace structifc::ifc
