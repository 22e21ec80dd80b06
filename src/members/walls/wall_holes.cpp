#include "members/walls/wall_holes.hpp"

#include <limits>
#include <string>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "ifc/builders.hpp"
#include "members/walls/wall_record.hpp"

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

Elements CreateHolesInWall(ifc::File& ifcfile, const Record& wall,
                           const std::vector<Record>& wallHoles) {
  const Fields f(wall, "wall");
  const double b = positiveField(f, 10, "thickness");
  const double x1 = f.number(6, "x1");
  const double y1 = f.number(7, "y1");
  const double ecc_w = f.number(2, "eccentricity");
  const Vector v0(f.number(8, "x2") - x1, f.number(9, "y2") - y1, 0.0);
  const Vector v1 = Vector(0.0, 0.0, 1.0).cross(v0);

  Elements out;
  for (std::size_t i = 0; i < wallHoles.size(); ++i) {
    const Fields hole(wallHoles[i], f.label() + " hole " + std::to_string(i + 1),
                      std::numeric_limits<std::size_t>::max());
    const double w = positiveField(hole, 2, "width");
    const double h = positiveField(hole, 3, "height");
    const double code = hole.number(0, "placement code");
    const double hDiff = hole.number(1, "bottom elevation");
    if (v0.Length() == 0.0)
      throw GeometryError(hole.label() + ": the wall's ends coincide at (" + formatReal(x1) + ", " +
                          formatReal(y1) + ")");
    const Vector u = unit(v0);
    const Vector n = unit(v1);

    const Vector p1 = openingStart(Vector(x1, y1, hDiff), code, v0, u, w);
    // The box starts 20 outside the wall's right face and is swept across to 20 beyond the
    // left one; the wall body sits ecc_w to the left of its axis.
    const Vector pos =
        p1 + u * (w / 2.0) + Vector(0.0, 0.0, h / 2.0) + n * (ecc_w - b / 2.0 - kClearance);
    const ifc::Entity profile =
        rectangleProfile(ifcfile, hole.at(2, "width"), hole.at(3, "height"), hole.label());
    // Copies: the builder normalises its Vector arguments, and v0 keeps its length for the
    // next hole.
    out.push_back(CreateStraightStructure(ifcfile, "Opening", "Wall_Hole", profile,
                                          b + 2.0 * kClearance, Vector(pos), Vector(v1),
                                          Vector(v0)));
  }
  return out;
}

}  // namespace structifc
