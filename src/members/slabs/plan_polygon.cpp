#include "members/slabs/plan_polygon.hpp"

#include <geos_c.h>

#include <string>

#include "core/errors.hpp"

namespace structifc {

namespace {

// Each polygon has its own reentrant context, so tests on different threads never share
// GEOS state.
void collectError(const char* message, void* userdata) {
  *static_cast<std::string*>(userdata) = message;
}

}  // namespace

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

}  // namespace structifc
