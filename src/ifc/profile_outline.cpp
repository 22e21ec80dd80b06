/*
 * Turns profile definitions into rings of 2-D points, and sums a ring's signed area and moments.
 * Parametric shapes are written out corner by corner from dimensions read through num, while
 * arbitrary ones follow their curves through appendCurve, which calls itself for the segments of a
 * composite. The curves of one boundary append to the same ring, so each must arrive in path order
 * and in its direction of travel, which sameSense carries down. No closing point is needed, since
 * sums joins the last point to the first.
 */
#include "ifc/profile_outline.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/errors.hpp"
#include "ifc/file.hpp"
#include "ifc/file_impl.hpp"
#include "ifc/stored_attr.hpp"

namespace structifc::ifc::outline {

P2 point2(const Entity& cartesianPoint) {
  // Outlines have many points: read the coordinates where they are stored rather than
  // through a decoded copy of the list.
  const File::Impl& m = cartesianPoint.file().impl();
  // Looked up on the first call and kept for later ones, which relies on the type index being the
  // same for every file.
  static const int kPoint = m.schema.entity("IfcCartesianPoint");
  const EntityRec& r = m.entities[cartesianPoint.index()];
  if (r.type == kPoint) {
    const Slot& list = m.slots[r.first_slot];
    if (list.kind() == SlotKind::ListOf) {
      const Slot::Run run = m.list(list);
      const auto coordinate = [&](std::uint32_t k) {
        const Slot& c = m.slots[run.first + k];
        // A coordinate may be stored as an integer, so a slot that is not a real is read as one
        // and widened.
        return c.kind() == SlotKind::Real ? c.real() : static_cast<double>(m.integer(c));
      };
      // Missing coordinates count as 0: a list holding only 3.5 gives (3.5, 0).
      return {run.count > 0 ? coordinate(0) : 0.0, run.count > 1 ? coordinate(1) : 0.0};
    }
  }
  // Reached for another entity type or another form of storage; the decoded read then does the
  // checking.
  const std::vector<double> c = cartesianPoint.get("Coordinates").as_reals();
  return {c.empty() ? 0.0 : c[0], c.size() > 1 ? c[1] : 0.0};
}

Frame2 frame2(const Attr& placement) {
  Frame2 f;
  if (placement.is_unset()) return f;
  const Entity p = placement.as_entity();
  f.origin = point2(p.get("Location").as_entity());
  const Attr ref = p.get("RefDirection");
  if (!ref.is_unset()) {
    const std::vector<double> r = ref.as_entity().get("DirectionRatios").as_reals();
    // Direction ratios need not have unit length: (3, 4) has n = 5 and gives the axis (0.6, 0.8).
    // Fewer than two ratios make at() throw, and a zero vector keeps the default axis.
    const double n = std::hypot(r.at(0), r.at(1));
    if (n > 0) f.xAxis = {r[0] / n, r[1] / n};
  }
  return f;
}

// Counter-clockwise rings give a positive area, clockwise ones a negative. The moments are not
// divided by the area: the rectangle from (0, 0) to (2, 1) gives area 2, mx 2 and my 1, so its
// centroid is (1, 0.5). A repeated point adds an edge of zero length and changes nothing; an empty
// ring gives zeros.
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

void appendArc(Ring& ring, const Frame2& f, double radius, double a1, double a2, bool ccw) {
  // A sweep that is not positive is wrapped by full turns: 350 to 10 counter-clockwise starts as
  // -340 and becomes 20. Equal angles become a whole circle, as does 0 to 360 taken clockwise.
  double sweep = ccw ? a2 - a1 : a1 - a2;
  while (sweep <= 0) sweep += 360.0;
  // Eight steps per degree and at least two: a quarter circle takes 720 steps. Both ends are
  // pushed, giving 721 points, so the end of one segment may repeat as the start of the next.
  const int n = std::max(2, static_cast<int>(std::ceil(sweep * 8)));
  for (int i = 0; i <= n; ++i) {
    const double t = (a1 + (ccw ? 1 : -1) * sweep * i / n) * kDeg;
    ring.push_back(f.apply({radius * std::cos(t), radius * std::sin(t)}));
  }
}

namespace {

// A trim may hold both a parameter and a point; whichever comes first in the list decides. A
// parameter is returned as it stands, for appendArc to use as degrees.
double trimAngle(const Entity& trimmed, std::string_view which, const Frame2& circle) {
  const Attr trim = trimmed.get(which);
  for (const Attr& t : trim.as_list()) {
    if (t.kind() == Attr::Kind::Typed) return t.typed_value().as_real();
    if (t.kind() == Attr::Kind::Ref) {
      P2 p = point2(t.as_entity());
      p = {p.x - circle.origin.x, p.y - circle.origin.y};
      // The inverse of Frame2::apply, so that the angle is measured from the circle's own x axis.
      // With the origin at (0, 0) and the axis (0, 1), the point (0, 5) becomes (5, 0), at angle
      // 0.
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
  // Walking the arc backwards takes both changes: 0 to 90 counter-clockwise becomes 90 to 0
  // clockwise, still a sweep of 90. Swapping the ends alone would sweep the other 270 degrees.
  if (!sameSense) {
    std::swap(a1, a2);
    ccw = !ccw;
  }
  appendArc(ring, f, r, a1, a2, ccw);
}

// A polyline's points, read where they are stored: a slab's outline has many, and a decoded
// copy of the list is a heap block per point. False when the list is not a list of instances
// (the caller then reads it through Entity::get, and its errors).
bool appendStoredPoints(Ring& ring, const Entity& polyline) {
  const Slot* points = stored(polyline, "Points");
  if (!points || points->kind() != SlotKind::ListOf) return false;
  const File::Impl& m = polyline.file().impl();
  const Slot::Run run = m.list(*points);
  // All slots are checked before the first point is pushed, so a false return leaves the ring
  // untouched and the caller can append the points without doubling any.
  for (std::uint32_t k = 0; k < run.count; ++k)
    if (m.slots[run.first + k].kind() != SlotKind::Ref) return false;
  for (std::uint32_t k = 0; k < run.count; ++k)
    ring.push_back(point2(Entity(&polyline.file(), m.slots[run.first + k].ref())));
  return true;
}

void appendCurve(Ring& ring, const Entity& curve, bool sameSense) {
  if (curve.is_a("IfcPolyline")) {
    // The ring may already hold earlier segments; only the points added from here on are reversed.
    const std::size_t from = ring.size();
    if (!appendStoredPoints(ring, curve))
      for (const Entity& p : curve.get("Points").as_entities()) ring.push_back(point2(p));
    if (!sameSense) std::reverse(ring.begin() + static_cast<std::ptrdiff_t>(from), ring.end());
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

}  // namespace

Ring rect(double w, double h, double cx, double cy) {
  return {{cx - w / 2, cy - h / 2},
          {cx + w / 2, cy - h / 2},
          {cx + w / 2, cy + h / 2},
          {cx - w / 2, cy + h / 2}};
}

std::vector<Ring> rings(const Entity& profile, const Dim& num) {
  const std::string_view t = profile.type();
  // The fallback for a dimension with no substitute: NaN spreads through the corners instead of
  // passing for a real size.
  const double nan = std::nan("");
  // Parametric shapes are matched by exact type, because a subtype can have another outline: is_a
  // would take the hollow rectangle for a solid one and lose its hole.
  if (t == "IfcRectangleProfileDef") return {rect(num("XDim", nan), num("YDim", nan))};
  if (t == "IfcRectangleHollowProfileDef") {
    const double x = num("XDim", nan), y = num("YDim", nan), w = num("WallThickness", nan);
    // The hole runs counter-clockwise like the outer ring, so its area is positive too and has to
    // be subtracted. A 200 by 100 tube with a wall of 10 has a hole of 180 by 80.
    return {rect(x, y), rect(x - 2 * w, y - 2 * w)};
  }
  if (t == "IfcIShapeProfileDef" || t == "IfcAsymmetricIShapeProfileDef") {
    const bool asym = t == "IfcAsymmetricIShapeProfileDef";
    const double h = num("OverallDepth", nan), tw = num("WebThickness", nan);
    const double bb = num(asym ? "BottomFlangeWidth" : "OverallWidth", nan);
    const double tb = num(asym ? "BottomFlangeThickness" : "FlangeThickness", nan);
    const double bt = asym ? num("TopFlangeWidth", nan) : bb;
    const double tt = asym ? num("TopFlangeThickness", tb) : tb;
    // The levels of the flange faces from the bottom up: a depth of 200 with flanges of 10 gives
    // -100, -90, 90 and 100.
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
    // The web is on the left with the flanges pointing right; the origin is the centre of the
    // bounding box, not the centroid.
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
    // An unset Width means equal legs, so it takes the value of Depth.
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
    // The curve keeps its own direction, so the ring may be clockwise and its area negative.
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

}  // namespace structifc::ifc::outline
