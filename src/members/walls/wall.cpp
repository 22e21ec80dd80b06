#include "members/walls/wall.hpp"

#include <optional>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "ifc/builders.hpp"
#include "members/walls/adjust_wall.hpp"
#include "members/walls/arc_wall.hpp"
#include "members/walls/wall_record.hpp"

namespace structifc {
namespace {

// Where the wall-to-wall adjustment put the ends and their mitre planes.
struct MitredEnds {
  Vector p1;
  Vector p2;
  ClipPlanes planes;
};

ifc::Entity createStraightWall(ifc::File& ifcfile, const Fields& f, const WallHeights& heights,
                               const JointWalls& connectWalls, const JointBeamSets& connectBeams) {
  const Record& wall = f.record();
  const double ecc = f.number(2, "eccentricity");
  const double base = f.number(15, "hDiffB");
  double x1 = f.number(6, "x1");
  double y1 = f.number(7, "y1");
  double x2 = f.number(8, "x2");
  double y2 = f.number(9, "y2");

  std::optional<MitredEnds> mitred;
  Record wall_update;
  if (!connectWalls.empty()) {
    const WallEnds ends = adjustWallByWall(wall, connectWalls);
    x1 = ends.x1;
    y1 = ends.y1;
    x2 = ends.x2;
    y2 = ends.y2;
    mitred = MitredEnds{Vector(x1, y1, 0.0), Vector(x2, y2, 0.0), {}};
    if (ends.v_plane1) mitred->planes.emplace_back(*ends.p_plane1, *ends.v_plane1);
    if (ends.v_plane2) mitred->planes.emplace_back(*ends.p_plane2, *ends.v_plane2);
    wall_update = wall;
    wall_update[6] = x1;
    wall_update[7] = y1;
    wall_update[8] = x2;
    wall_update[9] = y2;
  }
  if (!connectBeams.empty()) {
    // The beams see the ends the walls left, and how far the walls already moved them.
    const WallEndPoints ends =
        adjustWallByBeam(wall_update.empty() ? wall : wall_update, connectBeams, wall);
    x1 = ends.x1;
    y1 = ends.y1;
    x2 = ends.x2;
    y2 = ends.y2;
  }

  Vector v0(x2 - x1, y2 - y1, 0.0);
  const double length = v0.Length();
  if (length == 0.0)
    throw GeometryError(f.label() + ": its adjusted ends coincide at (" + formatReal(x1) + ", " +
                        formatReal(y1) + ")");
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

  const ifc::Entity profile = rectangleProfile(ifcfile, length, f.at(10, "width"), f.label());
  const Vector pos = p1 + unit(v1) * ecc + v0 / 2.0;
  return CreateStraightStructure(ifcfile, "Wall", "Wall_" + text(f.at(1, "identifier")), profile,
                                 heights.height.as_real(), Vector(pos), Vector(0.0, 0.0, 1.0), v0,
                                 {.clip_planes = clip_planes});
}

}  // namespace

ifc::Entity CreateWall(ifc::File& ifcfile, const Record& wall, const Record& stdFlr,
                       const JointWalls& connectWalls, const JointBeamSets& connectBeams) {
  const Fields f(wall, "wall");
  const WallHeights heights = readWallHeights(f, stdFlr);
  positiveField(f, 10, "width");
  if (f.number(18, "arc indicator") < 0.0) return createArcWall(ifcfile, f, heights);
  return createStraightWall(ifcfile, f, heights, connectWalls, connectBeams);
}

}  // namespace structifc
