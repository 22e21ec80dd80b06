/*
 * Works in plan only: each decoded hole becomes a four-corner ring, the panel's vertices become
 * the outline, and fitOpenings compares them. Its results are read back by index, so hole, label
 * and fit at one index must belong together. Findings go out as messages; nothing is cut or
 * dropped here, the caller acts on the returned fits.
 */
#include "members/slabs/slab_hole_fit.hpp"

#include <cmath>
#include <numbers>

#include "core/errors.hpp"
#include "core/messages.hpp"

namespace structifc {
namespace {

// Rounding at the panel's edges is no opening outside it.
constexpr double kAreaTolerance = 1e-6;

std::string percent(double part, double whole) {
  return formatReal(std::round(1000.0 * part / whole) / 10.0) + "%";
}

}  // namespace

FaceRing slabHoleRing(const SlabHoleRecord& hole) {
  const double r = hole.rotation * std::numbers::pi / 180.0;
  const double cx = std::cos(r), sx = std::sin(r);
  // Along the turned x axis (cx, sx) and the turned y axis (-sx, cx).
  const auto at = [&](double u, double v) {
    // With rotation 90 this is (x0 - v, y0 + u): from (1000, 500), without eccentricity, a 200 x
    // 100 hole has the corners (1000, 500), (1000, 700), (900, 700), (900, 500). buildHolesInSlab
    // places the opening by the same formula, so the two must change together.
    return FacePoint{hole.x0 + cx * u - sx * v, hole.y0 + sx * u + cx * v};
  };
  const double u0 = hole.eccentricityX, v0 = hole.eccentricityY;
  return {at(u0, v0), at(u0 + hole.width, v0), at(u0 + hole.width, v0 + hole.depth),
          at(u0, v0 + hole.depth)};
}

std::vector<OpeningFit> fitSlabHoles(const SlabRecord& slab,
                                     const std::vector<SlabHoleRecord>& holes,
                                     const std::vector<std::string>& labels) {
  FaceRing outline;
  const std::size_t n = std::min(slab.vx.size(), slab.vy.size());
  // Fewer than three vertices leave the outline empty, and the holes are then compared only with
  // one another.
  if (n >= 3)
    for (std::size_t i = 0; i < n; ++i) outline.push_back({slab.vx[i], slab.vy[i]});
  std::vector<FaceRing> rings;
  rings.reserve(holes.size());
  for (const SlabHoleRecord& h : holes) rings.push_back(slabHoleRing(h));
  std::vector<OpeningFit> fits = fitOpenings(outline, rings, kAreaTolerance);
  const auto label = [&](std::size_t i) {
    return i < labels.size() ? labels[i] : slab.label + " hole";
  };
  for (std::size_t i = 0; i < fits.size(); ++i) {
    const OpeningFit& f = fits[i];
    if (f.inside == 0)
      message(label(i) + " lies wholly outside " + slab.label + ": not cut");
    else if (f.inside < f.area)
      message(label(i) + " reaches outside " + slab.label + " (" +
              percent(f.area - f.inside, f.area) +
              " of it): cut as given, the slab's net quantities take out only the part within");
    // A hole wholly outside is not cut, so its overlap is not reported.
    if (f.overlaps && f.inside > 0)
      message(label(i) + " overlaps " + label(*f.overlaps) +
              ": the slab's net quantities take out the overlap once");
  }
  return fits;
}

}  // namespace structifc
