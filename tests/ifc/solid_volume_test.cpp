// Volumes of clipped and Boolean bodies against volumes worked out by hand.

#include "ifc/solid_volume.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "ifc/attr.hpp"
#include "ifc/file.hpp"

namespace structifc::ifc {
namespace {

constexpr double kPi = std::numbers::pi;

// The coordinates go in as one list attribute, so the braces hold a single argument; two numbers
// make a plan point and three a point in space.
Entity pt(File& f, std::vector<double> c) {
  return f.create("IfcCartesianPoint", {Attr(c)});
}
Entity dir(File& f, std::vector<double> d) {
  return f.create("IfcDirection", {Attr(d)});
}
// An empty `axis` or `ref` leaves that attribute unset, which in IFC means the local z along
// (0,0,1) and x along (1,0,0).
Entity place3(File& f, std::vector<double> at = {0, 0, 0}, std::vector<double> axis = {},
              std::vector<double> ref = {}) {
  return f.create("IfcAxis2Placement3D", {pt(f, at), axis.empty() ? Attr() : Attr(dir(f, axis)),
                                          ref.empty() ? Attr() : Attr(dir(f, ref))});
}
// IFC centres a rectangle on its placement, so (cx, cy) is the middle and not a corner.
Entity rectangle(File& f, double x, double y, double cx = 0, double cy = 0) {
  return f.create("IfcRectangleProfileDef",
                  {"AREA", nullptr, f.create("IfcAxis2Placement2D", {pt(f, {cx, cy})}), x, y});
}
// The last point is the first entity again, not a second point with equal coordinates. `points`
// must not be empty, since `front()` is taken from it.
Entity outline(File& f, std::vector<std::vector<double>> points) {
  std::vector<Entity> ps;
  for (const auto& p : points) ps.push_back(pt(f, p));
  ps.push_back(ps.front());
  return f.create("IfcArbitraryClosedProfileDef", {"AREA", nullptr, f.create("IfcPolyline", {ps})});
}
// The direction `d` is read in the axes of `position`, so a turned placement turns the extrusion
// too.
Entity extrude(File& f, Entity profile, double depth, Entity position,
               std::vector<double> d = {0, 0, 1}) {
  return f.create("IfcExtrudedAreaSolid", {profile, position, dir(f, d), depth});
}
// Shifting the centred rectangle by half its size puts the box's lowest corner at `at`: x = 2000
// at the origin spans 0 to 2000.
Entity box(File& f, double x, double y, double z, std::vector<double> at = {0, 0, 0}) {
  return extrude(f, rectangle(f, x, y, x / 2, y / 2), z, place3(f, at));
}
// What stays is the side the normal points to.
Entity cutAway(File& f, Entity solid, std::vector<double> at, std::vector<double> normal) {
  const Entity plane = f.create("IfcPlane", {place3(f, at, normal)});
  // With the flag true the half-space lies on the side away from the normal, and DIFFERENCE
  // removes it. Passing false would keep the opposite side.
  const Entity half = f.create("IfcHalfSpaceSolid", {plane, true});
  return f.create("IfcBooleanClippingResult", {"DIFFERENCE", solid, half});
}
Entity boolean(File& f, const char* op, Entity a, Entity b) {
  return f.create("IfcBooleanResult", {op, a, b});
}

struct VolumeCase {
  const char* name;
  // Builds the body in the file it is given and returns the body's entity, so that file must
  // outlive the measuring.
  std::function<Entity(File&)> make;
  double volume;
  // Share of the volume the result may be off by.
  double relTol = 1e-12;
};

class ClippedOrJoinedVolume : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(ClippedOrJoinedVolume, IsTheVolumeWorkedOutByHand) {
  File f;
  const VolumeCase& c = GetParam();
  const std::optional<double> v = solidVolume(c.make(f));
  ASSERT_TRUE(v.has_value());
  // The fixed 1e-9 is what remains for an expected volume of 0, where the relative part vanishes.
  EXPECT_NEAR(*v, c.volume, c.volume * c.relTol + 1e-9);
}

const VolumeCase kCases[] = {
    {"a box", [](File& f) { return box(f, 2000, 300, 600); }, 2000.0 * 300 * 600},
    {"a box cut on its diagonal plane",
     [](File& f) {
       return cutAway(f, box(f, 1000, 1000, 500), {0, 0, 0}, {1, -1, 0});
     },
     1000.0 * 1000 * 500 / 2},
    {"a beam mitred at both ends (45 degrees in plan)",
     [](File& f) {
       // 6000 long along x, 300 wide: each mitre takes a triangle of 300 x 300 / 2 in plan.
       const Entity beam = box(f, 6000, 300, 600);
       // Keeps x >= y; the next cut takes this result and keeps x + y <= 6000. In plan the sides
       // are then 6000 and 5400 long, so 5700 * 300 = 1.71e6 is left.
       const Entity one = cutAway(f, beam, {0, 0, 0}, {1, -1, 0});
       return cutAway(f, one, {6000, 0, 0}, {-1, -1, 0});
     },
     (6000.0 * 300 - 2 * 300.0 * 300 / 2) * 600},
    {"a cut that leaves all of it",
     [](File& f) {
       return cutAway(f, box(f, 100, 100, 100), {0, 0, -5}, {0, 0, 1});
     },
     1e6},
    {"a cut that leaves nothing",
     [](File& f) {
       // The expected answer is a volume of zero, not an unknown one: the test fails if the
       // optional is empty.
       return cutAway(f, box(f, 100, 100, 100), {0, 0, 500}, {0, 0, 1});
     },
     0.0},
    {"a cut along a face",
     [](File& f) {
       return cutAway(f, box(f, 100, 100, 100), {0, 0, 0}, {0, 0, 1});
     },
     1e6},
    {"a sloped cut of an extrusion along -z",
     [](File& f) {
       // A 1000 x 1000 plan hanging 1000 down from z = 0, cut by the plane z = -x / 2:
       // a wedge of 1000 x 1000 x 500 / 2 goes.
       const Entity down =
           extrude(f, rectangle(f, 1000, 1000, 500, 500), 1000, place3(f), {0, 0, -1});
       // Keeps z <= -x / 2, so the part removed is 0 deep at x = 0 and 500 deep at x = 1000.
       return cutAway(f, down, {0, 0, 0}, {-0.5, 0, -1});
     },
     1e9 - 1000.0 * 1000 * 500 / 2},
    {"a cylinder cut through its axis at an angle",
     [](File& f) {
       const Entity disc = f.create("IfcCircleProfileDef", {"AREA", nullptr, nullptr, 200.0});
       // The plane z = 1500 - x meets the cylinder between z = 1300 and 1700, clear of both ends.
       // What it takes at x it leaves at -x, so exactly half stays.
       return cutAway(f, extrude(f, disc, 3000, place3(f)), {0, 0, 1500}, {1, 0, 1});
     },
     kPi * 200 * 200 * 3000 / 2, 1e-6},
    {"an L-shaped plan, a pocket taken out and a thickening joined",
     [](File& f) {
       // The slab: an L of 6 x 6 m less a 3 x 3 m corner, 200 thick; a drop of 2 x 2 m,
       // 300 deep below its underside, overlapping it 100; a pocket of 1 x 1 m, 50 deep from
       // the top.
       const Entity slab = extrude(
           f, outline(f, {{0, 0}, {6000, 0}, {6000, 3000}, {3000, 3000}, {3000, 6000}, {0, 6000}}),
           200, place3(f));
       // Spans z = -200 to 100, of which 0 to 100 is already slab, so the union gains only 200 of
       // its 300 depth.
       const Entity drop = box(f, 2000, 2000, 300, {500, 500, -200});
       const Entity pocket = box(f, 1000, 1000, 50, {4000, 1000, 150});
       return boolean(f, "DIFFERENCE", boolean(f, "UNION", slab, drop), pocket);
     },
     (27e6 * 200) + 2000.0 * 2000 * 200 - 1000.0 * 1000 * 50},
    {"an intersection of crossing prisms",
     [](File& f) {
       // The boxes share x 450 to 550, y 0 to 100 and z 50 to 100.
       return boolean(f, "INTERSECTION", box(f, 1000, 100, 100),
                      box(f, 100, 1000, 100, {450, -450, 50}));
     },
     100.0 * 100 * 50},
};

// GoogleTest accepts only letters, digits and underscores here, so "a box" becomes "a_box". Names
// must still differ after the replacement.
INSTANTIATE_TEST_SUITE_P(Bodies, ClippedOrJoinedVolume, ::testing::ValuesIn(kCases),
                         [](const auto& test) {
                           std::string n;
                           for (const char c : std::string(test.param.name))
                             n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

// Each body here must give an empty optional, not an approximate number.
TEST(ClippedOrJoinedVolume, IsUnknownForWhatItCannotMeasureExactly) {
  File f;
  // A bounded half-space takes only what lies over its polygon.
  const Entity poly = f.create(
      "IfcPolyline",
      {std::vector<Entity>{pt(f, {0, 0}), pt(f, {10, 0}), pt(f, {10, 10}), pt(f, {0, 0})}});
  // The plane is z = 0 and the half-space lies below it, so the box would lose nothing; the answer
  // is still expected to be unknown.
  const Entity bounded = f.create("IfcPolygonalBoundedHalfSpace",
                                  {f.create("IfcPlane", {place3(f)}), true, place3(f), poly});
  EXPECT_FALSE(solidVolume(
      f.create("IfcBooleanClippingResult", {"DIFFERENCE", box(f, 100, 100, 100), bounded})));
  // Prisms along different axes.
  const Entity across = extrude(f, rectangle(f, 100, 100), 500, place3(f, {0, 0, 0}, {1, 0, 0}));
  // The placement's axis is world x, so this prism runs along x while the box runs along z.
  EXPECT_FALSE(solidVolume(boolean(f, "UNION", box(f, 100, 100, 100), across)));
  // A clip below a join.
  EXPECT_FALSE(
      solidVolume(cutAway(f, boolean(f, "UNION", box(f, 10, 10, 10), box(f, 10, 10, 10, {5, 0, 0})),
                          {0, 0, 0}, {1, 0, 0})));
}

}  // namespace
}  // namespace structifc::ifc
