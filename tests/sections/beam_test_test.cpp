/*
 * Checks that a beam counts as horizontal when the two offsets at its start add up to the same
 * height as the two at its end, and that a record which cannot be judged throws instead of giving
 * an answer.
 */
#include "sections/beam_test.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/errors.hpp"
#include "ifc_test_support.hpp"

namespace structifc::testing {
namespace {

// A beam record with the end offsets (HDiff1, HDiff2, ZDiff1, ZDiff2) at 12 to 15.
Record beam(Value hDiff1, Value hDiff2, Value zDiff1, Value zDiff2) {
  return {0,           7, 0.0, 1,      2,      0.0,    0.0,    6000.0, 0.0,
          "1,300,600", 6, 1,   hDiff1, hDiff2, zDiff1, zDiff2, 0};
}

struct LevelCase {
  const char* name;
  Record beam;
  bool horizontal;
};

// The sums decide, not the single offsets: in the cancelling case the start is 300 - 100 = 200 and
// the end 0 + 200 = 200.
const LevelCase kLevels[] = {
    {"level", beam(0, 0, 0, 0), true},
    {"both ends raised alike", beam(-150.0, -150, 0, 0), true},
    {"offsets that cancel", beam(300, 0, -100, 200), true},
    {"one end raised", beam(0, 300, 0, 0), false},
    {"a further offset at one end", beam(0, 0, 0, -50), false},
    {"half a millimetre off", beam(0, 0.5, 0, 0), false},
};

class IsHorizontalTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(IsHorizontalTest, ComparesTheTopsOfBothEnds) {
  EXPECT_EQ(Beam::isHorizontal(GetParam().beam), GetParam().horizontal);
}

INSTANTIATE_TEST_SUITE_P(Cases, IsHorizontalTest, ::testing::ValuesIn(kLevels), ByCaseName());

TEST(IsHorizontal, FailsOnAShortRecordOrAFieldThatIsNoNumber) {
  Record shortRecord = beam(0, 0, 0, 0);
  // Keeps fields 0 to 14, so zDiff2 at 15 is the first one lost.
  shortRecord.resize(15);
  try {
    Beam::isHorizontal(shortRecord);
    ADD_FAILURE() << "no error";
  } catch (const IndexError& e) {
    EXPECT_EQ(std::string(e.what()),
              "beam 7: field 15 (zDiff2): missing, the record has 15 fields");
  }
  // Text is refused even when it spells a number.
  EXPECT_THROW(Beam::isHorizontal(beam(0, "300", 0, 0)), TypeError);
}

}  // namespace
}  // namespace structifc::testing
