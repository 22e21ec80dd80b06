/*
 * Makes one opening per hole by extruding a rectangle along the direction in which the slab's own
 * body was extruded. That direction is read once, by walking from the element to its swept solid,
 * and is shared by all holes of the panel. CreateHolesInSlab decodes every record before
 * buildHolesInSlab touches the file; callers with decoded holes use the latter directly.
 */
#include "members/slabs/slab_holes.hpp"

#include <numbers>
#include <string>

#include "core/errors.hpp"
#include "ifc/attr.hpp"
#include "ifc/builders.hpp"
#include "sections/sect.hpp"

namespace structifc {

namespace {

// The same for every hole and independent of the slab's thickness, which is not consulted.
constexpr double kOpeningDepth = 10000.0;

/// The extrusion direction of the slab body's swept solid, in the solid's own frame. A
/// folded slab's body is a boolean result whose first operands lead down to it.
Vector extrusionDirection(ifc::Entity s) {
  // Must stay first: the error prefix below asks the element for its id.
  if (!s) throw GeometryError("no slab element to open");
  const auto where = [&s] { return "element #" + std::to_string(s.id()); };
  const ifc::Attr shape = s.get("Representation");
  if (shape.is_unset()) throw GeometryError(where() + ": the slab has no representation");
  const std::vector<ifc::Entity> reps = shape.as_entity().get("Representations").as_entities();
  if (reps.empty()) throw GeometryError(where() + ": the slab has no shape representation");
  const std::vector<ifc::Entity> items = reps[0].get("Items").as_entities();
  if (items.empty()) throw GeometryError(where() + ": the slab's body has no item");

  // Only the first item of the first representation is followed. Each boolean is replaced by its
  // first operand until something else turns up; a first operand that is not a reference ends the
  // walk and leads to the error below.
  ifc::Entity item = items[0];
  while (item.is_a("IfcBooleanResult")) {
    const ifc::Attr first = item.get("FirstOperand");
    if (first.kind() != ifc::Attr::Kind::Ref) break;
    item = first.as_entity();
  }
  if (!item.is_a("IfcExtrudedAreaSolid"))
    throw GeometryError(where() + ": the slab's body " + std::string(item.type()) + " #" +
                        std::to_string(item.id()) +
                        " has no extruded solid to read the extrusion direction from");
  const std::vector<double> d =
      item.get("ExtrudedDirection").as_entity().get("DirectionRatios").as_reals();
  // An IfcDirection may hold two ratios, and the third is read below.
  if (d.size() != 3)
    throw GeometryError(where() + ": the extrusion direction has " + std::to_string(d.size()) +
                        " ratios");
  return {d[0], d[1], d[2]};
}

}  // namespace

Elements buildHolesInSlab(ifc::File& ifcfile, ifc::Entity s, const SlabRecord& slab,
                          const std::vector<SlabHoleRecord>& holes) {
  Vector vz;
  try {
    // Read before the loop, so an unsuitable element fails even without holes and before any
    // opening is made.
    vz = extrusionDirection(s);
  } catch (Error& e) {
    e.within(slab.label);
    throw;
  }
  // The tilt of the slab's extrusion from the vertical turns every rectangle with it.
  const double z_angle = DraftVecUtils::angle(vz, Vector(0, 0, 1), Vector(0, 1, 0));

  Elements openings;
  openings.reserve(holes.size());
  for (const SlabHoleRecord& hole : holes) {
    const double r = hole.rotation * std::numbers::pi / 180.0;
    const Vector vx = DraftVecUtils::rotate(Vector(1, 0, 0), r);
    const Vector vy = DraftVecUtils::rotate(Vector(0, 1, 0), r);
    const Vector p0(hole.x0, hole.y0, 0);
    const Vector p1 = p0 + vx * hole.eccentricityX + vy * hole.eccentricityY;  // the corner

    const Vector hx = unit(vx) * (hole.width * 0.5);
    const Vector hy = unit(vy) * (hole.depth * 0.5);
    // The middle of the rectangle, not its corner: a corner at (1000, 500) with width 200, depth
    // 100 and no rotation gives (1100, 550, 0).
    Vector pos = p1 + hx + hy;

    // Written anew from the decoded numbers in the field order decodeSlabHole reads: kind, width,
    // depth.
    const std::string shape = "1," + formatReal(hole.width) + "," + formatReal(hole.depth);
    const std::vector<ifc::Entity> profiles = Sect::makeProfiles(ifcfile, 1, shape);
    if (profiles.empty()) {
      IndexError e("no rectangle profile for \"" + shape + "\"");
      // The try above covers only the direction, so the panel's label is added here by hand.
      // Openings of earlier holes have already been made by then.
      e.within(slab.label);
      throw e;
    }
    Vector refDirection = DraftVecUtils::rotate(hx, z_angle, Vector(0, 1, 0));
    openings.push_back(CreateStraightStructure(ifcfile, "Opening", "Slab_Hole", profiles[0],
                                               kOpeningDepth, pos, vz, refDirection));
  }
  return openings;
}

Elements CreateHolesInSlab(ifc::File& ifcfile, ifc::Entity s, const Record& slab,
                           const std::vector<Record>& slabHoles, const Value& /*flr_tk*/) {
  // Decoded first because its label goes into the errors of the holes.
  const SlabRecord panel = decodeSlab(slab);
  std::vector<SlabHoleRecord> holes;
  holes.reserve(slabHoles.size());
  for (const Record& hole : slabHoles) holes.push_back(decodeSlabHole(hole, panel.label));
  return buildHolesInSlab(ifcfile, s, panel, holes);
}

}  // namespace structifc
