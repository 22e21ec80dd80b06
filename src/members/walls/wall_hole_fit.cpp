/*
 * Lays the wall's elevation and its holes out in one plane, x running along the wall from end 1
 * and y being elevation, and has fitOpenings measure them. The fits then drive the messages and go
 * back to the caller. Nothing is cut here, so the hole positions must agree with those used to
 * build the openings.
 */
#include "members/walls/wall_hole_fit.hpp"

#include <cmath>
#include <string>

#include "core/errors.hpp"
#include "core/messages.hpp"
#include "geometry/opening_fit.hpp"

namespace structifc {
namespace {

// Rounding at the wall's edges is no opening outside it.
constexpr double kAreaTolerance = 1e-6;

// Where along the wall the hole starts, as the opening operation places it.
double startAlong(double code, double length, double width) {
  // The exact codes come first, so an offset of exactly 1 from either end cannot be expressed.
  // With length 5000, width 900 and code -300 the start is 3800, and the hole ends at 4700, 300
  // short of end 2.
  if (code == 1.0) return 0.0;
  if (code == 0.0) return length / 2.0 - width / 2.0;
  if (code == -1.0) return length - width;
  if (code > 0.0) return code;
  return length - width + code;
}

std::string percent(double part, double whole) {
  return formatReal(std::round(1000.0 * part / whole) / 10.0) + "%";
}

}  // namespace

std::vector<OpeningFit> fitWallHoles(const WallRecord& wall, const WallHeights& heights,
                                     const std::vector<WallHoleRecord>& holes) {
  const WallPlan& plan = wall.plan;
  const double length = std::hypot(plan.x2 - plan.x1, plan.y2 - plan.y1);
  if (length == 0.0)
    throw GeometryError("wall " + text(plan.id) + ": its ends coincide at (" + formatReal(plan.x1) +
                        ", " + formatReal(plan.y1) + ")");
  // Stays empty for an arc wall, which leaves fitOpenings no outline to compare the holes with.
  FaceRing face;
  if (!wall.arc)
    face = {{0.0, wall.base},
            {length, wall.base},
            {length, wall.base + heights.height2},
            {0.0, wall.base + heights.height1}};
  std::vector<FaceRing> rings;
  rings.reserve(holes.size());
  for (const WallHoleRecord& h : holes) {
    const double s = startAlong(h.placement, length, h.width);
    rings.push_back({{s, h.hDiff},
                     {s + h.width, h.hDiff},
                     {s + h.width, h.hDiff + h.height},
                     {s, h.hDiff + h.height}});
  }
  std::vector<OpeningFit> fits = fitOpenings(face, rings, kAreaTolerance);
  const std::string host = "wall " + text(plan.id);
  // Fits, rings and holes share one index, so their order must not change.
  for (std::size_t i = 0; i < fits.size(); ++i) {
    const OpeningFit& f = fits[i];
    const std::string hole = holeLabel(plan.id, i);
    if (f.inside == 0)
      message(hole + " lies wholly outside " + host + " (from " + formatReal(rings[i][0].x) +
              " to " + formatReal(rings[i][1].x) + " along it, " + formatReal(rings[i][0].y) +
              " to " + formatReal(rings[i][2].y) + " up): not cut");
    else if (f.inside < f.area)
      message(hole + " reaches outside " + host + " (" + percent(f.area - f.inside, f.area) +
              " of it): cut as given, the wall's net quantities take out only the part within");
    // Tests that an overlap is present, not its index, so one with the first hole counts too. A
    // hole left uncut is not reported.
    if (f.overlaps && f.inside > 0)
      message(hole + " overlaps " + holeLabel(plan.id, *f.overlaps) +
              ": the wall's net quantities take out the overlap once");
  }
  return fits;
}

}  // namespace structifc
