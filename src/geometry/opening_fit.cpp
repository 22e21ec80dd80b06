/*
 * Measures with GEOS how much of each opening lies in the host and how much of that the earlier
 * openings have not yet taken. A first pass clips each opening to the host and records its shape,
 * box and inside area. A second pass, in input order, compares each clipped shape with the growing
 * union of its predecessors, so the order decides which of two overlapping openings loses area.
 * The Geos object owns the context and the kept shapes and must outlive all that is made in it.
 */
#include "geometry/opening_fit.hpp"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/errors.hpp"

namespace structifc {
namespace {

// Keeps only the latest message, which fail() appends to its own text.
void collectError(const char* message, void* userdata) {
  *static_cast<std::string*>(userdata) = message;
}

// One reentrant GEOS context and the geometries made in it, freed together.
class Geos {
 public:
  Geos() : ctx_(GEOS_init_r()) {
    if (!ctx_) throw GeometryError("openings: cannot start the geometry library");
    // GEOS holds the address of error_ from here on, so the object must stay where it is; the
    // deleted copy operations also rule out moving.
    GEOSContext_setErrorMessageHandler_r(ctx_, collectError, &error_);
  }
  ~Geos() {
    // The geometries go first, since destroying them needs the live context.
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
    // GEOS wants a closed ring, so the first point is repeated: four corners give five
    // coordinates, and i = 4 reads ring[0] again. An empty ring would divide by zero here;
    // fitOpenings passes at least three points.
    for (unsigned i = 0; i <= n; ++i)
      GEOSCoordSeq_setXY_r(ctx_, seq, i, ring[i % n].x, ring[i % n].y);
    GEOSGeometry* shell = GEOSGeom_createLinearRing_r(ctx_, seq);
    if (!shell) fail("cannot make a ring");
    // The ring took over the sequence and the polygon takes over the shell, so only the polygon is
    // kept for freeing.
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
  /// The area a and b share, without keeping their intersection.
  double sharedArea(const GEOSGeometry* a, const GEOSGeometry* b) {
    GEOSGeometry* both = GEOSIntersection_r(ctx_, a, b);
    if (!both) fail("the geometry library failed");
    double area = 0;
    const int ok = GEOSArea_r(ctx_, both, &area);
    // Freed before ok is tested, so that a failed measurement does not leak it.
    GEOSGeom_destroy_r(ctx_, both);
    if (!ok) fail("cannot measure an area");
    return area;
  }

  /// The union of `*total` and `more` in place of `*total`, which it frees when `owned` says
  /// it was made here (the first is one of the openings, owned by the context).
  void unite(GEOSGeometry*& total, bool& owned, const GEOSGeometry* more) {
    GEOSGeometry* both = GEOSUnion_r(ctx_, total, more);
    if (!both) fail("the geometry library failed");
    // The old union is freed only once the new one exists; if the union fails, the caller's
    // pointer still names a valid geometry.
    if (owned) GEOSGeom_destroy_r(ctx_, total);
    total = both;
    owned = true;
  }
  void release(GEOSGeometry* g, bool owned) {
    if (owned && g) GEOSGeom_destroy_r(ctx_, g);
  }

  GEOSContextHandle_t ctx() const { return ctx_; }

 private:
  GEOSContextHandle_t ctx_;
  std::string error_;
  std::vector<GEOSGeometry*> owned_;
};

// Shoelace formula; the absolute value makes either orientation work. Corners (0, 0), (4, 0), (4,
// 3), (0, 3) sum to 24, giving 12.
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
  // Strict comparisons: boxes that merely touch share no area and do not meet.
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
  // With fewer than three host points there is no host to clip to, and each opening counts as
  // wholly inside.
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
    // Leaves the shape null and the areas 0; the second pass skips it because inside is 0.
    if (openings[i].size() < 3) continue;
    boxes[i] = boxOf(openings[i]);
    f.area = ringArea(openings[i]);
    GEOSGeometry* shape = g.polygon(openings[i]);
    if (!prepared) {
      within[i] = shape;
      f.inside = f.area;
      continue;
    }
    // GEOS answers 1 for yes, 0 for no and 2 for an error. A contained opening is used whole,
    // which saves an intersection.
    const char contained = GEOSPreparedContains_r(g.ctx(), prepared, shape);
    if (contained == 2) g.fail("cannot place an opening in its host");
    if (contained == 1) {
      within[i] = shape;
      f.inside = f.area;
    } else {
      within[i] = g.intersection(shape, hostShape);
      f.inside = std::min(f.area, g.area(within[i]));
    }
    // Snaps near misses to none or all: with tolerance 0.001 and area 2 the margin is 0.002, so
    // 0.001 inside becomes 0 and 1.999 becomes 2.
    if (f.inside <= tolerance * f.area) f.inside = 0;
    if (f.area - f.inside <= tolerance * f.area) f.inside = f.area;
  }

  // What each opening shares with the union of the earlier ones is what they already took
  // out. The union grows one opening at a time (n unions, not one per pair), and only an
  // opening whose box meets the union's is intersected with it.
  GEOSGeometry* before = nullptr;
  // False while before is merely the first shape, which g already owns and would otherwise free a
  // second time.
  bool ownBefore = false;
  // Holds references, so it releases whatever union is current on return or when a GEOS call
  // throws.
  struct Release {
    Geos& g;
    GEOSGeometry*& geometry;
    bool& owned;
    ~Release() { g.release(geometry, owned); }
  } releaseBefore{g, before, ownBefore};
  Box beforeBox{};
  for (std::size_t i = 0; i < openings.size(); ++i) {
    OpeningFit& f = fits[i];
    f.removed = f.inside;
    if (f.inside == 0) continue;
    if (before && boxes[i].meets(beforeBox)) {
      const double shared = g.sharedArea(within[i], before);
      if (shared > tolerance * f.area) {
        // Two openings of area 2 sharing 0.5 give removed 2 and 1.5, together the 3.5 of their
        // union. The overlaps index can stay empty when the shared area is spread over several
        // earlier openings, each below the pair's limit.
        f.removed = std::max(0.0, f.inside - shared);
        // The first earlier opening it overlaps, for the message.
        for (std::size_t j = 0; j < i && !f.overlaps; ++j)
          if (fits[j].inside > 0 && boxes[i].meets(boxes[j]) &&
              g.sharedArea(within[i], within[j]) > tolerance * std::min(f.area, fits[j].area))
            f.overlaps = j;
      }
    }
    if (f.removed <= tolerance * f.area) f.removed = 0;
    if (!before) {
      before = within[i];
      beforeBox = boxes[i];
    } else {
      g.unite(before, ownBefore, within[i]);
      // Built from unclipped boxes, so it may be larger than the union; that costs at most a
      // needless intersection.
      beforeBox = {std::min(beforeBox.xLo, boxes[i].xLo), std::min(beforeBox.yLo, boxes[i].yLo),
                   std::max(beforeBox.xHi, boxes[i].xHi), std::max(beforeBox.yHi, boxes[i].yHi)};
    }
  }
  return fits;
}

}  // namespace structifc
