/*
 * Finds the corner points of a straight-edged panel in space and prepares them for extrusion.
 * panelOutline chooses the level of each vertex from the slab's own offsets, the grid or the
 * adjoining beams; panelNormal then derives an upward normal, and flattenOutline uses it to pull
 * nearly planar points onto one plane. When that fails for a four-sided panel, the caller splits
 * it and passes each triangle through adjustPoints.
 */
#include "members/slabs/slab_outline.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/messages.hpp"
#include "core/record_tables.hpp"
#include "sections/grid.hpp"

namespace structifc {

// Starts from the grid offset, raises it to the highest beam above zero, then lowers it to the
// deepest beam below zero. The lowering comes last, so it wins when both occur: grid 0 with beams
// 50 and -30 gives 50, then -30. Beams at exactly zero have no say.
double beamLevel(double gridOffset, const std::vector<Record>& adj_beams) {
  constexpr const FieldSpec& offset = tables::adjBeam["offset"];
  std::vector<double> above, below;
  for (std::size_t i = 0; i < adj_beams.size(); ++i) {
    const Record& entry = adj_beams[i];
    const Value* dzValue = offset.index < entry.size() ? &entry[offset.index] : nullptr;
    // Only an explicit none is skipped; a record too short for the field goes on to Fields.
    if (dzValue && dzValue->is_none()) continue;
    // The entry is labelled only when it fails: most are well formed.
    const double dz =
        dzValue && dzValue->is_number() && offset.range.holds(dzValue->as_real())
            ? dzValue->as_real()
            : Fields(entry, tables::adjBeam, "adjoining beam " + std::to_string(i)).number(offset);
    if (dz > 0) above.push_back(dz);
    if (dz < 0) below.push_back(dz);
  }
  double zz = gridOffset;
  if (!above.empty()) zz = std::max(zz, *std::max_element(above.begin(), above.end()));
  if (!below.empty()) zz = std::min(zz, *std::min_element(below.begin(), below.end()));
  return zz;
}

namespace {

/// The vertical offset (index 2) of every grid node.
std::vector<double> gridOffsets(const Value& grids) {
  std::vector<double> out;
  for (std::size_t i = 0; i < grids.size(); ++i) {
    const Value& node = grids[i];
    const auto where = [i] { return "grid node " + std::to_string(i); };
    if (!node.is_list() || node.size() < 3)
      throw IndexError(where() + " " + text(node) + ": no vertical offset (index 2)");
    if (!node[2].is_number())
      throw TypeError(where() + ": vertical offset " + text(node[2]) + " is not a number");
    out.push_back(node[2].as_real());
  }
  return out;
}

std::size_t countNonZero(std::span<const double> values) {
  return static_cast<std::size_t>(
      std::count_if(values.begin(), values.end(), [](double d) { return d != 0.0; }));
}

// True when the values are one value, as a set of them would have it: without building the
// set, which costs a node per value for every panel.
bool oneValue(std::span<const double> values) {
  // Empty must be false, although all_of would say true: panelOutline reads offsets.front() right
  // after a true answer.
  if (values.empty()) return false;
  const double first = values.front();
  return std::all_of(values.begin(), values.end(),
                     [first](double d) { return !(d < first) && !(first < d); });
}

}  // namespace

PanelOutline panelOutline(const SlabRecord& slab, const SlabPanel& panel, const Value& cords,
                          const std::vector<Record>& adj_beams) {
  PanelOutline out;
  panelOutline(slab, panel, cords, adj_beams, out);
  return out;
}

void panelOutline(const SlabRecord& slab, const SlabPanel& panel, const Value& cords,
                  const std::vector<Record>& adj_beams, PanelOutline& out) {
  const std::vector<double>& vx = slab.vx;
  const std::vector<double>& vy = slab.vy;
  const std::span<const double> vz = panel.vz;
  // The caller may reuse `out`, so the kind and points of the previous panel are reset first.
  out.kind = OutlineKind::Points;
  out.points.clear();
  // The count of vx is the measure: shorter lists are refused before they are indexed, longer ones
  // have their surplus ignored.
  const auto lengthCheck = [&](std::span<const double> list, const FieldSpec& field) {
    if (list.size() < vx.size())
      throw IndexError(Fields::where(field) + ": " + std::to_string(list.size()) + " values for " +
                       std::to_string(vx.size()) + " vertices");
  };
  lengthCheck(vy, tables::slab["vy"]);

  const auto atLevels = [&](const auto& level) {
    out.points.reserve(vx.size());
    for (std::size_t i = 0; i < vx.size(); ++i) out.points.emplace_back(vx[i], vy[i], level(i));
  };
  const auto ownLevels = [&] {
    lengthCheck(vz, tables::slab["vz"]);
    atLevels([&](std::size_t i) { return vz[i] + panel.floorHeight; });
  };

  // A level panel needs neither grid nor beams: offsets of -50 throughout on a floor height of
  // 3000 put every vertex at 2950.
  if (oneValue(vz)) return ownLevels();

  const bool noPieces = cords.is_none() || cords.size() == 0;
  if (noPieces) {
    out.kind = OutlineKind::NoPieces;
    return;
  }
  const std::vector<double> offsets = gridOffsets(Grid::sortGrids(cords));

  if (oneValue(offsets)) {
    const double zz = beamLevel(offsets.front(), adj_beams);
    return atLevels([&](std::size_t) { return zz + panel.floorHeight; });
  }
  // Only the number of non-zero offsets is compared, not their values or positions. Offsets {0, 0,
  // 300, 300} agree with grid offsets {0, 0, 250, 250} and keep the slab's own levels; {0, 0, 0,
  // 250} is a conflict.
  if (countNonZero(offsets) == countNonZero(vz)) return ownLevels();

  message("楼板" + text(panel.id) + "轮廓线顶点坐标与网格坐标冲突！");
  out.kind = OutlineKind::Conflict;
}

Vector panelNormal(const std::vector<Vector>& points) {
  // Edges closer than this to the first edge's line do not span the plane.
  constexpr double kCollinearTol = 0.01;
  if (points.size() < 3)
    throw IndexError("an outline of " + std::to_string(points.size()) + " points has no plane");
  const Vector a = points[1] - points[0];
  Vector b = points[2] - points[1];
  if (a.getAngle(b) < kCollinearTol) {
    // Walks along the edges until one leaves the first edge's line; `pp` is the start of the edge
    // being tried. For (0, 0), (1, 0), (2, 0), (2, 1) the edge to the last point is the first to
    // turn, and the normal points along z.
    Vector pp = points[2];
    for (std::size_t i = 3; i < points.size(); ++i) {
      b = points[i] - pp;
      if (a.getAngle(b) > kCollinearTol) break;
      pp = points[i];
    }
  }
  Vector v = a.cross(b);
  if (v.Length() == 0.0)
    throw GeometryError("the outline has no plane (its points repeat or lie on one line)");
  // Makes the result independent of the outline's winding. It is not of unit length;
  // createPolygonSlab scales it itself.
  if (v.dot(Vector(0, 0, 1)) < 0) v = -v;
  return v;
}

namespace {

std::string pointsText(const std::vector<Vector>& points) {
  std::string out = "[";
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i) out += ", ";
    out += "(" + formatReal(points[i].x) + ", " + formatReal(points[i].y) + ", " +
           formatReal(points[i].z) + ")";
  }
  return out + "]";
}

}  // namespace

bool flattenOutline(std::vector<Vector>& points, const Vector& v, const Value& panelId) {
  // Points this close to the plane are on it; points farther than the limit mean the
  // outline is not one plane at all.
  constexpr double kOnPlaneTol = 1e-6;
  constexpr double kProjectLimit = 10.0;
  // A copy, since the loop rewrites the points; the first point itself never moves. On false,
  // points before the one that failed may already have been projected.
  const Vector base = points.at(0);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const double dist = points[i].distanceToPlane(base, v);
    if (std::abs(dist) > kProjectLimit) {
      message("楼板" + text(panelId) + "未生成");
      message(pointsText(points));
      return false;
    }
    if (std::abs(dist) > kOnPlaneTol && dist < kProjectLimit)
      points[i] = points[i].projectToPlane(base, v);
  }
  return true;
}

OrientedPoints adjustPoints(const std::vector<Vector>& points) {
  if (points.size() < 3)
    throw IndexError("adjustPoints: " + std::to_string(points.size()) +
                     " points do not make a triangle");
  const Vector& p0 = points[0];
  const Vector& p1 = points[1];
  const Vector& p2 = points[2];
  // Reversing the order negates this cross product, so the points and the returned normal still
  // match. (0, 0), (0, 1), (1, 0) gives z = -1 and comes back as (1, 0), (0, 1), (0, 0) with z =
  // 1.
  const Vector v = (p1 - p0).cross(p2 - p0);
  if (v.dot(Vector(0, 0, 1)) > 0) return {v, points};
  return {-v, {p2, p1, p0}};
}

}  // namespace structifc
