/*
 * Builds the IFC elements of one secondary beam by filling a BeamShape and leaving the geometry to
 * buildStraightBeam. A positional record is decoded first, after its floor, and then takes the
 * same path as a decoded one.
 */
#include <string>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/record_tables.hpp"
#include "members/beams/beam.hpp"
#include "members/beams/beam_parts.hpp"

namespace structifc {

MemberOutcome buildSubBeam(ifc::File& ifcfile, const SubBeamRecord& beam,
                           const FloorRecord& floor) {
  try {
    const double flr_height = floor.storeyHeight;
    // Each end gets its own level, so the beam may slope: storey height 3000 with hDiff1 -200 and
    // hDiff2 0 gives z1 2800 and z2 3000.
    detail::BeamShape s{.sectionField = tables::subBeam["sectionString"],
                        .id = text(beam.id),
                        .kindValue = beam.sectionType,
                        .kind = beam.kind,
                        .shapeValue = beam.section,
                        .paras = beam.sectionParts,
                        .x1 = beam.x1,
                        .y1 = beam.y1,
                        .z1 = flr_height + beam.hDiff1,
                        .x2 = beam.x2,
                        .y2 = beam.y2,
                        .z2 = flr_height + beam.hDiff2};
    s.name = "SubBeam_" + s.id;
    return detail::buildStraightBeam(ifcfile, s);
  } catch (Error& e) {
    e.within(memberLabel(tables::subBeam, beam.id));
    throw;
  }
}

Elements CreateSubBeam(ifc::File& ifcfile, const Record& beam, const Record& stdFlr) {
  FloorRecord floor;
  try {
    floor = decodeFloor(stdFlr);
  } catch (Error& e) {
    // The beam is not decoded yet at this point, so the label comes from its raw record.
    e.within(recordLabel(beam, tables::subBeam));
    throw;
  }
  return buildSubBeam(ifcfile, decodeSubBeam(beam), floor).elements;
}

}  // namespace structifc
