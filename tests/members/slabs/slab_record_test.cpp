#include "members/slabs/slab_record.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/record_tables.hpp"
#include "core/value.hpp"

namespace structifc {
namespace {

std::vector<double> readVx(const std::string& list) {
  const Record slab{0, list, "0,", "0,", 9999, 0, 7, "X0Y0;"};
  return numberList(Fields(slab, tables::slab), tables::slab["vx"]);
}

// Bit for bit, so that a sign of zero or a last rounding step would show.
std::vector<std::uint64_t> bits(const std::vector<double>& values) {
  std::vector<std::uint64_t> out;
  for (const double d : values) out.push_back(std::bit_cast<std::uint64_t>(d));
  return out;
}

TEST(NumberList, EveryPieceIsTheNumberTheGeneralReaderGives) {
  struct Case {
    const char* list;
    std::vector<const char*> pieces;
  };
  const Case cases[] = {
      {"0,6000,6000,0,", {"0", "6000", "6000", "0"}},
      {"-0,-300,007,", {"-0", "-300", "007"}},
      {"9999999,-10000000,", {"9999999", "-10000000"}},
      {"000000000000012,00000000000000000000000000000034,", {"12", "34"}},
      {"0.1,1e3,+5, 7 ,-2.5,", {"0.1", "1e3", "+5", " 7 ", "-2.5"}},
      {"42;", {"42"}},
      // Plain pieces first, then one that is not: read the general way from the start.
      {"1,2,0.5,", {"1", "2", "0.5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    std::vector<double> expected;
    for (const char* p : c.pieces) expected.push_back(parseNumber(p));
    EXPECT_EQ(bits(readVx(c.list)), bits(expected));
  }
}

TEST(NumberList, ALongListKeepsEveryPieceInOrder) {
  std::string list;
  std::vector<double> expected;
  for (int i = 0; i < 100; ++i) {
    list += std::to_string(i * 250 - 9000) + ",";
    expected.push_back(i * 250 - 9000);
  }
  EXPECT_EQ(bits(readVx(list)), bits(expected));
}

TEST(NumberList, NamesThePieceThatIsNotANumber) {
  struct Case {
    const char* list;
    const char* message;
  };
  const Case cases[] = {
      {"0,x,", "slab 7: field 1 (vx): \"0,x,\": piece 1 \"x\" is not a number"},
      {"0,,", "slab 7: field 1 (vx): \"0,,\": piece 1 \"\" is not a number"},
      {"-,", "slab 7: field 1 (vx): \"-,\": piece 0 \"-\" is not a number"},
      {"", "slab 7: field 1 (vx): \"\": piece 0 \"\" is not a number"},
      {"5-,", "slab 7: field 1 (vx): \"5-,\": piece 0 \"5-\" is not a number"},
      // 2^64 + 1: read digit by digit in 64 bits it would come out as 1.
      {"18446744073709551617,",
       "slab 7: field 1 (vx): \"18446744073709551617,\": piece 0 "
       "18446744073709551617 is out of range: expected -1e7 to 1e7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    try {
      readVx(c.list);
      ADD_FAILURE() << "no error";
    } catch (const ValueError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace structifc
