#include "members/slabs/plan_polygon.hpp"

#include <geos_c.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/errors.hpp"

namespace structifc {

namespace {

// Each polygon has its own reentrant context, so tests on different threads never share
// GEOS state.
void collectError(const char* message, void* userdata) {
  *static_cast<std::string*>(userdata) = message;
}

// The sign of the cross product (b - a) x (c - b), or 0 where rounding could have decided
// it. The bound is the one for the fast orientation test of exact-arithmetic predicates,
// rounded up; below the floor the products may have lost bits to underflow.
int turn(const PlanPoint& a, const PlanPoint& b, const PlanPoint& c) {
  constexpr double kRelativeError = 4e-16;  // (3 + 16 eps) eps, eps = 2^-53, is 3.3e-16
  constexpr double kFloor = 1e-280;
  const double left = (b.x - a.x) * (c.y - b.y);
  const double right = (b.y - a.y) * (c.x - b.x);
  const double sum = std::abs(left) + std::abs(right);
  const double det = left - right;
  if (!(sum > kFloor) || !(std::abs(det) > kRelativeError * sum)) return 0;
  return det > 0 ? 1 : -1;
}

}  // namespace

bool surelyConvex(const std::vector<PlanPoint>& ring) {
  const std::size_t n = ring.size();
  if (n < 3) return false;
  for (const PlanPoint& p : ring)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  const int side = turn(ring[n - 1], ring[0], ring[1]);
  if (side == 0) return false;
  // With every turn to one side the edges' direction keeps rotating one way; it turns once
  // in all exactly when the sign of the edges' y extent changes twice around the ring (the
  // sign of a difference is exact; level edges are skipped).
  int changes = 0, lastSign = 0, firstSign = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const PlanPoint& a = ring[i];
    const PlanPoint& b = ring[(i + 1) % n];
    if (turn(a, b, ring[(i + 2) % n]) != side) return false;
    const int sign = b.y > a.y ? 1 : b.y < a.y ? -1 : 0;
    if (sign == 0) continue;
    if (firstSign == 0) firstSign = sign;
    if (lastSign != 0 && sign != lastSign) ++changes;
    lastSign = sign;
  }
  if (lastSign != firstSign) ++changes;
  return changes == 2;
}

struct PlanPolygon::Impl {
  GEOSContextHandle_t ctx = nullptr;
  GEOSGeometry* polygon = nullptr;
  const GEOSPreparedGeometry* prepared = nullptr;
  std::string error;

  [[noreturn]] void fail(const char* what) const {
    throw GeometryError(std::string("plan polygon: ") + what +
                        (error.empty() ? std::string() : ": " + error));
  }

  ~Impl() {
    if (!ctx) return;
    if (prepared) GEOSPreparedGeom_destroy_r(ctx, prepared);
    if (polygon) GEOSGeom_destroy_r(ctx, polygon);
    GEOS_finish_r(ctx);
  }
};

PlanPolygon::PlanPolygon(const std::vector<PlanPoint>& ring) : impl_(std::make_unique<Impl>()) {
  constexpr std::size_t kMinRing = 3;
  if (ring.size() < kMinRing) return;

  Impl& m = *impl_;
  m.ctx = GEOS_init_r();
  if (!m.ctx) m.fail("cannot start the geometry library");
  GEOSContext_setErrorMessageHandler_r(m.ctx, collectError, &m.error);

  const auto n = static_cast<unsigned>(ring.size());
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(m.ctx, n + 1, 2);
  if (!seq) m.fail("cannot make the ring");
  for (unsigned i = 0; i <= n; ++i) {
    const PlanPoint& p = ring[i % n];
    if (!GEOSCoordSeq_setXY_r(m.ctx, seq, i, p.x, p.y)) {
      GEOSCoordSeq_destroy_r(m.ctx, seq);
      m.fail("cannot make the ring");
    }
  }
  GEOSGeometry* shell = GEOSGeom_createLinearRing_r(m.ctx, seq);  // takes seq
  if (!shell) m.fail("cannot make the ring");
  m.polygon = GEOSGeom_createPolygon_r(m.ctx, shell, nullptr, 0);  // takes shell
  if (!m.polygon) m.fail("cannot make the polygon");
  // A prepared polygon locates points by ray crossing, which also works for rings that
  // cross themselves (the plain predicate would need a valid polygon).
  m.prepared = GEOSPrepare_r(m.ctx, m.polygon);
  if (!m.prepared) m.fail("cannot prepare the polygon");
}

PlanPolygon::~PlanPolygon() = default;

bool PlanPolygon::containsStrictly(const PlanPoint& p) const {
  const Impl& m = *impl_;
  if (!m.prepared) return false;
  GEOSGeometry* point = GEOSGeom_createPointFromXY_r(m.ctx, p.x, p.y);
  if (!point) m.fail("cannot make the point");
  const char inside = GEOSPreparedContains_r(m.ctx, m.prepared, point);
  GEOSGeom_destroy_r(m.ctx, point);
  if (inside == 2) m.fail("containment test failed");
  return inside == 1;
}

std::optional<PlanPoint> PlanPolygon::selfIntersection() const {
  const Impl& m = *impl_;
  if (!m.polygon) return std::nullopt;
  char* reason = nullptr;
  GEOSGeometry* location = nullptr;
  const char valid = GEOSisValidDetail_r(m.ctx, m.polygon, 0, &reason, &location);
  // "Self-intersection" and "Ring Self-intersection" are the crossings and touchings.
  const bool crossing = reason && std::strstr(reason, "elf-intersection") != nullptr;
  if (reason) GEOSFree_r(m.ctx, reason);
  if (valid == 2) {
    if (location) GEOSGeom_destroy_r(m.ctx, location);
    m.fail("validity test failed");
  }
  if (valid == 1 || !crossing) {
    if (location) GEOSGeom_destroy_r(m.ctx, location);
    return std::nullopt;
  }
  PlanPoint at;
  if (location) {
    GEOSGeomGetX_r(m.ctx, location, &at.x);
    GEOSGeomGetY_r(m.ctx, location, &at.y);
    GEOSGeom_destroy_r(m.ctx, location);
  }
  return at;
}

}  // namespace structifc
