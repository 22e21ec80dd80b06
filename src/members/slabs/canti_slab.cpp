#include "members/slabs/canti_slab.hpp"

#include <cmath>
#include <numbers>
#include <string>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "geometry/vector.hpp"
#include "ifc/builders.hpp"
#include "sections/sect.hpp"

namespace structifc {

namespace {

double thickness(const Value& tk, const Fields& cs) {
  if (!tk.is_number()) throw TypeError(cs.label() + ": thickness " + text(tk) + " is not a number");
  // The thickness is the extrusion depth, which IFC wants positive.
  if (!(tk.as_real() > 0))
    throw ValueError(cs.where(7, "thickness code") + ": " + text(cs.at(7, "thickness code")) +
                     " gives the thickness " + text(tk) + ", which is not positive");
  return tk.as_real();
}

// The first profile of a rectangle extent x by extent y (the caller writes both numbers).
ifc::Entity rectangle(ifc::File& ifcfile, const std::string& x, const std::string& y,
                      const Fields& cs) {
  const std::string shape = "1," + x + "," + y;
  const std::vector<ifc::Entity> profiles = Sect::makeProfiles(ifcfile, 1, shape);
  if (profiles.empty())
    throw IndexError(cs.label() + ": section type 1 \"" + shape + "\" gave no profile");
  return profiles[0];
}

}  // namespace

ifc::Entity CreateCantiSlab(ifc::File& ifcfile, const Record& cs, const Record& stdFlr,
                            const Value& flr_tk, const std::vector<Record>& slabs) {
  const Fields f(cs, "cantilever slab");
  const std::string name = "CantiSlab_" + text(f.at(1, "identifier"));
  const double depth = f.number(2, "depth below the storey top");
  double ec = f.number(3, "offset along the edge");
  const double side = f.number(4, "side");
  double length = f.number(5, "length");
  const double width = f.number(6, "width");
  const double x1 = f.number(8, "x1");
  const double y1 = f.number(9, "y1");
  const double x2 = f.number(10, "x2");
  const double y2 = f.number(11, "y2");
  const bool arc = f.number(13, "edge form") < 0;
  const double zDiff1 = f.number(16, "ZDiff1");
  f.at(17, "ZDiff2");
  if (side == 0.0) throw ZeroDivisionError(f.where(4, "side") + ": 0 gives no side");
  const double dr = side / std::abs(side);

  const double flr_height = Fields(stdFlr, "standard floor", 0).number(1, "storey height");
  const Value tkValue = getCantiSlabThick(cs, flr_tk, slabs);
  const double tk = thickness(tkValue, f);
  const double z = flr_height + -depth - tk + zDiff1;
  const Vector v0(x2 - x1, y2 - y1, 0.0);
  const Vector v = Vector(0, 0, 1).cross(v0);

  // A negative offset is measured back from end 2 to the far end of the slab.
  if (ec < 0) ec = v0.Length() - ec - length;
  if (length == 0) length = v0.Length();

  if (arc) {
    const double x0 = f.number(14, "x0");
    const double y0 = f.number(15, "y0");
    const Vector p0(x0, y0, z);
    const Vector p1(x1, y1, z);
    const Vector p2(x2, y2, z);
    const Vector v01 = p1 - p0;
    const Vector v02 = p2 - p0;
    const double angle = v01.getAngle(v02) * 180.0 / std::numbers::pi;
    // On the inner side the strip must stop short of the centre, or it would revolve
    // through its own axis.
    if (dr < 0 && !(width < v01.Length()))
      throw GeometryError(f.where(6, "width") + ": " + text(f.at(6, "width")) +
                          " on the inner side reaches the arc's centre, the radius is " +
                          formatReal(v01.Length()));

    const ifc::Entity location =
        ifcfile.create("IfcCartesianPoint", {ifc::List{v01.Length() + width / 2 * dr, 0.0, 0.0}});
    const ifc::Entity up = ifcfile.create("IfcDirection", {ifc::List{0.0, 1.0, 0.0}});
    const ifc::Entity axis = ifcfile.create("IfcAxis1Placement", {location, up});

    const ifc::Entity profile = rectangle(ifcfile, text(f.at(6, "width")), text(tkValue), f);
    Vector pos = p1 + unit(v01) * (width / 2 * dr) + Vector(0, 0, tk / 2);
    // The tangent at end 1, turned to point along the arc towards end 2.
    Vector direction = DraftVecUtils::rotate(v01, std::numbers::pi / 2);
    if (direction.getAngle(v02) > std::numbers::pi / 2) direction.multiply(-1);
    Vector refDirection = p0 - p1;
    return CreateArcStructure(ifcfile, "Slab", name, profile, axis, angle, pos, direction,
                              refDirection);
  }

  const Vector along = unit(v0);
  const Vector out = unit(v) * (width * dr);
  const Vector p1 = Vector(x1, y1, z) + along * ec;
  const Vector p2 = p1 + out;
  const Vector p3 = p2 + along * length;
  const Vector p4 = p3 - out;
  const double w = (p2 - p1).Length();
  const double h = (p4 - p1).Length();
  const ifc::Entity profile = rectangle(ifcfile, text(w), text(h), f);
  Vector pos = p1 + (p2 - p1) / 2 + (p4 - p1) / 2;
  return CreateStraightStructure(ifcfile, "Slab", name, profile, tk, pos, Vector(0, 0, 1), p2 - p1);
}

}  // namespace structifc
