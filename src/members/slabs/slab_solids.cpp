#include "members/slabs/slab_solids.hpp"

#include <cmath>

#include "core/errors.hpp"
#include "core/measure.hpp"
#include "core/value.hpp"
#include "geometry/vector.hpp"
#include "ifc/attr.hpp"
#include "members/slabs/drop_region.hpp"

namespace structifc {

ifc::Entity createSolid(ifc::File& ifcFile, const std::vector<PlanPoint>& verts, double z_diff,
                        double tk, const std::vector<Vector>& points) {
  const ifc::Config& config = ifcFile.config();
  const ifc::Entity origin = ifcFile.create("IfcCartesianPoint", {ifc::List{0.0, 0.0, z_diff}});
  const ifc::Entity placement = ifcFile.create("IfcAxis2Placement3D", {origin});
  placement.set("Axis", config.directionZ);
  placement.set("RefDirection", config.directionX);

  // The vertices relative to p0 in the plan frame whose x axis runs toward p1.
  const bool relative = !points.empty();
  double theta = 0.0;
  Vector p0;
  if (relative) {
    if (points.size() < 2)
      throw IndexError("folded slab solid: one reference point, the slab's x axis needs two");
    p0 = points[0];
    // The turn of the slab's x axis in plan: a rise along the first edge of a sloped slab
    // must not turn the region.
    const Vector d = points[1] - points[0];
    theta = -DraftVecUtils::angle(Vector(d.x, d.y, 0.0));
  }
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  std::vector<ifc::Entity> profilePoints;
  profilePoints.reserve(verts.size());
  for (const PlanPoint& v : verts) {
    double x1 = v.x, y1 = v.y;
    if (relative) {
      const double x0 = v.x - p0.x;
      const double y0 = v.y - p0.y;
      x1 = x0 * c + y0 * s;
      y1 = -x0 * s + y0 * c;
    }
    profilePoints.push_back(ifcFile.create("IfcCartesianPoint", {ifc::List{x1, y1}}));
  }
  const ifc::Entity polyline = ifcFile.create("IfcPolyline", {profilePoints});
  const ifc::Entity profile = ifcFile.create("IfcArbitraryClosedProfileDef", {"AREA"});
  profile.set("OuterCurve", polyline);

  const ifc::Entity solid = ifcFile.create("IfcExtrudedAreaSolid");
  solid.set("SweptArea", profile);
  solid.set("Position", placement);
  solid.set("ExtrudedDirection", config.directionZ);
  solid.set("Depth", tk);
  return solid;
}

namespace {

BooleanSolids booleanSolids(ifc::File& ifcfile, std::span<const Record> slabProps, double tk,
                            const std::vector<Vector>& points) {
  DropRegion region = readDropRegion(slabProps, "");
  const double diff = region.z_diff - tk;
  // tk + diff is the drop depth, unless the slab is so thick that the depth is lost beside
  // it: the pocket would be a solid of no depth, which is not valid IFC.
  if (!positiveMeasure(tk + diff))
    throw GeometryError("a drop of " + formatReal(region.z_diff) + " is lost in a slab " +
                        formatReal(tk) + " thick");

  BooleanSolids out;
  // The pocket: from tk - z_diff up to the top face, over the drop region.
  out.cut = createSolid(ifcfile, region.verts, -diff, tk + diff, points);
  // The extension: from the sunk floor's underside up to the slab's underside, over the
  // region widened at its offset edges. A sunk floor that ends within the slab needs none,
  // and a solid of no positive depth is not valid IFC.
  offsetEdges(region.edges, region.verts, "");
  const double extension = region.tk_fd + diff;
  if (extension > 0) out.union_ = createSolid(ifcfile, region.verts, -extension, extension, points);
  return out;
}

}  // namespace

BooleanSolids createBooleanSolids(ifc::File& ifcfile, std::span<const Record> slabProps, double tk,
                                  double /*flr_height*/, double /*cc*/,
                                  const std::vector<Vector>& points, std::string_view label) {
  try {
    return booleanSolids(ifcfile, slabProps, tk, points);
  } catch (Error& e) {
    e.within(std::string(label));
    throw;
  }
}

}  // namespace structifc
