/*
 * Checks the measures taken from IFC geometry against dimensions worked out by hand. Each test
 * builds a small graph of entities in its own File and passes the top one to measureProfile,
 * measureSolid or measureBody, which cover a cross-section, a solid and a whole element. Profiles
 * come first, as two parameterised suites, then extruded, tapered, revolved and clipped solids,
 * and last an element reached through its shape representation. Attributes are given by position,
 * so their order in each create call must follow the IFC schema.
 */
#include "ifc/body_measures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "ifc/attr.hpp"
#include "ifc/file.hpp"

namespace structifc::ifc {
namespace {

constexpr double kPi = std::numbers::pi;

// The coordinates go in as one list attribute. The length of the list makes the point 2-D or 3-D,
// so the caller must match it to the placement or curve that uses it.
Entity pt(File& f, std::vector<double> c) {
  return f.create("IfcCartesianPoint", {Attr(c)});
}
Entity dir(File& f, std::vector<double> d) {
  return f.create("IfcDirection", {Attr(d)});
}
// Only the location is given; IFC then takes the axes as the global z and x.
Entity place3(File& f) {
  return f.create("IfcAxis2Placement3D", {pt(f, {0, 0, 0})});
}
Entity place2(File& f, double x, double y) {
  return f.create("IfcAxis2Placement2D", {pt(f, {x, y})});
}

// The depth is measured along the direction d, not along the profile's normal, which matters once
// d is oblique.
Entity extrude(File& f, Entity profile, double depth, std::vector<double> d = {0, 0, 1}) {
  return f.create("IfcExtrudedAreaSolid", {profile, place3(f), dir(f, d), depth});
}

// The profile is held as a function because the parameters are built before the test body has a
// File to create entities in.
struct ProfileCase {
  const char* name;
  std::function<Entity(File&)> make;
  double area, width, depth;
};

class ProfileArea : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileArea, AreaAndExtentsAreThoseOfTheDimensions) {
  File f;
  const ProfileCase& c = GetParam();
  // Chords that each span t = 0.00218 rad lose about t*t/6 of a circle's area, or 8e-7, which just
  // fits the relative limit below.
  const ProfileMeasures m = measureProfile(c.make(f));
  // Arcs are sampled at an eighth of a degree: within 1e-6 of the true area.
  EXPECT_NEAR(m.area, c.area, c.area * 1e-6);
  // The extents can be held tighter than the area: steps of an eighth of a degree from 0 land on
  // 90 degrees after 720 steps, so the outermost points are sampled themselves.
  EXPECT_NEAR(m.width, c.width, 1e-9);
  EXPECT_NEAR(m.depth, c.depth, 1e-9);
}

// The pieces must join in order: the line runs from x = -500 to x = 500, where the arc starts at 0
// degrees, and the arc ends at 180 degrees back at x = -500.
Entity half_disc(File& f) {
  // A diameter from (500,0) to (-500,0) and the upper arc back, 2-D throughout.
  const Entity line =
      f.create("IfcPolyline", {std::vector<Entity>{pt(f, {-500, 0}), pt(f, {500, 0})}});
  const Entity circle = f.create("IfcCircle", {place2(f, 0, 0), 500.0});
  // Each trim is a list holding a typed value, because IFC allows a point or a parameter there and
  // the type name tells them apart. The parameters count as degrees, and true runs the arc
  // counter-clockwise, over the top.
  const Entity arc =
      f.create("IfcTrimmedCurve",
               {circle, std::vector<Attr>{f.typed("IfcParameterValue", 0.0)},
                std::vector<Attr>{f.typed("IfcParameterValue", 180.0)}, true, "PARAMETER"});
  const Entity curve = f.create(
      "IfcCompositeCurve",
      {std::vector<Entity>{f.create("IfcCompositeCurveSegment", {"CONTINUOUS", true, line}),
                           f.create("IfcCompositeCurveSegment", {"CONTINUOUS", true, arc})},
       false});
  return f.create("IfcArbitraryClosedProfileDef", {"AREA", "half", curve});
}

// The lambda at the end makes each case's name part of the test name, so names must be unique and
// use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ProfileArea,
    ::testing::Values(
        ProfileCase{
            "rectangle",
            [](File& f) {
              // The null in these profiles is the position, which leaves the profile centred on
              // its own origin.
              return f.create("IfcRectangleProfileDef", {"AREA", "r", nullptr, 300.0, 600.0});
            },
            180000, 300, 600},
        ProfileCase{"i_shape",
                    [](File& f) {
                      // Width 200, depth 400, web 10, flanges 15: the web fills the 400 - 2*15 =
                      // 370 between the flanges.
                      return f.create("IfcIShapeProfileDef",
                                      {"AREA", "i", nullptr, 200.0, 400.0, 10.0, 15.0});
                    },
                    2 * 200 * 15 + 370 * 10, 200, 400},
        ProfileCase{"asymmetric_i",
                    [](File& f) {
                      // The bottom flange is 300 by 20 and the top one 200 by 16, so the web is
                      // 464 high. The width expected is that of the wider flange. The null after
                      // the 20 is the omitted fillet radius.
                      return f.create(
                          "IfcAsymmetricIShapeProfileDef",
                          {"AREA", "a", nullptr, 300.0, 500.0, 12.0, 20.0, nullptr, 200.0, 16.0});
                    },
                    300 * 20 + 200 * 16 + (500 - 36) * 12, 300, 500},
        ProfileCase{"circle",
                    [](File& f) {
                      return f.create("IfcCircleProfileDef", {"AREA", "c", nullptr, 250.0});
                    },
                    kPi * 250 * 250, 500, 500},
        ProfileCase{
            "tube",
            [](File& f) {
              return f.create("IfcCircleHollowProfileDef", {"AREA", "t", nullptr, 250.0, 10.0});
            },
            kPi*(250 * 250 - 240 * 240), 500, 500},
        ProfileCase{"box",
                    [](File& f) {
                      // The wall of 20 comes off both sides, leaving a hole of 260 by 360.
                      return f.create("IfcRectangleHollowProfileDef",
                                      {"AREA", "b", nullptr, 300.0, 400.0, 20.0});
                    },
                    300 * 400 - 260 * 360, 300, 400},
        ProfileCase{"channel",
                    [](File& f) {
                      // The schema puts the depth before the flange width here, so 300 is the
                      // depth and 100 the width, the reverse of the I-shape's order.
                      return f.create("IfcUShapeProfileDef",
                                      {"AREA", "u", nullptr, 300.0, 100.0, 8.0, 12.0});
                    },
                    2 * 100 * 12 + (300 - 24) * 8, 100, 300},
        ProfileCase{"tee",
                    [](File& f) {
                      return f.create("IfcTShapeProfileDef",
                                      {"AREA", "t", nullptr, 300.0, 200.0, 10.0, 15.0});
                    },
                    200 * 15 + 285 * 10, 200, 300},
        ProfileCase{
            "angle",
            [](File& f) {
              // The legs of 150 and 100 share a corner of 10 by 10, which must count once: 10 *
              // 240 = 2400.
              return f.create("IfcLShapeProfileDef", {"AREA", "l", nullptr, 150.0, 100.0, 10.0});
            },
            10 * (150 + 100 - 10), 100, 150},
        ProfileCase{"half_disc", half_disc, kPi * 500 * 500 / 2, 1000, 500}),
    [](const ::testing::TestParamInfo<ProfileCase>& i) { return std::string(i.param.name); });

// Closes the loop by referring to the first point's entity again, so callers list each corner
// once. At least one point is required, as front is undefined on an empty vector.
Entity polyline(File& f, const std::vector<std::vector<double>>& points) {
  std::vector<Entity> refs;
  for (const auto& p : points) refs.push_back(pt(f, p));
  refs.push_back(refs.front());
  return f.create("IfcPolyline", {refs});
}

// Rectangles and closed polylines are read where they are stored; placed, negative, integer
// or holed ones must measure as the dimensions say all the same.
struct PlacedCase {
  const char* name;
  std::function<Entity(File&)> make;
  // Filled in the order area, width, depth, cx, cy, perimeter.
  ProfileMeasures expected;
};

class PlacedProfile : public ::testing::TestWithParam<PlacedCase> {};

TEST_P(PlacedProfile, CentroidPerimeterAndExtentsFollowTheStoredValues) {
  File f;
  const PlacedCase& c = GetParam();
  const ProfileMeasures m = measureProfile(c.make(f));
  const ProfileMeasures& e = c.expected;
  // No arcs are sampled in these cases, so results must agree to within a few units in the last
  // place.
  EXPECT_DOUBLE_EQ(m.area, e.area);
  EXPECT_DOUBLE_EQ(m.width, e.width);
  EXPECT_DOUBLE_EQ(m.depth, e.depth);
  EXPECT_DOUBLE_EQ(m.cx, e.cx);
  EXPECT_DOUBLE_EQ(m.cy, e.cy);
  EXPECT_DOUBLE_EQ(m.perimeter, e.perimeter);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, PlacedProfile,
    ::testing::Values(
        PlacedCase{"placed_rectangle",
                   [](File& f) {
                     // The position moves only the centroid. Extents stay 300 by 600 and the
                     // perimeter 2 * (300 + 600) = 1800.
                     return f.create("IfcRectangleProfileDef",
                                     {"AREA", "r", place2(f, 100, -50), 300.0, 600.0});
                   },
                   {180000, 300, 600, 100, -50, 1800}},
        PlacedCase{
            "negative_rectangle",
            [](File& f) {
              // A negative dimension must not carry its sign into the area, width or perimeter.
              return f.create("IfcRectangleProfileDef", {"AREA", "r", nullptr, -300.0, 600.0});
            },
            {180000, 300, 600, 0, 0, 1800}},
        PlacedCase{"integer_rectangle",
                   [](File& f) {
                     // The dimensions are stored as integers, which must be read like reals.
                     return f.create("IfcRectangleProfileDef", {"AREA", "r", nullptr, 300, 600});
                   },
                   {180000, 300, 600, 0, 0, 1800}},
        PlacedCase{"clockwise_panel",
                   [](File& f) {
                     // Listed clockwise, these corners give a signed area of -12000000. The
                     // measure must be positive, with the centroid still at (2000, 1500).
                     return f.create("IfcArbitraryClosedProfileDef",
                                     {"AREA", nullptr,
                                      polyline(f, {{0, 0}, {0, 3000}, {4000, 3000}, {4000, 0}})});
                   },
                   {12000000, 4000, 3000, 2000, 1500, 14000}},
        PlacedCase{"panel_with_hole",
                   [](File& f) {
                     const Entity outer = polyline(f, {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}});
                     const Entity inner =
                         polyline(f, {{1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}});
                     // The hole takes 1000000 at x = 1500 from 12000000 at x = 2000, so cx = (24e9
                     // - 1.5e9) / 11e6, about 2045.45. Its centre shares y = 1500 with the panel,
                     // so cy stays. The perimeter is that of the outer loop alone, without the
                     // hole's 4000.
                     return f.create("IfcArbitraryProfileDefWithVoids",
                                     {"AREA", nullptr, outer, std::vector<Entity>{inner}});
                   },
                   {11000000, 4000, 3000, 22500000000.0 / 11000000, 1500, 14000}}),
    [](const ::testing::TestParamInfo<PlacedCase>& i) { return std::string(i.param.name); });

TEST(SolidVolume, ObliqueExtrusionCountsOnlyTheHeightGained) {
  File f;
  const Entity r = f.create("IfcRectangleProfileDef", {"AREA", "r", nullptr, 300.0, 600.0});
  // The direction has unit length and a z part of 0.8, so 1000 along it gains 800 in height. The
  // length reported remains the 1000 travelled.
  const auto m = measureSolid(extrude(f, r, 1000, {0, 0.6, 0.8}));
  ASSERT_TRUE(m);
  EXPECT_DOUBLE_EQ(m->length, 1000);
  EXPECT_NEAR(m->grossVolume, 180000.0 * 800, 1e-3);
  EXPECT_FALSE(m->modified);
}

TEST(SolidVolume, LinearTapersAreIntegratedExactly) {
  File f;
  // The profile at the far end comes after the depth, and both profiles are centred on the same
  // axis.
  const auto tapered = [&](double b1, double h1, double b2, double h2) {
    const Entity a = f.create("IfcRectangleProfileDef", {"AREA", "a", nullptr, b1, h1});
    const Entity b = f.create("IfcRectangleProfileDef", {"AREA", "b", nullptr, b2, h2});
    return f.create("IfcExtrudedAreaSolidTapered", {a, place3(f), dir(f, {0, 0, 1}), 6000.0, b});
  };
  // One dimension varying: the mean area. Both: the integral of (200 + 200 t)^2.
  EXPECT_NEAR(measureSolid(tapered(300, 600, 300, 300))->grossVolume, 6000.0 * 300 * 450, 1e-3);
  // The integral is 40000 * 7/3, about 93333. Averaging the end areas would give 100000 and the
  // middle section 90000, so neither shortcut passes.
  EXPECT_NEAR(measureSolid(tapered(200, 200, 400, 400))->grossVolume, 6000.0 * 40000 * 7 / 3, 1e-3);
}

TEST(SolidVolume, RevolvedSolidFollowsPappus) {
  File f;
  // A 300 x 600 rectangle centred 5000 from an axis along y, swept a quarter turn.
  const Entity r =
      f.create("IfcRectangleProfileDef", {"AREA", "r", place2(f, 5000, 0), 300.0, 600.0});
  // The axis passes through the origin along y, so the profile's x position of 5000 is the radius
  // of its centroid's path.
  const Entity axis = f.create("IfcAxis1Placement", {pt(f, {0, 0, 0}), dir(f, {0, 1, 0})});
  // The angle is in degrees. The length is the arc the centroid travels, about 7854, and the
  // volume is the area times that arc.
  const auto m = measureSolid(f.create("IfcRevolvedAreaSolid", {r, place3(f), axis, 90.0}));
  ASSERT_TRUE(m);
  EXPECT_NEAR(m->length, 5000 * kPi / 2, 1e-6);
  EXPECT_NEAR(m->grossVolume, 180000 * 5000 * kPi / 2, 1e-3);
}

TEST(SolidVolume, BooleansReportTheirFirstOperandAsGrossAndTheWholeAsNet) {
  File f;
  const Entity r = f.create("IfcRectangleProfileDef", {"AREA", "r", nullptr, 300.0, 600.0});
  const Entity solid = extrude(f, r, 1000);
  // The half-space's material lies on its normal's side, above 400: it goes.
  const Entity plane =
      f.create("IfcPlane", {f.create("IfcAxis2Placement3D", {pt(f, {0, 0, 400})})});
  const Entity half = f.create("IfcHalfSpaceSolid", {plane, false});
  const Entity once = f.create("IfcBooleanClippingResult", {"DIFFERENCE", solid, half});
  // The same cut is applied twice, so the second removes nothing more. Subtracting the 600 of
  // height for each cut would give a negative net volume instead of 300 * 600 * 400. The gross
  // volume must come from the solid beneath both nested results.
  const auto m = measureSolid(f.create("IfcBooleanClippingResult", {"DIFFERENCE", once, half}));
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->modified);
  EXPECT_NEAR(m->grossVolume, 1.8e8, 1e-6);
  // The net volume is optional, so its presence is checked before it is read.
  ASSERT_TRUE(m->netVolume);
  EXPECT_NEAR(*m->netVolume, 300.0 * 600 * 400, 1e-3);
}

TEST(BodyMeasures, ReadsTheBodyRepresentationOfAnElement) {
  File f;
  const Entity r = f.create("IfcRectangleProfileDef", {"AREA", "r", nullptr, 300.0, 600.0});
  const Entity ctx =
      f.create("IfcGeometricRepresentationContext", {nullptr, "Model", 3, 1e-5, place3(f)});
  // The solid is stored under the identifier Body, in a list, since a representation may hold
  // several items.
  const Entity rep = f.create("IfcShapeRepresentation", {ctx, "Body", "SweptSolid",
                                                         std::vector<Entity>{extrude(f, r, 2500)}});
  const Entity shape =
      f.create("IfcProductDefinitionShape", {nullptr, nullptr, std::vector<Entity>{rep}});
  // The shape is the seventh attribute. The object placement before it is null, so measuring must
  // work without one.
  const Entity beam = f.create(
      "IfcBeam", {"0123456789012345678901", nullptr, "B1", nullptr, nullptr, nullptr, shape});
  const auto m = measureBody(beam);
  ASSERT_TRUE(m);
  EXPECT_NEAR(m->grossVolume, 180000.0 * 2500, 1e-6);
  // Trailing attributes are left out, so this beam has no shape. The result is then empty and not
  // an error. Its identifier differs from the first beam's in one character.
  const Entity bare = f.create("IfcBeam", {"1123456789012345678901"});
  EXPECT_FALSE(measureBody(bare));
}

// This test runs under the plain name ProfileArea, while the parameterised ones carry the prefix
// Kinds/, so a filter of ProfileArea.* selects this one alone.
TEST(ProfileArea, UnknownProfileKindNamesIt) {
  File f;
  const Entity e = f.create("IfcEllipseProfileDef", {"AREA", "e", nullptr, 100.0, 50.0});
  try {
    measureProfile(e);
    // Without this line a call that returned normally would let the test pass.
    FAIL() << "expected SchemaError";
  } catch (const SchemaError& err) {
    EXPECT_NE(std::string(err.what()).find("IfcEllipseProfileDef"), std::string::npos)
        << err.what();
  }
}

}  // namespace
}  // namespace structifc::ifc
