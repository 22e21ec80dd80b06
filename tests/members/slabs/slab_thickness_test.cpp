/*
 * Checks how a panel's thickness code becomes a thickness: 9999 stands for the floor's default, 0
 * for a nominal 10, and other numbers for themselves. The record helper fills in just the code and
 * the panel number that error messages quote.
 */
#include "members/slabs/slab_thickness.hpp"

#include <gtest/gtest.h>

#include "core/errors.hpp"

namespace structifc {
namespace {

Record withCode(Value code) {
  return {0, "", "", "", code, 0, 12};
}

TEST(GetSlabThick, ResolvesThicknessCodes) {
  struct Case {
    const char* name;
    Value code;
    Value flr_tk;
    Value expected;
  };
  const Case cases[] = {
      {"floor default", 9999, 120, 120},
      {"floor default written as a real", 9999.0, 120, 120},
      {"floor default of 0 stays 0", 9999, 0, 0},
      {"floor default is passed on unchanged", 9999, 117.5, 117.5},
      {"no thickness", 0, 120, 10},
      {"no thickness written as a real", 0.0, 120, 10},
      {"own thickness", 150, 120, 150},
      {"own thickness, real", 180.5, 120, 180.5},
      {"own thickness of 10", 10, 120, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value tk = getSlabThick(withCode(c.code), c.flr_tk);
    EXPECT_EQ(tk, c.expected);
    // The kind is compared as well as the value, so a default of 117.5 stays a real and an integer
    // stays an integer.
    EXPECT_EQ(tk.kind(), c.expected.kind());
  }
}

TEST(GetSlabThick, NoThicknessIsTheInteger10) {
  EXPECT_TRUE(getSlabThick(withCode(0.0), 120).is_int());
  // The default is returned as it came, even text.
  EXPECT_EQ(getSlabThick(withCode(9999), "120"), Value("120"));
}

TEST(GetSlabThick, BadCodesNameThePanel) {
  try {
    getSlabThick(withCode("150"), 120);
    FAIL() << "no error";
  } catch (const TypeError& e) {
    EXPECT_STREQ(e.what(), "slab 12: field 4 (thicknessCode): expected a number, got text 150");
  }
  // The record ends at field 3, so there is no code to read.
  EXPECT_THROW(getSlabThick(Record{0, "", "", ""}, 120), IndexError);
}

}  // namespace
}  // namespace structifc
