#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/measure.hpp"
#include "ifc/guid.hpp"
#include "members/beams/beam_parts.hpp"

namespace structifc::detail {
namespace {

// The opening overruns each end of the beam by this much, so that the hollow is open there.
constexpr double kOpeningOverrun = 20.0;

// Rounded to a whole number, an exact half to the even neighbour.
std::string whole(double d) {
  std::array<char, 400> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), d, std::chars_format::fixed, 0);
  return std::string(buf.data(), r.ptr);
}

// The closed side-view outline through the points in order. A profile's curve lies in the
// profile's own plane, so the points are 2-D; the first is repeated to close the polyline.
ifc::Entity outline(ifc::File& file, const std::array<Vector, 4>& points) {
  std::vector<ifc::Entity> refs;
  for (const Vector& p : points)
    refs.push_back(file.create("IfcCartesianPoint", {std::array<double, 2>{p.x, p.y}}));
  refs.push_back(refs.front());
  const ifc::Entity polyline = file.create("IfcPolyline", {refs});
  const ifc::Entity profile = file.create("IfcArbitraryClosedProfileDef", {"AREA"});
  profile.set("OuterCurve", polyline);
  return profile;
}

struct TaperDims {
  double width, height1, height2;
  double t_web = 0.0, t_flange = 0.0;  // hollow only
};

TaperDims readDims(const BeamShape& s, bool hollow) {
  TaperDims d{sectionNumber(s, 1), sectionNumber(s, 2), sectionNumber(s, 3)};
  if (hollow) {
    d.t_web = sectionNumber(s, 4);
    d.t_flange = sectionNumber(s, 5);
  }
  if (!(positiveMeasure(d.width) && positiveMeasure(d.height1) && positiveMeasure(d.height2)))
    throw ValueError(sectionWhere(s) + ": width and heights must be positive");
  if (hollow && !(d.t_web > 0 && d.t_flange > 0 && 2 * d.t_web < d.height1 &&
                  2 * d.t_web < d.height2 && 2 * d.t_flange < d.width))
    throw ValueError(sectionWhere(s) + ": plates of " + formatReal(d.t_web) +
                     " (top and bottom) and " + formatReal(d.t_flange) +
                     " (sides) must be positive and leave a hollow");
  return d;
}

}  // namespace

Elements buildTaperedRectBeam(ifc::File& file, const BeamShape& s) {
  const bool hollow = s.kind == 23;
  // Every dimension is read before anything is written, so a bad section leaves no trace.
  const TaperDims d = readDims(s, hollow);

  // Level along the plan axis; v is its left normal.
  Vector v0(s.x2 - s.x1, s.y2 - s.y1, 0);
  Vector v = Vector(0, 0, 1).cross(v0);
  const double L = v0.Length();
  if (L == 0.0)
    throw GeometryError("no plan length, both ends at (" + formatReal(s.x1) + ", " +
                        formatReal(s.y1) + "): the sideways direction is undefined");
  const Vector along = unit(v0);
  const Vector side = unit(v);

  // Local x runs along the beam and local y points down, so the heights hang from z1.
  const Vector p1(0, 0, 0);
  const Vector p2(L, 0, 0);
  const ifc::Entity profile =
      outline(file, {p1, p2, p2 + Vector(0, d.height2, 0), p1 + Vector(0, d.height1, 0)});
  if (!hollow)
    profile.set("ProfileName",
                "21," + whole(d.width) + "," + whole(d.height1) + "," + whole(d.height2));

  // The right side face at the top of end 1; the extrusion runs across the beam.
  const double ecc = s.ecc.value_or(0.0);
  Vector pos = Vector(s.x1, s.y1, s.z1) + side * (ecc - d.width / 2);
  // The beam is swept across its width, in a frame of its own: the mitre planes of the end
  // adjustment are carried over into it.
  const Axes axisFrame = levelAxisFrame(Vector(s.x1, s.y1, s.z1) + side * ecc, along);
  const Axes beamFrame{pos, along, Vector(0, 0, -1), side};
  const ifc::Entity beam =
      CreateStraightStructure(file, "Beam", s.name, profile, d.width, pos, v, v0,
                              {.clip_planes = carried(s.clip_planes, axisFrame, beamFrame)});
  if (!hollow) return {beam};

  // Between the top and bottom plates, overrunning both ends.
  const Vector q2(L + 2 * kOpeningOverrun, 0, 0);
  const ifc::Entity voidProfile = outline(file, {p1, q2, q2 + Vector(0, d.height2 - 2 * d.t_web, 0),
                                                 p1 + Vector(0, d.height1 - 2 * d.t_web, 0)});
  pos = pos - along * kOpeningOverrun + side * d.t_flange + Vector(0, 0, -d.t_web);
  // Unclipped: it runs through the whole (clipped) beam and past both of its ends, and a void
  // cut along the beam's own mitre planes would leave the mitred ends closed.
  const ifc::Entity opening = CreateStraightStructure(file, "Opening", "Hole_" + s.id, voidProfile,
                                                      d.width - 2 * d.t_flange, pos, v, v0);

  file.create("IfcRelVoidsElement",
              {create_guid(), file.first("IfcOwnerHistory"), nullptr, nullptr, beam, opening});
  return {beam, opening};
}

}  // namespace structifc::detail
