/*
 * Checks how adjoining walls move the ends of a wall and when an end gets an oblique cutting
 * plane. Each table case feeds a wall and its neighbours, keyed by joint, to adjustWallByWall,
 * then compares both end points and, through expectPlaneValue, the optional plane point and normal
 * of each end. An end is extended until its full width reaches the neighbour's far face, and a
 * plane is expected only where the joint is neither square nor in line within tolerance. Separate
 * tests cover failing records, unchanged inputs, an arc neighbour and a fold-back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "core/errors.hpp"
#include "ifc_test_support.hpp"
#include "members/walls/adjust_wall.hpp"
#include "wall_records.hpp"

namespace structifc::testing {
namespace {

constexpr double kTol = 1e-9;
constexpr double kH = 0.70710678118654757;  // sin 45 degrees
// Extension of a 200 wall through a 200 wall at 45 degrees: 100 / sin 45 + 100 / tan 45.
constexpr double kExt45 = 241.42135623730951;

// The wall under test: 5000 along +x, 200 wide, joints 1 and 2.
Record wall5000(Value ecc = 0) {
  return wallRecord({.ecc = ecc, .x2 = 5000, .width = 200});
}

struct Case {
  std::string name;
  Record wall;
  // Entries may repeat a joint. A later one replaces the result of an earlier one at that end,
  // unless it is in line with the wall and so skipped.
  JointWalls connect;
  Vector end1;
  Vector end2;
  // Empty means no cutting plane is expected. The point is measured along the axis from the middle
  // of the adjusted wall: with one 45 degree joint the length is 5241.42, half is 2620.71, and
  // going back 100 / tan 45 = 100 gives 2520.71, negative at end 1.
  std::optional<Vector> p_plane1 = {};
  // Unit normal of the cut, square to the adjoining wall's direction and pointing into the wall,
  // so its x is positive here and negative in v_plane2.
  std::optional<Vector> v_plane1 = {};
  std::optional<Vector> p_plane2 = {};
  std::optional<Vector> v_plane2 = {};
};

void expectPlaneValue(const char* what, const std::optional<Vector>& actual,
                      const std::optional<Vector>& expected) {
  SCOPED_TRACE(what);
  // A fatal check leaves only this helper, so the test goes on to the remaining plane values. The
  // message is built only on a mismatch, when exactly one side is empty, so either branch
  // dereferences a value that exists.
  ASSERT_EQ(actual.has_value(), expected.has_value())
      << (actual ? "unexpected value " + show(*actual) : "missing " + show(*expected));
  if (actual) {
    EXPECT_VEC_NEAR(*actual, *expected, kTol);
  }
}

class AdjustWallByWall : public ::testing::TestWithParam<Case> {};

TEST_P(AdjustWallByWall, EndsAndPlanes) {
  const Case& c = GetParam();
  const WallEnds r = adjustWallByWall(c.wall, c.connect);
  EXPECT_VEC_NEAR(Vector(r.x1, r.y1, 0), c.end1, kTol);
  EXPECT_VEC_NEAR(Vector(r.x2, r.y2, 0), c.end2, kTol);
  expectPlaneValue("p_plane1", r.p_plane1, c.p_plane1);
  expectPlaneValue("v_plane1", r.v_plane1, c.v_plane1);
  expectPlaneValue("p_plane2", r.p_plane2, c.p_plane2);
  expectPlaneValue("v_plane2", r.v_plane2, c.v_plane2);
}

const double kOff8995 = 100.08730456194168;  // 100 / sin + 100 / |tan| at 89.95 degrees
const double kOff899 = 100.17468541132209;   // the same at 89.9 degrees

// Angles give the direction in which the neighbour leaves the joint, so 225 at end 2 makes the
// same corner as 45 at end 1. Eccentricity shifts the result: a wall with ecc 50 ends at 50 -
// 241.42 = -191.42, and a square 200 neighbour with ecc 1 has its far face at -1 - 100 = -101.
INSTANTIATE_TEST_SUITE_P(
    Joints, AdjustWallByWall,
    ::testing::Values(
        Case{"no_adjoining_walls", wall5000(), {}, {0, 0, 0}, {5000, 0, 0}},
        Case{"square_at_end1_extends_by_half_the_adjoining_width",
             wall5000(),
             {{1, leavingWall(8, 1, 0, 0, 90, 300)}},
             {-150, 0, 0},
             {5000, 0, 0}},
        Case{"square_at_end1_adjoining_wall_arriving",
             wall5000(),
             {{1, arrivingWall(8, 1, 0, 0, -90)}},
             {-100, 0, 0},
             {5000, 0, 0}},
        Case{"square_at_end2",
             wall5000(),
             {{2, leavingWall(8, 2, 5000, 0, 90, 400)}},
             {0, 0, 0},
             {5200, 0, 0}},
        Case{"45deg_at_end1_counter_clockwise",
             wall5000(),
             {{1, leavingWall(8, 1, 0, 0, 45)}},
             {-kExt45, 0, 0},
             {5000, 0, 0},
             Vector(-2520.710678118655, 0, 0),
             Vector(kH, -kH, 0)},
        Case{"45deg_at_end1_clockwise",
             wall5000(),
             {{1, leavingWall(8, 1, 0, 0, -45)}},
             {-kExt45, 0, 0},
             {5000, 0, 0},
             Vector(-2520.710678118655, 0, 0),
             Vector(kH, kH, 0)},
        Case{"45deg_at_end2_counter_clockwise",
             wall5000(),
             {{2, leavingWall(8, 2, 5000, 0, 225)}},
             {0, 0, 0},
             {5000 + kExt45, 0, 0},
             {},
             {},
             Vector(2520.710678118655, 0, 0),
             Vector(-kH, kH, 0)},
        Case{"45deg_at_end2_clockwise",
             wall5000(),
             {{2, leavingWall(8, 2, 5000, 0, 135)}},
             {0, 0, 0},
             {5000 + kExt45, 0, 0},
             {},
             {},
             Vector(2520.710678118655, 0, 0),
             Vector(-kH, -kH, 0)},
        Case{"45deg_at_both_ends",
             wall5000(),
             {{1, leavingWall(8, 1, 0, 0, 45)}, {2, leavingWall(9, 2, 5000, 0, 135)}},
             {-kExt45, 0, 0},
             {5000 + kExt45, 0, 0},
             Vector(-2641.4213562373097, 0, 0),
             Vector(kH, -kH, 0),
             Vector(2641.4213562373097, 0, 0),
             Vector(-kH, -kH, 0)},
        Case{"89.95deg_within_tolerance_of_square_no_plane",
             wall5000(),
             {{1, leavingWall(8, 1, 0, 0, 89.95)}},
             {-kOff8995, 0, 0},
             {5000, 0, 0}},
        Case{"89.9deg_mitred",
             wall5000(),
             {{1, leavingWall(8, 1, 0, 0, 89.9)}},
             {-kOff899, 0, 0},
             {5000, 0, 0},
             Vector(-2549.912809603242, 0, 0),
             Vector(0.9999984769132877, -0.0017453283658982002, 0)},
        Case{"two_entries_on_end1_second_square_removes_the_plane",
             wall5000(),
             {{1, leavingWall(8, 1, 0, 0, 60)}, {1, leavingWall(9, 1, 0, 0, 90)}},
             {-100, 0, 0},
             {5000, 0, 0}},
        Case{"two_entries_on_end1_second_oblique_decides",
             wall5000(),
             {{1, leavingWall(8, 1, 0, 0, 90, 400)}, {1, leavingWall(9, 1, 0, 0, 45)}},
             {-kExt45, 0, 0},
             {5000, 0, 0},
             Vector(-2520.710678118655, 0, 0),
             Vector(kH, -kH, 0)},
        // Its joint 2 is not listed, so the plane point keeps the unadjusted length: 2500 - 100.
        Case{"joint_of_neither_end_moves_end2",
             wall5000(),
             {{5, leavingWall(8, 5, 5000, 0, 135)}},
             {0, 0, 0},
             {5000 + kExt45, 0, 0},
             {},
             {},
             Vector(2400, 0, 0),
             Vector(-kH, -kH, 0)},
        Case{"eccentric_adjoining_wall_reaches_its_shifted_face",
             wall5000(),
             {{1, leavingWall(8, 1, 0, 0, 90, 200, 1)}},
             {-101, 0, 0},
             {5000, 0, 0}},
        // Centre line at y = 50 crosses the adjoining y = x at (50, 50), 50 inside the wall.
        Case{"eccentric_wall_at_45deg",
             wall5000(50),
             {{1, leavingWall(8, 1, 0, 0, 45)}},
             {-191.4213562373095, 0, 0},
             {5000, 0, 0},
             Vector(-2495.710678118655, 0, 0),
             Vector(kH, -kH, 0)},
        Case{"continuing_wall_in_line_is_left_alone",
             wall5000(),
             {{2, leavingWall(8, 2, 5000, 0, 0)}},
             {0, 0, 0},
             {5000, 0, 0}},
        Case{"wall_folding_back_along_itself_is_left_alone",
             wall5000(),
             {{1, leavingWall(8, 1, 0, 0, 0)}},
             {0, 0, 0},
             {5000, 0, 0}},
        Case{"nearly_in_line_within_tolerance_is_left_alone",
             wall5000(),
             {{2, leavingWall(8, 2, 5000, 0, 0.05)}},
             {0, 0, 0},
             {5000, 0, 0}},
        // Parallel shifted centre lines: reviseEcc would divide by zero.
        Case{"in_line_eccentric_walls_are_left_alone",
             wall5000(50),
             {{2, leavingWall(8, 2, 5000, 0, 0, 200, -30)}},
             {0, 0, 0},
             {5000, 0, 0}},
        Case{"in_line_entry_does_not_undo_an_earlier_one",
             wall5000(),
             {{1, leavingWall(8, 1, 0, 0, 45)}, {1, leavingWall(9, 1, 0, 0, 180)}},
             {-kExt45, 0, 0},
             {5000, 0, 0},
             Vector(-2520.710678118655, 0, 0),
             Vector(kH, -kH, 0)}),
    [](const ::testing::TestParamInfo<Case>& param_info) {
      std::string n = param_info.param.name;
      // Test names may hold only letters, digits and underscores, so "89.95deg" becomes
      // "89_95deg". Names must still differ after the replacement.
      for (char& ch : n)
        if (ch == '.') ch = '_';
      return n;
    });

TEST(AdjustWallByWallRecords, RecordsAreOnlyRead) {
  // An eccentric wall at 45 degrees needs both the shifted centre lines and a cutting plane, so
  // the comparison covers the reads of both.
  const Record wall = wall5000(50);
  const JointWalls connect{{1, leavingWall(8, 1, 0, 0, 45)}};
  const Record wallCopy = wall;
  const JointWalls connectCopy = connect;
  adjustWallByWall(wall, connect);
  EXPECT_EQ(wall, wallCopy);
  EXPECT_EQ(connect, connectCopy);
}

TEST(AdjustWallByWallRecords, ShortRecordNamesWallAndField) {
  Record wall = wall5000();
  // Keeps fields 0 to 9, which makes the width at index 10 missing.
  wall.resize(10);
  try {
    adjustWallByWall(wall, {{1, leavingWall(8, 1, 0, 0, 90)}});
    FAIL() << "no error";
  } catch (const IndexError& e) {
    EXPECT_NE(std::string(e.what()).find("wall 7: field 10 (width)"), std::string::npos)
        << e.what();
  }
}

TEST(AdjustWallByWallRecords, NonNumericAdjoiningWidthNamesThatWall) {
  Record other = leavingWall(8, 1, 0, 0, 90);
  // The field exists but holds text, so this is a type error and not an index error. The message
  // has to name wall 8, whose record is at fault.
  other[10] = "thick";
  try {
    adjustWallByWall(wall5000(), {{1, other}});
    FAIL() << "no error";
  } catch (const TypeError& e) {
    EXPECT_NE(std::string(e.what()).find("wall 8: field 10 (width)"), std::string::npos)
        << e.what();
  }
}

TEST(AdjustWallByWallRecords, WallWithCoincidentEndsFailsOnlyWithEntries) {
  const Record dot = wallRecord({.x1 = 10, .y1 = 10, .x2 = 10, .y2 = 10});
  // With no entries the wall's direction is not needed, so a zero-length wall comes back unchanged
  // and without a plane. A single entry needs the direction, and then the call must throw.
  const WallEnds r = adjustWallByWall(dot, {});
  EXPECT_EQ(r.x1, 10.0);
  EXPECT_FALSE(r.v_plane1);
  EXPECT_THROW(adjustWallByWall(dot, {{1, leavingWall(8, 1, 10, 10, 90)}}), GeometryError);
}

TEST(AdjustWallByWallRecords, AdjoiningWallWithCoincidentEndsNamesIt) {
  const Record dot = wallRecord({.id = 8, .x1 = 0, .y1 = 0, .x2 = 0, .y2 = 0});
  try {
    adjustWallByWall(wall5000(), {{1, dot}});
    FAIL() << "no error";
  } catch (const GeometryError& e) {
    EXPECT_NE(std::string(e.what()).find("wall 7: wall 8 at joint 1: its ends coincide"),
              std::string::npos)
        << e.what();
  }
}

// An arc wall's face at the joint runs along its tangent there: the wall under test,
// running east into joint 2 at (5000, 0), meets an arc whose tangent there runs north (its
// chord, to (10000, 5000), runs north-east), so the end reaches the arc's far face square.
TEST(AdjustWallByWall, MeetsAnArcWallAlongItsTangentNotItsChord) {
  // The centre lies 5000 east of the joint, so the tangent there is north and half the arc wall's
  // width, 100, gives 5100. Measured along the chord at 45 degrees the end would go to 5241.42 and
  // get a mitre.
  const Record arc = wallRecord(
      {.id = 8, .j1 = 2, .j2 = 3, .x1 = 5000, .x2 = 10000, .y2 = 5000, .arc = -1, .x0 = 10000});
  const WallEnds e = adjustWallByWall(wall5000(), JointWalls{{2, arc}});
  EXPECT_NEAR(e.x2, 5100, kTol);
  EXPECT_NEAR(e.y2, 0, kTol);
  EXPECT_FALSE(e.v_plane2.has_value()) << "a square joint needs no mitre";
}

// Walls folding back onto each other leave that end where the model has it.
TEST(AdjustWallByWall, LeavesAFoldBackEndAtItsJoint) {
  // The neighbour is 0.2 degrees off running straight back. By the usual rule, 100 / sin 0.2 + 100
  // / tan 0.2, the end would move by about 57300.
  const JointWalls connect{{2, leavingWall(8, 2, 5000, 0, 180.2)}};
  const WallEnds e = adjustWallByWall(wall5000(), connect);
  // Compared exactly, because the end must be handed back as it came and not recomputed.
  EXPECT_EQ(e.x2, 5000);
  EXPECT_EQ(e.y2, 0);
  EXPECT_FALSE(e.v_plane2.has_value());
}

}  // namespace
}  // namespace structifc::testing
