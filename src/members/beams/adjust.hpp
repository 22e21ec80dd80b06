#pragma once
// Where the solid of a horizontal straight beam ends against the beams framing into it, and
// the vertical mitre planes at ends that meet obliquely. Plan geometry only: nothing is
// written to the file.

#include <optional>
#include <span>

#include "core/value.hpp"
#include "geometry/eccentricity.hpp"
#include "geometry/vector.hpp"
#include "ifc/elements.hpp"
#include "members/beams/beam_record.hpp"

namespace structifc {

/// The two ends of a beam after adjustment. A clip plane (point, normal) is in the beam
/// element's local system: origin at the adjusted start of the axis, z along the beam, x =
/// direction x (0, 0, 1), y pointing down; both parts are absent at a right-angled joint.
struct AdjustedEnds {
  double x1 = 0.0, y1 = 0.0;
  std::optional<Vector> p_plane1, v_plane1;
  double x2 = 0.0, y2 = 0.0;
  std::optional<Vector> p_plane2, v_plane2;
};

/// Moves each end of a horizontal beam onto the far face of the beam framing into it at that
/// joint (the last entry of a joint decides), with a clip plane along that face where the
/// two meet at other than a right angle. An end without entries keeps the record's point; an
/// entry whose beam carries this one on in a straight line (angle 180 degrees) leaves it too.
/// Throws ZeroDivisionError when a connected beam lies along this one (angle 0) or, for
/// eccentric beams, when the shifted centre lines are parallel; GeometryError for a beam
/// without length; ValueError for a joint that is neither end of the beam; IndexError /
/// TypeError / ValueError for a short or malformed record or section string. Every message
/// names the beam, the joint and the connected beam.
AdjustedEnds adjustBeam(const Record& beam, const JointBeams& connectBeams);

/// The same for a beam already decoded. Its messages name the joint and the connected beam
/// ("at joint J1 with beam 2: ..."); the caller puts the beam in front.
AdjustedEnds adjustBeam(const BeamRecord& beam, const JointBeams& connectBeams);

/// The values of one joint entry and of the beam, as adjustBeam hands them to the joint step.
struct JointInput {
  const Value& startJoint;  // its joint at end 1
  Vector p1, p2, v0;        // the record's end points (z = 0) and p2 - p1
  double w0;                // the beam's width
  const Value& jt;
  const Record& b;           // the connected beam, for messages
  const Value& bStartJoint;  // its joint at end 1
  double w;                  // its width
  Vector v1;                 // its direction, b's end 1 -> end 2
  double ecc;                // eccentricity correction from reviseEcc, or 0
};

/// One joint: the moved end point, the clip plane (absent at a right angle) and the unsigned
/// angle between the two beams.
struct JointEnd {
  double x = 0.0, y = 0.0;
  std::optional<Vector> pp, np;
  double angle = 0.0;
};

/// The joint step of adjustBeam, from the record's end points alone. `jt` equal to the
/// beam's start joint is the start, anything else the end. Throws as adjustBeam does, and
/// ZeroDivisionError for a beam in line with this one (which adjustBeam passes over).
JointEnd adjustOneJt(const JointInput& in);

/// A connected beam's fields as the joint step reads them.
struct JointMember {
  const Record* record = nullptr;
  double w = 0.0;  // its width
  PlanLine line;
  const Value* startJoint = nullptr;
};

/// Reads them; throws as the fields do, labelled with the connected beam only.
JointMember jointMember(const Record& b);

/// adjustBeam with the connected beams read already (a floor's beams meet several at each of
/// their joints): `members[k]`, where given, is entry k's beam as jointMember reads it; a
/// null one is read here. Throws as adjustBeam does.
AdjustedEnds adjustBeam(const BeamRecord& beam, const JointBeams& connectBeams,
                        std::span<const JointMember* const> members);

/// The beam's own width, field 1 of its section string.
double beamWidth(const BeamRecord& beam);

/// What one entry does to the beam's end at `jt`: nothing (the beams run on in line), an
/// end that would fold back past the joint (moved more than kMaxEndMoveWidths times the
/// wider width), or a moved end. Entries act on their end independently: adjustBeam keeps the
/// last that moves it and tells of the first that folds back. Throws as adjustBeam does, the
/// message naming the joint and the connected beam.
struct EntryStep {
  enum class Kind { InLine, FoldsBack, Moves };
  Kind kind = Kind::InLine;
  JointEnd end;
  double angle = 0.0, moved = 0.0, wider = 0.0;
};
EntryStep stepEntry(const BeamRecord& beam, double w0, const Value& jt, const JointMember& m);

}  // namespace structifc
