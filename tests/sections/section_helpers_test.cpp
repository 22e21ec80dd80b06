/*
 * Checks the helpers that work from a section's code and its comma-separated fields: whether the
 * code is tapered, how high the section is, and how a tapered member's axis is corrected. Fields
 * count from 0 and the code is field 0, so in "1,300,600" field 2 is 600. Tables hold the good
 * sections with their results, while expectError runs the bad ones and compares the message.
 */
#include "sections/section_helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "ifc_test_support.hpp"

namespace structifc::testing {
namespace {

TEST(IsTaper, KnowsTheTaperedCodes) {
  struct Case {
    double kind;
    bool tapered;
  };
  // The values around 21 and 23 pin a range with both ends included, in which a fraction such as
  // 22.5 counts too. Code 30 stands alone, since 30.5 is not tapered.
  const Case cases[] = {{1, false},  {20, false},  {20.9, false}, {21, true},
                        {22, true},  {22.5, true}, {23, true},    {23.1, false},
                        {24, false}, {29, false},  {30, true},    {50, true},
                        {51, true},  {52, false},  {101, false},  {30.5, false}};
  for (const Case& c : cases) EXPECT_EQ(IsTaper(c.kind), c.tapered) << c.kind;
}

struct HeightCase {
  const char* name;
  double kind;
  const char* section;
  double height;
};

// The code decides which field holds the height: field 3 for the tapered I, field 1 for round
// sections, field 2 for the rectangles. The polygon's is computed, 100 * cos(pi / 6), about 86.6.
// In "3,500,x" the text must not raise an error, because that field is not read.
const HeightCase kHeights[] = {
    {"rectangle reads field 2", 1, "1,300,600", 600},
    {"I reads field 2", 2, "2,200,400,8,12", 400},
    // Round sections need no third field.
    {"circle reads field 1", 3, "3,500", 500},
    {"circle ignores what follows", 3, "3,500,x", 500},
    {"tube", 8, "8,300,10", 300},
    {"bored bar", 12, "12,200,80", 200},
    {"steel tube filled", 103, "103,400,12", 400},
    {"round around a tube", 104, "104,600,300,10", 600},
    {"round around an I", 105, "105,600,200,300,8,12", 600},
    {"polygon apothem", 4, "4,100,6", 100 * std::cos(std::numbers::pi / 6)},
    {"tapered I reads its start height", 22, "22,300,12,800,500,8", 800},
    {"tapered rectangle", 21, "21,300,600,400", 600},
    {"centred tapered", 30, "30,300,600,200,400", 600},
    {"composite rectangle", 101, "101,400,600,200,300,8,12", 600},
};

class HeightTest : public ::testing::TestWithParam<HeightCase> {};

TEST_P(HeightTest, IsTheSectionsVerticalExtent) {
  const HeightCase& c = GetParam();
  EXPECT_NEAR(getHeightOfSect(c.kind, splitSection(c.section)), c.height, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeightTest, ::testing::ValuesIn(kHeights), ByCaseName());

struct HelperError {
  const char* name;
  double kind;
  const char* section;
  const char* message;
};

// Takes the helper as a callable, so one check serves functions with different parameters. It
// catches the base Error, which leaves the exact type untested here.
template <class Call>
void expectError(const HelperError& c, Call call) {
  SCOPED_TRACE(c.name);
  try {
    call(c.kind, splitSection(c.section));
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), c.message);
  }
}

TEST(GetHeightOfSect, FailsOnMissingOrBadFields) {
  const HelperError cases[] = {
      {"missing height", 1, "1,300", "section \"1,300\": missing field 2"},
      {"text height", 2, "2,200,abc", "section \"2,200,abc\": field 2 \"abc\" is not a number"},
      {"no diameter", 3, "3", "section \"3\": missing field 1"},
      {"missing end height", 22, "22,300,12", "section \"22,300,12\": missing field 3"},
      {"polygon of no sides", 4, "4,100,0", "section \"4,100,0\": field 2 (number of sides) is 0"},
  };
  for (const HelperError& c : cases)
    expectError(c, [](double kind, const std::vector<std::string>& paras) {
      getHeightOfSect(kind, paras);
    });
  // The table compares only the message, so the type for zero sides is pinned separately.
  EXPECT_THROW(getHeightOfSect(4, splitSection("4,100,0")), ZeroDivisionError);
}

struct ReviseCase {
  const char* name;
  double kind;
  const char* section;
  double dz;
};

// The z correction is half the start height less the end height. Code 22 reads fields 3 and 4:
// (800 - 500) / 2 = 150. Code 23 reads fields 2 and 3: (400 - 600) / 2 = -100. The plain rectangle
// has no field after its code, so reading one would fail.
const ReviseCase kRevisions[] = {
    {"tapered I falls", 22, "22,300,800,800,500", 150},
    {"tapered rectangle falls", 21, "21,300,600,400", 100},
    {"tapered box rises", 23, "23,300,400,600,10,10", -100},
    {"equal heights", 21, "21,300,600,600", 0},
    // No correction for the centred tapers and the constant sections: no field is read.
    {"centred taper", 30, "30,300,600,200,400", 0},
    {"rectangle", 1, "1", 0},
};

class ReviseTest : public ::testing::TestWithParam<ReviseCase> {};

TEST_P(ReviseTest, RunsTheAxisBetweenTheMidHeightsOfTheEnds) {
  const ReviseCase& c = GetParam();
  const Vector v(6000, -200, 300);
  const Vector revised = reviseDirection(v, c.kind, splitSection(c.section));
  // Only z changes: the first case turns (6000, -200, 300) into (6000, -200, 450).
  EXPECT_EQ(revised, v + Vector(0, 0, c.dz));
  EXPECT_EQ(v, Vector(6000, -200, 300));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReviseTest, ::testing::ValuesIn(kRevisions), ByCaseName());

TEST(ReviseDirection, FailsOnMissingOrBadHeights) {
  // The start height is present in both, so the error must come from the end height: field 3 for
  // code 21, field 4 for code 22.
  const HelperError cases[] = {
      {"no end height", 21, "21,300,600", "section \"21,300,600\": missing field 3"},
      {"text end height", 22, "22,300,12,800,x",
       "section \"22,300,12,800,x\": field 4 \"x\" is not a number"},
  };
  for (const HelperError& c : cases)
    expectError(c, [](double kind, const std::vector<std::string>& paras) {
      reviseDirection(Vector(1, 0, 0), kind, paras);
    });
}

}  // namespace
}  // namespace structifc::testing
