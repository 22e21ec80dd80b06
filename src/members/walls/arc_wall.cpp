#include "members/walls/arc_wall.hpp"

#include <numbers>

#include "core/errors.hpp"
#include "ifc/attr.hpp"
#include "ifc/builders.hpp"
#include "members/walls/wall_profile.hpp"

namespace structifc {

ifc::Entity createArcWall(ifc::File& ifcfile, const WallRecord& wall, const WallHeights& heights) {
  constexpr double kPi = std::numbers::pi;
  const WallPlan& plan = wall.plan;
  const double ecc = plan.ecc;
  const double base = wall.base;
  const Vector p0(wall.x0, wall.y0, base);
  const Vector p1(plan.x1, plan.y1, base);
  const Vector p2(plan.x2, plan.y2, base);
  const Vector v01 = p1 - p0;
  const Vector v02 = p2 - p0;
  const double radius = v01.Length();
  const auto where = [&](const Vector& p) {
    return " (" + formatReal(p.x) + ", " + formatReal(p.y) + ")";
  };
  if (radius == 0.0) throw GeometryError("the arc starts at its centre" + where(p0));
  if (v02.Length() == 0.0) throw GeometryError("the arc ends at its centre" + where(p0));
  // The sweep is the unsigned angle between the radii: an arc never turns more than 180
  // degrees from its start to its end.
  const double angle = v01.getAngle(v02) * 180.0 / kPi;
  if (!(angle > 0.0))
    throw GeometryError("the arc's end" + where(p2) +
                        " lies on its start radius, it sweeps no angle");
  // The eccentric wall stays concentric with its arc: the section sits `radius + ecc` from
  // the centre, and its inner face must not reach the axis.
  const double toCentre = radius + ecc;
  const double width = plan.width;
  if (!(toCentre > width / 2.0))
    throw GeometryError("its inner face lies " + formatReal(toCentre - width / 2.0) +
                        " from the arc's centre (radius " + formatReal(radius) + ", eccentricity " +
                        formatReal(ecc) + ", width " + formatReal(width) + ")");

  // In the element's frame (x towards the centre, z along the tangent) the centre lies
  // `toCentre` along x, and the axis is vertical there: local y is up or down.
  const ifc::Entity point = ifcfile.create("IfcCartesianPoint", {ifc::List{toCentre, 0.0, 0.0}});
  const ifc::Entity direction_y = ifcfile.create("IfcDirection", {ifc::List{0.0, 1.0, 0.0}});
  const ifc::Entity axis = ifcfile.create("IfcAxis1Placement", {point, direction_y});

  const ifc::Entity profile = rectangleProfile(ifcfile, wall.width, heights.height);
  const Vector radial = unit(v01);
  const Vector pos = p1 + radial * ecc + Vector(0.0, 0.0, heights.height.as_real() / 2.0);
  Vector direction = DraftVecUtils::rotate(radial, kPi / 2.0);
  if (direction.getAngle(v02) > kPi / 2.0) direction.multiply(-1.0);
  const Vector refDirection = p0 - p1;
  return CreateArcStructure(ifcfile, "Wall", "Wall_" + text(plan.id), profile, axis, angle,
                            Vector(pos), direction, Vector(refDirection));
}

}  // namespace structifc
