#include "members/slabs/slab_holes.hpp"

#include <numbers>
#include <string>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "ifc/attr.hpp"
#include "ifc/builders.hpp"
#include "sections/sect.hpp"

namespace structifc {

namespace {

constexpr double kOpeningDepth = 10000.0;
constexpr double kRectangleKind = 1.0;

/// The extrusion direction of the slab body's swept solid, in the solid's own frame. A
/// folded slab's body is a boolean result whose first operands lead down to it.
Vector extrusionDirection(ifc::Entity s, const std::string& label) {
  const std::string where = label + " (#" + (s ? std::to_string(s.id()) : std::string("?")) + ")";
  if (!s) throw GeometryError(where + ": no slab element to open");
  const ifc::Attr shape = s.get("Representation");
  if (shape.is_unset()) throw GeometryError(where + ": the slab has no representation");
  const std::vector<ifc::Entity> reps = shape.as_entity().get("Representations").as_entities();
  if (reps.empty()) throw GeometryError(where + ": the slab has no shape representation");
  const std::vector<ifc::Entity> items = reps[0].get("Items").as_entities();
  if (items.empty()) throw GeometryError(where + ": the slab's body has no item");

  ifc::Entity item = items[0];
  while (item.is_a("IfcBooleanResult")) {
    const ifc::Attr first = item.get("FirstOperand");
    if (first.kind() != ifc::Attr::Kind::Ref) break;
    item = first.as_entity();
  }
  if (!item.is_a("IfcExtrudedAreaSolid"))
    throw GeometryError(where + ": the slab's body " + std::string(item.type()) + " #" +
                        std::to_string(item.id()) +
                        " has no extruded solid to read the extrusion direction from");
  const std::vector<double> d =
      item.get("ExtrudedDirection").as_entity().get("DirectionRatios").as_reals();
  if (d.size() != 3)
    throw GeometryError(where + ": the extrusion direction has " + std::to_string(d.size()) +
                        " ratios");
  return {d[0], d[1], d[2]};
}

/// A size (positive number) of the shape string; the message names the hole and the string.
double shapeSize(const Fields& hole, const std::vector<std::string>& paras, std::size_t i,
                 const std::string& shapeValue) {
  const std::string where = hole.where(6, "shape string") + " \"" + shapeValue + "\"";
  if (i >= paras.size()) throw IndexError(where + ": missing field " + std::to_string(i));
  double value = 0.0;
  try {
    value = parseNumber(paras[i]);
  } catch (const ValueError&) {
    throw ValueError(where + ": field " + std::to_string(i) + " \"" + paras[i] +
                     "\" is not a number");
  }
  // A hole of no width or depth opens nothing and has no frame.
  if (!(value > 0))
    throw ValueError(where + ": field " + std::to_string(i) + " " + formatReal(value) +
                     " is not a positive size");
  return value;
}

}  // namespace

Elements CreateHolesInSlab(ifc::File& ifcfile, ifc::Entity s, const Record& slab,
                           const std::vector<Record>& slabHoles, const Value& /*flr_tk*/) {
  const std::string label = Fields(slab, "slab", 6).label();
  Vector vz = extrusionDirection(s, label);

  Elements openings;
  for (const Record& record : slabHoles) {
    const Fields hole(record, label + " hole", 0);
    const double eccX = hole.number(2, "eccX");
    const double eccY = hole.number(3, "eccY");
    const double rotation = hole.number(4, "rotation");
    const double kind = hole.number(5, "kind");
    const std::string& shapeValue = hole.text(6, "shape string");
    const double x0 = hole.number(8, "x0");
    const double y0 = hole.number(9, "y0");
    const std::vector<std::string> paras = splitSection(shapeValue);

    const double r = rotation * std::numbers::pi / 180.0;
    const Vector vx = DraftVecUtils::rotate(Vector(1, 0, 0), r);
    const Vector vy = DraftVecUtils::rotate(Vector(0, 1, 0), r);
    const Vector p0(x0, y0, 0);
    const Vector p1 = p0 + vx * eccX + vy * eccY;  // the hole's corner

    // Only a rectangle says how wide and deep the hole is.
    if (kind != kRectangleKind)
      throw ValueError(hole.where(5, "kind") + ": kind " + text(record[5]) +
                       " has no width and depth, only kind 1 (a rectangle) can be opened");
    const double w = shapeSize(hole, paras, 1, shapeValue);
    const double h = shapeSize(hole, paras, 2, shapeValue);

    const Vector hx = unit(vx) * (w * 0.5);
    const Vector hy = unit(vy) * (h * 0.5);
    Vector pos = p1 + hx + hy;

    const std::string shape = "1," + formatReal(w) + "," + formatReal(h);
    const std::vector<ifc::Entity> profiles = Sect::makeProfiles(ifcfile, 1, shape);
    if (profiles.empty())
      throw IndexError(hole.label() + ": no rectangle profile for \"" + shape + "\"");

    // The tilt of the slab's extrusion from the vertical turns the rectangle with it.
    const double z_angle = DraftVecUtils::angle(vz, Vector(0, 0, 1), Vector(0, 1, 0));
    Vector refDirection = DraftVecUtils::rotate(hx, z_angle, Vector(0, 1, 0));
    openings.push_back(CreateStraightStructure(ifcfile, "Opening", "Slab_Hole", profiles[0],
                                               kOpeningDepth, pos, vz, refDirection));
  }
  return openings;
}

}  // namespace structifc
