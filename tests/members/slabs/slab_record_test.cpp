#include "members/slabs/slab_record.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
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

// Pieces of every width from one to nine digits, with and without a sign and leading zeros,
// at every place in lists of every length up to ten: read in one pass or piece by piece,
// each is the number the general reader gives.
TEST(NumberList, PiecesOfEveryWidthAtEveryPlaceReadAsTheGeneralReaderReadsThem) {
  std::uint64_t seed = 0x9E3779B97F4A7C15ull;
  const auto next = [&seed] {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    return seed;
  };
  for (int trial = 0; trial < 2000; ++trial) {
    const std::size_t pieces = 1 + next() % 10;
    std::string list;
    std::vector<double> expected;
    for (std::size_t i = 0; i < pieces; ++i) {
      std::string piece = next() % 4 == 0 ? "-" : "";
      const std::size_t width = 1 + next() % 9;
      for (std::size_t k = 0; k < width; ++k)
        piece += static_cast<char>('0' + (k == 0 && next() % 3 ? 1 + next() % 9 : next() % 10));
      if (parseNumber(piece) > 1e7 || parseNumber(piece) < -1e7) piece = piece.substr(0, 7);
      list += piece + ",";
      expected.push_back(parseNumber(piece));
    }
    SCOPED_TRACE(list);
    ASSERT_EQ(bits(readVx(list)), bits(expected));
  }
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

// A record read into one that held another panel keeps nothing of that one: the storey
// build reads every panel into one record.
TEST(DecodeSlab, IntoAUsedRecordGivesWhatAFreshReadGives) {
  const Record first{0,      "0,6000,6000,0,100,", "0,0,4000,4000,2000,", "5,5,5,5,5,", 120, 0, 7,
                     "X0Y0;"};
  const Record others[] = {
      {0, "1,2,3,", "4,5,6,", "0,0,0,", 9999, 0, "B2"},  // a text id, and no grids field
      {0, "", "", "", 0, 0, -12, Value()},               // no vertices, a negative id
      {0, "0.5,2,3,", "4,5,6,", "0,0,1,", 150, 0, 123456789012},
  };
  for (const Record& other : others) {
    SlabRecord used;
    decodeSlab(first, used);
    decodeSlab(other, used);
    const SlabRecord fresh = decodeSlab(other);
    SCOPED_TRACE(fresh.label);
    EXPECT_EQ(used.label, fresh.label);
    EXPECT_EQ(used.id, fresh.id);
    EXPECT_EQ(used.hasVertices, fresh.hasVertices);
    EXPECT_EQ(bits(used.vx), bits(fresh.vx));
    EXPECT_EQ(bits(used.vy), bits(fresh.vy));
    EXPECT_EQ(bits(used.vz), bits(fresh.vz));
    EXPECT_EQ(used.thicknessCode, fresh.thicknessCode);
    EXPECT_EQ(used.thicknessText, fresh.thicknessText);
    EXPECT_EQ(used.grids, fresh.grids);
  }
}

TEST(DecodeSlab, TheLabelNamesThePanelByItsIdentifierAsWritten) {
  const std::pair<Value, const char*> cases[] = {
      {7, "slab 7"},       {-12, "slab -12"}, {INT64_MIN, "slab -9223372036854775808"},
      {"A-3", "slab A-3"}, {2.5, "slab 2.5"},
  };
  for (const auto& [id, label] : cases) {
    SCOPED_TRACE(label);
    EXPECT_EQ(decodeSlab(Record{0, "", "", "", 0, 0, id}).label, label);
  }
}

}  // namespace
}  // namespace structifc
