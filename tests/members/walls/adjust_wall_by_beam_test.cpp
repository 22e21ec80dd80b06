/*
 * Checks how beams crossing a wall's ends move those ends, by running adjustWallByBeam on small
 * plan records and comparing the end points it returns. Each table case holds a wall whose ends
 * neighbouring walls may already have moved, the same wall as modelled, and the beams listed per
 * joint. One parameterised test runs the table, and two separate tests cover failing records. The
 * walls lie on the x axis, so a case needs just two expected x values and y stays 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.hpp"
#include "ifc_test_support.hpp"
#include "members/walls/adjust_wall.hpp"
#include "wall_records.hpp"

namespace structifc::testing {
namespace {

// Near 5000 neighbouring doubles lie about 1e-12 apart, so this leaves room for rounding but not
// for a wrong offset.
constexpr double kTol = 1e-9;

Record wallBetween(double x1, double x2) {
  return wallRecord({.x1 = x1, .x2 = x2});
}

// Beams crossing the wall square at x: "up" runs +y (its left side faces -x), "down" runs -y
// (its left side faces +x, along the wall from end 1).
Record up(Value id, double x, Value ecc, const std::string& section) {
  // The left side follows from the running direction, so at x = 0 an ecc of 50 puts the centre
  // line at -50 here and at +50 in down. For a 300 beam the face beyond end 1 is then at -200 or
  // -100.
  return beamRecord(id, ecc, x, -3000, x, 3000, section);
}
Record down(Value id, double x, Value ecc, const std::string& section) {
  return beamRecord(id, ecc, x, 3000, x, -3000, section);
}

struct Case {
  std::string name;
  Record wall;
  // The ends as modelled. The beam's reach counts from here, not from the wall's current end: a
  // 600 beam with the end at -100 and the modelled end at 0 gives -300, not -400.
  Record origin;
  // Joint number with its beams. A joint may be listed more than once, and order matters both for
  // repeated entries and for beams that tie on distance.
  JointBeamSets connect;
  double x1;
  double x2;
};

class AdjustWallByBeam : public ::testing::TestWithParam<Case> {};

TEST_P(AdjustWallByBeam, Ends) {
  const Case& c = GetParam();
  const WallEndPoints r = adjustWallByBeam(c.wall, c.connect, c.origin);
  EXPECT_NEAR(r.x1, c.x1, kTol);
  EXPECT_NEAR(r.x2, c.x2, kTol);
  EXPECT_NEAR(r.y1, 0.0, kTol);
  EXPECT_NEAR(r.y2, 0.0, kTol);
}

const Record kWall = wallBetween(0, 5000);

// The second number of the section string is the width, and half of it is the reach from the
// beam's centre line. In the tie cases up gives 0 - 150 = -150, and down with ecc 200 and width
// 100 gives 200 - 50 = +150. The magnitudes are equal, so list order alone settles the result.
INSTANTIATE_TEST_SUITE_P(
    Beams, AdjustWallByBeam,
    ::testing::Values(
        Case{"no_beams", kWall, kWall, {}, 0, 5000},
        Case{"joint_without_beams", kWall, kWall, {{1, {}}}, 0, 5000},
        Case{"square_beam_300_at_end1_moves_it_150_out",
             kWall,
             kWall,
             {{1, {up(21, 0, 0, "1,300,600")}}},
             -150,
             5000},
        Case{"beam_of_width_2_is_within_the_threshold",
             kWall,
             kWall,
             {{1, {up(21, 0, 0, "1,2,600")}}},
             0,
             5000},
        // Centre line 50 to the beam's left, which faces along the wall: far face at -100.
        Case{"eccentric_beam_facing_along_the_wall",
             kWall,
             kWall,
             {{1, {down(21, 0, 50, "1,300,600")}}},
             -100,
             5000},
        Case{"eccentric_beam_facing_away",
             kWall,
             kWall,
             {{1, {up(21, 0, 50, "1,300,600")}}},
             -200,
             5000},
        Case{"farthest_of_three_beams_decides",
             kWall,
             kWall,
             {{1,
               {up(21, 0, 0, "1,300,600"), up(22, 0, 0, "1,500,600"), up(23, 0, 0, "1,400,600")}}},
             -250,
             5000},
        // Offsets -150 and +200: the larger magnitude wins even though it pulls the end in.
        Case{"farthest_beam_may_pull_the_end_in",
             kWall,
             kWall,
             {{1, {up(21, 0, 0, "1,300,600"), down(22, 0, 250, "1,100,600")}}},
             200,
             5000},
        Case{"equal_distances_first_beam_wins",
             kWall,
             kWall,
             {{1, {up(21, 0, 0, "1,300,600"), down(22, 0, 200, "1,100,600")}}},
             -150,
             5000},
        Case{"equal_distances_first_beam_wins_other_order",
             kWall,
             kWall,
             {{1, {down(22, 0, 200, "1,100,600"), up(21, 0, 0, "1,300,600")}}},
             150,
             5000},
        Case{"square_beam_400_at_end2_moves_it_200_out",
             kWall,
             kWall,
             {{2, {up(21, 5000, 0, "1,400,600")}}},
             0,
             5200},
        // At end 2 the beam's left (-x) faces back into the wall: centre at 4950.
        Case{"eccentric_beam_at_end2",
             kWall,
             kWall,
             {{2, {up(21, 5000, 50, "1,400,600")}}},
             0,
             5150},
        Case{"both_ends",
             kWall,
             kWall,
             {{2, {up(21, 5000, 0, "1,400,600")}}, {1, {up(22, 0, 0, "1,300,600")}}},
             -150,
             5200},
        Case{"joint_of_neither_end_is_ignored",
             kWall,
             kWall,
             {{5, {up(21, 0, 0, "1,300,600")}}},
             0,
             5000},
        Case{"last_passing_entry_for_a_joint_decides",
             kWall,
             kWall,
             {{1, {up(21, 0, 0, "1,300,600")}},
              {1, {up(22, 0, 0, "1,500,600")}},
              {1, {up(23, 0, 0, "1,2,600")}}},
             -250,
             5000},
        Case{"end_moved_by_walls_beyond_the_beam_stays",
             wallBetween(-200, 5000),
             kWall,
             {{1, {up(21, 0, 0, "1,300,600")}}},
             -200,
             5000},
        // An end the walls moved part of the way goes on to the beam's far face, at 300
        // beyond the modelled end on either side.
        Case{"end2_moved_by_walls_less_than_the_beam_asks",
             wallBetween(0, 5100),
             kWall,
             {{2, {up(21, 5000, 0, "1,600,600")}}},
             0,
             5300},
        Case{"end1_moved_by_walls_less_than_the_beam_asks",
             wallBetween(-100, 5000),
             kWall,
             {{1, {up(21, 0, 0, "1,600,600")}}},
             -300,
             5000},
        Case{"both_ends_moved_by_walls_less_than_the_beams_ask",
             wallBetween(-100, 5100),
             kWall,
             {{1, {up(21, 0, 0, "1,600,600")}}, {2, {up(22, 5000, 0, "1,800,600")}}},
             -300,
             5400},
        // The walls pulled end 1 in by 50 (an eccentric junction): the beam still decides.
        Case{"end1_pulled_in_by_walls_goes_to_the_beam_face",
             wallBetween(50, 5000),
             kWall,
             {{1, {up(21, 0, 0, "1,600,600")}}},
             -300,
             5000}),
    [](const ::testing::TestParamInfo<Case>& param_info) { return param_info.param.name; });

TEST(AdjustWallByBeamRecords, SectionWithoutWidthNamesTheBeam) {
  try {
    // Split at commas, "300" has only field 0, so the width in field 1 is missing.
    adjustWallByBeam(kWall, {{1, {up(21, 0, 0, "300")}}}, kWall);
    FAIL() << "no error";
  } catch (const IndexError& e) {
    EXPECT_NE(std::string(e.what()).find("wall 7: beam 21: field 9 (sectionString): \"300\": "
                                         "missing field 1"),
              std::string::npos)
        << e.what();
  }
  // Here the width field exists but is not a number, which is a different error type from a
  // missing one.
  EXPECT_THROW(adjustWallByBeam(kWall, {{1, {up(21, 0, 0, "1,wide,600")}}}, kWall), ValueError);
}

TEST(AdjustWallByBeamRecords, CoincidentEndsFailOnlyWhenAnEndMoves) {
  const Record dot = wallBetween(0, 0);
  // A wall of zero length has no direction to move along. The 2 wide beam asks for a shift of 1,
  // under the threshold, so no direction is needed; the 300 wide one asks for 150 and must fail.
  EXPECT_NO_THROW(adjustWallByBeam(dot, {{1, {up(21, 0, 0, "1,2,600")}}}, dot));
  EXPECT_THROW(adjustWallByBeam(dot, {{1, {up(21, 0, 0, "1,300,600")}}}, dot), GeometryError);
}

}  // namespace
}  // namespace structifc::testing
