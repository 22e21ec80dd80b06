#include "members/beams/adjust.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/messages.hpp"
#include "core/record_tables.hpp"
#include "geometry/eccentricity.hpp"
#include "geometry/joint_limits.hpp"

namespace structifc {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr const RecordTable& T = tables::beam;

// The width of a beam: field 1 of its section string.
double widthOf(const std::vector<std::string>& paras, const std::string& section) {
  try {
    return sectionField(paras, 1, section);
  } catch (Error& e) {
    e.within(Fields::where(T["sectionString"]));
    throw;
  }
}

// The same from the section string alone, split no further than the width: the neighbours
// of every beam are read again at each of its joints.
double widthOf(const std::string& section) {
  try {
    return sectionField(section, 1);
  } catch (Error& e) {
    e.within(Fields::where(T["sectionString"]));
    throw;
  }
}

// The joint in messages; the beam's own label is put in front by whoever names the beam.
std::string jointLabel(const Value& jt, const Record& b) {
  return "at joint " + text(jt) + " with " + recordLabel(b, T);
}

std::string jointLabel(const JointInput& in) {
  return jointLabel(in.jt, in.b);
}

std::string point(const Vector& p) {
  return "(" + formatReal(p.x) + ", " + formatReal(p.y) + ")";
}

// Within this of 0 or pi the two beams are parallel: acos leaves some 1e-8 of noise there,
// and the offsets, which divide by sin(angle), would be meaningless.
constexpr double kParallelTol = 1e-6;

// The end of the beam at the joint and the two directions out of it: v00 into this beam,
// v11 into the connected one.
struct JointSide {
  bool atStart;
  Vector p, v00, v11;
};

JointSide sideOf(const JointInput& in) {
  const bool atStart = in.startJoint == in.jt;
  JointSide s{atStart, atStart ? in.p1 : in.p2, atStart ? in.v0 : -in.v0, in.v1};
  if (in.bStartJoint != in.jt) s.v11 = -in.v1;

  if (s.v00 == Vector())
    throw GeometryError(jointLabel(in) + ": the beam has zero length, both ends at " +
                        point(in.p1));
  if (s.v11 == Vector())
    throw GeometryError(jointLabel(in) + ": " + recordLabel(in.b, T) + " has zero length");
  return s;
}

bool continuesInLine(double angle) {
  return std::numbers::pi - angle < kParallelTol;
}

// A connected beam lying along this one from the joint has no far face to reach.
void requireCrossing(const JointInput& in, double angle) {
  if (angle >= kParallelTol) return;
  throw ZeroDivisionError(jointLabel(in) + ": " + recordLabel(in.b, T) +
                          " lies along this beam (angle 0), the end offset divides by "
                          "sin(angle) = 0");
}

}  // namespace

namespace {

// The joint step once the side and the angle between the beams are known, and neither parallel.
JointEnd jointEnd(const JointInput& in, const JointSide& side, double angle) {
  // Beams square to each other within this reach the far face by the extension alone.
  constexpr double kRightAngleTol = 0.001;

  const double sinA = std::sin(angle);
  const double tanA = std::tan(angle);

  const double offset0 = in.w * 0.5 + in.ecc * sinA;
  const double halfWidthRun = std::abs(in.w0 * 0.5 / tanA);
  const double offset = offset0 / sinA + halfWidthRun;

  JointEnd out;
  const Vector moved = side.p + unit(side.v00) * -offset;
  out.x = moved.x;
  out.y = moved.y;
  out.angle = angle;

  if (std::abs(angle - kPi / 2) > kRightAngleTol) {
    double ang = DraftVecUtils::angle(side.v00, side.v11);
    if (ang < 0) ang += 2 * kPi;
    const Vector yAxis(0, 1, 0);
    Vector np;
    if (side.atStart) {
      out.pp = Vector(0, 0, halfWidthRun);
      np = DraftVecUtils::rotate(Vector(0, 0, 1), -(ang - kPi / 2), yAxis);
    } else {
      out.pp = Vector(0, 0, in.v0.Length() + offset0 / sinA);
      np = DraftVecUtils::rotate(Vector(0, 0, -1), -(ang - kPi / 2), yAxis);
    }
    // Past a half turn the rotated normal points out of the beam; turn it back in.
    if (ang > kPi) np = -np;
    out.np = np;
  }
  return out;
}

}  // namespace

JointEnd adjustOneJt(const JointInput& in) {
  const JointSide side = sideOf(in);
  const double angle = side.v11.getAngle(side.v00);
  requireCrossing(in, angle);
  if (continuesInLine(angle))
    throw ZeroDivisionError(jointLabel(in) + ": " + recordLabel(in.b, T) +
                            " continues this beam in line (angle 180), the end offset divides "
                            "by sin(angle) = 0");
  return jointEnd(in, side, angle);
}

JointMember jointMember(const Record& b) {
  const Fields fb(b, T);
  JointMember m{.record = &b};
  try {
    m.w = widthOf(fb.text(T["sectionString"]));
  } catch (Error& e) {
    e.within(fb.label());
    throw;
  }
  m.line = {.x1 = fb.number(T["x1"]),
            .y1 = fb.number(T["y1"]),
            .x2 = fb.number(T["x2"]),
            .y2 = fb.number(T["y2"]),
            .ecc = fb.number(T["eccentricity"])};
  m.startJoint = &fb.at(T["joint1"]);
  return m;
}

double beamWidth(const BeamRecord& beam) {
  return widthOf(beam.sectionParts, beam.section);
}

EntryStep stepEntry(const BeamRecord& beam, double w0, const Value& jt, const JointMember& m) {
  const Record& b = *m.record;
  const auto where = [&] { return jointLabel(jt, b); };
  const Vector p1(beam.x1, beam.y1, 0);
  const Vector p2(beam.x2, beam.y2, 0);
  const Value& startJoint = beam.joint1;
  const PlanLine& line = m.line;
  const double w = m.w;
  const JointInput in{.startJoint = startJoint,
                      .p1 = p1,
                      .p2 = p2,
                      .v0 = p2 - p1,
                      .w0 = w0,
                      .jt = jt,
                      .b = b,
                      .bStartJoint = *m.startJoint,
                      .w = w,
                      .v1 = Vector(line.x2 - line.x1, line.y2 - line.y1, 0),
                      .ecc = 0.0};
  EntryStep out;
  // A beam that carries this one on in a straight line leaves its end at the node. Tested
  // before the eccentricity, whose shifted centre lines would not cross either.
  const JointSide side = sideOf(in);
  out.angle = side.v11.getAngle(side.v00);
  if (continuesInLine(out.angle)) return out;
  requireCrossing(in, out.angle);

  JointInput withEcc = in;
  if (beam.eccentricity != 0 || line.ecc != 0) {
    try {
      const PlanLine own{beam.x1, beam.y1, beam.x2, beam.y2, beam.eccentricity};
      withEcc.ecc = reviseEcc(centLineOffset(own), centLineOffset(line), jt == startJoint);
    } catch (Error& e) {
      e.within(where());
      throw;
    }
  }
  // The eccentricity moves neither end nor direction: the side and angle found above hold.
  out.end = jointEnd(withEcc, side, out.angle);
  // Beams folding back onto each other would run on far past the joint.
  out.moved = (Vector(out.end.x, out.end.y, 0) - (jt == startJoint ? p1 : p2)).Length();
  out.wider = std::max(w, w0);
  out.kind = out.moved > kMaxEndMoveWidths * out.wider ? EntryStep::Kind::FoldsBack
                                                       : EntryStep::Kind::Moves;
  return out;
}

AdjustedEnds adjustBeam(const BeamRecord& beam, const JointBeams& connectBeams) {
  return adjustBeam(beam, connectBeams, {});
}

AdjustedEnds adjustBeam(const BeamRecord& beam, const JointBeams& connectBeams,
                        std::span<const JointMember* const> members) {
  AdjustedEnds r{.x1 = beam.x1, .y1 = beam.y1, .x2 = beam.x2, .y2 = beam.y2};

  const double w0 = beamWidth(beam);
  const Value& startJoint = beam.joint1;
  const Value& endJoint = beam.joint2;
  double angle1 = 0.0, angle2 = 0.0;
  bool toldStart = false, toldEnd = false;
  for (std::size_t k = 0; k < connectBeams.size(); ++k) {
    const auto& [jt, b] = connectBeams[k];
    // Named only for a message: a floor adjusts thousands of joints. (Structured bindings
    // are named again for the lambda, which older compilers cannot capture.)
    const Value& joint = jt;
    const Record& other = b;
    const auto where = [&] { return jointLabel(joint, other); };
    if (jt != startJoint && jt != endJoint)
      throw ValueError(where() + ": the joint is neither end of the beam (" + text(startJoint) +
                       ", " + text(endJoint) + ")");
    JointMember read;
    if (k >= members.size() || !members[k]) try {
        read = jointMember(b);
      } catch (Error& e) {
        e.within(where());
        throw;
      }
    const JointMember& m = k < members.size() && members[k] ? *members[k] : read;
    const EntryStep step = stepEntry(beam, w0, jt, m);
    if (step.kind == EntryStep::Kind::InLine) continue;
    const JointEnd& e = step.end;
    if (step.kind == EntryStep::Kind::FoldsBack) {
      // Once per end: a joint of many members would say it for every pair.
      bool& told = jt == startJoint ? toldStart : toldEnd;
      if (!told)
        message(foldBackMessage(memberLabel(T, beam.id) + " " + where(), "beam", step.angle,
                                step.moved, step.wider));
      told = true;
      continue;
    }
    if (jt == startJoint) {
      r.x1 = e.x;
      r.y1 = e.y;
      r.p_plane1 = e.pp;
      r.v_plane1 = e.np;
      angle1 = e.angle;
    } else {
      r.x2 = e.x;
      r.y2 = e.y;
      r.p_plane2 = e.pp;
      r.v_plane2 = e.np;
      angle2 = e.angle;
    }
  }

  const auto listed = [&](const Value& joint) {
    for (const auto& entry : connectBeams)
      if (entry.first == joint) return true;
    return false;
  };
  const double adjustedLength = (Vector(r.x2, r.y2, 0) - Vector(r.x1, r.y1, 0)).Length();
  if (r.p_plane1 && listed(startJoint))
    r.p_plane1 = Vector(0, 0, std::abs(w0 * 0.5 / std::tan(angle1)));
  // The end plane keeps its place relative to the end joint when the start moved too.
  if (r.p_plane2 && listed(endJoint))
    r.p_plane2 = Vector(0, 0, adjustedLength - std::abs(w0 * 0.5 / std::tan(angle2)));
  return r;
}

AdjustedEnds adjustBeam(const Record& beam, const JointBeams& connectBeams) {
  const BeamRecord b = decodeBeam(beam);
  try {
    return adjustBeam(b, connectBeams);
  } catch (Error& e) {
    e.within(memberLabel(tables::beam, b.id));
    throw;
  }
}

}  // namespace structifc
