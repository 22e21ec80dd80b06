#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/record_tables.hpp"
#include "members/walls/adjust_wall.hpp"

namespace structifc {
namespace {

// rad: a beam whose left side is within this of the wall's direction faces along the wall.
constexpr double kFacingTol = std::numbers::pi / 12.0;
// An end is moved only when the beam asks for more than this beyond what it already moved.
constexpr double kMoveThreshold = 1.0;

// The beam width: the second field of its section string.
double beamWidth(const Fields& b) {
  constexpr const FieldSpec& section = tables::beam["sectionString"];
  const std::string& shape = b.text(section);
  const std::vector<std::string> paras = splitSection(shape);
  if (paras.size() < 2) b.fail<IndexError>(section, "\"" + shape + "\": missing field 1");
  try {
    return parseNumber(paras[1]);
  } catch (const ValueError&) {
    b.fail<ValueError>(section, "\"" + shape + "\": field 1 \"" + paras[1] + "\" is not a number");
  }
}

// The signed displacement along the wall (end 1 -> end 2) that puts the end on the far face
// of the beam lying farthest from the wall; among equal distances the first beam wins.
double getOffset(const std::vector<RecordRef>& beams, bool atEnd1, const Vector& v0) {
  double offset_max = 0.0;
  for (const Record& beam : beams) {
    const Fields b(beam, tables::beam);
    const double w = beamWidth(b);
    const double ecc = b.number(tables::beam["eccentricity"]);
    const double x1 = b.number(tables::beam["x1"]);
    const double y1 = b.number(tables::beam["y1"]);
    const double x2 = b.number(tables::beam["x2"]);
    const double y2 = b.number(tables::beam["y2"]);
    const Vector v1(x2 - x1, y2 - y1, 0.0);
    const Vector v2 = Vector(0.0, 0.0, 1.0).cross(v1);
    // The beam's centre line lies ecc to its left; which way that is along the wall depends
    // on whether its left side faces along the wall.
    const double eccAlong = v2.getAngle(v0) < kFacingTol ? ecc : -ecc;
    const double offset = atEnd1 ? -w * 0.5 + eccAlong : w * 0.5 + eccAlong;
    if (std::abs(offset) > std::abs(offset_max)) offset_max = offset;
  }
  return offset_max;
}

}  // namespace

WallEndPoints adjustWallByBeam(const WallEndPoints& ends, const WallPlan& modelled,
                               const JointBeamSets& connectBeams) {
  const Value& jt1 = modelled.joint1;
  const Value& jt2 = modelled.joint2;
  WallEndPoints out = ends;
  const Vector p1(out.x1, out.y1, 0.0);
  const Vector p2(out.x2, out.y2, 0.0);
  const Vector v0 = p2 - p1;
  const Vector p1_origin(modelled.x1, modelled.y1, 0.0);
  const Vector p2_origin(modelled.x2, modelled.y2, 0.0);

  // Puts an end on the beam's far face, `offset` along the wall from where the model has it.
  // The walls may already have moved the end (outward: against the wall's direction at end
  // 1, along it at end 2); only the rest of the way is added.
  const auto onBeamFace = [&](const Vector& p, const Vector& p_origin, double offset) {
    if (v0.Length() == 0.0)
      throw GeometryError("its ends coincide at (" + formatReal(p1.x) + ", " + formatReal(p1.y) +
                          ")");
    const Vector u = unit(v0);
    return p + u * (offset - (p - p_origin).dot(u));
  };

  for (const auto& [jt, beams] : connectBeams) {
    if (jt == jt1) {
      const double offset = getOffset(beams, true, v0);
      if ((p1 - p1_origin).Length() < std::abs(offset) - kMoveThreshold) {
        const Vector p = onBeamFace(p1, p1_origin, offset);
        out.x1 = p.x;
        out.y1 = p.y;
      }
    } else if (jt == jt2) {
      const double offset = getOffset(beams, false, v0);
      if ((p2 - p2_origin).Length() < std::abs(offset) - kMoveThreshold) {
        const Vector p = onBeamFace(p2, p2_origin, offset);
        out.x2 = p.x;
        out.y2 = p.y;
      }
    }
  }
  return out;
}

WallEndPoints adjustWallByBeam(const Record& wall, const JointBeamSets& connectBeams,
                               const Record& wall_origin) {
  const Fields f(wall, tables::wall);
  try {
    const WallPlan current = readWallPlan(f);
    WallPlan modelled = readWallPlan(Fields(wall_origin, tables::wall));
    // The joints are the wall's as it is now.
    modelled.joint1 = current.joint1;
    modelled.joint2 = current.joint2;
    return adjustWallByBeam({current.x1, current.y1, current.x2, current.y2}, modelled,
                            connectBeams);
  } catch (Error& e) {
    e.within(f.label());
    throw;
  }
}

}  // namespace structifc
