/*
 * Works out analysis lines for beams, columns and braces and analysis surfaces for walls and slab
 * panels, from decoded records and the storey they stand in. Eccentricity is never added to the
 * points: it is returned beside them as an offset. The functions share no state; beams and walls
 * use the same two plan-direction helpers, which return a default Vector for coincident points
 * instead of dividing by zero. Only the slab function throws a GeometryError of its own, when an
 * outline has too few corners or pieces.
 */
#include "export/analysis_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "core/errors.hpp"
#include "geometry/vector.hpp"
#include "members/columns/brace_frame.hpp"
#include "sections/grid.hpp"

namespace structifc {
namespace {

// The left of the plan direction a -> b, or nothing for a point.
Vector leftOf(const Vector& a, const Vector& b) {
  const Vector d(b.x - a.x, b.y - a.y, 0);
  const double l = std::hypot(d.x, d.y);
  // Turns the direction a quarter turn anticlockwise: from (0, 0) to (2000, 0) the left is (0, 1).
  return l > 0 ? Vector(-d.y / l, d.x / l, 0) : Vector();
}

// The unit direction in plan from the centre to p, whatever their levels. Multiplied by a positive
// eccentricity, it points away from the centre.
Vector outwardOf(const Vector& centre, const Vector& p) {
  const Vector d(p.x - centre.x, p.y - centre.y, 0);
  const double l = std::hypot(d.x, d.y);
  return l > 0 ? d / l : Vector();
}

}  // namespace

AnalysisLine beamLine(const BeamRecord& b, const FloorRecord& floor) {
  const double h = floor.storeyHeight;
  AnalysisLine line;
  // With a storey height of 3300, hDiff1 of -50 and zDiff1 of 0, end 1 lies at 3250.
  line.start = Vector(b.x1, b.y1, h + b.hDiff1.value + b.zDiff1.value);
  line.end = Vector(b.x2, b.y2, h + b.hDiff2.value + b.zDiff2.value);
  if (b.arc) {
    // The body of an arc beam is level at end 1: so is its line.
    line.end.z = line.start.z;
    // Takes the level of the start, so the whole arc lies in one horizontal plane. It must be set
    // before the offsets, which read it.
    line.centre = Vector(b.x0, b.y0, line.start.z);
    line.offset1 = outwardOf(*line.centre, line.start) * b.eccentricity;
    line.offset2 = outwardOf(*line.centre, line.end) * b.eccentricity;
  } else {
    // A positive eccentricity sets the body to the left of the direction from end 1 to end 2,
    // equally at both ends, so its axis stays parallel to the line in plan.
    line.offset1 = line.offset2 = leftOf(line.start, line.end) * b.eccentricity;
  }
  return line;
}

// Each end has a single level difference and no eccentricity is applied, so the offsets keep their
// defaults.
AnalysisLine subBeamLine(const SubBeamRecord& b, const FloorRecord& floor) {
  const double h = floor.storeyHeight;
  AnalysisLine line;
  line.start = Vector(b.x1, b.y1, h + b.hDiff1);
  line.end = Vector(b.x2, b.y2, h + b.hDiff2);
  return line;
}

AnalysisLine columnLine(const ColumnRecord& c, const FloorRecord& floor) {
  const double theta = c.rotation * std::numbers::pi / 180.0;
  // The section's axes turned in plan. At a rotation of 90 degrees vx is (0, 1) and vy is (-1, 0),
  // so an eccX of 100 alone moves the body by (0, 100).
  const Vector vx(std::cos(theta), std::sin(theta), 0), vy(-std::sin(theta), std::cos(theta), 0);
  AnalysisLine line;
  // The foot is measured from the storey's zero level, the top from the storey height.
  line.start = Vector(c.x, c.y, c.hDiffB);
  line.end = Vector(c.x, c.y, floor.storeyHeight + c.hDiff);
  line.axis = vy;
  line.offset1 = line.offset2 = vx * c.eccX + vy * c.eccY;
  return line;
}

AnalysisLine braceLine(const BraceRecord& b, const FloorRecord& floor) {
  // A value of exactly 1.0 stands for the top of the storey; any other value is itself the level.
  // With a storey height of 3000, 1.0 gives 3000 and 500 gives 500.
  const double h1 = b.hDiff1 == 1.0 ? floor.storeyHeight : b.hDiff1;
  const double h2 = b.hDiff2 == 1.0 ? floor.storeyHeight : b.hDiff2;
  AnalysisLine line;
  line.start = Vector(b.x1, b.y1, h1 + b.zDiff1);
  line.end = Vector(b.x2, b.y2, h2 + b.zDiff2);
  line.offset1 = Vector(b.eccX1, b.eccY1, 0);
  line.offset2 = Vector(b.eccX2, b.eccY2, 0);
  const Vector along = line.end - line.start;
  // A brace of zero length has no direction to normalise, so it keeps the default axis.
  if (along.Length() > 0) {
    // The body's profile: x along its reference direction, y square to it and the axis.
    const Vector u = unit(along);
    line.axis = unit(u.cross(unit(braceRefDirection(u, b.rotation * std::numbers::pi / 180.0))));
  }
  return line;
}

AnalysisSurface wallSurface(const WallRecord& w, const FloorRecord& floor) {
  const WallHeights heights = wallHeights(w, floor);
  const Vector a(w.plan.x1, w.plan.y1, w.base), b(w.plan.x2, w.plan.y2, w.base);
  AnalysisSurface s;
  s.thickness = w.plan.width;
  if (w.arc) {
    const Vector centre(w.x0, w.y0, w.base);
    // An arc wall fills only this member and leaves the list of faces empty, so a caller has to
    // look at both.
    s.arc = AnalysisArcFace{centre, a, b, heights.height1, heights.height2};
    // Concentric: the eccentricity is radial and differs along the arc; the middle's stands
    // for it.
    s.offset = outwardOf(centre, (a + b) * 0.5) * w.plan.ecc;
    return s;
  }
  // Corners run along the foot from a to b and back along the top. Each end has its own height, so
  // the top may slope.
  s.faces.push_back({{a, b, Vector(b.x, b.y, w.base + heights.height2),
                      Vector(a.x, a.y, w.base + heights.height1)}});
  s.offset = leftOf(a, b) * w.plan.ecc;
  return s;
}

namespace {

Vector planPoint(const Value& piece, std::size_t i, double z) {
  const Value& p = piece[i];
  return Vector(p[0].as_real(), p[1].as_real(), z);
}

// A piece with three entries is an arc. Anything that is not a list counts as having none, which
// sends the panel down the vertex path.
bool hasArc(const Value& cords) {
  if (!cords.is_list()) return false;
  for (std::size_t i = 0; i < cords.size(); ++i)
    if (cords[i].is_list() && cords[i].size() == 3) return true;
  return false;
}

}  // namespace

AnalysisSurface slabSurface(const SlabRecord& slab, const FloorRecord& floor, double thickness,
                            double tolerance, const Value& cords) {
  AnalysisSurface s;
  s.thickness = thickness;
  if (hasArc(cords)) {
    // The outline pieces carry only plan positions, so every corner takes this one level.
    const double z = floor.storeyHeight + (slab.vz.empty() ? 0.0 : slab.vz.front());
    const Value pieces = Grid::sortCords(cords);
    AnalysisFace f;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const Value& piece = pieces[i];
      const bool arc = piece.size() == 3;
      // An arc piece holds its centre first and its start second; a straight piece holds its start
      // first. Only starts are collected, since each side runs on to the next piece's corner.
      f.corners.push_back(planPoint(piece, arc ? 1 : 0, z));
      // Pushed for straight sides too, so that arcs[i] keeps matching the side that leaves
      // corners[i].
      f.arcs.push_back(arc ? std::optional<Vector>(planPoint(piece, 0, z)) : std::nullopt);
    }
    // Two pieces are enough here because arcs can enclose an area, as two half circles do; the
    // straight outline below needs three corners.
    if (f.corners.size() < 2)
      throw GeometryError("its outline has " + std::to_string(f.corners.size()) +
                          " pieces, a panel needs 2");
    s.faces.push_back(std::move(f));
    return s;
  }
  // The shortest list sets the count, so no index runs past the end of another.
  const std::size_t n = std::min({slab.vx.size(), slab.vy.size(), slab.vz.size()});
  std::vector<Vector> corners;
  corners.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vector p(slab.vx[i], slab.vy[i], floor.storeyHeight + slab.vz[i]);
    // A closing point repeating the first is no corner of its own.
    if (!corners.empty() && (p - corners.front()).Length() < tolerance && i + 1 == n) break;
    // Points closer than the tolerance to the last corner kept are merged into it, so no side has
    // almost no length. A square given as five points, the last repeating the first, ends up with
    // four corners.
    if (!corners.empty() && (p - corners.back()).Length() < tolerance) continue;
    corners.push_back(p);
  }
  if (corners.size() < 3)
    throw GeometryError("its outline has " + std::to_string(corners.size()) +
                        " distinct corners, a panel needs 3");
  // Planar unless a corner leaves the plane of the first three.
  const Vector normal = (corners[1] - corners[0]).cross(corners[2] - corners[0]);
  bool planar = true;
  if (normal.Length() > 0)
    for (std::size_t i = 3; i < corners.size() && planar; ++i)
      planar = std::abs(corners[i].distanceToPlane(corners[0], normal)) <= tolerance;
  // Only a warped quadrilateral is split; any other outline stays a single face.
  if (planar || corners.size() != 4) {
    s.faces.push_back({std::move(corners)});
  } else {
    // The two triangles share the diagonal from corner 0 to corner 2 and run round in the same
    // order as the outline.
    s.faces.push_back({{corners[0], corners[1], corners[2]}});
    s.faces.push_back({{corners[0], corners[2], corners[3]}});
  }
  return s;
}

}  // namespace structifc
