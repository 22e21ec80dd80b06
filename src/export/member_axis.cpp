/*
 * Derives each member's axis from its finished body and writes its identifier as the Tag. An
 * extruded body gives a two-point polyline and a revolved one a circle trimmed to the sweep angle;
 * the curve becomes a representation added to those the shape already has. Both writers keep state
 * between calls: AxisWriter reuses points and directions with equal coordinates, and TagWriter
 * remembers where each entity type holds its Tag. An AxisWriter therefore belongs to one file, and
 * a TagWriter to files of one schema.
 */
#include "export/member_axis.hpp"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "export/body_shape.hpp"
#include "export/member_kind.hpp"
#include "ifc/file_impl.hpp"
#include "ifc/schema_index.hpp"
#include "ifc/stored_attr.hpp"
#include "members/walls/wall_record.hpp"

namespace structifc {
namespace {

// With k = -1 this subtracts b from a.
Point3 plus(const Point3& a, const Point3& b, double k = 1.0) {
  return {a[0] + k * b[0], a[1] + k * b[1], a[2] + k * b[2]};
}
double dot(const Point3& a, const Point3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Point3 unitOf(const Point3& v) {
  const double l = std::sqrt(dot(v, v));
  // A zero vector is returned as it is, which avoids dividing by zero.
  return l > 0 ? Point3{v[0] / l, v[1] / l, v[2] / l} : v;
}
Point3 coords(ifc::Entity e) {
  const std::vector<double> v = ifc::realsAt(e, std::size_t{0});
  // Missing coordinates count as 0, so a two-dimensional point lies in the plane z = 0.
  return {v.size() > 0 ? v[0] : 0.0, v.size() > 1 ? v[1] : 0.0, v.size() > 2 ? v[2] : 0.0};
}

// The types every member's axis creates, looked up once.
struct Types {
  ifc::EntityType polyline{"IfcPolyline"}, representation{"IfcShapeRepresentation"},
      point{"IfcCartesianPoint"}, direction{"IfcDirection"};
};
const Types& types() {
  static const Types t;
  return t;
}

bool hasAxis(MemberKind k) {
  return k == MemberKind::Beam || k == MemberKind::SubBeam || k == MemberKind::Column ||
         k == MemberKind::Brace || k == MemberKind::Wall;
}

// Beams drawn in side view (a tapered elevation swept across the width).
bool sideView(const BuiltElement& e) {
  if (!e.section.is_text()) return false;
  const std::string& s = e.section.as_text();
  // The comma is part of the test, so a section starting "210," does not match.
  return s.rfind("21,", 0) == 0 || s.rfind("23,", 0) == 0;
}

}  // namespace

AxisWriter::AxisWriter(ifc::File& file, ifc::Entity context) : file_(file), context_(context) {}

void AxisWriter::add(const BuiltElement& e, const BodyShape* body) {
  if (!hasAxis(e.kind) || e.role == ElementRole::Opening || e.role == ElementRole::Assembly) return;
  if (!body || !body->solid) return;
  const ifc::Entity solid = body->solid;
  std::optional<double> ecc;
  // Only walls set ecc, so below it also serves as the test for a wall.
  if (e.kind == MemberKind::Wall) ecc = decodeWall(*e.record).plan.ecc;
  ifc::Entity curve;
  if (const std::optional<Extrusion> x = extrusionOf(solid)) {
    const Frame3& f = x->frame;
    const Point3 dir = f.direction(unitOf(x->direction));
    const double depth = x->depth;
    const ifc::Entity profile = body->profile;
    // By default the axis follows the sweep, from the profile's origin at the start to the same
    // point at full depth.
    Point3 a = f.origin, b = plus(f.origin, dir, depth);
    if (ecc && profile.is_a("IfcRectangleProfileDef")) {
      // A straight wall's profile is its plan: its length along x, its axis at -ecc.
      const double half = profile.get("XDim").as_real() / 2.0;
      // With XDim 4000 and ecc 100 the axis runs from (-2000, -100, 0) to (2000, -100, 0) in the
      // body's frame.
      a = f.point({-half, -*ecc, 0.0});
      b = f.point({half, -*ecc, 0.0});
    } else if (sideView(e)) {
      // Here the member's length lies along the profile's x and the sweep covers its width. For a
      // box {0, -300, 6000, 0} and depth 200, the axis runs from x = 0 to 6000 at y = -150, moved
      // 100 along the sweep to the middle of the width.
      const std::optional<std::array<double, 4>> box = profileExtent(profile);
      if (!box) return;
      const double mid = (box->at(1) + box->at(3)) / 2.0;
      a = plus(f.point({box->at(0), mid, 0.0}), dir, depth / 2.0);
      b = plus(f.point({box->at(2), mid, 0.0}), dir, depth / 2.0);
    } else if (ecc) {
      // A wall whose profile is not a rectangle gets no axis.
      return;
    }
    const std::array<ifc::Entity, 2> ends{point(a), point(b)};
    curve = file_.create(types().polyline, {std::span<const ifc::Entity>(ends)});
  } else if (solid.is_a("IfcRevolvedAreaSolid")) {
    const Frame3 f = Frame3::of(solid.get("Position").as_entity());
    const ifc::Entity axis = solid.get("Axis").as_entity();
    const Point3 o = coords(axis.get("Location").as_entity());
    const ifc::Attr ad = axis.get("Axis");
    // An unset Axis means the local z direction, as IFC defines it.
    const Point3 d = ad.is_unset() ? Point3{0, 0, 1} : unitOf(coords(ad.as_entity()));
    Point3 ref{0, 0, 0};  // the profile's origin, where it is swept about the axis
    if (ecc) {
      // An arc wall's axis is at its base, the eccentricity outside the body's middle.
      const Frame3 placed = Frame3::of(
          e.entity.get("ObjectPlacement").as_entity().get("RelativePlacement").as_entity());
      // The sign tells whether the placement's y points up. With YDim 3000 the base is at y =
      // -1500 when it does and at +1500 when it points down.
      const double up = placed.y[2] >= 0 ? 1.0 : -1.0;
      const ifc::Entity profile = body->profile;
      if (!profile.is_a("IfcRectangleProfileDef")) return;
      ref = {*ecc, -up * profile.get("YDim").as_real() / 2.0, 0.0};
    }
    // The centre is the foot of the perpendicular from ref to the axis of revolution. With o =
    // (5000, 0, 0) and d = (0, 1, 0), a ref at the origin gives that same centre and a radius of
    // 5000.
    const Point3 centre = plus(o, d, dot(plus(ref, o, -1.0), d));
    const Point3 radial = plus(ref, centre, -1.0);
    const double radius = std::sqrt(dot(radial, radial));
    // A reference point on the axis itself sweeps no arc; the negated test also stops NaN.
    if (!(radius > 0)) return;
    // The circle's x axis points at ref, so parameter 0 is where the sweep starts, and sharing the
    // axis d makes it turn the same way. The solid's Angle can then be the end parameter
    // unchanged.
    const ifc::Entity placement =
        file_.create("IfcAxis2Placement3D", {point(f.point(centre)), direction(f.direction(d)),
                                             direction(f.direction(unitOf(radial)))});
    const ifc::Entity circle = file_.create("IfcCircle", {placement, radius});
    curve = file_.create("IfcTrimmedCurve",
                         {circle, ifc::List{file_.typed("IfcParameterValue", 0.0)},
                          ifc::List{file_.typed("IfcParameterValue", solid.get("Angle").as_real())},
                          true, ifc::Attr::enumeration("PARAMETER")});
  } else {
    return;
  }
  const ifc::Entity rep =
      file_.create(types().representation,
                   {context_, "Axis", "Curve3D", std::span<const ifc::Entity>(&curve, 1)});
  static const std::size_t representations =
      ifc::SchemaIndex::get().declaredPosition("IfcProductRepresentation", "Representations");
  // Setting the attribute replaces the whole list, so the existing representations are copied in
  // first; reps_ is a member to reuse its storage.
  reps_.assign(body->representations.begin(), body->representations.end());
  reps_.push_back(rep);
  ifc::setValue(body->shape, representations, std::span<const ifc::Entity>(reps_));
}

ifc::Entity AxisWriter::point(const Point3& p) {
  auto [it, fresh] = points_.try_emplace(p);
  if (fresh) it->second = file_.create(types().point, {p});
  return it->second;
}
ifc::Entity AxisWriter::direction(const Point3& p) {
  auto [it, fresh] = directions_.try_emplace(p);
  if (fresh) it->second = file_.create(types().direction, {p});
  return it->second;
}

ifc::Entity addAxisContext(ifc::File& file) {
  // The sub-context hangs on the file's first geometric context, which must exist by now; the four
  // derived attributes come from that parent.
  const ifc::Entity model = file.first("IfcGeometricRepresentationContext");
  return file.create(
      "IfcGeometricRepresentationSubContext",
      {"Axis", "Model", ifc::Attr::derived(), ifc::Attr::derived(), ifc::Attr::derived(),
       ifc::Attr::derived(), model, nullptr, ifc::Attr::enumeration("GRAPH_VIEW"), nullptr});
}

void TagWriter::set(const BuiltElement& e) {
  if (!e.record) return;
  const ifc::File::Impl& m = e.entity.file().impl();
  const int type = m.entities[e.entity.index()].type;
  const auto t = static_cast<std::size_t>(type);
  if (t >= tagAt_.size()) tagAt_.resize(t + 1, kUnknown);
  // Taken after the resize, which may move the elements.
  int& at = tagAt_[t];
  if (at == kUnknown)
    at = e.entity.is_a("IfcElement") ? m.schema.attributePosition(type, "Tag") : -1;
  if (at < 0) return;
  const FieldSpec* idField = recordTable(e.kind).idField;
  if (!idField || idField->index >= e.record->size()) return;
  // The identifier's text as text() gives it, made without a string where it is a text or
  // an integer (as most are).
  const Value& id = (*e.record)[idField->index];
  // A 64-bit integer needs at most 20 characters, sign included. The buffer is declared out here
  // because tag still views it at setValue.
  char digits[24];
  std::string_view tag;
  if (id.is_text()) {
    tag = id.as_text();
  } else if (id.is_int()) {
    tag = {digits, static_cast<std::size_t>(
                       std::to_chars(digits, digits + sizeof digits, id.as_int()).ptr - digits)};
  } else {
    // Kept in a member so that the text outlives this block while tag points to it.
    other_ = text(id);
    tag = other_;
  }
  ifc::setValue(e.entity, static_cast<std::size_t>(at), tag);
}

}  // namespace structifc
