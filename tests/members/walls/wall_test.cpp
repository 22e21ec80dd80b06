/*
 * Builds walls through CreateWall and checks the geometry that ends up in the model, measured in
 * the plan frame of the wall's own record. Parameterised suites cover straight walls, sloping
 * tops, ends running up to adjoining walls, and arc walls; single tests pin exact planes and the
 * interplay of walls and beams at the joints. The fixture supplies the floor record, so expected
 * heights start from its 3000. Corners are read after clipping, which lets one expectation serve a
 * plain extrusion and a clipped one. Arc walls have no such corners here and are checked by
 * turning the section's centre about the axis of revolution.
 */
#include "members/walls/wall.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "clipped_solid.hpp"
#include "ifc_test_support.hpp"
#include "wall_checks.hpp"
#include "wall_records.hpp"

namespace structifc::testing {
namespace {

constexpr double kTol = 1e-6;
constexpr double kPi = std::numbers::pi;

// Names a parameterised case after its `name` field.
struct CaseName {
  // Templated on the case type so that one functor can name the cases of several suites, provided
  // the case struct has a `name` string.
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
    // Works on a copy, because the parameter is const and belongs to gtest.
    std::string n = param.param.name;
    // gtest accepts only letters, digits and underscores in a case name, and the names within a
    // suite must differ: two names that differ only in a replaced character would collide. The
    // cast matters because isalnum is undefined for a negative char.
    for (char& ch : n)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    // A name such as "a-b" comes out as "a_b".
    return n;
  }
};

// Adds to the IFC file fixture a floor record and a shorthand for CreateWall, so that a test
// states only the wall and what meets it.
class WallTest : public IfcFileTest {
 protected:
  // Joints without adjoining walls or beams are simply not listed, hence the empty defaults. The
  // wall goes into the fixture's file, so calling this twice in one test leaves two walls there.
  ifc::Entity create(const Record& wall, const JointWalls& walls = {},
                     const JointBeamSets& beams = {}) {
    return CreateWall(file, wall, stdFlr, walls, beams);
  }

  // Field 1 is the floor height: with no offsets in the wall record, the top lies at 3000.
  Record stdFlr{1, 3000};
};

// Goes through sweptSolidOf because the body item of a clipped wall is a boolean result, with the
// extrusion that carries the profile beneath it.
ifc::Entity profileOf(ifc::Entity wall) {
  return sweptSolidOf(bodyItem(wall)).get("SweptArea").as_entity();
}

// ---------------------------------------------------------------- straight, unconnected

struct StraightCase {
  std::string name;
  WallSpec spec;
  // Expected profile name: the section code, the length, then the width, as text. The length
  // prints as a real (6000.0), the width as the record gives it.
  std::string shape;
  // Order: from and to along the wall, from and to across it, then bottom and top elevation.
  LocalBox box;  // in the frame of the record's axis
  // The straight cases keep this default, so a wall with a level top and nothing at its joints
  // must not gain a clipping operation.
  std::string representation = "SweptSolid";
};

class StraightWall : public WallTest, public ::testing::WithParamInterface<StraightCase> {};

// Compares the box in the frame of the record's axis, so a diagonal or reversed wall has the same
// expected numbers as one along +x.
TEST_P(StraightWall, IsItsPlanRectangleExtrudedFromItsBase) {
  const StraightCase& c = GetParam();
  const Record record = wallRecord(c.spec);
  const ifc::Entity wall = create(record);
  expectValid();
  EXPECT_EQ(wall.type(), "IfcWall");
  EXPECT_EQ(wall.get("Name").as_text(), "Wall_" + text(c.spec.id));
  EXPECT_EQ(profileOf(wall).get("ProfileName").as_text(), c.shape);
  EXPECT_EQ(bodyRepresentation(wall).get("RepresentationType").as_text(), c.representation);
  expectBoxNear(localBox(planAxis(record), clippedCorners(wall)), c.box, kTol);
}

// Each case changes one thing against "plain". An eccentricity of 50 shifts the 200 wide body from
// -100..100 to -50..150. A raised base of 500 leaves the top at 3000, so the wall gets shorter
// instead of moving up. The level top adds both offsets: 3000 + 200 - 50 = 3150 at either end. The
// diagonal runs 3600 by 4800, which is again 6000 long.
INSTANTIATE_TEST_SUITE_P(
    Cases, StraightWall,
    ::testing::Values(
        // An integer width and a real length keep their text forms.
        StraightCase{"plain", {}, "1,6000.0,200", {0, 6000, -100, 100, 0, 3000}},
        StraightCase{
            "real_width", {.width = 200.5}, "1,6000.0,200.5", {0, 6000, -100.25, 100.25, 0, 3000}},
        StraightCase{
            "string_identifier", {.id = "W7"}, "1,6000.0,200", {0, 6000, -100, 100, 0, 3000}},
        StraightCase{"eccentric_body_lies_to_the_left",
                     {.ecc = 50},
                     "1,6000.0,200",
                     {0, 6000, -50, 150, 0, 3000}},
        StraightCase{
            "raised_base", {.hDiffB = 500}, "1,6000.0,200", {0, 6000, -100, 100, 500, 3000}},
        StraightCase{"level_top_offsets",
                     {.hDiff1 = 200, .hDiff2 = 200, .zDiff1 = -50, .zDiff2 = -50},
                     "1,6000.0,200",
                     {0, 6000, -100, 100, 0, 3150}},
        StraightCase{"diagonal",
                     {.x1 = 1000, .y1 = 500, .x2 = 4600, .y2 = 5300},
                     "1,6000.0,200",
                     {0, 6000, -100, 100, 0, 3000}},
        StraightCase{
            "against_x", {.x1 = 6000, .x2 = 0}, "1,6000.0,200", {0, 6000, -100, 100, 0, 3000}}),
    CaseName());

// The placement sits at half the length, at x = 3000 for the 6000 long wall, and at the base, not
// at half height; the extrusion then rises the full 3000 from there.
TEST_F(WallTest, PlacementAtTheMiddleOfTheAxisAlongTheWall) {
  const ifc::Entity wall = create(wallRecord({}));
  const Frame f = elementFrame(wall);
  EXPECT_VEC_NEAR(f.origin, Vector(3000, 0, 0), kTol);
  EXPECT_VEC_NEAR(f.x, Vector(1, 0, 0), kTol);
  EXPECT_VEC_NEAR(f.z, Vector(0, 0, 1), kTol);
  const ifc::Entity solid = bodyItem(wall);
  ASSERT_EQ(solid.type(), "IfcExtrudedAreaSolid");
  EXPECT_EQ(solid.get("Depth").as_real(), 3000.0);
}

// ---------------------------------------------------------------- sloping tops

struct SlopeCase {
  std::string name;
  WallSpec spec;
  // Floor height plus both offsets of that end: in the raised-base case 3000 + 100 + 50 = 3150 at
  // end 1 and 3000 + 200 + 600 = 3800 at end 2.
  double top1;  // top elevation at end 1
  double top2;
};

class SlopingTop : public WallTest, public ::testing::WithParamInterface<SlopeCase> {};

// The wall is extruded to its higher top and then cut once by a sloping plane. The cases keep the
// width at 200, the eccentricity at 0 and the length at 6000, because the expected corners are
// written with those numbers.
TEST_P(SlopingTop, CutAlongTheLineThroughBothTops) {
  const SlopeCase& c = GetParam();
  const Record record = wallRecord(c.spec);
  const ifc::Entity wall = create(record);
  expectValid();
  EXPECT_EQ(bodyRepresentation(wall).get("RepresentationType").as_text(), "Clipping");
  // Exactly one cut: a second one, even if it removed nothing, would fail here.
  EXPECT_EQ(booleanChain(bodyItem(wall)), std::vector<std::string>{"CLIP"});
  const double base = c.spec.hDiffB.as_real();
  // The depth counts from the base, not from zero: 3800 - 300 = 3500 for the raised wall.
  EXPECT_EQ(sweptSolidOf(bodyItem(wall)).get("Depth").as_real(), std::max(c.top1, c.top2) - base);
  const PlanAxis a = planAxis(record);
  std::vector<Vector> expected;
  for (const double across : {-100.0, 100.0}) {
    expected.push_back(a.at(0, across, base));
    expected.push_back(a.at(6000, across, base));
    expected.push_back(a.at(0, across, c.top1));
    expected.push_back(a.at(6000, across, c.top2));
  }
  const std::vector<Vector> corners = clippedCorners(wall);
  // hasCorner alone would accept surplus corners, such as those left by a cut that misses an end,
  // so the count of eight is checked as well.
  EXPECT_EQ(corners.size(), expected.size());
  for (const Vector& p : expected) EXPECT_TRUE(hasCorner(corners, p, kTol)) << show(p);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlopingTop,
    ::testing::Values(
        SlopeCase{"higher_at_end1", {.hDiff1 = 300}, 3300, 3000},
        SlopeCase{"higher_at_end2", {.hDiff2 = 450}, 3000, 3450},
        SlopeCase{"both_offsets_and_a_raised_base",
                  {.hDiff1 = 100, .hDiff2 = 200, .hDiffB = 300, .zDiff1 = 50, .zDiff2 = 600},
                  3150,
                  3800},
        SlopeCase{"lower_at_end2_on_a_diagonal_wall",
                  {.x1 = 1000, .y1 = 500, .x2 = 4600, .y2 = 5300, .zDiff2 = -400},
                  3000,
                  2600}),
    CaseName());

// The tops are 3300 and 3000, so the plane passes through their midpoint, (3000, 0, 3150). The top
// line runs along (6000, 0, -300); the normal (-300, 0, -6000) is square to it and points
// downwards.
TEST_F(WallTest, SlopingTopPlaneAsRecorded) {
  const ifc::Entity wall = create(wallRecord({.hDiff1 = 300}));
  const std::vector<HalfSpace> cuts = clippingHalfSpaces(wall);
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_VEC_NEAR(cuts[0].point, Vector(3000, 0, 3150), kTol);
  EXPECT_VEC_NEAR(cuts[0].normal, unit(Vector(-300, 0, -6000)), kTol);
}

// ---------------------------------------------------------------- junctions

struct JunctionCase {
  std::string name;
  Record wall;
  // The joint the two walls share. It is compared with joint 1 of `wall` to tell which end is
  // under test, so `other` has to start or end there.
  Value jt;
  Record other;
  std::string representation;
};

class Junction : public WallTest, public ::testing::WithParamInterface<JunctionCase> {};

// The wall reaches the adjoining wall's far face across its whole width and height, and its
// other end stays square where the record has it.
TEST_P(Junction, WallReachesTheFarFaceOfTheAdjoiningWall) {
  const JunctionCase& c = GetParam();
  const ifc::Entity wall = create(c.wall, {{c.jt, c.other}});
  expectValid();
  EXPECT_EQ(bodyRepresentation(wall).get("RepresentationType").as_text(), c.representation);

  // The expected face is computed from the records alone; nothing is read back from the wall
  // except its corners.
  const PlanAxis a = planAxis(c.wall);
  const WallPlan w = decodeWall(c.wall).plan;
  const double length = (Vector(w.x2, w.y2, 0) - a.origin).Length();
  const double ecc = w.ecc;
  const double half = w.width / 2.0;
  const bool atEnd1 = c.jt == w.joint1;
  // Looking from the joint into the wall.
  const PlanAxis fromJoint = atEnd1 ? a : PlanAxis{a.at(length, 0, 0), -a.u, -a.n};
  // At end 2 the across direction is reversed, so a body centred at +ecc in the record's frame is
  // centred at -ecc in this one.
  const double across = atEnd1 ? ecc : -ecc;
  const std::vector<Vector> corners = clippedCorners(wall);
  // The face is taken as seen from the joint into the wall, since which face of the other wall is
  // the far one depends on that direction.
  expectEndsOnFace(corners, fromJoint, across - half, across + half, 0, 3000,
                   farFace(c.other, fromJoint.origin, fromJoint.u));
  // Looks for the four square corners at the other end, so a junction that shifted or skewed the
  // whole wall would fail.
  for (const double side : {across - half, across + half})
    for (const double z : {0.0, 3000.0})
      EXPECT_TRUE(hasCorner(corners, fromJoint.at(length, side, z), kTol))
          << "far end moved: " << side << ", " << z;
}

const Record kWall = wallRecord({});
const Record kDiagonal = wallRecord({.x1 = 1000, .y1 = 500, .x2 = 4600, .y2 = 5300});
// About 53.13 degrees. leavingWall measures from +x, so a wall meant to stand at 75 degrees to the
// diagonal one is given this angle plus 75.
const double kDiagonalDeg = std::atan2(4800.0, 3600.0) * 180.0 / kPi;

// At 90 degrees the end is only lengthened and stays square, hence a plain swept solid: a 300 wide
// wall on the joint puts its far face 150 beyond it. At other angles the end needs a slanted cut,
// hence a clipping. The 89.9 case guards the boundary: an angle so near square must still be cut
// and not rounded to 90.
INSTANTIATE_TEST_SUITE_P(
    Cases, Junction,
    ::testing::Values(
        JunctionCase{"L_at_end1", kWall, 1, leavingWall(8, 1, 0, 0, 90, 300), "SweptSolid"},
        JunctionCase{"L_adjoining_wall_arrives", kWall, 1, arrivingWall(8, 1, 0, 0, 90, 300),
                     "SweptSolid"},
        JunctionCase{"L_at_end2", kWall, 2, leavingWall(8, 2, 6000, 0, -90, 300), "SweptSolid"},
        JunctionCase{"L_eccentric_adjoining_wall", kWall, 1, leavingWall(8, 1, 0, 0, 90, 300, 50),
                     "SweptSolid"},
        JunctionCase{"L_eccentric_wall", wallRecord({.ecc = 50}), 1,
                     leavingWall(8, 1, 0, 0, 90, 300), "SweptSolid"},
        JunctionCase{"oblique_60_at_end1", kWall, 1, leavingWall(8, 1, 0, 0, 60, 300), "Clipping"},
        JunctionCase{"oblique_120_at_end1", kWall, 1, leavingWall(8, 1, 0, 0, 120, 300),
                     "Clipping"},
        JunctionCase{"oblique_45_clockwise_at_end1", kWall, 1, leavingWall(8, 1, 0, 0, -45),
                     "Clipping"},
        JunctionCase{"oblique_45_at_end2", kWall, 2, leavingWall(8, 2, 6000, 0, 135), "Clipping"},
        JunctionCase{"oblique_clockwise_at_end2", kWall, 2, leavingWall(8, 2, 6000, 0, -120, 250),
                     "Clipping"},
        JunctionCase{"oblique_adjoining_wall_arrives_at_end2", kWall, 2,
                     arrivingWall(8, 2, 6000, 0, 70, 300), "Clipping"},
        JunctionCase{"oblique_both_eccentric", wallRecord({.ecc = 40}), 1,
                     leavingWall(8, 1, 0, 0, 70, 300, -30), "Clipping"},
        JunctionCase{"oblique_89_9_mitred", kWall, 1, leavingWall(8, 1, 0, 0, 89.9), "Clipping"},
        JunctionCase{"oblique_diagonal_wall", kDiagonal, 1,
                     leavingWall(8, 1, 1000, 500, kDiagonalDeg + 75, 300), "Clipping"}),
    CaseName());

// The two adjoining walls stand at different angles, 60 and 100 degrees, so swapping the cuts
// between the ends would show.
TEST_F(WallTest, BothEndsMitred) {
  const Record other1 = leavingWall(8, 1, 0, 0, 60, 300);
  const Record other2 = leavingWall(9, 2, 6000, 0, 100, 250);
  const ifc::Entity wall = create(kWall, {{1, other1}, {2, other2}});
  expectValid();
  const std::vector<Vector> corners = clippedCorners(wall);
  const PlanAxis a = planAxis(kWall);
  expectEndsOnFace(corners, a, -100, 100, 0, 3000, farFace(other1, a.origin, a.u));
  // End 2 seen looking back into the wall, the view in which its far face is found. The body is
  // centred on the axis, so -100..100 holds from either side.
  const PlanAxis back{a.at(6000, 0, 0), -a.u, -a.n};
  expectEndsOnFace(corners, back, -100, 100, 0, 3000, farFace(other2, back.origin, back.u));
}

// A beam at one joint moves that end after the walls mitred the other: the mitre stays on
// the adjoining wall's face, and the mitred end itself may be lengthened under its mitre.
TEST_F(WallTest, MitresStayOnTheirFacesWhenBeamsMoveAnEnd) {
  const Record other = leavingWall(8, 1, 0, 0, 60, 300);
  // The beam crosses at x = 6000 and is 400 wide, so its far face and the new end 2 lie at 6200.
  const Record beam2 = beamRecord(21, 0, 6000, -3000, 6000, 3000, "1,400,600");
  // Far wider than the adjoining wall, on purpose. The 60 degree mitre meets the wall's sides at
  // about -115 and -231, while this beam's far face lies at -600, so the lengthened end has to be
  // trimmed back by the mitre.
  const Record beam1 = beamRecord(22, 0, 0, -3000, 0, 3000, "1,1200,600");
  // Both rounds build into the same file, and the validity check after the loop covers the two
  // walls together.
  for (const bool beamAtEnd1 : {false, true}) {
    SCOPED_TRACE(beamAtEnd1 ? "beams at both ends" : "beam at end 2");
    JointBeamSets beams{{2, {beam2}}};
    if (beamAtEnd1) beams.push_back({1, {beam1}});
    const ifc::Entity wall = create(kWall, {{1, other}}, beams);
    const std::vector<Vector> corners = clippedCorners(wall);
    const PlanAxis a = planAxis(kWall);
    expectEndsOnFace(corners, a, -100, 100, 0, 3000, farFace(other, a.origin, a.u));
    for (const double side : {-100.0, 100.0})
      EXPECT_TRUE(hasCorner(corners, a.at(6200, side, 3000), kTol)) << side;
  }
  expectValid();
}

// Half of the 300 wide beam lies beyond joint 1, which moves that end to -150. Joint 2 has no
// beam, so that end stays at 6000.
TEST_F(WallTest, BeamsAloneMoveTheEndsOntoTheirFarFaces) {
  const ifc::Entity wall =
      create(kWall, {}, {{1, {beamRecord(21, 0, 0, -3000, 0, 3000, "1,300,600")}}});
  expectValid();
  expectBoxNear(localBox(planAxis(kWall), clippedCorners(wall)), {-150, 6000, -100, 100, 0, 3000},
                kTol);
}

// The adjoining walls continue this one: there is no face to reach.
TEST_F(WallTest, WallsInLineLeaveTheEndAlone) {
  // Wall 9 arrives at joint 1 from x = -3000 and wall 8 leaves joint 2 along +x, so both are
  // parallel to this wall. The joints are listed out of order as well.
  const ifc::Entity wall =
      create(kWall, {{2, leavingWall(8, 2, 6000, 0, 0)}, {1, arrivingWall(9, 1, 0, 0, 180)}});
  expectValid();
  EXPECT_EQ(bodyRepresentation(wall).get("RepresentationType").as_text(), "SweptSolid");
  expectBoxNear(localBox(planAxis(kWall), clippedCorners(wall)), {0, 6000, -100, 100, 0, 3000},
                kTol);
}

// ---------------------------------------------------------------- arc walls

struct ArcSweep {
  Frame start;  // the section's frame at the arc's start, in model coordinates
  Vector axisPoint;
  Vector axisDirection;
  double degrees = 0;
};

// The axis of a revolved solid is given in the solid's own frame, so it is brought into model
// coordinates before use: the point with the frame's origin, the direction without it. The type
// check is an EXPECT because ASSERT cannot be used in a function that returns a value.
ArcSweep arcSweep(ifc::Entity wall) {
  const ifc::Entity solid = bodyItem(wall);
  EXPECT_EQ(solid.type(), "IfcRevolvedAreaSolid");
  const Frame s = solidFrame(wall, solid);
  const ifc::Entity axis = solid.get("Axis").as_entity();
  return {s, s.toWorld(pointOf(axis.get("Location").as_entity())),
          unit(s.directionToWorld(directionOf(axis.get("Axis").as_entity()))),
          solid.get("Angle").as_real()};
}

// Where the section's centre goes after turning `degrees` about the axis.
Vector sectionCentreAt(const ArcSweep& a, double degrees) {
  // Turns the arm from the axis to the section, then adds the axis point back; rotate takes
  // radians.
  return a.axisPoint + DraftVecUtils::rotate(a.start.origin - a.axisPoint, degrees * kPi / 180.0,
                                             a.axisDirection);
}

struct ArcCase {
  std::string name;
  // Leaves `arc` at its default; the test sets it.
  WallSpec spec;
  std::string shape;
  double degrees;
  Vector start;  // the section's centre at the start and at the end of the sweep
  Vector end;
};

class ArcWall : public WallTest, public ::testing::WithParamInterface<ArcCase> {};

TEST_P(ArcWall, SectionRevolvedAboutTheVerticalThroughTheCentre) {
  const ArcCase& c = GetParam();
  WallSpec spec = c.spec;
  // A value below 0 is what makes the record an arc wall about (x0, y0).
  spec.arc = -1;
  const ifc::Entity wall = create(wallRecord(spec));
  expectValid();
  EXPECT_EQ(wall.type(), "IfcWall");
  EXPECT_EQ(profileOf(wall).get("ProfileName").as_text(), c.shape);
  EXPECT_EQ(bodyRepresentation(wall).get("RepresentationType").as_text(), "SweptSolid");
  const ArcSweep a = arcSweep(wall);
  EXPECT_NEAR(a.degrees, c.degrees, 1e-9);
  EXPECT_VEC_NEAR(a.start.origin, c.start, kTol);
  // This pins the direction of the turn: with the axis pointing the wrong way, the section would
  // end on the opposite side. That is why the axis may point up or down in the check further
  // below.
  EXPECT_VEC_NEAR(sectionCentreAt(a, a.degrees), c.end, kTol);
  // Vertical axis through the centre; the width runs radially, the height vertically.
  const Vector centre(spec.x0.as_real(), spec.y0.as_real(), a.axisPoint.z);
  // The height of the axis point is copied from the solid, so only its plan position is tested;
  // any height on a vertical axis gives the same sweep.
  EXPECT_VEC_NEAR(a.axisPoint, centre, kTol);
  EXPECT_NEAR(std::abs(a.axisDirection.z), 1.0, 1e-12);
  // The section's x runs from its centre towards the arc's centre: (-1, 0, 0) for a start at
  // (5000, 0) about the origin.
  EXPECT_VEC_NEAR(a.start.x, unit(centre - Vector(c.start.x, c.start.y, centre.z)), 1e-12);
  EXPECT_NEAR(std::abs(a.start.y.z), 1.0, 1e-12);
  // Half way round the section is as far from the centre, at the same height.
  const Vector mid = sectionCentreAt(a, a.degrees / 2.0);
  const auto plan = [](const Vector& v) { return Vector(v.x, v.y, 0); };
  EXPECT_NEAR((plan(mid) - plan(centre)).Length(), (plan(c.start) - plan(centre)).Length(), kTol);
  EXPECT_NEAR(mid.z, c.start.z, kTol);
}

// The point (-kR, kR) lies 5000 from the origin at 135 degrees.
const double kR = 5000.0 / std::numbers::sqrt2;

// The section's centre lies at half height, so a base at 500 under a top at 3000 gives 500 + 2500
// / 2 = 1750. Eccentricity changes the radius, outwards when positive, whichever way the arc runs:
// 5000 + 100 = 5100 counter-clockwise and 5000 - 150 = 4850 clockwise.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArcWall,
    ::testing::Values(
        ArcCase{"quarter_counter_clockwise",
                {.x1 = 5000, .y1 = 0, .x2 = 0, .y2 = 5000},
                "1,200,3000",
                90,
                {5000, 0, 1500},
                {0, 5000, 1500}},
        ArcCase{"quarter_clockwise",
                {.x1 = 5000, .y1 = 0, .x2 = 0, .y2 = -5000},
                "1,200,3000",
                90,
                {5000, 0, 1500},
                {0, -5000, 1500}},
        // Three quarters round counter-clockwise: built as the quarter the other way.
        ArcCase{"three_quarters_about_an_offset_centre",
                {.x1 = 5000, .y1 = 2000, .x2 = 1000, .y2 = -2000, .x0 = 1000, .y0 = 2000},
                "1,200,3000",
                90,
                {5000, 2000, 1500},
                {1000, -2000, 1500}},
        ArcCase{"135_degrees",
                {.x1 = 5000, .y1 = 0, .x2 = -kR, .y2 = kR},
                "1,200,3000",
                135,
                {5000, 0, 1500},
                {-kR, kR, 1500}},
        // An eccentric arc wall is concentric with its arc.
        ArcCase{"eccentric_outward",
                {.ecc = 100, .x1 = 5000, .y1 = 0, .x2 = 0, .y2 = 5000},
                "1,200,3000",
                90,
                {5100, 0, 1500},
                {0, 5100, 1500}},
        ArcCase{"eccentric_inward_clockwise",
                {.ecc = -150, .x1 = 0, .y1 = 5000, .x2 = 5000, .y2 = 0},
                "1,200,3000",
                90,
                {0, 4850, 1500},
                {4850, 0, 1500}},
        ArcCase{"raised_base_integer_height",
                {.x1 = 5000, .y1 = 0, .x2 = 0, .y2 = 5000, .width = 250, .hDiffB = 500},
                "1,250,2500",
                90,
                {5000, 0, 1750},
                {0, 5000, 1750}},
        ArcCase{"real_base_real_height",
                {.x1 = 5000, .y1 = 0, .x2 = 0, .y2 = 5000, .hDiffB = 50.5},
                "1,200,2949.5",
                90,
                {5000, 0, 50.5 + 2949.5 / 2},
                {0, 5000, 50.5 + 2949.5 / 2}},
        // The arc takes the higher of its two tops.
        ArcCase{"tops_differ",
                {.x1 = 5000, .y1 = 0, .x2 = 0, .y2 = 5000, .hDiff2 = 300},
                "1,200,3300",
                90,
                {5000, 0, 1650},
                {0, 5000, 1650}}),
    CaseName());

// The wall and the beam both meet joint 1, where they would move the end of a straight wall. Here
// the start stays at (5000, 0) and the sweep at 90 degrees.
TEST_F(WallTest, ArcWallIgnoresConnectedWallsAndBeams) {
  const Record arc = wallRecord({.x1 = 5000, .y1 = 0, .x2 = 0, .y2 = 5000, .arc = -1});
  const ifc::Entity wall = create(arc, {{1, leavingWall(8, 1, 5000, 0, 0, 300)}},
                                  {{1, {beamRecord(21, 0, 0, 0, 9000, 0, "1,400,600")}}});
  expectValid();
  const ArcSweep a = arcSweep(wall);
  EXPECT_VEC_NEAR(a.start.origin, Vector(5000, 0, 1500), kTol);
  EXPECT_EQ(a.degrees, 90.0);
}

}  // namespace
}  // namespace structifc::testing
