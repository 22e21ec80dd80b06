/*
 * Builds a floor slab element whose plan outline mixes straight pieces and circular arcs. The
 * pieces are first put in order, then each becomes one segment of a composite curve, which bounds
 * the profile that is given the panel's thickness. Points are validated as they are read, and
 * errors name the piece by its place in the sorted outline, not in the input. A folded panel also
 * passes its cut and union solids to the element's creation.
 */
#include "members/slabs/curved_slab.hpp"

#include <array>
#include <cstddef>
#include <numbers>
#include <string>

#include "core/errors.hpp"
#include "geometry/vector.hpp"
#include "ifc/attr.hpp"
#include "ifc/builders.hpp"
#include "members/slabs/slab_solids.hpp"
#include "sections/grid.hpp"

namespace structifc {

namespace {

// Where a fault in the ordered outline lies: "outline piece 3".
std::string where(std::size_t piece) {
  return "outline piece " + std::to_string(piece);
}

// Point i of an outline piece, in plan.
Vector planPoint(const Value& item, std::size_t i, std::size_t at) {
  // The checks run from the outside in: the piece is a list, it has point i, the point has two
  // entries, and both are numbers. The reads at the end depend on all of them.
  if (!item.is_list())
    throw TypeError(where(at) + ": expected a list of points, got " + kindName(item.kind()) + " " +
                    text(item));
  if (i >= item.size())
    throw IndexError(where(at) + ": point " + std::to_string(i) + " missing, the piece has " +
                     std::to_string(item.size()));
  const Value& p = item[i];
  if (!p.is_list() || p.size() < 2)
    throw IndexError(where(at) + ": point " + std::to_string(i) + " " + text(p) +
                     " has no x and y");
  for (std::size_t k = 0; k < 2; ++k)
    if (!p[k].is_number())
      throw TypeError(where(at) + ": point " + std::to_string(i) + " " + text(p) +
                      ": coordinate is not a number");
  return {p[0].as_real(), p[1].as_real(), 0.0};
}

// Profile outlines must be 2-D, so the points and circle placements carry x and y only.
ifc::Entity point2d(ifc::File& ifcfile, const Vector& p) {
  return ifcfile.create("IfcCartesianPoint", {std::array<double, 2>{p.x, p.y}});
}

// The counter-clockwise polar angle of d from +X, in degrees in [0, 360).
double polarDegrees(const Vector& d) {
  double a = DraftVecUtils::angle(Vector(1, 0, 0), d) * 180.0 / std::numbers::pi;
  // The signed angle is negative below the X axis: direction (0, -1) gives -90, which becomes 270.
  if (a < 0) a += 360.0;
  return a;
}

ifc::Entity straightSegment(ifc::File& ifcfile, const Value& item, std::size_t at) {
  // Both points are read before any entity is created, so a faulty piece adds nothing of its own
  // to the file.
  const Vector a = planPoint(item, 0, at);
  const Vector b = planPoint(item, 1, at);
  const ifc::Entity pa = point2d(ifcfile, a);
  const ifc::Entity pb = point2d(ifcfile, b);
  const ifc::Entity polyline = ifcfile.create("IfcPolyline", {std::vector<ifc::Entity>{pa, pb}});
  return ifcfile.create("IfcCompositeCurveSegment", {"CONTINUOUS", true, polyline});
}

ifc::Entity arcSegment(ifc::File& ifcfile, const Value& item, std::size_t at) {
  const Vector c = planPoint(item, 0, at);
  const Vector s = planPoint(item, 1, at);
  const Vector e = planPoint(item, 2, at);
  // The radius comes from the start point alone; the end point gives only a direction. With centre
  // (0, 0), start (5, 0) and end (0, 7), the arc stops at (0, 5).
  const double r = (c - s).Length();
  if (r == 0.0)
    throw GeometryError(where(at) + ": the arc starts on its centre " + text(item[0]) +
                        ", a circle of no radius");
  const ifc::Entity trimmed = ifcfile.create("IfcTrimmedCurve");
  const ifc::Entity centre = point2d(ifcfile, c);
  const ifc::Entity placement = ifcfile.create("IfcAxis2Placement2D", {centre});
  const ifc::Entity circle = ifcfile.create("IfcCircle", {placement, r});
  trimmed.set("BasisCurve", circle);
  // Both trims are angles on the circle in degrees, measured from the +X direction since the
  // placement has no axis of its own.
  trimmed.set("Trim1", ifc::List{ifcfile.typed("IfcParameterValue", polarDegrees(s - c))});
  trimmed.set("Trim2", ifc::List{ifcfile.typed("IfcParameterValue", polarDegrees(e - c))});
  // The arc runs the short way from start to end; clockwise runs against the circle.
  const bool counterClockwise = !((s - c).cross(e - c).z < 0);
  // With the centre at the origin and the start at (1, 0), an end at (0, 1) gives a cross product
  // of 1 and a counter-clockwise quarter. An end at (0, -1) gives -1, so the curve runs clockwise
  // from 0 to 270 degrees, again a quarter. A half circle gives 0 and counts as counter-clockwise.
  trimmed.set("SenseAgreement", counterClockwise);
  trimmed.set("MasterRepresentation", "PARAMETER");
  return ifcfile.create("IfcCompositeCurveSegment", {"CONTINUOUS", true, trimmed});
}

}  // namespace

Elements createCurvedSlab(ifc::File& ifcfile, const Value& cords, const SlabPanel& panel) {
  const Value pieces = Grid::sortCords(cords);
  std::vector<ifc::Entity> segments;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Value& item = pieces[i];
    // Anything but a list of two goes to arcSegment, where planPoint reports a piece that is no
    // list or has too few points.
    const bool straight = item.is_list() && item.size() == 2;
    segments.push_back(straight ? straightSegment(ifcfile, item, i) : arcSegment(ifcfile, item, i));
  }
  const ifc::Entity outline = ifcfile.create("IfcCompositeCurve", {segments, false});
  const ifc::Entity profile = ifcfile.create("IfcArbitraryClosedProfileDef", {"AREA"});
  profile.set("OuterCurve", outline);

  // Must come before vz[0] is read for the level. With thickness 120, floorHeight 3000 and vz[0]
  // -50, the position is at 2830 and the top face at 2950.
  if (panel.vz.empty()) throw IndexError("no z offset for the first vertex");
  // Flat at the level of the first vertex, with the top face there.
  Vector pos(0, 0, -panel.thickness + panel.floorHeight + panel.vz[0]);

  // A panel that is not folded leaves these options at their defaults, without cut or union.
  StraightOptions options;
  if (panel.folded()) {
    const BooleanSolids solids = createBooleanSolids(ifcfile, panel.props, panel.thickness,
                                                     panel.floorHeight, panel.vz[0], {}, "");
    options.cut = solids.cut;
    options.union_ = solids.union_;
  }
  const ifc::Entity element = CreateStraightStructure(
      ifcfile, panel.slabType, panel.name(), profile, panel.thickness, pos,
      std::array<double, 3>{0.0, 0.0, 1.0}, std::array<double, 3>{1.0, 0.0, 0.0}, options);
  if (panel.folded()) element.set("Description", kFoldedSlabDescription);
  return {element};
}

}  // namespace structifc
