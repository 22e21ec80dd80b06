#include "ifc/solid_volume.hpp"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "ifc/attr.hpp"
#include "ifc/file.hpp"
#include "ifc/profile_outline.hpp"
#include "ifc/stored_attr.hpp"

namespace structifc::ifc {

namespace {

using namespace outline;

struct V3 {
  double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(V3 a, double k) {
  return {a.x * k, a.y * k, a.z * k};
}
double dot(V3 a, V3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double norm(V3 a) {
  return std::sqrt(dot(a, a));
}

std::optional<V3> unit(V3 a) {
  const double n = norm(a);
  if (!(n > 0) || !std::isfinite(n)) return std::nullopt;
  return a * (1 / n);
}

V3 v3(const std::vector<double>& c) {
  return {c.size() > 0 ? c[0] : 0.0, c.size() > 1 ? c[1] : 0.0, c.size() > 2 ? c[2] : 0.0};
}

// An IfcAxis2Placement3D: where its local x, y and z point in its parent's coordinates.
struct Place3 {
  V3 o, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  V3 point(double u, double v, double w = 0) const { return o + x * u + y * v + z * w; }
  V3 direction(V3 d) const { return x * d.x + y * d.y + z * d.z; }
};

std::optional<Place3> place3(const Attr& placement) {
  Place3 p;
  if (placement.is_unset()) return p;
  const Entity e = placement.as_entity();
  if (!e.is_a("IfcAxis2Placement3D")) return std::nullopt;
  p.o = v3(realsAt(refAt(e, "Location"), "Coordinates"));
  const Attr axis = e.get("Axis"), ref = e.get("RefDirection");
  const std::optional<V3> z =
      unit(axis.is_unset() ? V3{0, 0, 1} : v3(realsAt(axis.as_entity(), "DirectionRatios")));
  if (!z) return std::nullopt;
  V3 r = ref.is_unset() ? V3{1, 0, 0} : v3(realsAt(ref.as_entity(), "DirectionRatios"));
  if (ref.is_unset() && std::abs(dot(r, *z)) > 1 - 1e-12) r = {0, 0, 1};  // the schema's default
  const std::optional<V3> x = unit(r - *z * dot(r, *z));
  if (!x) return std::nullopt;
  p.z = *z, p.x = *x, p.y = cross(*z, *x);
  return p;
}

// The rings of a profile in the plane of its solid's Position, outer one counter-clockwise,
// holes clockwise.
std::optional<std::vector<Ring>> placedRings(const Entity& profile) {
  const Frame2 f =
      profile.is_a("IfcParameterizedProfileDef") ? frame2(profile.get("Position")) : Frame2{};
  const Dim num = [&](std::string_view name, double fallback) {
    return optReal(profile, name, fallback);
  };
  std::vector<Ring> rs;
  const std::string_view t = profile.type();
  if (t == "IfcCircleProfileDef" || t == "IfcCircleHollowProfileDef") {
    const double r = num("Radius", std::nan(""));
    rs.emplace_back();
    appendArc(rs.back(), Frame2{}, r, 0, 360, true);
    if (t == "IfcCircleHollowProfileDef") {
      rs.emplace_back();
      appendArc(rs.back(), Frame2{}, r - num("WallThickness", 0), 0, 360, true);
    }
  } else {
    try {
      rs = rings(profile, num);
    } catch (const SchemaError&) {
      return std::nullopt;
    }
  }
  for (std::size_t i = 0; i < rs.size(); ++i) {
    Ring& ring = rs[i];
    for (P2& p : ring) p = f.apply(p);
    // The sampled arcs close on their first point: a repeated point adds nothing.
    if (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y)
      ring.pop_back();
    for (const P2& p : ring)
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    if ((sums(ring).area < 0) == (i == 0)) std::reverse(ring.begin(), ring.end());
  }
  return rs;
}

struct Extrusion {
  Place3 position;
  V3 direction;  // unit, in the representation's coordinates
  double depth = 0;
  std::vector<Ring> rings;
};

std::optional<Extrusion> extrusionOf(const Entity& item) {
  if (!item.is_a("IfcExtrudedAreaSolid") || item.is_a("IfcExtrudedAreaSolidTapered"))
    return std::nullopt;
  Extrusion e;
  const std::optional<Place3> p = place3(item.get("Position"));
  if (!p) return std::nullopt;
  e.position = *p;
  const std::optional<V3> d =
      unit(p->direction(v3(realsAt(refAt(item, "ExtrudedDirection"), "DirectionRatios"))));
  if (!d) return std::nullopt;
  e.direction = *d;
  e.depth = realAt(item, "Depth");
  std::optional<std::vector<Ring>> rs = placedRings(refAt(item, "SweptArea"));
  if (!rs || rs->empty()) return std::nullopt;
  e.rings = std::move(*rs);
  return e;
}

// ------------------------------------------------------------------ clipped extrusions

struct Triangle {
  V3 a, b, c;
};
// A closed surface as oriented triangles: the volume it encloses is what the divergence
// theorem gives, whatever the order or overlap of its triangles.
using Mesh = std::vector<Triangle>;

double volumeOf(const Mesh& m) {
  if (m.empty()) return 0;
  const V3 r = m.front().a;  // near the solid, for precision
  double v = 0;
  for (const Triangle& t : m) v += dot(t.a - r, cross(t.b - r, t.c - r));
  return v / 6;
}

Mesh meshOf(const Extrusion& e) {
  Mesh m;
  const V3 lift = e.direction * e.depth;
  const V3 base = e.position.o, top = base + lift;
  for (const Ring& ring : e.rings)
    for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
      const V3 a = e.position.point(ring[i].x, ring[i].y);
      const V3 b = e.position.point(ring[(i + 1) % n].x, ring[(i + 1) % n].y);
      const V3 a2 = a + lift, b2 = b + lift;
      // The caps as fans from a point of their plane: their rings' edges bound them.
      m.push_back({base, b, a});
      m.push_back({top, a2, b2});
      m.push_back({a, b, b2});
      m.push_back({a, b2, a2});
    }
  if (volumeOf(m) < 0)
    for (Triangle& t : m) std::swap(t.b, t.c);
  return m;
}

// Keeps the part of the solid where dot(n, x) >= c, closing the cut with a fan over the
// cut's edges.
void clip(Mesh& m, V3 n, double c) {
  Mesh out;
  out.reserve(m.size());
  std::vector<std::pair<V3, V3>> cut;  // from where the boundary enters to where it leaves
  for (const Triangle& t : m) {
    const V3 v[3] = {t.a, t.b, t.c};
    const double d[3] = {dot(n, t.a) - c, dot(n, t.b) - c, dot(n, t.c) - c};
    const bool in[3] = {d[0] >= 0, d[1] >= 0, d[2] >= 0};
    if (in[0] && in[1] && in[2]) {
      out.push_back(t);
      continue;
    }
    if (!in[0] && !in[1] && !in[2]) continue;
    V3 poly[4];
    int k = 0;
    V3 leaves{}, enters{};
    for (int i = 0; i < 3; ++i) {
      const int j = (i + 1) % 3;
      if (in[i]) poly[k++] = v[i];
      if (in[i] != in[j]) {
        const V3 p = v[i] + (v[j] - v[i]) * (d[i] / (d[i] - d[j]));
        poly[k++] = p;
        (in[i] ? leaves : enters) = p;
      }
    }
    for (int i = 1; i + 1 < k; ++i) out.push_back({poly[0], poly[i], poly[i + 1]});
    cut.emplace_back(enters, leaves);
  }
  if (!cut.empty()) {
    V3 o{};
    for (const auto& [p, q] : cut) o = o + p + q;
    o = o * (0.5 / static_cast<double>(cut.size()));
    o = o - n * ((dot(n, o) - c) / dot(n, n));
    for (const auto& [p, q] : cut) out.push_back({o, p, q});
  }
  m = std::move(out);
}

// The part of space a half-space solid removes from what it is subtracted from, as the
// inequality dot(n, x) >= c of what stays; nullopt for a bounded half-space.
std::optional<std::pair<V3, double>> keptSide(const Entity& halfSpace) {
  if (!halfSpace.is_a("IfcHalfSpaceSolid") || halfSpace.is_a("IfcPolygonalBoundedHalfSpace"))
    return std::nullopt;
  const Entity surface = halfSpace.get("BaseSurface").as_entity();
  if (!surface.is_a("IfcPlane")) return std::nullopt;
  const std::optional<Place3> p = place3(surface.get("Position"));
  if (!p) return std::nullopt;
  // AgreementFlag true: the plane's normal points away from the half-space's material, so
  // what stays after the difference lies on the normal's side.
  const V3 n = halfSpace.get("AgreementFlag").as_bool() ? p->z : p->z * -1;
  return std::pair{n, dot(n, p->o)};
}

std::optional<Mesh> clippedMesh(const Entity& item) {
  if (const std::optional<Extrusion> e = extrusionOf(item)) return meshOf(*e);
  if (!item.is_a("IfcBooleanResult")) return std::nullopt;
  const std::string op = item.get("Operator").as_text();
  const Attr first = item.get("FirstOperand"), second = item.get("SecondOperand");
  if (first.kind() != Attr::Kind::Ref || second.kind() != Attr::Kind::Ref) return std::nullopt;
  if (op != "DIFFERENCE" && op != "INTERSECTION") return std::nullopt;
  const std::optional<std::pair<V3, double>> side = keptSide(second.as_entity());
  if (!side) return std::nullopt;
  std::optional<Mesh> m = clippedMesh(first.as_entity());
  if (!m) return std::nullopt;
  if (op == "DIFFERENCE")
    clip(*m, side->first, side->second);
  else
    clip(*m, side->first * -1, -side->second);
  return m;
}

// ------------------------------------------------------------ Booleans of prisms

// An extrusion along the common axis: its outline in the plane across the axis, and where
// along the axis it starts and ends.
struct Prism {
  std::vector<Ring> rings;
  double from = 0, to = 0;
};

// A Boolean tree over prisms: a leaf refers to a prism, an inner node combines two nodes.
struct Node {
  int prism = -1;
  char op = 0;  // 'U', 'D', 'I'
  int left = -1, right = -1;
};

class PrismTree {
 public:
  // The root's node, or -1 when the item is not a Boolean of extrusions along one axis.
  int add(const Entity& item) {
    if (const std::optional<Extrusion> e = extrusionOf(item)) return leaf(*e);
    if (!item.is_a("IfcBooleanResult")) return -1;
    const Attr first = item.get("FirstOperand"), second = item.get("SecondOperand");
    if (first.kind() != Attr::Kind::Ref || second.kind() != Attr::Kind::Ref) return -1;
    const std::string op = item.get("Operator").as_text();
    const char code = op == "UNION" ? 'U' : op == "DIFFERENCE" ? 'D' : 'I';
    const int l = add(first.as_entity());
    if (l < 0) return -1;
    const int r = add(second.as_entity());
    if (r < 0) return -1;
    nodes_.push_back({-1, code, l, r});
    return static_cast<int>(nodes_.size()) - 1;
  }

  const std::vector<Node>& nodes() const { return nodes_; }
  const std::vector<Prism>& prisms() const { return prisms_; }

 private:
  int leaf(const Extrusion& e) {
    // Slices across the axis are the outline itself only for a right prism.
    if (std::abs(dot(e.direction, e.position.z)) < 1 - 1e-9) return -1;
    if (!axis_) {
      axis_ = e.direction;
      u_ = e.position.x;
      v_ = cross(*axis_, u_);
    } else if (std::abs(dot(e.direction, *axis_)) < 1 - 1e-9) {
      return -1;
    }
    Prism p;
    for (const Ring& ring : e.rings) {
      Ring across;
      for (const P2& q : ring) {
        const V3 w = e.position.point(q.x, q.y);
        across.push_back({dot(w, u_), dot(w, *v_)});
      }
      p.rings.push_back(std::move(across));
    }
    const double s = dot(e.position.o, *axis_);
    const double t = s + e.depth * dot(e.direction, *axis_);
    p.from = std::min(s, t), p.to = std::max(s, t);
    prisms_.push_back(std::move(p));
    nodes_.push_back({static_cast<int>(prisms_.size()) - 1});
    return static_cast<int>(nodes_.size()) - 1;
  }

  std::optional<V3> axis_, v_;
  V3 u_;
  std::vector<Node> nodes_;
  std::vector<Prism> prisms_;
};

// The plane Booleans of one slice, in a GEOS context of its own (exports measure on several
// threads).
class SliceAreas {
 public:
  explicit SliceAreas(const PrismTree& tree) : tree_(tree), ctx_(GEOS_init_r()) {
    if (!ctx_) throw GeometryError("solid volume: cannot start the geometry library");
    for (const Prism& p : tree.prisms()) shapes_.push_back(polygon(p));
  }
  ~SliceAreas() {
    for (GEOSGeometry* g : shapes_)
      if (g) GEOSGeom_destroy_r(ctx_, g);
    GEOS_finish_r(ctx_);
  }
  SliceAreas(const SliceAreas&) = delete;
  SliceAreas& operator=(const SliceAreas&) = delete;

  // The area of the root's slice at `t` along the axis; nullopt when GEOS fails.
  std::optional<double> at(int root, double t) {
    GEOSGeometry* g = eval(root, t);
    if (!g) return std::nullopt;
    double area = 0;
    const bool ok = GEOSArea_r(ctx_, g, &area) == 1;
    GEOSGeom_destroy_r(ctx_, g);
    return ok ? std::optional<double>(area) : std::nullopt;
  }

 private:
  GEOSGeometry* ring(const Ring& r) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx_, static_cast<unsigned>(r.size() + 1), 2);
    if (!seq) return nullptr;
    for (std::size_t i = 0; i <= r.size(); ++i)
      GEOSCoordSeq_setXY_r(ctx_, seq, static_cast<unsigned>(i), r[i % r.size()].x,
                           r[i % r.size()].y);
    return GEOSGeom_createLinearRing_r(ctx_, seq);
  }

  GEOSGeometry* polygon(const Prism& p) {
    std::vector<GEOSGeometry*> holes;
    GEOSGeometry* shell = nullptr;
    for (std::size_t i = 0; i < p.rings.size(); ++i) {
      if (p.rings[i].size() < 3) continue;
      GEOSGeometry* r = ring(p.rings[i]);
      if (!r) continue;
      if (!shell && i == 0)
        shell = r;
      else
        holes.push_back(r);
    }
    if (!shell) {
      for (GEOSGeometry* h : holes) GEOSGeom_destroy_r(ctx_, h);
      return nullptr;
    }
    GEOSGeometry* poly =
        GEOSGeom_createPolygon_r(ctx_, shell, holes.data(), static_cast<unsigned>(holes.size()));
    if (poly && GEOSisValid_r(ctx_, poly) != 1) {
      GEOSGeometry* valid = GEOSMakeValid_r(ctx_, poly);
      GEOSGeom_destroy_r(ctx_, poly);
      poly = valid;
    }
    return poly;
  }

  GEOSGeometry* eval(int n, double t) {
    const Node& node = tree_.nodes()[n];
    if (node.prism >= 0) {
      const Prism& p = tree_.prisms()[node.prism];
      GEOSGeometry* shape = shapes_[node.prism];
      if (shape && p.from < t && t < p.to) return GEOSGeom_clone_r(ctx_, shape);
      return GEOSGeom_createEmptyPolygon_r(ctx_);
    }
    GEOSGeometry* l = eval(node.left, t);
    if (!l) return nullptr;
    GEOSGeometry* r = eval(node.right, t);
    if (!r) {
      GEOSGeom_destroy_r(ctx_, l);
      return nullptr;
    }
    GEOSGeometry* out = node.op == 'U'   ? GEOSUnion_r(ctx_, l, r)
                        : node.op == 'D' ? GEOSDifference_r(ctx_, l, r)
                                         : GEOSIntersection_r(ctx_, l, r);
    GEOSGeom_destroy_r(ctx_, l);
    GEOSGeom_destroy_r(ctx_, r);
    return out;
  }

  const PrismTree& tree_;
  GEOSContextHandle_t ctx_;
  std::vector<GEOSGeometry*> shapes_;
};

std::optional<double> prismVolume(const Entity& item) {
  PrismTree tree;
  const int root = tree.add(item);
  if (root < 0) return std::nullopt;
  std::vector<double> ends;
  for (const Prism& p : tree.prisms()) ends.insert(ends.end(), {p.from, p.to});
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
  SliceAreas slices(tree);
  double volume = 0;
  for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
    const std::optional<double> a = slices.at(root, (ends[i] + ends[i + 1]) / 2);
    if (!a) return std::nullopt;
    volume += *a * (ends[i + 1] - ends[i]);
  }
  return volume;
}

}  // namespace

std::optional<double> solidVolume(const Entity& item) {
  if (!item) return std::nullopt;
  if (const std::optional<Mesh> m = clippedMesh(item)) {
    const double v = volumeOf(*m);
    if (std::isfinite(v)) return std::max(0.0, v);
    return std::nullopt;
  }
  const std::optional<double> v = prismVolume(item);
  if (v && std::isfinite(*v)) return *v;
  return std::nullopt;
}

}  // namespace structifc::ifc
