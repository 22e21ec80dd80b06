#include "geometry/opening_fit.hpp"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/errors.hpp"

namespace structifc {
namespace {

void collectError(const char* message, void* userdata) {
  *static_cast<std::string*>(userdata) = message;
}

// One reentrant GEOS context and the geometries made in it, freed together.
class Geos {
 public:
  Geos() : ctx_(GEOS_init_r()) {
    if (!ctx_) throw GeometryError("openings: cannot start the geometry library");
    GEOSContext_setErrorMessageHandler_r(ctx_, collectError, &error_);
  }
  ~Geos() {
    for (GEOSGeometry* g : owned_) GEOSGeom_destroy_r(ctx_, g);
    GEOS_finish_r(ctx_);
  }
  Geos(const Geos&) = delete;
  Geos& operator=(const Geos&) = delete;

  [[noreturn]] void fail(const char* what) const {
    throw GeometryError(std::string("openings: ") + what +
                        (error_.empty() ? std::string() : ": " + error_));
  }

  GEOSGeometry* keep(GEOSGeometry* g) {
    if (!g) fail("the geometry library failed");
    owned_.push_back(g);
    return g;
  }

  GEOSGeometry* polygon(const FaceRing& ring) {
    const auto n = static_cast<unsigned>(ring.size());
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx_, n + 1, 2);
    if (!seq) fail("cannot make a ring");
    for (unsigned i = 0; i <= n; ++i)
      GEOSCoordSeq_setXY_r(ctx_, seq, i, ring[i % n].x, ring[i % n].y);
    GEOSGeometry* shell = GEOSGeom_createLinearRing_r(ctx_, seq);
    if (!shell) fail("cannot make a ring");
    return keep(GEOSGeom_createPolygon_r(ctx_, shell, nullptr, 0));
  }

  double area(const GEOSGeometry* g) const {
    double a = 0;
    if (!GEOSArea_r(ctx_, g, &a)) fail("cannot measure an area");
    return a;
  }

  GEOSGeometry* intersection(const GEOSGeometry* a, const GEOSGeometry* b) {
    return keep(GEOSIntersection_r(ctx_, a, b));
  }
  GEOSGeometry* unite(const GEOSGeometry* a, const GEOSGeometry* b) {
    return keep(GEOSUnion_r(ctx_, a, b));
  }

  GEOSContextHandle_t ctx() const { return ctx_; }

 private:
  GEOSContextHandle_t ctx_;
  std::string error_;
  std::vector<GEOSGeometry*> owned_;
};

double ringArea(const FaceRing& r) {
  double twice = 0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const FacePoint& a = r[i];
    const FacePoint& b = r[(i + 1) % r.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::abs(twice) / 2;
}

struct Box {
  double xLo, yLo, xHi, yHi;
  bool meets(const Box& o) const {
    return xLo < o.xHi && o.xLo < xHi && yLo < o.yHi && o.yLo < yHi;
  }
};

Box boxOf(const FaceRing& r) {
  Box b{r[0].x, r[0].y, r[0].x, r[0].y};
  for (const FacePoint& p : r) {
    b.xLo = std::min(b.xLo, p.x), b.yLo = std::min(b.yLo, p.y);
    b.xHi = std::max(b.xHi, p.x), b.yHi = std::max(b.yHi, p.y);
  }
  return b;
}

}  // namespace

std::vector<OpeningFit> fitOpenings(const FaceRing& host, const std::vector<FaceRing>& openings,
                                    double tolerance) {
  std::vector<OpeningFit> fits(openings.size());
  if (openings.empty()) return fits;
  Geos g;
  const bool hasHost = host.size() >= 3;
  GEOSGeometry* hostShape = hasHost ? g.polygon(host) : nullptr;
  const GEOSPreparedGeometry* prepared = hostShape ? GEOSPrepare_r(g.ctx(), hostShape) : nullptr;
  if (hostShape && !prepared) g.fail("cannot prepare the host");
  struct Prepared {
    const GEOSPreparedGeometry* p;
    GEOSContextHandle_t ctx;
    ~Prepared() {
      if (p) GEOSPreparedGeom_destroy_r(ctx, p);
    }
  } hold{prepared, g.ctx()};

  std::vector<GEOSGeometry*> within(openings.size(), nullptr);
  std::vector<Box> boxes(openings.size());
  for (std::size_t i = 0; i < openings.size(); ++i) {
    OpeningFit& f = fits[i];
    if (openings[i].size() < 3) continue;
    boxes[i] = boxOf(openings[i]);
    f.area = ringArea(openings[i]);
    GEOSGeometry* shape = g.polygon(openings[i]);
    if (!prepared) {
      within[i] = shape;
      f.inside = f.area;
      continue;
    }
    const char contained = GEOSPreparedContains_r(g.ctx(), prepared, shape);
    if (contained == 2) g.fail("cannot place an opening in its host");
    if (contained == 1) {
      within[i] = shape;
      f.inside = f.area;
    } else {
      within[i] = g.intersection(shape, hostShape);
      f.inside = std::min(f.area, g.area(within[i]));
    }
    if (f.inside <= tolerance * f.area) f.inside = 0;
    if (f.area - f.inside <= tolerance * f.area) f.inside = f.area;
  }

  // Each opening against the earlier ones whose boxes meet its own, by the boxes' left edges.
  std::vector<std::size_t> order(openings.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return boxes[a].xLo < boxes[b].xLo; });
  std::vector<std::vector<std::size_t>> earlier(openings.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::size_t i = order[k];
    if (!within[i]) continue;
    for (std::size_t m = k + 1; m < order.size() && boxes[order[m]].xLo < boxes[i].xHi; ++m) {
      const std::size_t j = order[m];
      if (!within[j] || !boxes[i].meets(boxes[j])) continue;
      earlier[std::max(i, j)].push_back(std::min(i, j));
    }
  }
  for (std::size_t i = 0; i < openings.size(); ++i) {
    OpeningFit& f = fits[i];
    f.removed = f.inside;
    if (f.inside == 0 || earlier[i].empty()) continue;
    std::sort(earlier[i].begin(), earlier[i].end());
    GEOSGeometry* before = nullptr;
    for (const std::size_t j : earlier[i]) {
      if (fits[j].inside == 0) continue;
      const double shared = g.area(g.intersection(within[i], within[j]));
      if (shared <= tolerance * std::min(f.area, fits[j].area)) continue;
      if (!f.overlaps) f.overlaps = j;
      before = before ? g.unite(before, within[j]) : within[j];
    }
    if (before) f.removed = std::max(0.0, f.inside - g.area(g.intersection(within[i], before)));
    if (f.removed <= tolerance * f.area) f.removed = 0;
  }
  return fits;
}

}  // namespace structifc
