/*
 * Builds a slab that projects sideways from an edge, either as a straight plate extruded upwards
 * or as a strip revolved about an arc's centre. The thickness is resolved first, because both the
 * level of the slab and its solid depend on it. Both shapes then share the underside level and the
 * sign that picks the side of the edge. Errors from resolving the thickness or building the solid
 * get the slab's label in buildCantiSlab.
 */
#include "members/slabs/canti_slab.hpp"

#include <cmath>
#include <numbers>
#include <string>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/measure.hpp"
#include "core/record_tables.hpp"
#include "geometry/vector.hpp"
#include "ifc/builders.hpp"
#include "sections/sect.hpp"

namespace structifc {

namespace {

// Takes the resolved thickness; the message also quotes the code as written in the record, so that
// the user can find the field behind a bad value.
double thickness(const Value& tk, const CantiSlabRecord& cs) {
  if (!tk.is_number()) throw TypeError("thickness " + text(tk) + " is not a number");
  // The thickness is the extrusion depth, which IFC wants positive.
  if (!positiveMeasure(tk.as_real()))
    throw ValueError(Fields::where(tables::cantiSlab["thicknessCode"]) + ": " +
                     text(cs.thicknessText) + " gives the thickness " + text(tk) +
                     ", which is not positive");
  return tk.as_real();
}

// The first profile of a rectangle extent x by extent y (the caller writes both numbers).
ifc::Entity rectangle(ifc::File& ifcfile, const std::string& x, const std::string& y) {
  // The leading 1 repeats the section type passed to makeProfiles: extents 1200 and 100 give
  // "1,1200,100".
  const std::string shape = "1," + x + "," + y;
  const std::vector<ifc::Entity> profiles = Sect::makeProfiles(ifcfile, 1, shape);
  if (profiles.empty()) throw IndexError("section type 1 \"" + shape + "\" gave no profile");
  return profiles[0];
}

ifc::Entity build(ifc::File& ifcfile, const CantiSlabRecord& cs, const FloorRecord& floor,
                  const Value& tkValue) {
  const std::string name = "CantiSlab_" + text(cs.id);
  double ec = cs.offset;
  double length = cs.length;
  const double width = cs.width;
  const double x1 = cs.x1, y1 = cs.y1, x2 = cs.x2, y2 = cs.y2;
  // Only the sign of side matters: 2 gives 1, the left of the edge seen from end 1 to end 2, and
  // -2 gives -1, the right.
  const double dr = cs.side / std::abs(cs.side);

  const double tk = thickness(tkValue, cs);
  // The underside of the slab: storey height 3000, depth 50, thickness 100 and zDiff1 0 give 2850,
  // and the top lies at 2950.
  const double z = floor.storeyHeight + -cs.depth - tk + cs.zDiff1;
  const Vector v0(x2 - x1, y2 - y1, 0.0);
  const Vector v = Vector(0, 0, 1).cross(v0);

  if (v0.Length() == 0.0)
    throw GeometryError("its edge has no length, both ends at (" + formatReal(x1) + ", " +
                        formatReal(y1) + ")");
  // A slab whose start lies past the edge's far end projects from no edge at all.
  if (!cs.arc && std::abs(ec) > v0.Length())
    throw GeometryError(Fields::where(tables::cantiSlab["offset"]) + ": " + formatReal(cs.offset) +
                        " lies beyond the edge, which is " + formatReal(v0.Length()) + " long");
  // A negative offset is measured back from end 2 to the far end of the slab.
  if (ec < 0) ec = v0.Length() - ec - length;
  // A length of 0 stands for the whole edge.
  if (length == 0) length = v0.Length();

  if (cs.arc) {
    const Vector p0(cs.x0, cs.y0, z);
    const Vector p1(x1, y1, z);
    const Vector p2(x2, y2, z);
    const Vector v01 = p1 - p0;
    const Vector v02 = p2 - p0;
    // The strip covers the full angle between the two radii, so offset and length play no part for
    // an arc.
    const double angle = v01.getAngle(v02) * 180.0 / std::numbers::pi;
    // On the inner side the strip must stop short of the centre, or it would revolve
    // through its own axis.
    if (dr < 0 && !(width < v01.Length()))
      throw GeometryError(Fields::where(tables::cantiSlab["width"]) + ": " + text(cs.widthText) +
                          " on the inner side reaches the arc's centre, the radius is " +
                          formatReal(v01.Length()));

    // The axis is given in the profile's own frame, whose origin is the middle of the strip and
    // whose x points to the arc's centre. With radius 5000 and width 1200 the centre is 5600 away
    // on the outer side and 4400 on the inner.
    const ifc::Entity location =
        ifcfile.create("IfcCartesianPoint", {ifc::List{v01.Length() + width / 2 * dr, 0.0, 0.0}});
    const ifc::Entity up = ifcfile.create("IfcDirection", {ifc::List{0.0, 1.0, 0.0}});
    const ifc::Entity axis = ifcfile.create("IfcAxis1Placement", {location, up});

    const ifc::Entity profile = rectangle(ifcfile, text(cs.widthText), text(tkValue));
    // The middle of the strip's cross-section at end 1: half the width off the arc and half the
    // thickness above the underside.
    Vector pos = p1 + unit(v01) * (width / 2 * dr) + Vector(0, 0, tk / 2);
    // The tangent at end 1, turned to point along the arc towards end 2.
    Vector direction = DraftVecUtils::rotate(v01, std::numbers::pi / 2);
    // With v01 along (1, 0) the turned vector is (0, 1): it is kept for v02 along (0, 1), and
    // reversed for v02 along (0, -1), which is 180 degrees away.
    if (direction.getAngle(v02) > std::numbers::pi / 2) direction.multiply(-1);
    Vector refDirection = p0 - p1;
    return CreateArcStructure(ifcfile, "Slab", name, profile, axis, angle, pos, direction,
                              refDirection);
  }

  const Vector along = unit(v0);
  const Vector out = unit(v) * (width * dr);
  // The corners run round the plate from the edge. For an edge from (0, 0) to (6000, 0), offset
  // 1000, length 2000, width 1200 and side 1 they are (1000, 0), (1000, 1200), (3000, 1200) and
  // (3000, 0), with the middle at (2000, 600).
  const Vector p1 = Vector(x1, y1, z) + along * ec;
  const Vector p2 = p1 + out;
  const Vector p3 = p2 + along * length;
  const Vector p4 = p3 - out;
  const double w = (p2 - p1).Length();
  const double h = (p4 - p1).Length();
  const ifc::Entity profile = rectangle(ifcfile, text(w), text(h));
  Vector pos = p1 + (p2 - p1) / 2 + (p4 - p1) / 2;
  // The profile's x follows p2 - p1, so w must be its first extent and h its second.
  return CreateStraightStructure(ifcfile, "Slab", name, profile, tk, pos, Vector(0, 0, 1), p2 - p1);
}

}  // namespace

BuiltCantiSlab buildCantiSlab(ifc::File& ifcfile, const CantiSlabRecord& cs,
                              const FloorRecord& floor, const Value& flr_tk,
                              const std::vector<Record>& slabs) {
  try {
    BuiltCantiSlab out;
    // The resolved thickness is returned with the element, so the caller need not look it up
    // again.
    out.thickness = getCantiSlabThick(cs, flr_tk, slabs);
    out.element = build(ifcfile, cs, floor, out.thickness);
    return out;
  } catch (Error& e) {
    e.within(cs.label);
    throw;
  }
}

ifc::Entity CreateCantiSlab(ifc::File& ifcfile, const Record& cs, const Record& stdFlr,
                            const Value& flr_tk, const std::vector<Record>& slabs) {
  const CantiSlabRecord record = decodeCantiSlab(cs);
  return buildCantiSlab(ifcfile, record, decodeFloor(stdFlr), flr_tk, slabs).element;
}

}  // namespace structifc
