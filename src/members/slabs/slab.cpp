#include "members/slabs/slab.hpp"

#include <algorithm>
#include <string>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/floor_record.hpp"
#include "core/measure.hpp"
#include "core/messages.hpp"
#include "core/record_tables.hpp"
#include "ifc/builders.hpp"
#include "members/slabs/curved_slab.hpp"
#include "members/slabs/plan_polygon.hpp"
#include "members/slabs/slab_outline.hpp"
#include "members/slabs/slab_panel.hpp"
#include "members/slabs/slab_solids.hpp"
#include "members/slabs/slab_thickness.hpp"
#include "sections/sect.hpp"

namespace structifc {

namespace {

constexpr double kVirtualThickness = 10.0;

/// True when every outline piece is straight (two points); no pieces count as straight.
bool allStraight(const Value& cords) {
  if (cords.is_none()) return true;
  if (!cords.is_list()) throw TypeError("outline pieces " + text(cords) + " are not a list");
  for (std::size_t i = 0; i < cords.size(); ++i) {
    const Value& piece = cords[i];
    if (!piece.is_list())
      throw TypeError("outline piece " + std::to_string(i) + " " + text(piece) +
                      " is not a list of points");
    if (piece.size() != 2) return false;
  }
  return true;
}

/// One element from a planar outline with upward normal v_; `no` numbers a piece.
ifc::Entity createPolygonSlab(ifc::File& ifcfile, const SlabPanel& panel, const Vector& v_,
                              const std::vector<Vector>& points_, int no = 0) {
  std::string name = panel.name();
  if (no != 0) name += "_" + std::to_string(no);

  const ifc::Entity profile = Sect::Polygon_Section(ifcfile, v_, points_);
  Vector u = unit(v_);
  // The extrusion starts tk below the outline, so the outline lies in the top face.
  Vector pos = points_[0] - u * panel.thickness;

  BooleanSolids solids;
  if (panel.folded()) {
    if (panel.vz.empty()) throw IndexError("no z offset for the first vertex");
    solids = createBooleanSolids(ifcfile, panel.props, panel.thickness, panel.floorHeight,
                                 panel.vz[0], points_, "");
  }
  Vector refDirection = points_[1] - points_[0];
  const ifc::Entity element =
      CreateStraightStructure(ifcfile, panel.slabType, name, profile, panel.thickness, pos, u,
                              refDirection, {.cut = solids.cut, .union_ = solids.union_});
  if (panel.folded()) element.set("Description", kFoldedSlabDescription);
  return element;
}

// A bow-tie outline makes a profile that folds over itself: readers mesh it as two
// overlapping triangles, or not at all, and its area and volume mean nothing.
void refuseCrossing(const SlabRecord& slab) {
  thread_local std::vector<PlanPoint> ring;  // reused: every panel is asked
  ring.clear();
  const std::size_t n = std::min(slab.vx.size(), slab.vy.size());
  ring.reserve(n);
  for (std::size_t i = 0; i < n; ++i) ring.push_back({slab.vx[i], slab.vy[i]});
  // Most panels are rectangles: a convex ring is simple without asking the geometry library.
  if (surelyConvex(ring)) return;
  // Points on one line enclose nothing; the plane check says so in its own words.
  const auto offLine = [&](const PlanPoint& p) {
    const PlanPoint& a = ring[0];
    for (const PlanPoint& b : ring)
      if (!(b == a)) return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) != 0.0;
    return false;
  };
  if (std::none_of(ring.begin(), ring.end(), offLine)) return;
  if (const auto at = PlanPolygon(ring).selfIntersection())
    throw GeometryError(Fields::where(tables::slab["vx"]) + ", " +
                        Fields::where(tables::slab["vy"]) + ": the outline crosses itself at (" +
                        formatReal(at->x) + ", " + formatReal(at->y) + ")");
}

MemberOutcome buildPanel(ifc::File& ifcfile, const SlabRecord& slab, const FloorRecord& floor,
                         const Value& flr_tk, const Value& cords,
                         const std::vector<Record>& adj_beams,
                         const std::vector<Record>& slabProps) {
  if (!slab.hasVertices) return {.skipped = SkipReason::NoOutline};

  SlabPanel panel;
  panel.floorHeight = floor.storeyHeight;
  const Value tk = getSlabThick(slab, flr_tk);
  if (!tk.is_number())
    throw TypeError("thickness " + text(tk) +
                    " (the floor's default slab thickness) is not a number");
  panel.thickness = tk.as_real();
  // The thickness is the extrusion depth, which IFC wants positive.
  if (!positiveMeasure(panel.thickness))
    throw ValueError(Fields::where(tables::slab["thicknessCode"]) + ": " +
                     text(slab.thicknessText) + " gives the thickness " + text(tk) +
                     ", which is not positive");
  panel.slabType = panel.thickness != kVirtualThickness ? "Slab" : "VirtualElement";
  panel.id = slab.id;
  panel.vz = slab.vz;
  panel.props = slabProps;

  if (!allStraight(cords)) return {.elements = createCurvedSlab(ifcfile, cords, panel)};

  refuseCrossing(slab);
  thread_local PanelOutline outline;  // reused: its points keep their room
  panelOutline(slab, panel, cords, adj_beams, outline);
  if (outline.kind == OutlineKind::NoPieces) return {.skipped = SkipReason::NoOutline};
  if (outline.kind == OutlineKind::Conflict) return {.skipped = SkipReason::OutlineConflict};
  std::vector<Vector>& points = outline.points;

  const Vector v = panelNormal(points);
  if (flattenOutline(points, v, panel.id))
    return {.elements = {createPolygonSlab(ifcfile, panel, v, points)}};

  // A warped four-sided panel is two planar triangles.
  if (points.size() == 4) {
    message("按三角形生成");
    const OrientedPoints a = adjustPoints({points[0], points[1], points[2]});
    const OrientedPoints b = adjustPoints({points[0], points[2], points[3]});
    MemberOutcome out;
    out.elements.push_back(createPolygonSlab(ifcfile, panel, a.v, a.points, 1));
    out.elements.push_back(createPolygonSlab(ifcfile, panel, b.v, b.points, 2));
    return out;
  }
  return {.skipped = SkipReason::OutlineNotPlanar};
}

}  // namespace

MemberOutcome buildSlab(ifc::File& ifcfile, const SlabRecord& slab, const FloorRecord& floor,
                        const Value& flr_tk, const Value& cords,
                        const std::vector<Record>& adj_beams,
                        const std::vector<Record>& slabProps) {
  try {
    return buildPanel(ifcfile, slab, floor, flr_tk, cords, adj_beams, slabProps);
  } catch (Error& e) {
    e.within(slab.label);
    throw;
  }
}

std::optional<Elements> CreateSlab(ifc::File& ifcfile, const Record& slab, const Record& stdFlr,
                                   const Value& flr_tk, const Value& cords,
                                   const std::vector<Record>& adj_beams,
                                   const std::vector<Record>& slabProps) {
  const SlabRecord record = decodeSlab(slab);
  MemberOutcome out =
      buildSlab(ifcfile, record, decodeFloor(stdFlr), flr_tk, cords, adj_beams, slabProps);
  if (!out.skipped) return std::move(out.elements);
  if (*out.skipped == SkipReason::NoOutline) return Elements{};
  return std::nullopt;
}

}  // namespace structifc
