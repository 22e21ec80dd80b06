#include "export/world_placement.hpp"

#include <cmath>

#include "ifc/attr.hpp"
#include "ifc/schema_index.hpp"
#include "ifc/stored_attr.hpp"

namespace structifc {

namespace {

using V3 = std::array<double, 3>;

constexpr std::uint32_t kUnresolved = 0;
constexpr std::uint32_t kUnresolvable = 1;

V3 cross(const V3& a, const V3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const V3& a, const V3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
std::optional<V3> normalized(const V3& v) {
  const double n = std::sqrt(dot(v, v));
  if (!(n > 1e-12)) return std::nullopt;
  return V3{v[0] / n, v[1] / n, v[2] / n};
}

// The positions of the attributes read, looked up once instead of by name per instance.
struct Positions {
  std::size_t placementRelTo, relativePlacement, location, axis, refDirection2D, refDirection3D,
      coordinates, directionRatios;
  static const Positions& get() {
    static const Positions p = [] {
      const ifc::SchemaIndex& s = ifc::SchemaIndex::get();
      const auto at = [&](std::string_view type, std::string_view attribute) {
        return s.declaredPosition(type, attribute);
      };
      return Positions{at("IfcLocalPlacement", "PlacementRelTo"),
                       at("IfcLocalPlacement", "RelativePlacement"),
                       at("IfcPlacement", "Location"),
                       at("IfcAxis2Placement3D", "Axis"),
                       at("IfcAxis2Placement2D", "RefDirection"),
                       at("IfcAxis2Placement3D", "RefDirection"),
                       at("IfcCartesianPoint", "Coordinates"),
                       at("IfcDirection", "DirectionRatios")};
    }();
    return p;
  }
};

// An attribute's slot, read where it lies: the resolver reads a few of every element's
// placements, and decoding each costs more than the resolving. Entity::get says what is
// wrong where the instance has no such attribute.
ifc::Slot slotAt(const ifc::Entity& e, std::size_t position) {
  const ifc::File::Impl& m = e.file().impl();
  const ifc::EntityRec& r = m.entities[e.index()];
  if (position >= r.attr_count) (void)e.get(position);
  return m.slots[r.first_slot + static_cast<std::uint32_t>(position)];
}

// The instance a slot of `e` refers to; none where it holds anything else.
ifc::Entity refIn(const ifc::Entity& e, const ifc::Slot& s) {
  return s.kind() == ifc::SlotKind::Ref ? ifc::Entity(&e.file(), s.ref()) : ifc::Entity();
}

// A point or direction's coordinates, padded to three: `s`, a slot of `owner`, refers to it.
std::optional<V3> coordinates(const ifc::Entity& owner, const ifc::Slot& s, std::size_t attribute) {
  const ifc::Entity of = refIn(owner, s);
  if (!of) return std::nullopt;
  const std::vector<double> c = ifc::realsAt(of, attribute);
  if (c.empty() || c.size() > 3) return std::nullopt;
  V3 v{0, 0, 0};
  for (std::size_t i = 0; i < c.size(); ++i) v[i] = c[i];
  return v;
}

// The axes of an IfcAxis2Placement3D / 2D, orthonormalised as the schema defines them
// (the reference direction projected off the axis).
std::optional<Transform> axisPlacement(const ifc::Entity& p, bool threeD) {
  const Positions& at = Positions::get();
  const std::optional<V3> origin = coordinates(p, slotAt(p, at.location), at.coordinates);
  if (!origin) return std::nullopt;
  V3 z{0, 0, 1};
  if (threeD) {
    const ifc::Slot axis = slotAt(p, at.axis);
    if (axis.kind() != ifc::SlotKind::Unset) {
      const auto d = coordinates(p, axis, at.directionRatios);
      const auto n = d ? normalized(*d) : std::nullopt;
      if (!n) return std::nullopt;
      z = *n;
    }
  }
  V3 x{1, 0, 0};
  const ifc::Slot ref = slotAt(p, threeD ? at.refDirection3D : at.refDirection2D);
  if (ref.kind() != ifc::SlotKind::Unset) {
    const auto d = coordinates(p, ref, at.directionRatios);
    if (!d) return std::nullopt;
    x = *d;
  }
  const double along = dot(x, z);
  const auto xn = normalized(V3{x[0] - along * z[0], x[1] - along * z[1], x[2] - along * z[2]});
  if (!xn) return std::nullopt;
  const V3 y = cross(z, *xn);
  return Transform{(*xn)[0], (*xn)[1], (*xn)[2], y[0],         y[1],         y[2],
                   z[0],     z[1],     z[2],     (*origin)[0], (*origin)[1], (*origin)[2]};
}

Transform compose(const Transform& parent, const Transform& local) {
  Transform out{};
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 3; ++row) {
      double v = col == 3 ? parent[9 + row] : 0.0;
      for (int k = 0; k < 3; ++k) v += parent[3 * k + row] * local[3 * col + k];
      out[3 * col + row] = v;
    }
  }
  return out;
}

}  // namespace

bool nearlyEqual(const Transform& a, const Transform& b, double lengthTolerance,
                 double directionTolerance) {
  for (std::size_t i = 0; i < 12; ++i)
    if (std::fabs(a[i] - b[i]) > (i < 9 ? directionTolerance : lengthTolerance)) return false;
  return true;
}

PlacementResolver::PlacementResolver(const ifc::File& file)
    : file_(file), slot_(file.size(), kUnresolved) {}

std::optional<Transform> PlacementResolver::resolve(const ifc::Entity& placement) {
  if (placement.index() >= slot_.size()) slot_.resize(file_.size(), kUnresolved);
  // The chain to the first placement already known (or the root), then back down it.
  std::vector<ifc::Entity>& chain = chain_;
  chain.clear();
  ifc::Entity at = placement;
  std::optional<Transform> base;
  while (at) {
    const std::uint32_t known = slot_[at.index()];
    if (known == kUnresolvable) return std::nullopt;
    if (known != kUnresolved) {
      base = resolved_[known - 2];
      break;
    }
    if (!(kindOf(at) & kLocal) || chain.size() > file_.size()) {
      slot_[at.index()] = kUnresolvable;
      for (const ifc::Entity& c : chain) slot_[c.index()] = kUnresolvable;
      return std::nullopt;
    }
    chain.push_back(at);
    at = refIn(at, slotAt(at, Positions::get().placementRelTo));
  }
  Transform world = base ? *base : Transform{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    std::optional<Transform> local;
    if (const ifc::Entity axes = refIn(*it, slotAt(*it, Positions::get().relativePlacement))) {
      const std::uint8_t kind = kindOf(axes);
      if (kind & (k3D | k2D)) local = axisPlacement(axes, kind & k3D);
    }
    if (!local) {
      for (auto c = it; c != chain.rend(); ++c) slot_[c->index()] = kUnresolvable;
      return std::nullopt;
    }
    world = compose(world, *local);
    resolved_.push_back(world);
    slot_[it->index()] = static_cast<std::uint32_t>(resolved_.size() + 1);
  }
  return world;
}

std::uint8_t PlacementResolver::kindOf(const ifc::Entity& e) {
  // An instance's type name is the schema's own text: its address stands for the type.
  const auto [it, fresh] = kinds_.try_emplace(e.type().data(), 0);
  if (fresh)
    it->second = (e.is_a("IfcLocalPlacement") ? kLocal : 0) |
                 (e.is_a("IfcAxis2Placement3D") ? k3D : 0) |
                 (e.is_a("IfcAxis2Placement2D") ? k2D : 0);
  return it->second;
}

}  // namespace structifc
