// The analysis model reads the few fields of a built member's record it needs where they
// lie: the values must be those the full decoder gives, and a field it cannot read must fail
// as the full decoder does.

#include "export/analysis_fields.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "core/errors.hpp"

namespace structifc::testing {
namespace {

Record slabWith(const std::string& vx) {
  return {0, vx, "0,0,3600,3600,", "0,0,0,0,", 9999, 0, 7, "X0Y0;"};
}

std::vector<std::uint64_t> bitsOf(const std::vector<double>& v) {
  std::vector<std::uint64_t> out;
  for (const double d : v) out.push_back(std::bit_cast<std::uint64_t>(d));
  return out;
}

TEST(AnalysisFields, SlabListsReadAsTheDecoderReadsThem) {
  // Plain integers take a short way; the others are parsed: the doubles must be the same,
  // down to the sign of a zero.
  for (const std::string list :
       {"0,4000,4000,0,", "-250,-0,12,007,", "0000000000000004000,9999999,-9999999,",
        "0.1,1e3, 12,+5,4000.25,", "5;"}) {
    SlabRecord place;
    slabPlace(slabWith(list), place);
    const SlabRecord whole = decodeSlab(slabWith(list));
    EXPECT_EQ(bitsOf(place.vx), bitsOf(whole.vx)) << list;
    EXPECT_EQ(bitsOf(place.vy), bitsOf(whole.vy)) << list;
    EXPECT_EQ(place.thicknessCode, whole.thicknessCode);
  }
}

TEST(AnalysisFields, ListsAreReadAfreshIntoTheRoomOfTheLastPanel) {
  SlabRecord place;
  slabPlace(slabWith("0,4000,4000,0,"), place);
  slabPlace(slabWith("10,20,30,"), place);
  EXPECT_EQ(place.vx, (std::vector<double>{10, 20, 30}));
  slabPlace(Record{0, "", "", "", 9999, 0, 8}, place);
  EXPECT_FALSE(place.hasVertices);
  EXPECT_TRUE(place.vx.empty() && place.vy.empty() && place.vz.empty());
}

TEST(AnalysisFields, AListThatCannotBeReadFailsAsTheDecoderFails) {
  for (const std::string list :
       {"0,x,4000,", "0,,4000,", "0,1e12,4000,", "0,99999999,4000,", "0,1e999,", "0,-,", "4-0,"}) {
    std::string decoded;
    try {
      decodeSlab(slabWith(list));
    } catch (const Error& e) {
      decoded = e.what();
    }
    ASSERT_FALSE(decoded.empty()) << list;
    SlabRecord place;
    try {
      slabPlace(slabWith(list), place);
      ADD_FAILURE() << list << " was read";
    } catch (const Error& e) {
      EXPECT_EQ(e.what(), decoded);
    }
  }
}

TEST(AnalysisFields, LineFieldsAreTheDecodersValues) {
  const Record beam{0, 7, 25,  1,  2, 100, 200, 6100, 200,  "1,300,600",
                    1, 1, -50, 30, 5, -5,  -1,  3100, -2800};
  const BeamRecord place = beamPlace(beam), whole = decodeBeam(beam);
  EXPECT_EQ(place.eccentricity, whole.eccentricity);
  EXPECT_EQ(place.x1, whole.x1);
  EXPECT_EQ(place.y2, whole.y2);
  EXPECT_EQ(place.hDiff1.value, whole.hDiff1.value);
  EXPECT_EQ(place.zDiff2.value, whole.zDiff2.value);
  EXPECT_TRUE(place.arc);
  EXPECT_EQ(place.x0, whole.x0);
  EXPECT_EQ(place.y0, whole.y0);

  const Record column{0, 3, 40, -60, 0, 500, 700, "1,800,800", 30, 120, 1, 1, -80};
  const ColumnRecord c = columnPlace(column), cw = decodeColumn(column);
  EXPECT_EQ(std::vector<double>({c.eccX, c.eccY, c.x, c.y, c.rotation, c.hDiffB, c.hDiff}),
            std::vector<double>({cw.eccX, cw.eccY, cw.x, cw.y, cw.rotation, cw.hDiffB, cw.hDiff}));
}

}  // namespace
}  // namespace structifc::testing
