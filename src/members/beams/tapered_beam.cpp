#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "ifc/guid.hpp"
#include "members/beams/beam_parts.hpp"

namespace structifc::detail {
namespace {

// The opening overruns each end of the beam by this much.
constexpr double kOpeningOverrun = 20.0;

// Rounded to a whole number, an exact half to the even neighbour.
std::string whole(double d) {
  std::array<char, 400> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), d, std::chars_format::fixed, 0);
  return std::string(buf.data(), r.ptr);
}

// The closed side-view outline through the points in order (the polyline is not closed
// explicitly). The profile lies in its own x-y plane, so the points are 2-D.
ifc::Entity outline(ifc::File& file, const std::array<Vector, 4>& points) {
  std::vector<ifc::Entity> refs;
  for (const Vector& p : points)
    refs.push_back(file.create("IfcCartesianPoint", {std::array<double, 2>{p.x, p.y}}));
  const ifc::Entity polyline = file.create("IfcPolyline", {refs});
  const ifc::Entity profile = file.create("IfcArbitraryClosedProfileDef", {"AREA"});
  profile.set("OuterCurve", polyline);
  return profile;
}

}  // namespace

Elements buildTaperedRectBeam(ifc::File& file, const BeamShape& s) {
  const bool hollow = s.kind == 23;
  const double width = sectionNumber(s, 1);
  const double height1 = sectionNumber(s, 2);
  const double height2 = sectionNumber(s, 3);

  // Level along the plan axis; v is its left normal.
  Vector v0(s.x2 - s.x1, s.y2 - s.y1, 0);
  Vector v = Vector(0, 0, 1).cross(v0);
  const double L = v0.Length();

  // Local x runs along the beam and local y points down, so the heights hang from z1.
  const Vector p1(0, 0, 0);
  const Vector p2(L, 0, 0);
  const ifc::Entity profile =
      outline(file, {p1, p2, p2 + Vector(0, height2, 0), p1 + Vector(0, height1, 0)});
  if (!hollow)
    profile.set("ProfileName", "21," + whole(width) + "," + whole(height1) + "," + whole(height2));

  Vector side;
  try {
    side = unit(v);
  } catch (const GeometryError&) {
    throw GeometryError(s.fields.label() + ": no plan length, both ends at (" +
                        formatReal(s.x1) + ", " + formatReal(s.y1) +
                        "): the sideways direction is undefined");
  }
  // The right side face at the top of end 1; the extrusion runs across the beam.
  Vector pos = Vector(s.x1, s.y1, s.z1) + side * (s.ecc.value_or(0.0) - width / 2);
  const ifc::Entity beam = CreateStraightStructure(file, "Beam", s.name, profile, width, pos, v,
                                                   v0, {.clip_planes = s.clip_planes});
  if (!hollow) return {beam};

  const double t_web = sectionNumber(s, 4);
  const double t_flange = sectionNumber(s, 5);

  // Between the top and bottom plates, overrunning both ends.
  const Vector q2(L + 2 * kOpeningOverrun, 0, 0);
  const ifc::Entity voidProfile = outline(file, {p1, q2, q2 + Vector(0, height2 - 2 * t_web, 0),
                                                 p1 + Vector(0, height1 - 2 * t_web, 0)});
  pos = pos - unit(v0) * kOpeningOverrun + unit(v) * t_flange + Vector(0, 0, -t_web);
  const ifc::Entity opening =
      CreateStraightStructure(file, "Opening", "Hole_" + s.id, voidProfile, width - 2 * t_flange,
                              pos, v, v0, {.clip_planes = s.clip_planes});

  file.create("IfcRelVoidsElement", {create_guid(), file.first("IfcOwnerHistory"), nullptr,
                                     nullptr, beam, opening});
  return {beam, opening};
}

}  // namespace structifc::detail
