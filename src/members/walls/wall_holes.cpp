#include "members/walls/wall_holes.hpp"

#include <string>

#include "core/errors.hpp"
#include "ifc/builders.hpp"
#include "members/walls/wall_profile.hpp"

namespace structifc {
namespace {

// How far the opening's box reaches beyond each face of the wall, so that it cuts cleanly.
constexpr double kClearance = 20.0;

// The opening's lower corner on the wall axis at its end-1 side, from end 1 of the wall at
// the opening's bottom elevation.
Vector openingStart(const Vector& p0, double code, const Vector& v0, const Vector& u, double w) {
  if (code == 1.0) return p0;                             // flush with end 1
  if (code == 0.0) return p0 + v0 / 2.0 - u * (w / 2.0);  // centred
  if (code == -1.0) return p0 + v0 - u * w;               // flush with end 2
  if (code > 0.0) return p0 + u * code;                   // that far from end 1
  return p0 + v0 - u * (w - code);                        // ending that far before end 2
}

}  // namespace

Elements buildHolesInWall(ifc::File& ifcfile, const WallRecord& wall,
                          const std::vector<WallHoleRecord>& wallHoles) {
  const WallPlan& plan = wall.plan;
  const double b = plan.width;
  const double x1 = plan.x1;
  const double y1 = plan.y1;
  const double ecc_w = plan.ecc;
  const Vector v0(plan.x2 - x1, plan.y2 - y1, 0.0);
  const Vector v1 = Vector(0.0, 0.0, 1.0).cross(v0);

  Elements out;
  for (std::size_t i = 0; i < wallHoles.size(); ++i) {
    const WallHoleRecord& hole = wallHoles[i];
    try {
      if (v0.Length() == 0.0)
        throw GeometryError("the wall's ends coincide at (" + formatReal(x1) + ", " +
                            formatReal(y1) + ")");
      const Vector u = unit(v0);
      const Vector n = unit(v1);
      const double w = hole.width;
      const double h = hole.height;

      const Vector p1 = openingStart(Vector(x1, y1, hole.hDiff), hole.placement, v0, u, w);
      // The box starts 20 outside the wall's right face and is swept across to 20 beyond the
      // left one; the wall body sits ecc_w to the left of its axis.
      const Vector pos =
          p1 + u * (w / 2.0) + Vector(0.0, 0.0, h / 2.0) + n * (ecc_w - b / 2.0 - kClearance);
      const ifc::Entity profile = rectangleProfile(ifcfile, hole.widthText, hole.heightText);
      // Copies: the builder normalises its Vector arguments, and v0 keeps its length for the
      // next hole.
      out.push_back(CreateStraightStructure(ifcfile, "Opening", "Wall_Hole", profile,
                                            b + 2.0 * kClearance, Vector(pos), Vector(v1),
                                            Vector(v0)));
    } catch (Error& e) {
      e.within(holeLabel(plan.id, i));
      throw;
    }
  }
  return out;
}

Elements CreateHolesInWall(ifc::File& ifcfile, const Record& wall,
                           const std::vector<Record>& wallHoles) {
  const WallRecord w = decodeWall(wall);
  return buildHolesInWall(ifcfile, w, decodeWallHoles(w.plan.id, wallHoles));
}

}  // namespace structifc
