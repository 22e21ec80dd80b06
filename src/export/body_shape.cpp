/*
 * Reads geometry back from IFC entities already stored in a file: an element's Body
 * representation, the swept solid under its first item, that solid's profile, placement frames,
 * extrusions and profile extents. Types and many fields are resolved once into a shared constant;
 * reads then go straight to the stored slots and turn to the general attribute getters when a slot
 * does not hold the expected kind. The solid and profile found by readBody are what extrusionOf
 * and profileExtent take, and extrusionOf gets its frame from Frame3::of.
 */
#include "export/body_shape.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "ifc/file_impl.hpp"
#include "ifc/schema_index.hpp"
#include "ifc/stored_attr.hpp"

namespace structifc {
namespace {

// Every element's body and placements are read here: the types and attributes read are
// found once, not by name for every read.
int typeId(std::string_view name) {
  return ifc::SchemaIndex::get().entity(name);
}

// The reference points into the file's own entity table, so it must not outlive the file.
const ifc::EntityRec& recordOf(const ifc::Entity& e) {
  return e.file().impl().entities[e.index()];
}

// Reads the record without testing e, so a null instance has to be ruled out first, as sweptUnder
// and extrusionOf do.
bool isA(const ifc::Entity& e, int type) {
  return ifc::SchemaIndex::get().isSubtype(recordOf(e).type, type);
}

using ifc::StoredField;

struct Known {
  int placement3D = typeId("IfcAxis2Placement3D"), product = typeId("IfcProduct"),
      swept = typeId("IfcSweptAreaSolid"), booleanResult = typeId("IfcBooleanResult"),
      extruded = typeId("IfcExtrudedAreaSolid");
  StoredField location{"IfcPlacement", "Location"}, axis{"IfcAxis2Placement3D", "Axis"},
      refDirection{"IfcAxis2Placement3D", "RefDirection"},
      representation{"IfcProduct", "Representation"},
      representations{"IfcProductRepresentation", "Representations"},
      identifier{"IfcRepresentation", "RepresentationIdentifier"},
      items{"IfcRepresentation", "Items"}, sweptArea{"IfcSweptAreaSolid", "SweptArea"},
      firstOperand{"IfcBooleanResult", "FirstOperand"}, position{"IfcSweptAreaSolid", "Position"},
      extrudedDirection{"IfcExtrudedAreaSolid", "ExtrudedDirection"},
      depth{"IfcExtrudedAreaSolid", "Depth"};
};
const Known& known() {
  // Initialised on the first call; the language makes concurrent first calls wait for it, and
  // being const it can then be read from several threads.
  static const Known k;
  return k;
}

// The instance a slot refers to, or none where it is unset; false for anything else.
bool refOrUnset(const ifc::Entity& owner, const ifc::Slot* s, ifc::Entity& out) {
  if (!s) return false;
  if (s->kind() == ifc::SlotKind::Ref) {
    out = ifc::Entity(&owner.file(), s->ref());
    return true;
  }
  // Cleared for the unset case too, so a caller's old instance cannot pass for the attribute's
  // value.
  out = {};
  return s->kind() == ifc::SlotKind::Unset;
}

// Missing coordinates are 0, so a two-dimensional point (4, 5) comes back as (4, 5, 0), and
// numbers past the third are dropped. The numbers are taken from the entity's first attribute.
Point3 coords(ifc::Entity e) {
  // A point's or direction's numbers read in place (the common case: a list of reals).
  const ifc::File::Impl& m = e.file().impl();
  const ifc::EntityRec& r = m.entities[e.index()];
  if (r.attr_count > 0) {
    const ifc::Slot& s = m.slots[r.first_slot];
    if (s.isShortList()) {
      // Most hold two or three reals, which lie in one chunk of slots.
      const ifc::Slot::Run run = m.list(s);
      constexpr std::size_t kChunk = ifc::SlotArena::kChunk;
      // One pointer can index the whole run only if it stays inside a chunk. With chunks of 8
      // slots, for example, a run of 3 from slot 13 starts at offset 5 and just fits; from slot 14
      // it would cross into the next chunk. The mask relies on kChunk being a power of two.
      if (run.count <= 3 && (run.first & (kChunk - 1)) + run.count <= kChunk) {
        const ifc::Slot* const c = run.count ? &m.slots[run.first] : nullptr;
        Point3 p{0, 0, 0};
        std::uint32_t k = 0;
        for (; k < run.count && c[k].kind() == ifc::SlotKind::Real; ++k) p[k] = c[k].real();
        // Reached with k short of the count when an item is not a plain real; p is then discarded
        // and the slower reads below decide.
        if (k == run.count) return p;
      }
    }
    if (s.kind() == ifc::SlotKind::ListOf) {
      const ifc::Slot::Run run = m.list(s);
      Point3 p{0, 0, 0};
      bool reals = true;
      for (std::uint32_t k = 0; k < run.count && reals; ++k) {
        const ifc::Slot& c = m.slots[run.first + k];
        reals = c.kind() == ifc::SlotKind::Real;
        if (reals && k < 3) p[k] = c.real();
      }
      if (reals) return p;
    }
  }
  const std::vector<double> v = ifc::realsAt(e, std::size_t{0});
  return {v.size() > 0 ? v[0] : 0.0, v.size() > 1 ? v[1] : 0.0, v.size() > 2 ? v[2] : 0.0};
}

Point3 unitOf(const Point3& v) {
  const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector is returned unchanged instead of being divided by its zero length.
  return l > 0 ? Point3{v[0] / l, v[1] / l, v[2] / l} : v;
}

Point3 cross(const Point3& a, const Point3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Point3& a, const Point3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The slot of an attribute, through the field found once where `e` is of its type.
const ifc::Slot* slotOf(const ifc::Entity& e, const StoredField& field, std::string_view name) {
  if (const ifc::Slot* s = field.in(e)) return s;
  return ifc::stored(e, name);
}

// The instance an attribute refers to, read in place; through Entity::get (and its errors)
// when it is anything but a reference.
ifc::Entity refAt(const ifc::Entity& e, const StoredField& field, std::string_view name) {
  if (const ifc::Slot* s = slotOf(e, field, name); s && s->kind() == ifc::SlotKind::Ref)
    return ifc::Entity(&e.file(), s->ref());
  return e.get(name).as_entity();
}

// A list of instances into `out`, read where it is stored (every element's body is looked
// up: a decoded copy of the list costs more than the lookup); through Entity::get (and its
// errors) otherwise.
void refsAt(const ifc::Entity& e, const ifc::Slot* s, std::string_view name,
            std::vector<ifc::Entity>& out) {
  // Clearing keeps the vector's capacity, so a caller that passes the same one again saves
  // allocations.
  out.clear();
  if (s && s->kind() == ifc::SlotKind::ListOf) {
    const ifc::File::Impl& m = e.file().impl();
    const ifc::Slot::Run run = m.list(*s);
    for (std::uint32_t k = 0; k < run.count; ++k) {
      const ifc::Slot& item = m.slots[run.first + k];
      if (item.kind() != ifc::SlotKind::Ref) break;
      out.emplace_back(&e.file(), item.ref());
    }
    // A shorter result means the loop met something other than a reference; the partial list is
    // then replaced by the general read. An empty list counts as complete.
    if (out.size() == run.count) return;
  }
  out = e.get(name).as_entities();
}

// Whether a text attribute holds `text`, read where it is stored; false when it is unset.
bool holdsText(const ifc::Entity& e, const ifc::Slot* s, std::string_view name,
               std::string_view text) {
  if (s && s->kind() == ifc::SlotKind::Text) return e.file().impl().text(*s) == text;
  const ifc::Attr a = e.get(name);
  return !a.is_unset() && a.as_text() == text;
}

// Follows first operands down through boolean results: a solid cut twice, (S - A) - B, reaches S
// in two steps. Any other kind of item gives none, and the bound of 64 steps ends the walk even if
// operands refer back to each other.
ifc::Entity sweptUnder(ifc::Entity item) {
  const Known& k = known();
  for (int depth = 0; item && depth < 64; ++depth) {
    if (isA(item, k.swept)) return item;
    if (!isA(item, k.booleanResult)) return {};
    item = refAt(item, k.firstOperand, "FirstOperand");
  }
  return {};
}

}  // namespace

// Fills b from the first representation identified as Body and looks only at that one's first
// item. True does not promise a solid: with no items, or no swept solid under the first, solid and
// profile are null. After false, b may hold leftovers of this or an earlier call and must not be
// used.
bool readBody(ifc::Entity element, BodyShape& b) {
  const Known& k = known();
  if (!isA(element, k.product)) return false;
  const ifc::Slot* rep = slotOf(element, k.representation, "Representation");
  if (rep && rep->kind() == ifc::SlotKind::Unset) return false;
  b.shape = refAt(element, k.representation, "Representation");
  refsAt(b.shape, slotOf(b.shape, k.representations, "Representations"), "Representations",
         b.representations);
  for (const ifc::Entity r : b.representations) {
    if (!holdsText(r, slotOf(r, k.identifier, "RepresentationIdentifier"),
                   "RepresentationIdentifier", "Body"))
      continue;
    refsAt(r, slotOf(r, k.items, "Items"), "Items", b.items);
    b.solid = b.items.empty() ? ifc::Entity() : sweptUnder(b.items.front());
    b.profile = b.solid ? refAt(b.solid, k.sweptArea, "SweptArea") : ifc::Entity();
    return true;
  }
  return false;
}

std::optional<BodyShape> bodyOf(ifc::Entity element) {
  BodyShape b;
  if (!readBody(element, b)) return std::nullopt;
  return b;
}

Frame3 Frame3::of(ifc::Entity p) {
  Frame3 f;
  if (!p) return f;
  const Known& k = known();
  ifc::Entity location, axis, ref;
  // An unset Location also takes the general getter, since a placement has no default origin to
  // fall back on.
  if (!refOrUnset(p, k.location.in(p), location) || !location) {
    f.origin = coords(p.get("Location").as_entity());
  } else {
    f.origin = coords(location);
  }
  if (!isA(p, k.placement3D)) return f;
  // If either read fails, both are read again, because a failure on Axis skips RefDirection
  // altogether.
  if (!refOrUnset(p, k.axis.in(p), axis) || !refOrUnset(p, k.refDirection.in(p), ref)) {
    const ifc::Attr a = p.get("Axis"), r = p.get("RefDirection");
    axis = a.is_unset() ? ifc::Entity() : a.as_entity();
    ref = r.is_unset() ? ifc::Entity() : r.as_entity();
  }
  if (axis) f.z = unitOf(coords(axis));
  Point3 x = !ref ? Point3{1, 0, 0} : unitOf(coords(ref));
  // A reference parallel to z would leave nothing after the projection below, so another axis
  // replaces it. With z = (1, 0, 0) and no reference, x becomes (0, 1, 0) and y = z × x = (0, 0,
  // 1).
  if (std::abs(dot(x, f.z)) > 1 - 1e-12)
    x = std::abs(f.z[0]) < 0.9 ? Point3{1, 0, 0} : Point3{0, 1, 0};
  // The x axis is the reference direction made normal to z, as the placement defines it.
  const double d = dot(x, f.z);
  f.x = unitOf({x[0] - d * f.z[0], x[1] - d * f.z[1], x[2] - d * f.z[2]});
  f.y = cross(f.z, f.x);
  return f;
}

// Turns v from the frame's axes into the surrounding ones without adding the origin, so it suits
// directions; point() adds the origin for positions.
Point3 Frame3::direction(const Point3& v) const {
  return {x[0] * v[0] + y[0] * v[1] + z[0] * v[2], x[1] * v[0] + y[1] * v[1] + z[1] * v[2],
          x[2] * v[0] + y[2] * v[1] + z[2] * v[2]};
}

Point3 Frame3::point(const Point3& v) const {
  const Point3 d = direction(v);
  return {origin[0] + d[0], origin[1] + d[1], origin[2] + d[2]};
}

std::optional<Extrusion> extrusionOf(ifc::Entity solid) {
  const Known& k = known();
  if (!solid || !isA(solid, k.extruded)) return std::nullopt;
  Extrusion x;
  x.frame = Frame3::of(refAt(solid, k.position, "Position"));
  // Kept as stored: neither scaled to unit length nor turned by the frame.
  x.direction = coords(refAt(solid, k.extrudedDirection, "ExtrudedDirection"));
  const ifc::Slot* depth = k.depth.in(solid);
  x.depth =
      depth && depth->kind() == ifc::SlotKind::Real ? depth->real() : solid.get("Depth").as_real();
  return x;
}

// The box is ordered min x, min y, max x, max y. A rectangle of 300 by 500 centred at (10, 0)
// gives {-140, -250, 160, 250}. Profile kinds not handled below give no box.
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
    // Starts inside out so that the first point sets all four sides; with no points it stays so,
    // and the test after the loop returns none.
    std::array<double, 4> box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    std::vector<ifc::Entity> points;
    refsAt(curve, ifc::stored(curve, "Points"), "Points", points);
    for (const ifc::Entity p : points) {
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
