#include "members/beams/beam.hpp"

#include <string>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "members/beams/adjust.hpp"
#include "members/beams/beam_parts.hpp"
#include "members/beams/context.hpp"
#include "sections/beam_test.hpp"

namespace structifc {
namespace {

// Material code of beams that are not exported.
const Value kSkippedMaterial = 10;
// Section dimensions, compared as written, of beams that are not exported.
constexpr const char* kSkippedDimension = "100";

const std::string& paraText(const detail::BeamShape& s, std::size_t i) {
  if (i >= s.paras.size())
    throw IndexError(s.fields.where(s.sectionIndex, "section string") + " \"" + s.shapeValue +
                     "\": missing field " + std::to_string(i));
  return s.paras[i];
}

Elements createBeam(ifc::File& ifcfile, const Fields& f, const Record& stdFlr,
                    const JointBeams& connectBeams) {
  const Fields floor(stdFlr, "standard floor", 0);
  const double flr_height = floor.number(1, "storey height");

  detail::BeamShape s{.fields = f};
  s.id = text(f.at(1, "identifier"));
  s.name = "Beam_" + s.id;
  s.ecc = f.number(2, "eccentricity");
  s.x1 = f.number(5, "x1");
  s.y1 = f.number(6, "y1");
  s.x2 = f.number(7, "x2");
  s.y2 = f.number(8, "y2");
  s.shapeValue = f.text(9, "section string");
  const Value& mat = f.at(10, "material code");
  s.kindValue = f.at(11, "section type");
  s.kind = f.number(11, "section type");
  const Value& HDiff1 = f.at(12, "HDiff1");
  const Value& HDiff2 = f.at(13, "HDiff2");
  const Value& ZDiff1 = f.at(14, "ZDiff1");
  const Value& ZDiff2 = f.at(15, "ZDiff2");
  s.z1 = flr_height + f.number(12, "HDiff1") + f.number(14, "ZDiff1");
  s.z2 = flr_height + f.number(13, "HDiff2") + f.number(15, "ZDiff2");
  s.paras = splitSection(s.shapeValue);

  if (mat == kSkippedMaterial) return {};
  // Text comparison: "100.0" is a real section.
  if (paraText(s, 1) == kSkippedDimension && paraText(s, 2) == kSkippedDimension) return {};

  // An arc keeps its ends on its circle: moving them along the chord would change both its
  // radius and its sweep, and its solid takes no clip planes.
  const bool arc = f.number(16, "arc flag") < 0;
  std::optional<Vector> p_plane1, v_plane1, p_plane2, v_plane2;
  if (!arc && Beam::isHorizontal(f.record()) && !connectBeams.empty()) {
    const AdjustedEnds a = adjustBeam(f.record(), connectBeams);
    s.x1 = a.x1;
    s.y1 = a.y1;
    s.x2 = a.x2;
    s.y2 = a.y2;
    p_plane1 = a.p_plane1;
    v_plane1 = a.v_plane1;
    p_plane2 = a.p_plane2;
    v_plane2 = a.v_plane2;
  }
  // A plane comes with its normal; a point alone would be a broken adjustment.
  if (p_plane1) s.clip_planes.emplace_back(*p_plane1, v_plane1.value());
  if (p_plane2) s.clip_planes.emplace_back(*p_plane2, v_plane2.value());

  if (arc) return detail::buildArcBeam(ifcfile, s);
  if (s.kind == 21 || s.kind == 23) return detail::buildTaperedRectBeam(ifcfile, s);

  if (s.z1 != s.z2)
    s.description =
        "(" + text(ZDiff1) + "," + text(HDiff1) + "), (" + text(ZDiff2) + "," + text(HDiff2) + ")";
  return detail::buildStraightBeam(ifcfile, s);
}

}  // namespace

Elements CreateBeam(ifc::File& ifcfile, const Record& beam, const Record& stdFlr,
                    const JointBeams& connectBeams) {
  const Fields f(beam, "beam");
  try {
    return createBeam(ifcfile, f, stdFlr, connectBeams);
  } catch (const Error&) {
    detail::rethrowIn(f.label());
  }
}

}  // namespace structifc
