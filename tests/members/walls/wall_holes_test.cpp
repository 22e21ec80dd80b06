#include "members/walls/wall_holes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.hpp"
#include "ifc_test_support.hpp"
#include "members/walls/wall.hpp"
#include "wall_checks.hpp"
#include "wall_records.hpp"

namespace structifc::testing {
namespace {

constexpr double kTol = 1e-6;

class WallHolesTest : public IfcFileTest {
 protected:
  Elements holes(const Record& wall, const std::vector<Record>& records) {
    return CreateHolesInWall(file, wall, records);
  }
};

// An opening flush with end 1, a centred one and one flush with end 2, in walls of every
// orientation and eccentricity: each passes through the wall as written, with 20 to spare
// beyond each face, over its own stretch of the wall and its own heights.
class ThreeOpenings : public WallHolesTest, public ::testing::WithParamInterface<WallSpec> {};

TEST_P(ThreeOpenings, EachPassesThroughTheWholeThickness) {
  const Record record = wallRecord(GetParam());
  const ifc::Entity wall = CreateWall(file, record, {1, 3000}, {}, {});
  const std::vector<Record> records{{1, 900, 1000, 2100}, {0, 0, 1200, 2400}, {-1, 300, 800, 1500}};
  const Elements openings = holes(record, records);
  expectValid();
  ASSERT_EQ(openings.size(), 3u);

  const PlanAxis a = planAxis(record);
  const LocalBox body = localBox(a, worldCorners(wall));
  const double length = body.along1 - body.along0;
  const std::vector<LocalBox> expected{
      {0, 1000, body.across0 - 20, body.across1 + 20, 900, 3000},
      {length / 2 - 600, length / 2 + 600, body.across0 - 20, body.across1 + 20, 0, 2400},
      {length - 800, length, body.across0 - 20, body.across1 + 20, 300, 1800}};
  for (std::size_t i = 0; i < openings.size(); ++i) {
    SCOPED_TRACE("opening " + std::to_string(i + 1));
    EXPECT_EQ(openings[i].type(), "IfcOpeningElement");
    EXPECT_EQ(openings[i].get("Name").as_text(), "Wall_Hole");
    const std::vector<Vector> corners = worldCorners(openings[i]);
    expectBoxNear(localBox(a, corners), expected[i], kTol);
    // A box square to the wall: its corners are exactly those of the local box.
    const LocalBox& e = expected[i];
    for (const double along : {e.along0, e.along1})
      for (const double across : {e.across0, e.across1})
        for (const double z : {e.z0, e.z1})
          EXPECT_TRUE(hasCorner(corners, a.at(along, across, z), kTol))
              << along << ", " << across << ", " << z;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Walls, ThreeOpenings,
    ::testing::Values(WallSpec{}, WallSpec{.ecc = 50},
                      WallSpec{
                          .ecc = -75, .x1 = 1000, .y1 = 500, .x2 = 4600, .y2 = 5300, .width = 250},
                      WallSpec{.x1 = 6000, .y1 = 300, .x2 = 0, .y2 = 300, .width = 180.5}));

TEST_F(WallHolesTest, OpeningFrameAndShapeAsRecorded) {
  const Elements openings = holes(wallRecord({}), {{0, 900, 1000, 2100}});
  ASSERT_EQ(openings.size(), 1u);
  const ifc::Entity opening = openings[0];
  const ifc::Entity placement = axisPlacementOf(opening);
  EXPECT_VEC_NEAR(pointOf(placement.get("Location").as_entity()), Vector(3000, -120, 1950), kTol);
  EXPECT_EQ(placement.get("Axis").as_entity(), file.config().directionY);
  EXPECT_EQ(placement.get("RefDirection").as_entity(), file.config().directionX);
  const ifc::Entity solid = bodyItem(opening);
  EXPECT_EQ(solid.get("Depth").as_real(), 240.0);
  EXPECT_EQ(solid.get("SweptArea").as_entity().get("ProfileName").as_text(), "1,1000,2100");
  EXPECT_EQ(bodyRepresentation(opening).get("RepresentationType").as_text(), "SweptSolid");
}

struct CodeCase {
  std::string name;
  Value code;
  Value width;
  double start;  // along the wall from end 1
  std::string shape;
};

class PlacementCode : public WallHolesTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(PlacementCode, PlacesTheOpeningAlongTheWall) {
  const CodeCase& c = GetParam();
  const Record record = wallRecord({});
  const Elements openings = holes(record, {{c.code, 0, c.width, 2100}});
  ASSERT_EQ(openings.size(), 1u);
  const LocalBox box = localBox(planAxis(record), worldCorners(openings[0]));
  EXPECT_NEAR(box.along0, c.start, kTol);
  EXPECT_NEAR(box.along1, c.start + c.width.as_real(), kTol);
  EXPECT_EQ(
      sweptSolidOf(bodyItem(openings[0])).get("SweptArea").as_entity().get("ProfileName").as_text(),
      c.shape);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, PlacementCode,
    ::testing::Values(CodeCase{"flush_with_end1", 1, 1000, 0, "1,1000,2100"},
                      CodeCase{"flush_with_end1_real_code", 1.0, 1000, 0, "1,1000,2100"},
                      CodeCase{"centred", 0, 1000, 2500, "1,1000,2100"},
                      CodeCase{"centred_real_code", 0.0, 1200, 2400, "1,1200,2100"},
                      CodeCase{"flush_with_end2", -1, 1000, 5000, "1,1000,2100"},
                      CodeCase{"two_from_end1", 2, 1000, 2, "1,1000,2100"},
                      CodeCase{"distance_from_end1", 750.5, 1000, 750.5, "1,1000,2100"},
                      CodeCase{"ending_before_end2", -500, 1000, 4500, "1,1000,2100"},
                      CodeCase{"real_width", 0, 1000.5, 2499.75, "1,1000.5,2100"}),
    [](const ::testing::TestParamInfo<CodeCase>& param) { return param.param.name; });

TEST_F(WallHolesTest, TwoCentredOpeningsBothCentred) {
  const Record record = wallRecord({});
  const Elements openings = holes(record, {{0, 0, 1000, 2100}, {0, 0, 1200, 2100}});
  ASSERT_EQ(openings.size(), 2u);
  EXPECT_NEAR(localBox(planAxis(record), worldCorners(openings[0])).along0, 2500, kTol);
  EXPECT_NEAR(localBox(planAxis(record), worldCorners(openings[1])).along0, 2400, kTol);
}

// Openings are placed on the wall as modelled, not on its ends adjusted at junctions.
TEST_F(WallHolesTest, OpeningsFollowTheRecordedAxis) {
  const Record record = wallRecord({});
  CreateWall(file, record, {1, 3000}, {{1, leavingWall(8, 1, 0, 0, 90, 400)}}, {});
  const Elements openings = holes(record, {{1, 0, 1000, 2100}});
  EXPECT_NEAR(localBox(planAxis(record), worldCorners(openings.at(0))).along0, 0, kTol);
}

TEST_F(WallHolesTest, NoHolesNoEntities) {
  const std::size_t before = file.size();
  EXPECT_TRUE(holes(wallRecord({}), {}).empty());
  EXPECT_EQ(file.size(), before);
  // A wall that could hold no opening is not looked at when there is none to place.
  EXPECT_TRUE(holes(wallRecord({.x2 = 0}), {}).empty());
}

// Every hole record is decoded before the first opening is made: a bad second hole leaves
// no opening of the first behind.
TEST_F(WallHolesTest, AMalformedHoleCreatesNoOpening) {
  const std::size_t before = file.size();
  EXPECT_THROW(holes(wallRecord({}), {{1, 900, 1000, 2100}, {0, 900, "wide", 2100}}), TypeError);
  EXPECT_EQ(file.size(), before);
}

}  // namespace
}  // namespace structifc::testing
