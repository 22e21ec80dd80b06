#include "ifc/body_measures.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "ifc/attr.hpp"
#include "ifc/file.hpp"
#include "ifc/file_impl.hpp"

namespace structifc::ifc {

namespace {

struct P2 {
  double x, y;
};
using Ring = std::vector<P2>;

constexpr double kDeg = std::numbers::pi / 180.0;

// An attribute's stored value, read in place: measuring reads a few attributes of every body,
// and decoding each into an Attr costs more than the measuring. Null for a name the entity
// does not have (the callers then go through Entity::get, which says so).
const Slot* stored(const Entity& e, std::string_view name) {
  const File::Impl& m = e.file().impl();
  const EntityRec& r = m.entities[e.index()];
  const int p = m.schema.attributePosition(r.type, name);
  return p < 0 ? nullptr : &m.slots[r.first_slot + static_cast<std::uint32_t>(p)];
}

// The instance an attribute refers to, read in place; through Entity::get (and its errors)
// when it is anything but a reference.
Entity refAt(const Entity& e, std::string_view name) {
  const Slot* s = stored(e, name);
  if (s && s->kind == SlotKind::Ref) return Entity(&e.file(), static_cast<std::uint32_t>(s->u));
  return e.get(name).as_entity();
}

// A real attribute, read in place; through Entity::get (and its errors) otherwise.
double realAt(const Entity& e, std::string_view name) {
  const Slot* s = stored(e, name);
  if (s && s->kind == SlotKind::Real) return s->d;
  return e.get(name).as_real();
}

double optReal(const Entity& e, std::string_view name, double fallback) {
  if (const Slot* s = stored(e, name)) {
    if (s->kind == SlotKind::Unset) return fallback;
    if (s->kind == SlotKind::Real) return s->d;
  }
  const Attr a = e.get(name);
  return a.is_unset() ? fallback : a.as_real();
}

P2 point2(const Entity& cartesianPoint) {
  // Outlines have many points: read the coordinates where they are stored rather than
  // through a decoded copy of the list.
  const File::Impl& m = cartesianPoint.file().impl();
  static const int kPoint = m.schema.entity("IfcCartesianPoint");
  const EntityRec& r = m.entities[cartesianPoint.index()];
  if (r.type == kPoint) {
    const Slot& list = m.slots[r.first_slot];
    const auto coordinate = [&](std::uint32_t k) {
      const Slot& c = m.slots[list.u + k];
      return c.kind == SlotKind::Real ? c.d : static_cast<double>(c.i);
    };
    if (list.kind == SlotKind::ListOf)
      return {list.count > 0 ? coordinate(0) : 0.0, list.count > 1 ? coordinate(1) : 0.0};
  }
  const std::vector<double> c = cartesianPoint.get("Coordinates").as_reals();
  return {c.empty() ? 0.0 : c[0], c.size() > 1 ? c[1] : 0.0};
}

// The placement of a profile or a circle in its parent's 2-D coordinates.
struct Frame2 {
  P2 origin{0, 0};
  P2 xAxis{1, 0};
  P2 apply(P2 p) const {
    return {origin.x + p.x * xAxis.x - p.y * xAxis.y, origin.y + p.x * xAxis.y + p.y * xAxis.x};
  }
};

Frame2 frame2(const Attr& placement) {
  Frame2 f;
  if (placement.is_unset()) return f;
  const Entity p = placement.as_entity();
  f.origin = point2(p.get("Location").as_entity());
  const Attr ref = p.get("RefDirection");
  if (!ref.is_unset()) {
    const std::vector<double> r = ref.as_entity().get("DirectionRatios").as_reals();
    const double n = std::hypot(r.at(0), r.at(1));
    if (n > 0) f.xAxis = {r[0] / n, r[1] / n};
  }
  return f;
}

// Signed area and first moments of a closed ring (shoelace).
struct RingSums {
  double area = 0, mx = 0, my = 0;
};
RingSums sums(const Ring& r) {
  RingSums s;
  for (std::size_t i = 0, n = r.size(); i < n; ++i) {
    const P2 a = r[i], b = r[(i + 1) % n];
    const double c = a.x * b.y - b.x * a.y;
    s.area += c / 2;
    s.mx += (a.x + b.x) * c / 6;
    s.my += (a.y + b.y) * c / 6;
  }
  return s;
}

// A circle's arc from a1 to a2 degrees, counter-clockwise when `ccw`, sampled finely enough
// that the area error stays far below the quantities' precision.
void appendArc(Ring& ring, const Frame2& f, double radius, double a1, double a2, bool ccw) {
  double sweep = ccw ? a2 - a1 : a1 - a2;
  while (sweep <= 0) sweep += 360.0;
  const int n = std::max(2, static_cast<int>(std::ceil(sweep * 4)));
  for (int i = 0; i <= n; ++i) {
    const double t = (a1 + (ccw ? 1 : -1) * sweep * i / n) * kDeg;
    ring.push_back(f.apply({radius * std::cos(t), radius * std::sin(t)}));
  }
}

double trimAngle(const Entity& trimmed, std::string_view which, const Frame2& circle) {
  const Attr trim = trimmed.get(which);
  for (const Attr& t : trim.as_list()) {
    if (t.kind() == Attr::Kind::Typed) return t.typed_value().as_real();
    if (t.kind() == Attr::Kind::Ref) {
      P2 p = point2(t.as_entity());
      p = {p.x - circle.origin.x, p.y - circle.origin.y};
      const double x = p.x * circle.xAxis.x + p.y * circle.xAxis.y;
      const double y = -p.x * circle.xAxis.y + p.y * circle.xAxis.x;
      return std::atan2(y, x) / kDeg;
    }
  }
  throw SchemaError("IfcTrimmedCurve #" + std::to_string(trimmed.id()) + ": " + std::string(which) +
                    " holds neither a parameter nor a point");
}

void appendCurve(Ring& ring, const Entity& curve, bool sameSense);

void appendTrimmed(Ring& ring, const Entity& trimmed, bool sameSense) {
  const Entity basis = trimmed.get("BasisCurve").as_entity();
  if (!basis.is_a("IfcCircle"))
    throw SchemaError("IfcTrimmedCurve #" + std::to_string(trimmed.id()) + ": basis " +
                      std::string(basis.type()) + " cannot be measured");
  const Frame2 f = frame2(basis.get("Position"));
  const double r = basis.get("Radius").as_real();
  double a1 = trimAngle(trimmed, "Trim1", f), a2 = trimAngle(trimmed, "Trim2", f);
  bool ccw = trimmed.get("SenseAgreement").as_bool();
  if (!sameSense) {
    std::swap(a1, a2);
    ccw = !ccw;
  }
  appendArc(ring, f, r, a1, a2, ccw);
}

void appendCurve(Ring& ring, const Entity& curve, bool sameSense) {
  if (curve.is_a("IfcPolyline")) {
    Ring pts;
    for (const Entity& p : curve.get("Points").as_entities()) pts.push_back(point2(p));
    if (!sameSense) std::reverse(pts.begin(), pts.end());
    ring.insert(ring.end(), pts.begin(), pts.end());
  } else if (curve.is_a("IfcCompositeCurve")) {
    for (const Entity& seg : curve.get("Segments").as_entities())
      appendCurve(ring, seg.get("ParentCurve").as_entity(),
                  seg.get("SameSense").as_bool() == sameSense);
  } else if (curve.is_a("IfcTrimmedCurve")) {
    appendTrimmed(ring, curve, sameSense);
  } else if (curve.is_a("IfcCircle")) {
    appendArc(ring, frame2(curve.get("Position")), curve.get("Radius").as_real(), 0, 360,
              sameSense);
  } else {
    throw SchemaError("curve #" + std::to_string(curve.id()) + " of type " +
                      std::string(curve.type()) + " cannot be measured");
  }
}

Ring rect(double w, double h, double cx = 0, double cy = 0) {
  return {{cx - w / 2, cy - h / 2},
          {cx + w / 2, cy - h / 2},
          {cx + w / 2, cy + h / 2},
          {cx - w / 2, cy + h / 2}};
}

// The rings of a profile in its own coordinates (before its Position): the first is the
// outer boundary, the others holes. `num` reads a dimension, so that a profile halfway
// between two can be measured too.
using Dim = std::function<double(std::string_view, double)>;

std::vector<Ring> rings(const Entity& profile, const Dim& num) {
  const std::string_view t = profile.type();
  const double nan = std::nan("");
  if (t == "IfcRectangleProfileDef") return {rect(num("XDim", nan), num("YDim", nan))};
  if (t == "IfcRectangleHollowProfileDef") {
    const double x = num("XDim", nan), y = num("YDim", nan), w = num("WallThickness", nan);
    return {rect(x, y), rect(x - 2 * w, y - 2 * w)};
  }
  if (t == "IfcIShapeProfileDef" || t == "IfcAsymmetricIShapeProfileDef") {
    const bool asym = t == "IfcAsymmetricIShapeProfileDef";
    const double h = num("OverallDepth", nan), tw = num("WebThickness", nan);
    const double bb = num(asym ? "BottomFlangeWidth" : "OverallWidth", nan);
    const double tb = num(asym ? "BottomFlangeThickness" : "FlangeThickness", nan);
    const double bt = asym ? num("TopFlangeWidth", nan) : bb;
    const double tt = asym ? num("TopFlangeThickness", tb) : tb;
    const double y0 = -h / 2, y1 = y0 + tb, y3 = h / 2, y2 = y3 - tt;
    return {{{-bb / 2, y0},
             {bb / 2, y0},
             {bb / 2, y1},
             {tw / 2, y1},
             {tw / 2, y2},
             {bt / 2, y2},
             {bt / 2, y3},
             {-bt / 2, y3},
             {-bt / 2, y2},
             {-tw / 2, y2},
             {-tw / 2, y1},
             {-bb / 2, y1}}};
  }
  if (t == "IfcUShapeProfileDef") {
    const double h = num("Depth", nan), b = num("FlangeWidth", nan), tw = num("WebThickness", nan),
                 tf = num("FlangeThickness", nan);
    return {{{-b / 2, -h / 2},
             {b / 2, -h / 2},
             {b / 2, -h / 2 + tf},
             {-b / 2 + tw, -h / 2 + tf},
             {-b / 2 + tw, h / 2 - tf},
             {b / 2, h / 2 - tf},
             {b / 2, h / 2},
             {-b / 2, h / 2}}};
  }
  if (t == "IfcTShapeProfileDef") {
    const double h = num("Depth", nan), b = num("FlangeWidth", nan), tw = num("WebThickness", nan),
                 tf = num("FlangeThickness", nan);
    return {{{-tw / 2, -h / 2},
             {tw / 2, -h / 2},
             {tw / 2, h / 2 - tf},
             {b / 2, h / 2 - tf},
             {b / 2, h / 2},
             {-b / 2, h / 2},
             {-b / 2, h / 2 - tf},
             {-tw / 2, h / 2 - tf}}};
  }
  if (t == "IfcLShapeProfileDef") {
    const double d = num("Depth", nan), w = num("Width", d), th = num("Thickness", nan);
    return {{{-w / 2, -d / 2},
             {w / 2, -d / 2},
             {w / 2, -d / 2 + th},
             {-w / 2 + th, -d / 2 + th},
             {-w / 2 + th, d / 2},
             {-w / 2, d / 2}}};
  }
  if (profile.is_a("IfcArbitraryClosedProfileDef")) {
    std::vector<Ring> out(1);
    appendCurve(out[0], profile.get("OuterCurve").as_entity(), true);
    if (profile.is_a("IfcArbitraryProfileDefWithVoids"))
      for (const Entity& c : profile.get("InnerCurves").as_entities()) {
        out.emplace_back();
        appendCurve(out.back(), c, true);
      }
    return out;
  }
  throw SchemaError("profile #" + std::to_string(profile.id()) + " of type " + std::string(t) +
                    " cannot be measured");
}

ProfileMeasures measureRings(const std::vector<Ring>& rs, const Frame2& f, double circleArea) {
  ProfileMeasures m;
  double area = 0, mx = 0, my = 0;
  double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
  for (std::size_t i = 0; i < rs.size(); ++i) {
    Ring placed;
    for (const P2& p : rs[i]) {
      placed.push_back(f.apply(p));
      if (i == 0) {
        xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
      }
    }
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

ProfileMeasures measureWith(const Entity& profile, const Dim& num) {
  const Frame2 f =
      profile.is_a("IfcParameterizedProfileDef") ? frame2(profile.get("Position")) : Frame2{};
  const std::string_view t = profile.type();
  if (t == "IfcCircleProfileDef" || t == "IfcCircleHollowProfileDef") {
    const double r = num("Radius", std::nan(""));
    const double inner = t == "IfcCircleHollowProfileDef" ? r - num("WallThickness", 0) : 0;
    ProfileMeasures m;
    m.area = std::numbers::pi * (r * r - inner * inner);
    m.width = m.depth = 2 * r;
    m.cx = f.origin.x, m.cy = f.origin.y;
    return m;
  }
  if (t == "IfcRectangleProfileDef") {  // most sections: no outline needed
    const double x = std::abs(num("XDim", std::nan(""))), y = std::abs(num("YDim", std::nan("")));
    ProfileMeasures m;
    m.area = x * y;
    m.width = x, m.depth = y;
    m.cx = f.origin.x, m.cy = f.origin.y;
    return m;
  }
  return measureRings(rings(profile, num), f, 0);
}

Dim dimsOf(const Entity& profile) {
  return [profile](std::string_view name, double fallback) {
    return optReal(profile, name, fallback);
  };
}

double extrusionFactor(const Entity& solid) {
  const std::vector<double> d = refAt(solid, "ExtrudedDirection").get("DirectionRatios").as_reals();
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
  return measureWith(profile, dimsOf(profile));
}

std::optional<BodyMeasures> measureSolid(const Entity& item) {
  if (!item) return std::nullopt;
  if (item.is_a("IfcBooleanResult")) {
    const Attr first = item.get("FirstOperand");
    if (first.kind() != Attr::Kind::Ref) return std::nullopt;
    std::optional<BodyMeasures> m = measureSolid(first.as_entity());
    if (m) {
      m->modified = true;
      m->netVolume.reset();
    }
    return m;
  }
  BodyMeasures m;
  if (item.is_a("IfcExtrudedAreaSolid")) {
    const Entity start = refAt(item, "SweptArea");
    m.section = measureProfile(start);
    m.length = realAt(item, "Depth");
    const double height = m.length * extrusionFactor(item);
    m.rise = height;
    if (item.is_a("IfcExtrudedAreaSolidTapered")) {
      const Entity end = item.get("EndSweptArea").as_entity();
      const double a2 = measureProfile(end).area;
      m.grossVolume =
          height / 6 * (m.section.area + 4 * midArea(start, end, m.section.area, a2) + a2);
    } else {
      m.grossVolume = m.section.area * height;
    }
    return m;
  }
  if (item.is_a("IfcRevolvedAreaSolid")) {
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

std::optional<BodyMeasures> measureBody(const Entity& element) {
  const File::Impl& m = element.file().impl();
  const auto at = [&](const Entity& e, std::string_view name) -> const Slot& {
    if (const Slot* s = stored(e, name)) return *s;
    e.get(name);  // throws: no such attribute
    throw SchemaError("entity has no attribute " + std::string(name));
  };
  const auto entity = [&](const Slot& s) {
    return Entity(&element.file(), static_cast<std::uint32_t>(s.u));
  };
  const Slot& rep = at(element, "Representation");
  if (rep.kind != SlotKind::Ref) return std::nullopt;
  const Slot& reps = at(entity(rep), "Representations");
  for (std::uint32_t k = 0; reps.kind == SlotKind::ListOf && k < reps.count; ++k) {
    const Slot& r = m.slots[reps.u + k];
    if (r.kind != SlotKind::Ref) continue;
    const Slot& id = at(entity(r), "RepresentationIdentifier");
    if (id.kind != SlotKind::Text || std::string_view(m.chars).substr(id.u, id.count) != "Body")
      continue;
    const Slot& items = at(entity(r), "Items");
    if (items.kind != SlotKind::ListOf || items.count == 0) return std::nullopt;
    const Slot& first = m.slots[items.u];
    if (first.kind != SlotKind::Ref) return std::nullopt;
    return measureSolid(entity(first));
  }
  return std::nullopt;
}

}  // namespace structifc::ifc
