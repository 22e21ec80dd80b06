/*
 * Turns one decoded beam record into model elements, or into a reason for skipping it. Skipped
 * beams are sorted out first, then the ends of a level straight beam are moved to suit the beams
 * framing into it, and the resulting shape goes to the arc, tapered rectangular or straight
 * builder. The shape is the only state passed between these steps, so the end adjustment must be
 * complete before a builder reads it. The public entry points add the member's label to errors.
 */
#include "members/beams/beam.hpp"

#include <string>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/record_tables.hpp"
#include "members/beams/adjust.hpp"
#include "members/beams/beam_parts.hpp"
#include "sections/beam_test.hpp"

namespace structifc {
namespace {

// Material code of beams that are not exported.
const Value kSkippedMaterial = 10;
// Section dimensions, compared as written, of beams that are not exported.
constexpr std::string_view kSkippedDimension = "100";

// Bounds are checked on each use, and the second test in build runs only when field 1 reads "100".
// A section "1,100" therefore throws for missing field 2, while "1,300" passes this stage.
const std::string& paraText(const detail::BeamShape& s, std::size_t i) {
  if (i >= s.paras.size())
    throw IndexError(detail::sectionWhere(s) + ": missing field " + std::to_string(i));
  return s.paras[i];
}

MemberOutcome build(ifc::File& ifcfile, const BeamRecord& b, const FloorRecord& floor,
                    const JointBeams& connectBeams, std::span<const JointMember* const> members) {
  const double flr_height = floor.storeyHeight;

  // The shape refers to the record's section type, section string and parts, so the record must
  // outlive it. Each z is a top level: storey height 3000 with hDiff -50 and zDiff 0 gives 2950.
  detail::BeamShape s{.sectionField = tables::beam["sectionString"],
                      .kindValue = b.sectionType,
                      .kind = b.kind,
                      .shapeValue = b.section,
                      .paras = b.sectionParts,
                      .x1 = b.x1,
                      .y1 = b.y1,
                      .z1 = flr_height + b.hDiff1.value + b.zDiff1.value,
                      .x2 = b.x2,
                      .y2 = b.y2,
                      .z2 = flr_height + b.hDiff2.value + b.zDiff2.value,
                      .ecc = b.eccentricity,
                      .x0 = b.x0,
                      .y0 = b.y0};

  if (b.material == kSkippedMaterial) return {.skipped = SkipReason::SkippedMaterial};
  // Text comparison: "100.0" is a real section.
  if (paraText(s, 1) == kSkippedDimension && paraText(s, 2) == kSkippedDimension)
    return {.skipped = SkipReason::PlaceholderSection};
  s.id = text(b.id);
  s.name = "Beam_" + s.id;

  // An arc keeps its ends on its circle: moving them along the chord would change both its
  // radius and its sweep, and its solid takes no clip planes.
  if (!b.arc &&
      Beam::isHorizontal(b.hDiff1.value + b.zDiff1.value, b.hDiff2.value + b.zDiff2.value) &&
      !connectBeams.empty()) {
    // Only plan coordinates come back; z1 and z2 keep the levels set above.
    const AdjustedEnds a = adjustBeam(b, connectBeams, members);
    s.x1 = a.x1;
    s.y1 = a.y1;
    s.x2 = a.x2;
    s.y2 = a.y2;
    // A plane comes with its normal; a point alone would be a broken adjustment.
    if (a.p_plane1) s.clip_planes.emplace_back(*a.p_plane1, a.v_plane1.value());
    if (a.p_plane2) s.clip_planes.emplace_back(*a.p_plane2, a.v_plane2.value());
  }

  // The arc test comes first, so an arc of type 21 or 23 is still swept as an arc. Only the
  // straight builder returns its own outcome, as it can skip an undefined section.
  if (b.arc) return {.elements = detail::buildArcBeam(ifcfile, s)};
  if (s.kind == 21 || s.kind == 23) return {.elements = detail::buildTaperedRectBeam(ifcfile, s)};

  // Sloping beams record their offsets as written, zDiff before hDiff: a first end with zDiff 0
  // and hDiff -100 reads "(0,-100)".
  if (s.z1 != s.z2)
    s.description = "(" + text(b.zDiff1.written) + "," + text(b.hDiff1.written) + "), (" +
                    text(b.zDiff2.written) + "," + text(b.hDiff2.written) + ")";
  return detail::buildStraightBeam(ifcfile, s);
}

}  // namespace

MemberOutcome buildBeam(ifc::File& ifcfile, const BeamRecord& beam, const FloorRecord& floor,
                        const JointBeams& connectBeams) {
  return buildBeam(ifcfile, beam, floor, connectBeams, {});
}

MemberOutcome buildBeam(ifc::File& ifcfile, const BeamRecord& beam, const FloorRecord& floor,
                        const JointBeams& connectBeams,
                        std::span<const JointMember* const> members) {
  try {
    return build(ifcfile, beam, floor, connectBeams, members);
  } catch (Error& e) {
    // The label is added to the caught object itself, and the bare throw then passes it on with
    // its concrete type.
    e.within(memberLabel(tables::beam, beam.id));
    throw;
  }
}

Elements CreateBeam(ifc::File& ifcfile, const Record& beam, const Record& stdFlr,
                    const JointBeams& connectBeams) {
  FloorRecord floor;
  try {
    floor = decodeFloor(stdFlr);
  } catch (Error& e) {
    e.within(recordLabel(beam, tables::beam));
    throw;
  }
  // Decoding the beam stays outside the try block because decodeBeam and buildBeam name the beam
  // themselves; inside, the label would be applied again.
  return buildBeam(ifcfile, decodeBeam(beam), floor, connectBeams).elements;
}

}  // namespace structifc
