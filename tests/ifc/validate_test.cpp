// The validator: for each WHERE rule it implements, one valid and one violating case; then
// required attributes, value ranges, GlobalIds, and the files the library's helpers write.

#include "ifc/validate.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ifc/file.hpp"
#include "ifc/file_impl.hpp"
#include "ifc/guid.hpp"
#include "ifc/project_setup.hpp"
#include "ifc/schema_index.hpp"

namespace structifc::ifc {
namespace {

using Fields = std::vector<std::pair<const char*, Attr>>;

// An entity with its attributes set by name: the tables below read like the schema.
Entity make(File& f, const char* type, const Fields& fields = {}) {
  // The attributes are set in the order of the list, so a later entry of the same name replaces an
  // earlier one. Those not listed stay unset, and a null Attr() in the list leaves its attribute
  // unset too, which is how a case leaves out a value.
  const Entity e = f.create(type);
  for (const auto& [name, value] : fields) e.set(name, value);
  return e;
}

// The number of coordinates is the dimension of the point: {0, 0} is 2-D and {0, 0, 0} is 3-D.
// Many of the cases below violate a rule by one coordinate more or less.
Entity pt(File& f, std::vector<double> c) {
  List l;
  for (double d : c) l.emplace_back(d);
  return f.create("IfcCartesianPoint", {l});
}
// As with pt(), the count of ratios gives the dimension. The ratios need not have length one: the
// cases use (1, 1, 0) as a valid direction.
Entity dir(File& f, std::vector<double> c) {
  List l;
  for (double d : c) l.emplace_back(d);
  return f.create("IfcDirection", {l});
}
// Leaves both the axis and the reference direction unset, which is valid: AxisAndRefDirProvision
// objects to one given without the other.
Entity place3(File& f) {
  return f.create("IfcAxis2Placement3D", {pt(f, {0, 0, 0})});
}
// The 2-D counterpart, with a 2-D point, for circles and for the cases where a placement of the
// wrong dimension is wanted.
Entity place2(File& f) {
  return f.create("IfcAxis2Placement2D", {pt(f, {0, 0})});
}
// Makes a new point for each entry, even where coordinates repeat, so a curve closed with it ends
// at a second instance with equal coordinates and not at the first point itself.
Entity polyline(File& f, std::vector<std::vector<double>> points) {
  List l;
  for (auto& p : points) l.emplace_back(pt(f, p));
  return f.create("IfcPolyline", {l});
}
// A closed 2-D curve of three sides, from (0, 0) over (1, 0) and (1, 1) back to the start. The
// cases need it to be bounded, closed and 2-D; its shape plays no part.
Entity square(File& f) {
  return polyline(f, {{0, 0}, {1, 0}, {1, 1}, {0, 0}});
}
// The profile type is a parameter so that SweptAreaType can ask for CURVE. The sides are fixed at
// 300 and 600, so two calls give equal profiles that are still different instances, which the
// derived profile case depends on.
Entity rect(File& f, const char* type = "AREA") {
  return f.create("IfcRectangleProfileDef", {type, nullptr, nullptr, 300.0, 600.0});
}
// Unlike square(), a circle does not count as a bounded curve: it may be trimmed, but it may not
// be the parent of a segment.
Entity circle2(File& f) {
  return f.create("IfcCircle", {place2(f), 100.0});
}
// The default direction is perpendicular to the profile's plane. With its helpers a call adds five
// instances: the profile, a point, a placement, the direction and the solid, which is created last
// and so has the highest id.
Entity extrusion(File& f, std::vector<double> d = {0, 0, 1}) {
  return f.create("IfcExtrudedAreaSolid", {rect(f), place3(f), dir(f, d), 1000.0});
}
// Serves as the cutting operand of the clipping cases; its base is a plane at the origin.
Entity halfSpace(File& f) {
  return f.create("IfcHalfSpaceSolid", {f.create("IfcPlane", {place3(f)}), false});
}
// A valid context of dimension 3 without a true north; the North2D case adds one afterwards.
Entity context(File& f) {
  return f.create("IfcGeometricRepresentationContext", {nullptr, "Model", 3, 1e-5, place3(f)});
}
// The change action is ADDED and there is no date of last modification. That is valid as it
// stands; CorrectChangeAction turns it into MODIFIED, where the missing date matters.
Entity history(File& f) {
  const Entity person = f.create("IfcPerson", {nullptr, "Doe"});
  const Entity org = f.create("IfcOrganization", {nullptr, "Firm"});
  const Entity app = f.create("IfcApplication", {org, "1", "app", "app"});
  return f.create("IfcOwnerHistory", {f.create("IfcPersonAndOrganization", {person, org}), app,
                                      nullptr, "ADDED", nullptr, nullptr, nullptr, 0});
}
// Four vertices and four triangles make a tetrahedron; the indices count from 1. The faces are the
// same whatever `closed` says, so a case that passes false changes the flag alone, and
// OperandClosed must go by that flag.
Entity faceSet(File& f, bool closed) {
  const Entity pts =
      f.create("IfcCartesianPointList3D",
               {List{Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)}});
  List faces;
  for (auto idx : {List{1, 2, 3}, List{1, 2, 4}, List{2, 3, 4}, List{1, 3, 4}})
    faces.emplace_back(f.create("IfcIndexedPolygonalFace", {idx}));
  return f.create("IfcPolygonalFaceSet", {pts, closed, faces});
}
// Makes a context of its own at each call and fixes the identifier, so a case varies the type and
// the items, the two inputs of CorrectItemsForType.
Entity rep(File& f, const char* type, List items) {
  return f.create("IfcShapeRepresentation", {context(f), "Body", type, std::move(items)});
}
// The new GlobalId comes first and the extras after it, so an extra GlobalId replaces it when
// make() sets them in order. The tests of repeated and malformed ids rely on this.
Entity beam(File& f, const Fields& extra = {}) {
  Fields fields{{"GlobalId", create_guid()}};
  fields.insert(fields.end(), extra.begin(), extra.end());
  return make(f, "IfcBeam", fields);
}
// The sense is fixed to true; the cases vary the transition and the parent curve.
Entity segment(File& f, const char* transition, Entity curve) {
  return f.create("IfcCompositeCurveSegment", {transition, true, curve});
}

// One entry is built twice, in two separate files. A build must differ in as little as possible
// between the two, so that the violation is the reason the second one fails.
struct Rule {
  const char* rule;  // the text the violation's message holds
  std::function<void(File&, bool violate)> build;
};

// Built once, at the first call. A rule name may stand in several entries, for other entities or
// other ways to break it; where the bare name would match too much, the entry holds a longer part
// of the message.
const std::vector<Rule>& rules() {
  static const std::vector<Rule> table = {
      {"MagnitudeGreaterZero",
       [](File& f, bool v) {
         // One nonzero ratio is enough to make the direction valid.
         dir(f, v ? std::vector<double>{0, 0, 0} : std::vector<double>{0, 0, 1});
       }},
      {"CP2Dor3D",
       [](File& f, bool v) {
         // A single coordinate still fits the bounds of the list, which runs from one to three, so
         // the rule has to catch it and not the check of the list's size.
         pt(f, v ? std::vector<double>{1} : std::vector<double>{1, 2});
       }},
      {"LocationIs3D",  // IfcAxis2Placement3D
       [](File& f, bool v) {
         // The location alone is given, which keeps the rules on the two directions out of it.
         f.create("IfcAxis2Placement3D",
                  {pt(f, v ? std::vector<double>{0, 0} : std::vector<double>{0, 0, 0})});
       }},
      {"AxisIs3D",
       [](File& f, bool v) {
         // The reference direction is given in both builds, so that the axis is wrong in its
         // dimension and not for standing alone.
         f.create("IfcAxis2Placement3D",
                  {pt(f, {0, 0, 0}), v ? dir(f, {0, 1}) : dir(f, {0, 0, 1}), dir(f, {1, 0, 0})});
       }},
      {"RefDirIs3D",
       [](File& f, bool v) {
         // The mirror of the case before: the axis stays a valid 3-D direction while the reference
         // direction loses a coordinate.
         f.create("IfcAxis2Placement3D",
                  {pt(f, {0, 0, 0}), dir(f, {0, 0, 1}), v ? dir(f, {1, 0}) : dir(f, {1, 0, 0})});
       }},
      {"AxisToRefDirPosition",
       [](File& f, bool v) {
         // The violating direction points against the axis and is twice as long, so the check for
         // parallel directions must ignore both sign and length. The valid one, (1, 1, 0), is
         // perpendicular to the axis.
         f.create("IfcAxis2Placement3D", {pt(f, {0, 0, 0}), dir(f, {0, 0, 1}),
                                          v ? dir(f, {0, 0, -2}) : dir(f, {1, 1, 0})});
       }},
      {"AxisAndRefDirProvision",
       [](File& f, bool v) {
         // An axis without a reference direction. The explicit Attr around the direction is needed
         // because both arms of the conditional must have one type.
         f.create("IfcAxis2Placement3D",
                  {pt(f, {0, 0, 0}), dir(f, {0, 0, 1}), v ? Attr() : Attr(dir(f, {1, 0, 0}))});
       }},
      {"LocationIs2D",
       [](File& f, bool v) {
         // The same rule the other way round: here a third coordinate is the error.
         f.create("IfcAxis2Placement2D",
                  {pt(f, v ? std::vector<double>{0, 0, 0} : std::vector<double>{0, 0})});
       }},
      {"RefDirIs2D",
       [](File& f, bool v) {
         // A third ratio breaks the rule even when it is zero: the count decides, not the value.
         f.create("IfcAxis2Placement2D", {pt(f, {0, 0}), v ? dir(f, {1, 0, 0}) : dir(f, {1, 0})});
       }},
      {"LocationIs3D: Location",  // IfcAxis1Placement
       [](File& f, bool v) {
         // The entity has its own rule of this name, so it needs its own entry beside the one for
         // the placement with two directions.
         f.create("IfcAxis1Placement",
                  {pt(f, v ? std::vector<double>{0, 0} : std::vector<double>{0, 0, 0})});
       }},
      {"AxisIs3D: Axis",  // IfcAxis1Placement
       [](File& f, bool v) {
         // Both directions are nonzero, so the missing third ratio is what differs.
         f.create("IfcAxis1Placement", {pt(f, {0, 0, 0}), v ? dir(f, {0, 1}) : dir(f, {0, 1, 0})});
       }},
      {"SameDim: the points of a polyline",
       [](File& f, bool v) {
         // One point of another dimension than the first is enough; its extra coordinate is zero
         // and still counts.
         polyline(f, {{0, 0}, v ? std::vector<double>{1, 0, 0} : std::vector<double>{1, 0}});
       }},
      {"CurveContinuous",
       [](File& f, bool v) {
         // The last segment is CONTINUOUS, which makes the curve a closed one, and a closed curve
         // may have no DISCONTINUOUS segment. That is why the violation sits on the first segment:
         // on the last it would mean an open curve.
         f.create(
             "IfcCompositeCurve",
             {List{segment(f, v ? "DISCONTINUOUS" : "CONTINUOUS", polyline(f, {{0, 0}, {1, 0}})),
                   segment(f, "CONTINUOUS", polyline(f, {{1, 0}, {0, 0}}))},
              false});
       }},
      {"SameDim: the segments",
       [](File& f, bool v) {
         // Within each segment the points agree in dimension, so the polyline's own SameDim holds
         // and the mismatch exists between the segments alone.
         f.create("IfcCompositeCurve",
                  {List{segment(f, "CONTINUOUS", polyline(f, {{0, 0}, {1, 0}})),
                        segment(f, "CONTINUOUS",
                                v ? polyline(f, {{1, 0, 0}, {0, 0, 0}})
                                  : polyline(f, {{1, 0}, {0, 0}}))},
                   false});
       }},
      {"ParentIsBoundedCurve",
       [](File& f, bool v) { segment(f, "CONTINUOUS", v ? circle2(f) : square(f)); }},
      {"Trim1ValuesConsistent",
       [](File& f, bool v) {
         // A trim may be given twice, but once as a parameter and once as a point. The violating
         // list holds two parameters, 0 and 1; the valid one adds the point (100, 0), which lies
         // on the circle of radius 100.
         f.create("IfcTrimmedCurve",
                  {circle2(f),
                   List{f.typed("IfcParameterValue", 0.0),
                        v ? f.typed("IfcParameterValue", 1.0) : Attr(pt(f, {100, 0}))},
                   List{f.typed("IfcParameterValue", 90.0)}, true, "PARAMETER"});
       }},
      {"Trim2ValuesConsistent",
       [](File& f, bool v) {
         // Tests the other kind of pair for the second trim: two points in place of a point and a
         // parameter. The first trim stays a single parameter, which is valid.
         f.create("IfcTrimmedCurve", {circle2(f), List{f.typed("IfcParameterValue", 0.0)},
                                      List{pt(f, {0, 100}), v ? Attr(pt(f, {0, 100}))
                                                              : f.typed("IfcParameterValue", 90.0)},
                                      true, "CARTESIAN"});
       }},
      {"NoTrimOfBoundedCurves",
       [](File& f, bool v) {
         // The polyline is bounded already, the circle is not. Both trims are single parameters,
         // so the two trim rules have nothing to say.
         f.create("IfcTrimmedCurve",
                  {v ? square(f) : circle2(f), List{f.typed("IfcParameterValue", 0.0)},
                   List{f.typed("IfcParameterValue", 1.0)}, true, "PARAMETER"});
       }},
      {"WR1: OuterCurve is not 2-D",
       [](File& f, bool v) {
         // The violating curve is closed and made of three 3-D points that agree with each other,
         // so its dimension is what the profile objects to.
         f.create(
             "IfcArbitraryClosedProfileDef",
             {"AREA", nullptr, v ? polyline(f, {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}) : square(f)});
       }},
      {"WR2: OuterCurve is an IfcLine",
       [](File& f, bool v) {
         // The line is made in both builds, so the valid file also shows that a line as such is no
         // problem. It is 2-D, which keeps WR1 from being the reason.
         const Entity line =
             f.create("IfcLine", {pt(f, {0, 0}), f.create("IfcVector", {dir(f, {1, 0}), 1.0})});
         f.create("IfcArbitraryClosedProfileDef", {"AREA", nullptr, v ? line : square(f)});
       }},
      {"WR3: OuterCurve is an IfcOffsetCurve2D",
       [](File& f, bool v) {
         // The offset curve is made in both builds and is valid on its own; its use as the outer
         // curve is the violation.
         const Entity offset = f.create("IfcOffsetCurve2D", {square(f), 10.0, false});
         f.create("IfcArbitraryClosedProfileDef", {"AREA", nullptr, v ? offset : square(f)});
       }},
      {"WR1: ProfileType must be AREA",
       [](File& f, bool v) {
         // A profile with voids has to enclose an area, so CURVE is refused although the curves
         // themselves are fine.
         f.create("IfcArbitraryProfileDefWithVoids",
                  {v ? "CURVE" : "AREA", nullptr, square(f), List{square(f)}});
       }},
      {"WR2: an inner curve is not 2-D",
       [](File& f, bool v) {
         // The outer curve stays valid, so the problem has to come from looking at the inner
         // curves as well.
         f.create("IfcArbitraryProfileDefWithVoids",
                  {"AREA", nullptr, square(f),
                   List{v ? polyline(f, {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}) : square(f)}});
       }},
      {"WR3: an inner curve is an IfcLine",
       [](File& f, bool v) {
         // As in the case of the outer curve, a 2-D line that is valid until it is used as a
         // boundary.
         const Entity line =
             f.create("IfcLine", {pt(f, {0, 0}), f.create("IfcVector", {dir(f, {1, 0}), 1.0})});
         f.create("IfcArbitraryProfileDefWithVoids",
                  {"AREA", nullptr, square(f), List{v ? line : square(f)}});
       }},
      {"SameDim: Dir and Pnt",
       [](File& f, bool v) {
         // The point is 2-D in both builds, so the third ratio of the direction makes the two
         // differ. The rule has to look through the vector to reach that direction.
         f.create("IfcLine",
                  {pt(f, {0, 0}), f.create("IfcVector", {dir(f, v ? std::vector<double>{1, 0, 0}
                                                                  : std::vector<double>{1, 0}),
                                                         1.0})});
       }},
      {"HasRepresentationType",
       [](File& f, bool v) {
         // The item would fit SweptSolid, so what is missing is the type and not a fitting item.
         f.create("IfcShapeRepresentation",
                  {context(f), "Body", v ? Attr() : Attr("SweptSolid"), List{extrusion(f)}});
       }},
      {"HasRepresentationIdentifier",
       [](File& f, bool v) {
         // The type is given and fits the item, leaving the unset identifier as the difference.
         f.create("IfcShapeRepresentation",
                  {context(f), v ? Attr() : Attr("Body"), "SweptSolid", List{extrusion(f)}});
       }},
      {"CorrectItemsForType: an item does not fit the representation type 'SweptSolid'",
       [](File& f, bool v) {
         // The tapered solid is a kind of extruded solid, so a check that accepted subtypes would
         // let it through; SweptSolid refuses it. It stands second, after an item that fits, so
         // the rule must look past the first. Making it in both builds shows it is valid by
         // itself.
         const Entity tapered = f.create("IfcExtrudedAreaSolidTapered",
                                         {rect(f), place3(f), dir(f, {0, 0, 1}), 10.0, rect(f)});
         rep(f, "SweptSolid", List{extrusion(f), v ? tapered : extrusion(f)});
       }},
      {"CorrectItemsForType: an item does not fit the representation type 'Clipping'",
       [](File& f, bool v) {
         // Clipping accepts a clipping result and a CSG solid side by side, but not a plain
         // extrusion. The clip comes first, so the misfit is again the second item.
         const Entity clip =
             f.create("IfcBooleanClippingResult", {"DIFFERENCE", extrusion(f), halfSpace(f)});
         const Entity csg =
             f.create("IfcCsgSolid", {f.create("IfcBlock", {place3(f), 1.0, 1.0, 1.0})});
         rep(f, "Clipping", List{clip, v ? extrusion(f) : csg});
       }},
      {"CorrectItemsForType: an item does not fit the representation type 'CSG'",
       [](File& f, bool v) {
         // A clipping result is a kind of boolean result and fits CSG; the extrusion it was cut
         // from does not fit when it stands as an item itself.
         const Entity clip =
             f.create("IfcBooleanClippingResult", {"DIFFERENCE", extrusion(f), halfSpace(f)});
         rep(f, "CSG", List{v ? extrusion(f) : clip});
       }},
      {"CorrectItemsForType: an item does not fit the representation type 'Curve2D'",
       [](File& f, bool v) {
         // Both curves are polylines, so the points' dimension decides and the entity type cannot.
         f.create("IfcShapeRepresentation",
                  {context(f), "Axis", "Curve2D",
                   List{v ? polyline(f, {{0, 0, 0}, {1, 0, 0}}) : polyline(f, {{0, 0}, {1, 0}})}});
       }},
      {"CorrectItemsForType: an item does not fit the representation type 'Curve3D'",
       [](File& f, bool v) {
         // The reverse of the case before, so a validator that took polylines for both types,
         // whatever their dimension, fails one of the two.
         f.create("IfcShapeRepresentation",
                  {context(f), "Axis", "Curve3D",
                   List{v ? polyline(f, {{0, 0}, {1, 0}}) : polyline(f, {{0, 0, 0}, {1, 0, 0}})}});
       }},
      {"CorrectItemsForType: an item does not fit the representation type 'Tessellation'",
       [](File& f, bool v) { rep(f, "Tessellation", List{v ? extrusion(f) : faceSet(f, true)}); }},
      {"NoTopologicalItem",
       [](File& f, bool v) {
         // A bare vertex has topology and no geometry. A vertex point carries a point and is
         // accepted as an item.
         const Entity item =
             v ? f.create("IfcVertex") : f.create("IfcVertexPoint", {pt(f, {0, 0, 0})});
         f.create("IfcShapeRepresentation", {context(f), "Body", "Topology", List{item}});
       }},
      {"ValidExtrusionDirection",
       [](File& f, bool v) {
         // The direction must leave the profile's plane but need not be perpendicular to it: (1,
         // 0, 1) is slanted and valid, while (1, 0, 0) lies in the plane and would sweep no
         // volume.
         extrusion(f, v ? std::vector<double>{1, 0, 0} : std::vector<double>{1, 0, 1});
       }},
      {"SweptAreaType",
       [](File& f, bool v) {
         // A swept solid needs an area to sweep, so the same rectangle declared as CURVE is
         // refused.
         f.create("IfcExtrudedAreaSolid",
                  {rect(f, v ? "CURVE" : "AREA"), place3(f), dir(f, {0, 0, 1}), 10.0});
       }},
      {"CorrectProfileAssignment",  // extruded, tapered
       [](File& f, bool v) {
         // Two rectangles are profiles of one kind and may be joined by a taper. The circle is a
         // valid profile too, so the violation lies in the pair.
         const Entity start = rect(f);
         const Entity end =
             v ? f.create("IfcCircleProfileDef", {"AREA", nullptr, nullptr, 50.0}) : rect(f);
         f.create("IfcExtrudedAreaSolidTapered", {start, place3(f), dir(f, {0, 0, 1}), 10.0, end});
       }},
      {"CorrectProfileAssignment",  // extruded, tapered, derived end profile
       [](File& f, bool v) {
         // A derived end profile must derive from the very instance the solid starts with. The
         // second rect() has the same 300 by 600 sides and is still refused, so the rule compares
         // instances and not dimensions.
         const Entity start = rect(f);
         const Entity op =
             f.create("IfcCartesianTransformationOperator2D", {nullptr, nullptr, pt(f, {0, 0})});
         const Entity end =
             f.create("IfcDerivedProfileDef", {"AREA", nullptr, v ? rect(f) : start, op});
         f.create("IfcExtrudedAreaSolidTapered", {start, place3(f), dir(f, {0, 0, 1}), 10.0, end});
       }},
      {"CorrectProfileAssignment",  // revolved, tapered
       [](File& f, bool v) {
         // The axis lies in the profile's plane, which keeps the axis rules below from being
         // broken too. The pair of profiles is judged as in the extruded case.
         const Entity axis = f.create("IfcAxis1Placement", {pt(f, {0, 0, 0}), dir(f, {0, 1, 0})});
         const Entity end =
             v ? f.create("IfcCircleProfileDef", {"AREA", nullptr, nullptr, 50.0}) : rect(f);
         f.create("IfcRevolvedAreaSolidTapered", {rect(f), place3(f), axis, 90.0, end});
       }},
      {"AxisStartInXY",
       [](File& f, bool v) {
         // The point of the axis is lifted 5 out of the plane while its direction stays along y,
         // so AxisDirectionInXY still holds.
         const Entity axis =
             f.create("IfcAxis1Placement", {pt(f, {0, 0, v ? 5.0 : 0.0}), dir(f, {0, 1, 0})});
         f.create("IfcRevolvedAreaSolid", {rect(f), place3(f), axis, 90.0});
       }},
      {"AxisDirectionInXY",
       [](File& f, bool v) {
         // The point stays at the origin and the direction gets a z ratio of 1, so it leaves the
         // plane although it still has a part along y.
         const Entity axis =
             f.create("IfcAxis1Placement", {pt(f, {0, 0, 0}), dir(f, {0, 1, v ? 1.0 : 0.0})});
         f.create("IfcRevolvedAreaSolid", {rect(f), place3(f), axis, 90.0});
       }},
      {"AxisDirectionInXY",  // an unset axis of the axis placement is (0, 0, 1)
       [](File& f, bool v) {
         // Here the violation is a value left out: the rule has to put in the default before it
         // tests the direction.
         const Entity axis = f.create("IfcAxis1Placement",
                                      {pt(f, {0, 0, 0}), v ? Attr() : Attr(dir(f, {1, 0, 0}))});
         f.create("IfcRevolvedAreaSolid", {rect(f), place3(f), axis, 90.0});
       }},
      {"OperandClosed",
       [](File& f, bool v) {
         // The argument is !v because faceSet() takes whether the set is closed, while v asks for
         // the violation. The first operand is a solid and gives no cause for complaint.
         f.create("IfcBooleanResult", {"UNION", extrusion(f), faceSet(f, !v)});
       }},
      {"FirstOperandType",
       [](File& f, bool v) {
         // A clipping may cut the result of another clipping but not a general boolean result,
         // although the former is a subtype of the latter. Both candidates are valid on their own.
         const Entity first =
             v ? f.create("IfcBooleanResult", {"UNION", extrusion(f), extrusion(f)})
               : f.create("IfcBooleanClippingResult", {"DIFFERENCE", extrusion(f), halfSpace(f)});
         f.create("IfcBooleanClippingResult", {"DIFFERENCE", first, halfSpace(f)});
       }},
      {"SecondOperandType",
       [](File& f, bool v) {
         // The second operand of a clipping has to be a half space; a solid there would need a
         // general boolean result.
         f.create("IfcBooleanClippingResult",
                  {"DIFFERENCE", extrusion(f), v ? extrusion(f) : halfSpace(f)});
       }},
      {"OperatorType",
       [](File& f, bool v) {
         // The operands are those of a valid clipping, so UNION is the sole difference.
         f.create("IfcBooleanClippingResult",
                  {v ? "UNION" : "DIFFERENCE", extrusion(f), halfSpace(f)});
       }},
      {"BoundaryDim",
       [](File& f, bool v) {
         // The violating boundary is a polyline, closed and flat at z = 0, but its points have
         // three coordinates. Its type is accepted, so BoundaryType does not interfere.
         f.create("IfcPolygonalBoundedHalfSpace",
                  {f.create("IfcPlane", {place3(f)}), false, place3(f),
                   v ? polyline(f, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}) : square(f)});
       }},
      {"BoundaryType",
       [](File& f, bool v) {
         // The trimmed curve is 2-D and so passes BoundaryDim; what is refused is its type. It is
         // made in both builds and is valid by itself.
         const Entity trimmed = f.create(
             "IfcTrimmedCurve", {circle2(f), List{f.typed("IfcParameterValue", 0.0)},
                                 List{f.typed("IfcParameterValue", 90.0)}, true, "PARAMETER"});
         f.create("IfcPolygonalBoundedHalfSpace",
                  {f.create("IfcPlane", {place3(f)}), false, place3(f), v ? trimmed : square(f)});
       }},
      {"ValidWallThickness: WallThickness not below half of XDim",
       [](File& f, bool v) {
         // The bound is half the smaller side, 200 / 2 = 100, and is itself excluded: two walls of
         // 100 would leave no hollow, while 99 leaves 2.
         make(f, "IfcRectangleHollowProfileDef",
              {{"ProfileType", "AREA"},
               {"XDim", 200.0},
               {"YDim", 300.0},
               {"WallThickness", v ? 100.0 : 99.0}});
       }},
      {"ValidInnerRadius",
       [](File& f, bool v) {
         // Half the smaller side less the wall is 200 / 2 - 10 = 90. The bound is allowed here,
         // unlike that of the wall: at 90 the fillets just meet, and 91 is refused.
         make(f, "IfcRectangleHollowProfileDef",
              {{"ProfileType", "AREA"},
               {"XDim", 200.0},
               {"YDim", 300.0},
               {"WallThickness", 10.0},
               {"InnerFilletRadius", v ? 91.0 : 90.0}});
       }},
      {"ValidOuterRadius",
       [](File& f, bool v) {
         // Measured on the outside, so the wall is not taken off: 200 / 2 = 100 is still valid and
         // 101 is not.
         make(f, "IfcRectangleHollowProfileDef",
              {{"ProfileType", "AREA"},
               {"XDim", 200.0},
               {"YDim", 300.0},
               {"WallThickness", 10.0},
               {"OuterFilletRadius", v ? 101.0 : 100.0}});
       }},
      {"WR1: WallThickness not below Radius",
       [](File& f, bool v) {
         // A wall as thick as the radius leaves a solid disc, so equality is refused.
         make(f, "IfcCircleHollowProfileDef",
              {{"ProfileType", "AREA"}, {"Radius", 100.0}, {"WallThickness", v ? 100.0 : 10.0}});
       }},
      {"ValidFlangeThickness: the flanges are as deep",  // I
       [](File& f, bool v) {
         // Two flanges of 200 take up the whole depth of 400 and leave no web. The flange counts
         // twice, so a validator comparing 200 with 400 directly would miss this.
         make(f, "IfcIShapeProfileDef",
              {{"ProfileType", "AREA"},
               {"OverallWidth", 200.0},
               {"OverallDepth", 400.0},
               {"WebThickness", 10.0},
               {"FlangeThickness", v ? 200.0 : 20.0}});
       }},
      {"ValidWebThickness: the web is as wide as the section",
       [](File& f, bool v) {
         // A web of 200 equals the overall width of 200; equality is already a violation.
         make(f, "IfcIShapeProfileDef",
              {{"ProfileType", "AREA"},
               {"OverallWidth", 200.0},
               {"OverallDepth", 400.0},
               {"WebThickness", v ? 200.0 : 10.0},
               {"FlangeThickness", 20.0}});
       }},
      {"ValidFilletRadius",
       [](File& f, bool v) {
         // The fillet has the room beside the web, (200 - 10) / 2 = 95, and may fill it: 95 is
         // valid and 96 is not. The room between the flanges, 400 - 2 * 20 = 360, is far from
         // being reached.
         make(f, "IfcIShapeProfileDef",
              {{"ProfileType", "AREA"},
               {"OverallWidth", 200.0},
               {"OverallDepth", 400.0},
               {"WebThickness", 10.0},
               {"FlangeThickness", 20.0},
               {"FilletRadius", v ? 96.0 : 95.0}});
       }},
      {"ValidFlangeThickness: the flanges are as deep",  // asymmetric I
       [](File& f, bool v) {
         // The two flanges are added up since they may differ: 20 + 380 = 400 equals the depth and
         // leaves no web. Neither flange alone would fail.
         make(f, "IfcAsymmetricIShapeProfileDef",
              {{"ProfileType", "AREA"},
               {"BottomFlangeWidth", 200.0},
               {"OverallDepth", 400.0},
               {"WebThickness", 10.0},
               {"BottomFlangeThickness", 20.0},
               {"TopFlangeWidth", 150.0},
               {"TopFlangeThickness", v ? 380.0 : 20.0}});
       }},
      {"ValidWebThickness: the web is as wide as a flange",
       [](File& f, bool v) {
         // The web is compared with both flanges: 150 is below the bottom width of 200 but equals
         // the top width of 150. The top flange thickness is optional and is left out here.
         make(f, "IfcAsymmetricIShapeProfileDef",
              {{"ProfileType", "AREA"},
               {"BottomFlangeWidth", 200.0},
               {"OverallDepth", 400.0},
               {"WebThickness", v ? 150.0 : 10.0},
               {"BottomFlangeThickness", 20.0},
               {"TopFlangeWidth", 150.0}});
       }},
      {"ValidBottomFilletRadius",
       [](File& f, bool v) {
         // The bottom flange's own width gives the bound: (200 - 10) / 2 = 95, itself allowed.
         make(f, "IfcAsymmetricIShapeProfileDef",
              {{"ProfileType", "AREA"},
               {"BottomFlangeWidth", 200.0},
               {"OverallDepth", 400.0},
               {"WebThickness", 10.0},
               {"BottomFlangeThickness", 20.0},
               {"TopFlangeWidth", 150.0},
               {"BottomFlangeFilletRadius", v ? 96.0 : 95.0}});
       }},
      {"ValidTopFilletRadius",
       [](File& f, bool v) {
         // The top flange is narrower, so its fillet has less room: (150 - 10) / 2 = 70. A check
         // that used the bottom width would have a bound of 95 and miss the 71.
         make(f, "IfcAsymmetricIShapeProfileDef",
              {{"ProfileType", "AREA"},
               {"BottomFlangeWidth", 200.0},
               {"OverallDepth", 400.0},
               {"WebThickness", 10.0},
               {"BottomFlangeThickness", 20.0},
               {"TopFlangeWidth", 150.0},
               {"TopFlangeFilletRadius", v ? 71.0 : 70.0}});
       }},
      {"ValidFlangeThickness: FlangeThickness not below half the Depth",  // U
       [](File& f, bool v) {
         // Two flanges of 100 fill the depth of 200, so half the depth is the first value refused.
         make(f, "IfcUShapeProfileDef",
              {{"ProfileType", "AREA"},
               {"Depth", 200.0},
               {"FlangeWidth", 80.0},
               {"WebThickness", 8.0},
               {"FlangeThickness", v ? 100.0 : 12.0}});
       }},
      {"ValidWebThickness: WebThickness not below FlangeWidth",  // U
       [](File& f, bool v) {
         // The web stands at one end of the flanges and has to be thinner than they are wide; 80
         // against 80 is refused.
         make(f, "IfcUShapeProfileDef",
              {{"ProfileType", "AREA"},
               {"Depth", 200.0},
               {"FlangeWidth", 80.0},
               {"WebThickness", v ? 80.0 : 8.0},
               {"FlangeThickness", 12.0}});
       }},
      {"ValidFlangeThickness: FlangeThickness not below Depth",  // T
       [](File& f, bool v) {
         // A T has one flange, so the bound is the whole depth of 200 and not half of it as for
         // the U and the Z.
         make(f, "IfcTShapeProfileDef",
              {{"ProfileType", "AREA"},
               {"Depth", 200.0},
               {"FlangeWidth", 150.0},
               {"WebThickness", 10.0},
               {"FlangeThickness", v ? 200.0 : 15.0}});
       }},
      {"ValidWebThickness: WebThickness not below FlangeWidth",  // T
       [](File& f, bool v) {
         // A web of 150 is as wide as the flange of 150, which would make the section a plain
         // block.
         make(f, "IfcTShapeProfileDef",
              {{"ProfileType", "AREA"},
               {"Depth", 200.0},
               {"FlangeWidth", 150.0},
               {"WebThickness", v ? 150.0 : 10.0},
               {"FlangeThickness", 15.0}});
       }},
      {"ValidThickness",  // L
       [](File& f, bool v) {
         // The thickness has to be below both legs. 60 is under the depth of 100 but equals the
         // width of 60, so the shorter leg decides.
         make(f, "IfcLShapeProfileDef",
              {{"ProfileType", "AREA"},
               {"Depth", 100.0},
               {"Width", 60.0},
               {"Thickness", v ? 60.0 : 8.0}});
       }},
      {"ValidGirth",  // C
       [](File& f, bool v) {
         // The lips at the two ends turn towards each other, so each has to stay below half the
         // depth: 200 / 2 = 100 is refused.
         make(f, "IfcCShapeProfileDef",
              {{"ProfileType", "AREA"},
               {"Depth", 200.0},
               {"Width", 80.0},
               {"WallThickness", 3.0},
               {"Girth", v ? 100.0 : 20.0}});
       }},
      {"ValidInternalFilletRadius",
       [](File& f, bool v) {
         // The bound is half the width less the wall, 80 / 2 - 3 = 37, and is allowed; 38 is not.
         // The depth would leave 200 / 2 - 3 = 97, so the width is what decides.
         make(f, "IfcCShapeProfileDef",
              {{"ProfileType", "AREA"},
               {"Depth", 200.0},
               {"Width", 80.0},
               {"WallThickness", 3.0},
               {"Girth", 20.0},
               {"InternalFilletRadius", v ? 38.0 : 37.0}});
       }},
      {"ValidWallThickness: WallThickness not below half of Width",
       [](File& f, bool v) {
         // Half the width, 80 / 2 = 40, is reached before half the depth of 100, and the message
         // names the width accordingly.
         make(f, "IfcCShapeProfileDef",
              {{"ProfileType", "AREA"},
               {"Depth", 200.0},
               {"Width", 80.0},
               {"WallThickness", v ? 40.0 : 3.0},
               {"Girth", 20.0}});
       }},
      {"ValidFlangeThickness: FlangeThickness not below half the Depth",  // Z
       [](File& f, bool v) {
         // Like the U: two flanges of 100 use up the depth of 200.
         make(f, "IfcZShapeProfileDef",
              {{"ProfileType", "AREA"},
               {"Depth", 200.0},
               {"FlangeWidth", 80.0},
               {"WebThickness", 6.0},
               {"FlangeThickness", v ? 100.0 : 10.0}});
       }},
      {"OnlyShapeModel",
       [](File& f, bool v) {
         // The styled representation is built in both cases, so the valid file shows that it is
         // fine by itself; using it as a shape of a product is the violation. A styled item
         // without an item is what such a representation holds.
         const Entity colour = f.create("IfcColourRgb", {nullptr, 0.5, 0.5, 0.5});
         const Entity style =
             f.create("IfcSurfaceStyle",
                      {nullptr, "BOTH", List{f.create("IfcSurfaceStyleShading", {colour})}});
         const Entity styled = f.create("IfcStyledRepresentation",
                                        {context(f), "Style", "Material",
                                         List{f.create("IfcStyledItem", {nullptr, List{style}})}});
         f.create("IfcProductDefinitionShape",
                  {nullptr, nullptr, List{v ? styled : rep(f, "SweptSolid", List{extrusion(f)})}});
       }},
      {"WR21",
       [](File& f, bool v) {
         // The 3-D child is measured from a parent that is placed in 2-D. The parent alone is
         // valid, so the rule has to compare the two placements through PlacementRelTo.
         const Entity parent = f.create("IfcLocalPlacement", {nullptr, v ? place2(f) : place3(f)});
         f.create("IfcLocalPlacement", {parent, place3(f)});
       }},
      {"CorrectChangeAction",
       [](File& f, bool v) {
         // A change marked MODIFIED needs a date of last modification. Whether one is there
         // matters, not which: a value of 1 is enough.
         const Entity h = history(f);
         h.set("ChangeAction", "MODIFIED");
         if (!v) h.set("LastModifiedDate", 1);
       }},
      {"North2D",
       [](File& f, bool v) {
         // Set on an existing context, since context() leaves it out. The direction is the same
         // one with a third ratio added.
         context(f).set("TrueNorth", v ? dir(f, {0, 1, 0}) : dir(f, {0, 1}));
       }},
      {"ParentNoSub",
       [](File& f, bool v) {
         // A sub-context must hang on a context that is not itself a sub-context. The first one is
         // valid and made in both builds, so the second one's parent is the difference. The four
         // derived values stand for attributes a sub-context takes from its parent.
         const Entity ctx = context(f);
         const Entity sub =
             f.create("IfcGeometricRepresentationSubContext",
                      {"Body", "Model", Attr::derived(), Attr::derived(), Attr::derived(),
                       Attr::derived(), ctx, nullptr, "MODEL_VIEW"});
         f.create("IfcGeometricRepresentationSubContext",
                  {"Axis", "Model", Attr::derived(), Attr::derived(), Attr::derived(),
                   Attr::derived(), v ? sub : ctx, nullptr, "GRAPH_VIEW"});
       }},
      {"UserTargetProvided",
       [](File& f, bool v) {
         // USERDEFINED says the view is described elsewhere, so the description must be given. The
         // four derived attributes hold their places in the list, which is filled by position.
         f.create(
             "IfcGeometricRepresentationSubContext",
             {"Body", "Model", Attr::derived(), Attr::derived(), Attr::derived(), Attr::derived(),
              context(f), nullptr, "USERDEFINED", v ? Attr() : Attr("SECTION")});
       }},
      {"ExistsName",
       [](File& f, bool v) {
         // The set has a property, so its list is not empty and the missing name stands alone as
         // the problem.
         f.create("IfcPropertySet", {create_guid(), nullptr, v ? Attr() : Attr("Pset_BeamCommon"),
                                     nullptr, List{f.create("IfcPropertySingleValue", {"Span"})}});
       }},
      {"the name 'Span' appears twice in HasProperties",
       [](File& f, bool v) {
         // The two properties are separate instances and share their name alone, so the names are
         // what the rule compares.
         f.create("IfcPropertySet",
                  {create_guid(), nullptr, "Pset_BeamCommon", nullptr,
                   List{f.create("IfcPropertySingleValue", {"Span"}),
                        f.create("IfcPropertySingleValue", {v ? "Span" : "Slope"})}});
       }},
      {"the name 'Length' appears twice in Quantities",
       [](File& f, bool v) {
         // The values differ, 6000 and 600, and do not excuse the repeated name. The names of
         // quantities are a list of their own, with its own message.
         f.create("IfcElementQuantity",
                  {create_guid(), nullptr, "Qto_BeamBaseQuantities", nullptr, nullptr,
                   List{f.create("IfcQuantityLength", {"Length", nullptr, nullptr, 6000.0}),
                        f.create("IfcQuantityLength",
                                 {v ? "Length" : "Depth", nullptr, nullptr, 600.0})}});
       }},
      {"IdentifiablePerson",
       [](File& f, bool v) {
         // The family name is the one thing that identifies this person, so leaving it out leaves
         // nothing.
         f.create("IfcPerson", {nullptr, v ? Attr() : Attr("Doe")});
       }},
      {"PlacementForShapeRepresentation",
       [](File& f, bool v) {
         // A product with a shape needs a place to put it. The placement is set afterwards and in
         // the valid build alone, so the beam is the same in both.
         const Entity shape =
             f.create("IfcProductDefinitionShape",
                      {nullptr, nullptr, List{rep(f, "SweptSolid", List{extrusion(f)})}});
         const Entity b = beam(f, {{"Representation", shape}});
         if (!v) b.set("ObjectPlacement", f.create("IfcLocalPlacement", {nullptr, place3(f)}));
       }},
      {"CorrectPredefinedType",
       [](File& f, bool v) {
         // A user-defined type must be spelled out in ObjectType. The opening stays without one in
         // both builds, so a validator that applied the rule to openings would fail the valid
         // file.
         const Entity b = beam(f, {{"PredefinedType", "USERDEFINED"}});
         if (!v) b.set("ObjectType", "girder");
         // No such rule for openings.
         make(f, "IfcOpeningElement",
              {{"GlobalId", create_guid()}, {"PredefinedType", "USERDEFINED"}});
       }},
      {"NoSelfReference",
       [](File& f, bool v) {
         // The assembly is made part of itself. In the valid build a beam takes that place, so the
         // relation differs in its list of parts alone.
         const Entity a = make(f, "IfcElementAssembly", {{"GlobalId", create_guid()}});
         f.create("IfcRelAggregates",
                  {create_guid(), nullptr, nullptr, nullptr, a, List{v ? a : beam(f)}});
       }},
      {"NoDecomposition",
       [](File& f, bool v) {
         // The same two instances with their roles exchanged: a project may have a site as its
         // part but may not be a part itself.
         const Entity site = make(f, "IfcSite", {{"GlobalId", create_guid()}});
         const Entity project = make(f, "IfcProject", {{"GlobalId", create_guid()}, {"Name", "P"}});
         f.create("IfcRelAggregates", {create_guid(), nullptr, nullptr, nullptr, v ? site : project,
                                       List{v ? project : site}});
       }},
      {"WR31",
       [](File& f, bool v) {
         // A spatial element is arranged by aggregation, so one storey cannot be contained in
         // another as a beam can. The second storey exists in both builds.
         const Entity storey = make(f, "IfcBuildingStorey", {{"GlobalId", create_guid()}});
         const Entity other = make(f, "IfcBuildingStorey", {{"GlobalId", create_guid()}});
         f.create("IfcRelContainedInSpatialStructure",
                  {create_guid(), nullptr, nullptr, nullptr, List{v ? other : beam(f)}, storey});
       }},
      {"NoVoidElement",
       [](File& f, bool v) {
         // An opening is a void and has no material. It is made in both builds, so the association
         // is what fails.
         const Entity opening = make(f, "IfcOpeningElement", {{"GlobalId", create_guid()}});
         f.create("IfcRelAssociatesMaterial",
                  {create_guid(), nullptr, nullptr, nullptr, List{v ? opening : beam(f)},
                   f.create("IfcMaterial", {"Concrete"})});
       }},
      {"AllowedElements",
       [](File& f, bool v) {
         // A storey is no void, so NoVoidElement is satisfied and another rule has to refuse the
         // material.
         const Entity storey = make(f, "IfcBuildingStorey", {{"GlobalId", create_guid()}});
         f.create("IfcRelAssociatesMaterial",
                  {create_guid(), nullptr, nullptr, nullptr, List{v ? storey : beam(f)},
                   f.create("IfcMaterial", {"Concrete"})});
       }},
      {"HasName",
       [](File& f, bool v) {
         // A project's name is optional as an attribute; the rule demands it, so this is not
         // reported as a required attribute.
         make(f, "IfcProject", {{"GlobalId", create_guid()}, {"Name", v ? Attr() : Attr("P")}});
       }},
      {"CorrectContext: a sub-context",
       [](File& f, bool v) {
         // The sub-context is made in both builds with a valid parent, so listing it among the
         // project's contexts is the violation.
         const Entity ctx = context(f);
         const Entity sub =
             f.create("IfcGeometricRepresentationSubContext",
                      {"Body", "Model", Attr::derived(), Attr::derived(), Attr::derived(),
                       Attr::derived(), ctx, nullptr, "MODEL_VIEW"});
         make(f, "IfcProject",
              {{"GlobalId", create_guid()},
               {"Name", "P"},
               {"RepresentationContexts", List{v ? sub : ctx}}});
       }},
      {"NoOperandCycle",
       [](File& f, bool v) {
         // An instance can be created only with references to those already there, so the cycle is
         // closed afterwards by setting the first operand of the inner result to the outer one. A
         // validator following operands without a limit or a memory would not come back from this.
         const Entity inner =
             f.create("IfcBooleanResult", {"DIFFERENCE", extrusion(f), halfSpace(f)});
         const Entity outer = f.create("IfcBooleanResult", {"DIFFERENCE", inner, halfSpace(f)});
         if (v) inner.set("FirstOperand", outer);
       }},
      {"OperandDepth",
       [](File& f, bool v) {
         // The loop starts at 1 because one result exists already: 255 rounds make a chain of 256,
         // which is valid, and one more makes 257. The limit is thus pinned from both sides.
         Entity b = f.create("IfcBooleanResult", {"DIFFERENCE", extrusion(f), halfSpace(f)});
         for (int k = 1; k < (v ? 257 : 256); ++k)
           b = f.create("IfcBooleanResult", {"DIFFERENCE", b, halfSpace(f)});
       }},
      {"NoPlacementCycle",
       [](File& f, bool v) {
         // The first placement is made without a parent and gets the second as its parent, which
         // already refers to the first. That makes a loop of two.
         const Entity a = f.create("IfcLocalPlacement", {nullptr, place3(f)});
         const Entity b = f.create("IfcLocalPlacement", {a, place3(f)});
         if (v) a.set("PlacementRelTo", b);
       }},
      {"PlacementDepth",
       [](File& f, bool v) {
         // As with the operands, the first link is made before the loop: 63 rounds give the 64
         // placements allowed and one more gives 65.
         Entity p = f.create("IfcLocalPlacement", {nullptr, place3(f)});
         for (int k = 1; k < (v ? 65 : 64); ++k) p = f.create("IfcLocalPlacement", {p, place3(f)});
       }},
      {"bytes, more than the 16777216 any file needs",
       [](File& f, bool v) {
         // The text goes into the description, which has no width of its own, so the general bound
         // on bytes is what is met. Exactly at the bound it is valid; one byte more is refused.
         f.create("IfcMaterial", {"steel", std::string(kMostTextBytes + (v ? 1 : 0), 'x')});
       }},

  };
  // The table is static, so the reference handed out outlives the call.
  return table;
}

// Starts a new line for each problem, so that a failing test shows them below its own message. An
// empty list gives an empty string.
std::string join(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += "\n  " + s;
  return out;
}

// The valid build must have no problem at all, which also covers the helpers it uses. The
// violating one may have several, because one wrong value can break more than one rule, so it is
// enough that one message holds the expected text.
TEST(Validate, EachWhereRuleHoldsForAValidCaseAndFailsForAViolatingOne) {
  for (const Rule& r : rules()) {
    SCOPED_TRACE(r.rule);
    File good;
    // The build may not throw in either form: a violation has to get past the creation of the
    // instances, or the validator would have nothing to find.
    ASSERT_NO_THROW(r.build(good, false));
    const auto none = validate(good);
    EXPECT_TRUE(none.empty()) << join(none);
    File bad;
    ASSERT_NO_THROW(r.build(bad, true));
    const auto problems = validate(bad);
    ASSERT_FALSE(problems.empty());
    bool found = false;
    for (const auto& p : problems) found = found || p.find(r.rule) != std::string::npos;
    EXPECT_TRUE(found) << join(problems);
  }
}

// Compares the whole message and not a part of it, which fixes its form: the id, the entity name,
// the rule and the reason. Two ratios show that the rule holds in 2-D too.
TEST(Validate, ProblemsNameTheInstanceAndTheRule) {
  File f;
  dir(f, {0, 0});
  EXPECT_EQ(validate(f),
            std::vector<std::string>{
                "#1=IfcDirection: MagnitudeGreaterZero: every direction ratio is zero"});
}

TEST(Validate, RequiredAttributesMustBeSet) {
  File f;
  // The arguments are made from left to right, so the profile is #1, the direction #2 and the
  // solid #3. The position is null as well but optional, so the missing depth alone is reported.
  const Entity e = f.create("IfcExtrudedAreaSolid", {rect(f), nullptr, dir(f, {0, 0, 1})});
  EXPECT_EQ(validate(f),
            std::vector<std::string>{"#3=IfcExtrudedAreaSolid: Depth is required but unset"});
  // Setting the value on the same instance clears the problem, so the answer follows the present
  // state of the file.
  e.set("Depth", 10.0);
  EXPECT_TRUE(validate(f).empty());
  File g;
  // Of the beam's unset attributes just the GlobalId is required; the others must not be listed.
  g.create("IfcBeam");
  EXPECT_EQ(validate(g), std::vector<std::string>{"#1=IfcBeam: GlobalId is required but unset"});
}

// The cases differ in how deep the number sits: an attribute itself, a typed value in a select,
// and an item of a list in such a value. The range comes from the type declared there.
TEST(Validate, ValuesLieInTheRangesOfTheirTypes) {
  struct Case {
    const char* name;
    std::function<void(File&)> build;
    const char* problem;
  };
  const Case cases[] = {
      {"positive length",
       [](File& f) {
         // Zero is the edge that separates a positive length from a non-negative one. The second
         // side is valid, so one problem is expected.
         f.create("IfcRectangleProfileDef", {"AREA", nullptr, nullptr, 0.0, 10.0});
       },
       "XDim: 0.0 is outside the range of IfcPositiveLengthMeasure"},
      {"non-negative length in a select",
       [](File& f) {
         // NominalValue can hold measures of many types, so the range comes from the type the
         // value carries and not from the attribute.
         f.create("IfcPropertySingleValue",
                  {"Gap", nullptr, f.typed("IfcNonNegativeLengthMeasure", -1.0)});
       },
       "NominalValue: -1.0 is outside the range of IfcNonNegativeLengthMeasure"},
      {"dimension count",
       [](File& f) {
         // The count is passed as an integer, and the message still shows 4.0.
         f.create("IfcGeometricRepresentationContext", {nullptr, nullptr, 4, 1e-5, place3(f)});
       },
       "CoordinateSpaceDimension: 4.0 is outside the range of IfcDimensionCount"},
      {"positive integers of an index list",
       [](File& f) {
         // The indices count from 1, so 0 names no point. The number is two levels down, in a list
         // within a typed value, and the 2 beside it is valid.
         const Entity pts =
             f.create("IfcCartesianPointList2D", {List{List{0.0, 0.0}, List{1.0, 0.0}}});
         f.create("IfcIndexedPolyCurve", {pts, List{f.typed("IfcLineIndex", List{0, 2})}});
       },
       "Segments: 0.0 is outside the range of IfcPositiveInteger"},
      {"normalised ratio",
       [](File& f) {
         f.create("IfcPropertySingleValue",
                  {"Share", nullptr, f.typed("IfcNormalisedRatioMeasure", 1.5)});
       },
       "outside the range of IfcNormalisedRatioMeasure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File f;
    c.build(f);
    const auto problems = validate(f);
    // Demands exactly one problem, so that a range broken in one place is not reported twice or
    // together with something else.
    ASSERT_EQ(problems.size(), 1u) << join(problems);
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
  }
}

// The end of the message for an id of the right length but the wrong characters. An id of another
// length gets the message on widths instead, as the wall below shows.
const std::string kNotAGlobalId =
    " is not an IFC GlobalId: 22 characters of 0-9, A-Z, a-z, _ and $, the first 0 to 3";

// The first user of an id is not blamed, the second is, even though one is a beam and the other a
// column. The slabs break the alphabet's rule in different places: a first character above 3, a
// first character that is a letter, and a hyphen at the end. The last beam is valid and must not
// appear.
TEST(Validate, GlobalIdsAreWellFormedAndUnique) {
  File f;
  const std::string id = create_guid();
  beam(f, {{"GlobalId", id}});
  make(f, "IfcColumn", {{"GlobalId", id}});
  make(f, "IfcWall", {{"GlobalId", "not a guid"}});
  make(f, "IfcSlab", {{"GlobalId", "4000000000000000000000"}});
  make(f, "IfcSlab", {{"GlobalId", "G000000000000000000000"}});
  make(f, "IfcSlab", {{"GlobalId", "000000000000000000000-"}});
  beam(f);
  const auto problems = validate(f);
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "#2=IfcColumn: GlobalId '" + id + "' is used by another instance",
                          "#3=IfcWall: GlobalId: 10 characters, where its type holds exactly 22",
                          "#4=IfcSlab: GlobalId '4000000000000000000000'" + kNotAGlobalId,
                          "#5=IfcSlab: GlobalId 'G000000000000000000000'" + kNotAGlobalId,
                          "#6=IfcSlab: GlobalId '000000000000000000000-'" + kNotAGlobalId,
                      }));
}

// The alphabet's edges at every place of an id: the characters at the ends of each range are
// taken (at the first place only 0 to 3), those just outside them refused, wherever they stand.
TEST(Validate, GlobalIdCharactersAreCheckedAtEveryPlace) {
  File f;
  std::vector<std::string> expected;
  for (std::size_t at = 0; at < 22; ++at)
    for (const char c : std::string("039AZaz_$/:@[^`{#%~ !")) {
      // The filler 2 is valid at the first place too and is not among the characters tried, so no
      // two ids are equal and no repeat is reported among the expected problems.
      std::string id(22, '2');
      id[at] = c;
      make(f, "IfcSlab", {{"GlobalId", id}});
      const bool good = std::string_view("039AZaz_$").find(c) != std::string_view::npos &&
                        (at > 0 || c == '0' || c == '3');
      // One instance is added per round, so the size of the file is the id of the one just made.
      if (!good)
        expected.push_back("#" + std::to_string(f.size()) + "=IfcSlab: GlobalId '" + id + "'" +
                           kNotAGlobalId);
    }
  EXPECT_EQ(validate(f), expected);
}

// Ids are checked a few instances behind the walk through the file: a repeat long after the
// first use, one right after it and a malformed one in between are each reported once, at
// their own instance, in file order.
TEST(Validate, RepeatedGlobalIdsNearAndFarAreReportedInFileOrder) {
  File f;
  const std::string far = create_guid(), near = create_guid();
  for (int k = 0; k < 100; ++k) {
    // Instance k has the id k + 1. The id `far` is used at #1 and #61 and `near` at #99 and #100,
    // so the repeats expected below are #61 and #100, with the malformed #31 before them.
    const std::string id = k == 0 || k == 60 ? far : k == 98 || k == 99 ? near : create_guid();
    beam(f, {{"GlobalId", k == 30 ? std::string("bad") : id}});
  }
  EXPECT_EQ(validate(f), (std::vector<std::string>{
                             "#31=IfcBeam: GlobalId: 3 characters, where its type holds exactly 22",
                             "#61=IfcBeam: GlobalId '" + far + "' is used by another instance",
                             "#100=IfcBeam: GlobalId '" + near + "' is used by another instance",
                         }));
}

TEST(Validate, NoReferenceDanglesAfterARollbackOrARead) {
  // A reference can only leave the file through a rollback or a read; both keep it whole.
  File f;
  // The beam is older than the mark and gets a reference to a placement made after it. Removing
  // the new instances alone would leave that reference without a target, so the rollback has to
  // undo the change to the beam as well.
  const Entity b = beam(f);
  const File::Mark m = f.mark();
  b.set("ObjectPlacement", f.create("IfcLocalPlacement", {nullptr, place3(f)}));
  f.rollback(m);
  EXPECT_TRUE(validate(f).empty());
  // #2 is used and not defined anywhere in the text. The read refuses it, so the validator does
  // not get to see such a file.
  EXPECT_THROW(
      File::read("ISO-10303-21;HEADER;ENDSEC;DATA;#1=IFCPOLYLINE((#2));ENDSEC;END-ISO-10303-21;"),
      StepError);
}

// Built entities refuse a label beyond its 255 characters; a file read from elsewhere keeps
// it for the validator to name. Characters are counted, not UTF-8 bytes.
TEST(Validate, OverlongLabelsOfAFileReadFromElsewhereAreNamedWhileBuiltOnesAreRefused) {
  // 255 characters of two bytes each, 510 bytes in all: a check that counted bytes would refuse
  // this name.
  std::string name;
  for (int k = 0; k < 255; ++k) name += "\xC3\xA9";
  File built;
  EXPECT_NO_THROW(built.create("IfcMaterial", {name}));
  EXPECT_TRUE(validate(built).empty());
  // One more character makes 256, and creating the instance throws.
  EXPECT_THROW(built.create("IfcMaterial", {name + "x"}), SchemaError);
  // The fourth attribute of a property set is its description, a text, so 510 characters are
  // taken.
  EXPECT_NO_THROW(built.create("IfcPropertySet", {nullptr, nullptr, nullptr, name + name}))
      << "IfcText has no bound";
  // The same excess as above, written into a file. Reading it must succeed, because the test
  // expects a problem and not an exception.
  const std::string step =
      "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('','',(''),(''),'','','');"
      "\nFILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n#1=IFCMATERIAL('" +
      std::string(256, 'm') + "',$,$);\nENDSEC;\nEND-ISO-10303-21;\n";
  const auto problems = validate(File::read(step));
  ASSERT_EQ(problems.size(), 1u) << join(problems);
  EXPECT_NE(problems[0].find("#1=IfcMaterial: Name: 256 characters, more than the 255 of its type"),
            std::string::npos)
      << problems[0];
}

// A STEP file of the given instances, read as a file from elsewhere is: nothing refused on
// the way in, for the validator to name.
File readStep(const std::string& data) {
  // Puts a minimal header in front and the end lines after, so a test gives the instance lines
  // alone.
  return File::read(
      "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('','',(''),(''),'','',"
      "'');\nFILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n" +
      data + "\nENDSEC;\nEND-ISO-10303-21;\n");
}

// For strings of several bytes, where the fill constructor of std::string, which repeats a single
// char, does not serve.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += s;
  return out;
}

// Every width the schema declares on a string type, at its bound and one past it, wherever
// such a string sits: an attribute, a list item, a typed value in a select. Characters are
// counted, not bytes (\X2\00E9\X0\ is one character of two UTF-8 bytes).
TEST(Validate, StringsKeepToTheWidthOfTheirType) {
  const std::string e = "\\X2\\00E9\\X0\\";  // é
  // Twenty valid characters, so a case adds the last two itself: one more gives 21 and three more
  // give 23, the lengths just beside the required 22.
  const std::string ok = "22222222222222222222";
  struct Case {
    const char* what;
    std::string valid, violating, message;
  };
  // The case of 22 bytes adds one accented character to the twenty: 21 characters but 20 + 2 = 22
  // bytes, so counting bytes would accept it. The last case has the right length and fails on its
  // hyphen, with the other message.
  const Case cases[] = {
      {"IfcLabel", "#1=IFCMATERIAL('" + repeat(e, 255) + "',$,$);",
       "#1=IFCMATERIAL('" + repeat(e, 256) + "',$,$);",
       "#1=IfcMaterial: Name: 256 characters, more than the 255 of its type"},
      {"IfcIdentifier", "#1=IFCPROPERTYSINGLEVALUE('" + std::string(255, 'n') + "',$,$,$);",
       "#1=IFCPROPERTYSINGLEVALUE('" + std::string(255, 'n') + e + "',$,$,$);",
       "#1=IfcPropertySingleValue: Name: 256 characters, more than the 255 of its type"},
      {"IfcLabel in a list",
       "#1=IFCPOSTALADDRESS($,$,$,$,('a','" + std::string(255, 'b') + "'),$,$,$,$,$);",
       "#1=IFCPOSTALADDRESS($,$,$,$,('a','" + std::string(256, 'b') + "'),$,$,$,$,$);",
       "#1=IfcPostalAddress: AddressLines: 256 characters, more than the 255 of its type"},
      {"IfcLabel typed in a select",
       "#1=IFCPROPERTYSINGLEVALUE('p',$,IFCLABEL('" + std::string(255, 'v') + "'),$);",
       "#1=IFCPROPERTYSINGLEVALUE('p',$,IFCLABEL('" + std::string(256, 'v') + "'),$);",
       "#1=IfcPropertySingleValue: NominalValue: 256 characters, more than the 255 of its type"},
      {"IfcGloballyUniqueId, one short", "#1=IFCPROJECT('" + ok + "00',$,'P',$,$,$,$,$,$);",
       "#1=IFCPROJECT('" + ok + "0',$,'P',$,$,$,$,$,$);",
       "#1=IfcProject: GlobalId: 21 characters, where its type holds exactly 22"},
      {"IfcGloballyUniqueId, one long", "#1=IFCPROJECT('" + ok + "$_',$,'P',$,$,$,$,$,$);",
       "#1=IFCPROJECT('" + ok + "000',$,'P',$,$,$,$,$,$);",
       "#1=IfcProject: GlobalId: 23 characters, where its type holds exactly 22"},
      {"IfcGloballyUniqueId, 22 bytes of 21 characters",
       "#1=IFCPROJECT('" + ok + "zz',$,'P',$,$,$,$,$,$);",
       "#1=IFCPROJECT('" + ok + e + "',$,'P',$,$,$,$,$,$);",
       "#1=IfcProject: GlobalId: 21 characters, where its type holds exactly 22"},
      {"IfcGloballyUniqueId, outside the alphabet",
       "#1=IFCPROJECT('" + ok + "Az',$,'P',$,$,$,$,$,$);",
       "#1=IFCPROJECT('" + ok + "A-',$,'P',$,$,$,$,$,$);",
       "#1=IfcProject: GlobalId '" + ok + "A-'" + kNotAGlobalId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto none = validate(readStep(c.valid));
    EXPECT_TRUE(none.empty()) << join(none);
    // The list must hold this message and nothing more, so an id of the wrong width may not be
    // reported for its characters a second time.
    EXPECT_EQ(validate(readStep(c.violating)), std::vector<std::string>{c.message});
  }
}

// Built entities refuse a string past a width that is not fixed, naming the type that
// declares it; a GlobalId of the wrong width is left to the validator (tests make them).
TEST(Validate, BuiltStringsPastTheirTypesWidthAreRefused) {
  File f;
  // Written out as a try block because the text of the message is compared, not just the type of
  // the exception. Without a throw ADD_FAILURE() makes the test fail.
  try {
    f.create("IfcPropertySingleValue", {std::string(256, 'n')});
    ADD_FAILURE() << "not refused";
  } catch (const SchemaError& e) {
    EXPECT_STREQ(e.what(),
                 "IfcPropertySingleValue.Name: an IfcIdentifier holds at most 255 characters, "
                 "got 256");
  }
  EXPECT_THROW(f.create("IfcPropertySingleValue",
                        {"p", nullptr, f.typed("IfcLabel", std::string(256, 'v'))}),
               SchemaError);
  // Thirty characters are too many for a GlobalId, and the beam is still created. Other tests here
  // need such instances as input.
  EXPECT_NO_THROW(beam(f, {{"GlobalId", std::string(30, '0')}}));
  // A type defined on IfcLabel has its width.
  const SchemaIndex& schema = SchemaIndex::get();
  // The width is inherited, and declaredBy leads to the type that states it, not to the one asked
  // for. The entry is an index into the table of defined types.
  const SchemaIndex::StringWidth& w = schema.stringWidth(schema.definedType("IfcBoxAlignment"));
  EXPECT_EQ(w.width, 255u);
  EXPECT_STREQ(schema::defined_types()[static_cast<std::size_t>(w.declaredBy)].name, "IfcLabel");
}

// The smallest normal double is about 2.225e-308, so 1e-310 and 4e-320 lie below it, while
// 2.3e-308 lies just above and must pass. That is why two problems are expected from three tiny
// numbers.
TEST(Validate, SubnormalRealsOfAFileReadFromElsewhereAreNamedWhileBuiltOnesStoreZero) {
  const std::string text =
      "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('','',(''),(''),'','','');"
      "\nFILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n#1=IFCCARTESIANPOINT((0.,1.E-310));\n"
      "#2=IFCRECTANGLEPROFILEDEF(.AREA.,$,$,4.E-320,2.3E-308);\nENDSEC;\nEND-ISO-10303-21;\n";
  const auto problems = validate(File::read(text));
  ASSERT_EQ(problems.size(), 2u) << join(problems);
  EXPECT_NE(problems[0].find("#1=IfcCartesianPoint: Coordinates: 1e-310 is below the smallest "
                             "normal real"),
            std::string::npos)
      << problems[0];
  EXPECT_NE(problems[1].find("#2=IfcRectangleProfileDef: XDim: 4e-320 is below"), std::string::npos)
      << problems[1];
  File built;
  // The same 1e-310 as in the file, now through create(): the validator finds nothing to report.
  pt(built, {0, 1e-310});
  EXPECT_TRUE(validate(built).empty()) << join(validate(built));
}

// One instance per form an attribute's value takes (a scalar with and without a range, in a
// select, a string of a bounded width, a list and its items, unset): each is found where it
// breaks its type, in file order, and the others are left alone.
TEST(Validate, EachFormOfAValueReadFromElsewhereIsCheckedAsItsTypeSays) {
  // Well past the 255 of a label, for the profile name of #4.
  const std::string label(300, 'L');
  // #1 and #11 are valid and lie at both ends among the others; a length of -1 is fine because a
  // plain length measure has no range. #9 breaks three attributes at once, to show that a problem
  // does not end the check of its instance.
  const std::string text =
      "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('','',(''),(''),'','','');"
      "\nFILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n"
      "#1=IFCCARTESIANPOINT((0.,0.));\n"
      "#2=IFCRECTANGLEPROFILEDEF(.AREA.,$,$,0.,2.);\n"
      "#3=IFCCARTESIANPOINT((0.,1.E-310));\n"
      "#4=IFCRECTANGLEPROFILEDEF(.AREA.,'" +
      label +
      "',$,1.,2.);\n"
      "#5=IFCPROPERTYSINGLEVALUE('a',$,IFCPOSITIVELENGTHMEASURE(0.),$);\n"
      "#6=IFCLOCALPLACEMENT($,$);\n"
      "#7=IFCRECTANGLEPROFILEDEF(.AREA.,$,$,$,2.);\n"
      "#8=IFCDIRECTION((0.,0.,0.,0.));\n"
      "#9=IFCGEOMETRICREPRESENTATIONCONTEXT($,$,4,1.E-310,$,$);\n"
      "#10=IFCRECTANGLEPROFILEDEF(.AREA.,'P',$,2.,1.E-310);\n"
      "#11=IFCPROPERTYSINGLEVALUE('b',$,IFCLENGTHMEASURE(-1.),$);\n"
      "ENDSEC;\nEND-ISO-10303-21;\n";
  const std::string subnormal =
      "1e-310 is below the smallest normal real, which other readers "
      "cannot parse";
  // The order is part of the test. Instances follow the file, the attributes of #9 follow their
  // order in the entity, and for #8 the size of the list comes before the rule on its ratios.
  const std::vector<std::string> expected = {
      "#2=IfcRectangleProfileDef: XDim: 0.0 is outside the range of IfcPositiveLengthMeasure",
      "#3=IfcCartesianPoint: Coordinates: " + subnormal,
      "#4=IfcRectangleProfileDef: ProfileName: 300 characters, more than the 255 of its type",
      "#5=IfcPropertySingleValue: NominalValue: 0.0 is outside the range of "
      "IfcPositiveLengthMeasure",
      "#6=IfcLocalPlacement: RelativePlacement is required but unset",
      "#7=IfcRectangleProfileDef: XDim is required but unset",
      "#8=IfcDirection: DirectionRatios: expected LIST [2:3] OF IfcReal, got 4 elements",
      "#8=IfcDirection: MagnitudeGreaterZero: every direction ratio is zero",
      "#9=IfcGeometricRepresentationContext: CoordinateSpaceDimension: 4.0 is outside the range "
      "of IfcDimensionCount",
      "#9=IfcGeometricRepresentationContext: Precision: " + subnormal,
      "#9=IfcGeometricRepresentationContext: WorldCoordinateSystem is required but unset",
      "#10=IfcRectangleProfileDef: YDim: " + subnormal,
  };
  EXPECT_EQ(validate(File::read(text)), expected);
}

// What one step added: problems before the range are not its own, those in it are, and a
// chain reaching back out of it counts whole.
TEST(ValidateRange, ChecksTheInstancesFromTheMarkOnly) {
  // The parts of the input are laid out so that problems lie before the range, inside it and
  // across its start.
  File f;
  dir(f, {0, 0, 0});  // #1, before the range
  // One placement and 39 more make a chain of 40, below the limit of 64, so the file has no
  // problem of depth yet when the mark is taken.
  Entity p = f.create("IfcLocalPlacement", {nullptr, place3(f)});
  for (int k = 1; k < 40; ++k) p = f.create("IfcLocalPlacement", {p, place3(f)});
  // The mark's entity count is the index of the next instance to be made, and so the start of the
  // range.
  const std::size_t from = f.mark().entities;
  // The range is still empty, so the zero direction #1 must not be reported.
  EXPECT_TRUE(validateRange(f, from).empty());
  // Thirty more links bring the chain to 70. Counted from the start of the range it would be 30
  // and pass, so the validator must follow the parents back beyond the range.
  for (int k = 0; k < 30; ++k) p = f.create("IfcLocalPlacement", {p, place3(f)});
  const std::string id = create_guid();
  beam(f, {{"GlobalId", id}});
  beam(f, {{"GlobalId", id}});
  const auto problems = validateRange(f, from);
  // Looks for the kinds of problem and not for an exact list, since more than one placement can be
  // too deep.
  bool deep = false, repeated = false, before = false;
  for (const auto& q : problems) {
    deep = deep || q.find("PlacementDepth") != std::string::npos;
    repeated = repeated || q.find("is used by another instance") != std::string::npos;
    before = before || q.find("MagnitudeGreaterZero") != std::string::npos;
  }
  EXPECT_TRUE(deep) << join(problems);
  EXPECT_TRUE(repeated) << join(problems);
  EXPECT_FALSE(before) << join(problems);
  EXPECT_TRUE(validateRange(f, f.size()).empty());
  // A range from 0 is the whole file, so the two functions must agree, the early zero direction
  // included.
  EXPECT_EQ(validateRange(f, 0), validate(f));
}

// Many files start from what setupProject() writes, so a problem in it would show up in the
// validation of each of them.
TEST(Validate, AProjectFrameIsValid) {
  File f;
  setupProject(f);
  EXPECT_TRUE(validate(f).empty()) << join(validate(f));
}

// The slots of one instance, or of one list, may lie in two of the file's blocks of slots,
// which the validator reads by pointer only within one block: what lies past the boundary
// is still checked. Every instance has its problem in its last value (the last knot of a
// curve, the last attribute of a profile); the sizes vary so that both kinds cross one.
TEST(Validate, ValuesAcrossBlocksOfSlotsAreChecked) {
  // The point #1 is shared by the curves as both of their control points, which keeps the text
  // small. The next free id is therefore 2.
  std::string text =
      "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
      "FILE_NAME('','',(''),(''),'','','');\nFILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n"
      "#1=IFCCARTESIANPOINT((0.,0.,0.));\n";
  std::vector<std::string> expected;
  std::uint32_t id = 2;
  // A curve gets 2 + k % 37 zeros and one bad knot, so 3 to 39 knots, and 1 to 5 profiles follow
  // it. As 37 and 5 have no common factor, the pattern repeats after 185 rounds, and the slots of
  // curves and profiles fall at changing distances from the block boundaries.
  for (int k = 0; k < 35000; ++k) {
    std::string knots;
    for (int j = 0; j < 2 + k % 37; ++j) knots += "0.,";
    text += "#" + std::to_string(id) +
            "=IFCBSPLINECURVEWITHKNOTS(1,(#1,#1),.UNSPECIFIED.,.F.,.F.,(2,2),(" + knots +
            "1.E-320),.UNSPECIFIED.);\n";
    // The id moves on here, after the text above has used it, so the instance and its expected
    // problem carry the same number.
    expected.push_back("#" + std::to_string(id++) +
                       "=IfcBSplineCurveWithKnots: Knots: 1e-320 is below the smallest normal "
                       "real, which other readers cannot parse");
    // The missing YDim is the last attribute of the profile, the one that lies past the boundary
    // when the instance crosses it.
    for (int j = 0; j < 1 + k % 5; ++j) {
      text += "#" + std::to_string(id) + "=IFCRECTANGLEPROFILEDEF(.AREA.,$,$,1.,$);\n";
      expected.push_back("#" + std::to_string(id++) +
                         "=IfcRectangleProfileDef: YDim is required but unset");
    }
  }
  text += "ENDSEC;\nEND-ISO-10303-21;\n";
  const File f = File::read(text);
  const File::Impl& m = f.impl();
  // Compares the block of the first slot with that of the last. Were kShift 3, a run of 3 slots
  // from 6 would end at 8 and give blocks 0 and 1. An empty run is ruled out first, since first +
  // n - 1 would then name the slot before it.
  const auto across = [](std::uint32_t first, std::uint32_t n) {
    return n > 0 && (first >> SlotArena::kShift) != ((first + n - 1) >> SlotArena::kShift);
  };
  bool attributesAcross = false, listAcross = false;
  for (const EntityRec& r : m.entities) {
    attributesAcross = attributesAcross || across(r.first_slot, r.attr_count);
    const Slot& knots = m.slots[r.first_slot + 6];
    // Eight attributes single out the curves, as the point has one and a profile five.
    if (r.attr_count == 8 && knots.kind() == SlotKind::ListOf)
      listAcross = listAcross || across(m.list(knots).first, m.list(knots).count);
  }
  // Otherwise the sizes above no longer reach what this is about.
  ASSERT_TRUE(attributesAcross && listAcross);
  // Compares the full list, so a value skipped at a boundary and a value reported twice both fail
  // the test.
  EXPECT_EQ(validate(f), expected);
}

}  // namespace
}  // namespace structifc::ifc
