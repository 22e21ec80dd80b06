#pragma once
// Beams and secondary beams of a standard floor.

#include <span>

#include "core/floor_record.hpp"
#include "core/value.hpp"
#include "ifc/elements.hpp"
#include "ifc/file.hpp"
#include "members/beams/adjust.hpp"
#include "members/beams/beam_record.hpp"
#include "members/beams/sub_beam_record.hpp"

namespace structifc {

/// Builds one beam record: an IfcBeam (straight, tapered, a revolved arc, or a side-view
/// extrusion for the tapered rectangular types 21 and 23, the latter followed by its
/// IfcOpeningElement), or one IfcElementAssembly for a composite section. Horizontal
/// straight beams with connected beams have their ends adjusted (adjustBeam); arcs keep
/// their ends and stay concentric (positive eccentricity outward). Empty for a beam of
/// material code 10, for a section whose first two dimensions read "100" and "100", and for
/// an undefined section type (which sends the message "Beam_<id>, 截面类型<kind>未定义").
/// Throws the library's errors, naming the beam, for a short or malformed record, a beam
/// without plan length, an arc without radius or sweep, of an undefined section type or
/// whose inner face reaches its centre, impossible dimensions of types 21 and 23, and the
/// failures of adjustBeam; those are found before anything is written.
Elements CreateBeam(ifc::File& ifcfile, const Record& beam, const Record& stdFlr,
                    const JointBeams& connectBeams);

/// CreateBeam for a decoded beam: a beam it builds nothing for is skipped with
/// SkipReason::SkippedMaterial, PlaceholderSection or UndefinedSection (the last with its
/// message). Errors are labelled "beam 7" once.
MemberOutcome buildBeam(ifc::File& ifcfile, const BeamRecord& beam, const FloorRecord& floor,
                        const JointBeams& connectBeams);
/// The same with the connected beams read already, as adjustBeam takes them.
MemberOutcome buildBeam(ifc::File& ifcfile, const BeamRecord& beam, const FloorRecord& floor,
                        const JointBeams& connectBeams,
                        std::span<const JointMember* const> members);

/// Builds one secondary-beam record as a straight IfcBeam named "SubBeam_<id>" (tapered where
/// the section is), or one IfcElementAssembly for a composite section; no eccentricity, no
/// end adjustment, no clip planes. Empty, with the same message as CreateBeam, for an
/// undefined section type. Throws, naming the secondary beam, for a short or malformed
/// record or a member without length.
Elements CreateSubBeam(ifc::File& ifcfile, const Record& beam, const Record& stdFlr);

/// CreateSubBeam for a decoded secondary beam: skipped with SkipReason::UndefinedSection (and
/// its message) for an undefined section type. Errors are labelled "secondary beam 7" once.
MemberOutcome buildSubBeam(ifc::File& ifcfile, const SubBeamRecord& beam, const FloorRecord& floor);

}  // namespace structifc
