#include <numbers>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "members/beams/beam_parts.hpp"
#include "sections/sect.hpp"
#include "sections/section_helpers.hpp"

namespace structifc::detail {

Elements buildArcBeam(ifc::File& file, const BeamShape& s) {
  constexpr double kPi = std::numbers::pi;

  // Centre, start and end on one level (which one does not matter to the plan vectors): an
  // arc beam is built level at end 1.
  const double x0 = s.x0;
  const double y0 = s.y0;
  const Vector p0(x0, y0, s.z1);
  const Vector p1(s.x1, s.y1, s.z1);
  const Vector p2(s.x2, s.y2, s.z1);

  Vector v01 = p1 - p0;
  const Vector v02 = p2 - p0;
  const double R = v01.Length();
  if (R == 0.0)
    throw GeometryError("end 1 (" + formatReal(s.x1) + ", " + formatReal(s.y1) +
                        ") lies on the arc centre, the radius is 0");
  // The arc of at most a half turn from end 1 to end 2.
  const double angle = v01.getAngle(v02) * 180.0 / kPi;
  // Below this (degrees) the ends coincide up to the rounding of acos: no solid to sweep.
  constexpr double kMinSweep = 1e-6;
  if (v02 == Vector() || angle < kMinSweep)
    throw GeometryError("end 2 (" + formatReal(s.x2) + ", " + formatReal(s.y2) +
                        ") gives the arc about (" + formatReal(x0) + ", " + formatReal(y0) +
                        ") no sweep");

  // An eccentric beam stays concentric with its arc: the section sits R + ecc from the
  // centre, and its inner face must not reach the axis.
  const double toCentre = R + s.ecc.value_or(0.0);
  const double width = sectionNumber(s, 1);
  if (!(toCentre > width / 2))
    throw GeometryError("its inner face lies " + formatReal(toCentre - width / 2) +
                        " from the arc centre (radius " + formatReal(R) + ", eccentricity " +
                        formatReal(s.ecc.value_or(0.0)) + ", width " + formatReal(width) + ")");

  const std::vector<ifc::Entity> profiles = Sect::makeProfiles(file, s.kind, s.shapeValue);
  if (profiles.empty())
    throw IndexError("arc beam of undefined section type " + text(s.kindValue) + " \"" +
                     s.shapeValue + "\": no profile");
  const ifc::Entity profile = profiles[0];
  const double height = getHeightOfSect(s.kind, s.paras);

  // In the element's frame (x towards the centre, z along the tangent) the axis is vertical
  // through the centre, toCentre along x.
  const ifc::Entity axisPoint = file.create("IfcCartesianPoint", {ifc::List{toCentre, 0.0, 0.0}});
  const ifc::Entity axisDirection = file.create("IfcDirection", {ifc::List{0.0, 1.0, 0.0}});
  const ifc::Entity axis = file.create("IfcAxis1Placement", {axisPoint, axisDirection});

  v01.normalize();
  // Positive eccentricity is outward, away from the centre.
  Vector pos = Vector(s.x1, s.y1, s.z1 - height / 2) + v01 * s.ecc.value_or(0.0);

  // The tangent at end 1, turned to point along the beam.
  Vector direction = DraftVecUtils::rotate(v01, kPi / 2);
  if (direction.getAngle(v02) > kPi / 2) direction.multiply(-1);
  Vector refDirection = p0 - p1;

  return {
      CreateArcStructure(file, "Beam", s.name, profile, axis, angle, pos, direction, refDirection)};
}

}  // namespace structifc::detail
