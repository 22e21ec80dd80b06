#include <string>
#include <vector>

#include "core/errors.hpp"
#include "ifc/material.hpp"
#include "members/beams/beam_parts.hpp"
#include "sections/sect.hpp"
#include "sections/section_helpers.hpp"

namespace structifc::detail {

MemberOutcome buildStraightBeam(ifc::File& file, const BeamShape& s) {
  // Along the tops: sloping when the two ends differ in elevation.
  Vector v_beam(s.x2 - s.x1, s.y2 - s.y1, s.z2 - s.z1);
  // Both the sideways shift and the placement's x axis are square to the plan direction.
  if (v_beam.x == 0.0 && v_beam.y == 0.0)
    throw GeometryError("no plan length, both ends at (" + formatReal(s.x1) + ", " +
                        formatReal(s.y1) + "): the sideways direction is undefined");

  thread_local std::vector<ifc::Entity> profiles;  // reused: every beam reads its own
  Sect::makeProfiles(file, s.kind, s.shapeValue, profiles);
  if (profiles.empty()) {
    reportUndefinedSection(s);
    return {.skipped = SkipReason::UndefinedSection};
  }
  const ifc::Entity profile = profiles[0];
  ifc::Entity profile2;
  if (IsTaper(s.kind)) {
    if (profiles.size() < 2)
      throw IndexError(sectionWhere(s) + ": tapered section type " + text(s.kindValue) +
                       " gave no end profile");
    profile2 = profiles[1];
    v_beam = reviseDirection(v_beam, s.kind, s.paras);
  }

  const double height = getHeightOfSect(s.kind, s.paras);
  // The origin is the centre of the start section: half the height below the top of end 1.
  Vector pos(s.x1, s.y1, s.z1 - height / 2);
  if (s.ecc) pos = pos + unit(Vector(0, 0, 1).cross(v_beam)) * *s.ecc;
  Vector refDirection = v_beam.cross(Vector(0, 0, 1));
  const double L = v_beam.Length();
  // The mitre planes are vertical faces given along the level axis; a tapered beam's axis
  // tilts from mid-height to mid-height, so they are carried into its frame.
  ClipPlanes clip_planes = s.clip_planes;
  if (v_beam.z != 0.0 && !clip_planes.empty()) {
    const Vector z = unit(v_beam);
    const Vector x = unit(refDirection);
    clip_planes = carried(clip_planes, levelAxisFrame(pos, v_beam), {pos, x, z.cross(x), z});
  }

  const ifc::Entity beam =
      CreateStraightStructure(file, "Beam", s.name, profile, L, pos, v_beam, refDirection,
                              {.clip_planes = clip_planes, .section2 = profile2});
  if (s.description) beam.set("Description", *s.description);
  if (profile2 || profiles.size() < 2) return {.elements = {beam}};

  // Composite: the embedded part runs the same length along the same axis.
  beam.set("Name", s.name + "_1");
  const ifc::Entity beam_steel =
      CreateStraightStructure(file, "Beam", s.name + "_2", profiles[1], L, pos, v_beam,
                              refDirection, {.clip_planes = clip_planes});
  return {.elements = {CreateAssembly(file, s.name, {beam, beam_steel})}};
}

}  // namespace structifc::detail
