#include "members/walls/wall.hpp"

#include <optional>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/record_tables.hpp"
#include "ifc/builders.hpp"
#include "members/walls/adjust_wall.hpp"
#include "members/walls/arc_wall.hpp"
#include "members/walls/wall_profile.hpp"

namespace structifc {
namespace {

// Where the wall-to-wall adjustment put the ends and their mitre planes.
struct MitredEnds {
  Vector p1;
  Vector p2;
  ClipPlanes planes;
};

ifc::Entity createStraightWall(ifc::File& ifcfile, const WallRecord& wall,
                               const WallHeights& heights, const JointWalls& connectWalls,
                               const JointBeamSets& connectBeams) {
  const WallPlan& plan = wall.plan;
  const double ecc = plan.ecc;
  const double base = wall.base;
  WallEndPoints ends{plan.x1, plan.y1, plan.x2, plan.y2};

  std::optional<MitredEnds> mitred;
  if (!connectWalls.empty()) {
    const WallEnds byWalls = adjustWallByWall(plan, connectWalls);
    ends = {byWalls.x1, byWalls.y1, byWalls.x2, byWalls.y2};
    mitred = MitredEnds{Vector(ends.x1, ends.y1, 0.0), Vector(ends.x2, ends.y2, 0.0), {}};
    if (byWalls.v_plane1) mitred->planes.emplace_back(*byWalls.p_plane1, *byWalls.v_plane1);
    if (byWalls.v_plane2) mitred->planes.emplace_back(*byWalls.p_plane2, *byWalls.v_plane2);
  }
  // The beams see the ends the walls left, and how far the walls already moved them.
  if (!connectBeams.empty()) ends = adjustWallByBeam(ends, plan, connectBeams);
  const double x1 = ends.x1;
  const double y1 = ends.y1;
  const double x2 = ends.x2;
  const double y2 = ends.y2;

  Vector v0(x2 - x1, y2 - y1, 0.0);
  const double length = v0.Length();
  if (length == 0.0)
    throw GeometryError("its adjusted ends coincide at (" + formatReal(x1) + ", " + formatReal(y1) +
                        ")");
  const Vector v1 = Vector(0.0, 0.0, 1.0).cross(v0);
  const Vector p1(x1, y1, base);

  ClipPlanes clip_planes;
  if (mitred) {
    // The mitres were placed about the middle the walls left; a beam that moved an end
    // afterwards moved the middle, and the mitres stay on the adjoining walls' faces.
    const Vector middleByWalls = (mitred->p1 + mitred->p2) / 2.0;
    const Vector middle = Vector(x1 + x2, y1 + y2, 0.0) / 2.0;
    const double shift = (middleByWalls - middle).dot(unit(v0));
    for (const auto& [point, normal] : mitred->planes)
      clip_planes.emplace_back(point + Vector(shift, 0.0, 0.0), normal);
  }
  if (heights.height1 != heights.height2) {
    // The plane through the two top edges, normal pointing down: what lies below stays.
    clip_planes.emplace_back(Vector(0.0, 0.0, heights.height1 / 2.0 + heights.height2 / 2.0),
                             Vector(heights.height2 - heights.height1, 0.0, -length));
  }

  const ifc::Entity profile = rectangleProfile(ifcfile, length, wall.width);
  const Vector pos = p1 + unit(v1) * ecc + v0 / 2.0;
  return CreateStraightStructure(ifcfile, "Wall", "Wall_" + text(plan.id), profile,
                                 heights.height.as_real(), Vector(pos), Vector(0.0, 0.0, 1.0), v0,
                                 {.clip_planes = clip_planes});
}

}  // namespace

ifc::Entity buildWall(ifc::File& ifcfile, const WallRecord& wall, const FloorRecord& floor,
                      const JointWalls& connectWalls, const JointBeamSets& connectBeams) {
  try {
    const WallHeights heights = wallHeights(wall, floor);
    if (wall.arc) return createArcWall(ifcfile, wall, heights);
    return createStraightWall(ifcfile, wall, heights, connectWalls, connectBeams);
  } catch (Error& e) {
    e.within(memberLabel(tables::wall, wall.plan.id));
    throw;
  }
}

ifc::Entity CreateWall(ifc::File& ifcfile, const Record& wall, const Record& stdFlr,
                       const JointWalls& connectWalls, const JointBeamSets& connectBeams) {
  const WallRecord w = decodeWall(wall);
  FloorRecord floor;
  try {
    floor = decodeFloor(stdFlr);
  } catch (Error& e) {
    e.within(memberLabel(tables::wall, w.plan.id));
    throw;
  }
  return buildWall(ifcfile, w, floor, connectWalls, connectBeams);
}

}  // namespace structifc
