/*
 * Builds secondary beams from flat records with CreateSubBeam and checks the IFC entities that
 * come back. The sweep cases share one parameterised test, which compares the type, depth and
 * world end points of the swept solid with the case. Separate tests cover a composite section, an
 * undefined section and records that must be refused. Where nothing should be built, the entity
 * count of the fixture's file is taken before the call and compared afterwards.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "beam_records.hpp"
#include "core/errors.hpp"
#include "members/beams/beam.hpp"

namespace structifc::testing {
namespace {

constexpr double kTol = 1e-6;

class SubBeamTest : public IfcFileTest {};

// The expected centres lie half a section depth below the top line of the beam. In the tapered
// case the 800 deep start is centred at 2600 and the 500 deep end at 2750, so both tops are at
// 3000.
struct SubBeamCase {
  const char* name;
  Record record;
  Vector start, end;  // world centres of the end sections
  const char* solidType;
};

const SubBeamCase kCases[] = {
    {"level",
     subBeamRecord(3, 0, 0, 0, 6000, 0, 0),
     {0, 0, 2750},
     {6000, 0, 2750},
     "IfcExtrudedAreaSolid"},
    // The offsets are fields 4 and 7, not those of the beam layout.
    {"offsets",
     subBeamRecord(3, 0, 0, -200, 0, 6000, -200),
     {0, 0, 2550},
     {0, 6000, 2550},
     "IfcExtrudedAreaSolid"},
    {"sloping",
     subBeamRecord(3, 0, 0, 0, 6000, 0, 300),
     {0, 0, 2750},
     {6000, 0, 3050},
     "IfcExtrudedAreaSolid"},
    {"tapered I",
     subBeamRecord(3, 0, 0, 0, 6000, 0, 0, "22,300,20,800,500,12", 22),
     {0, 0, 2600},
     {6000, 0, 2750},
     "IfcExtrudedAreaSolidTapered"},
};

class SubBeamSweepTest : public SubBeamTest, public ::testing::WithParamInterface<SubBeamCase> {};

TEST_P(SubBeamSweepTest, StraightBetweenItsEndsWithoutClipping) {
  const SubBeamCase& c = GetParam();
  const Elements result = CreateSubBeam(file, c.record, kStdFlr);
  ASSERT_EQ(result.size(), 1u);
  const ifc::Entity beam = result[0];
  EXPECT_EQ(beam.type(), "IfcBeam");
  EXPECT_EQ(beam.get("Name").as_text(), "SubBeam_3");
  const ifc::Entity solid = bodyItem(beam);
  EXPECT_EQ(solid.type(), c.solidType);
  EXPECT_NEAR(solid.get("Depth").as_real(), (c.end - c.start).Length(), kTol);
  const auto [start, end] = sweptEnds(beam);
  EXPECT_VEC_NEAR(start, c.start, kTol);
  EXPECT_VEC_NEAR(end, c.end, kTol);
  EXPECT_TRUE(beam.get("Description").is_unset());
  EXPECT_EQ(problemsWrittenAndRead(file), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, SubBeamSweepTest, ::testing::ValuesIn(kCases), ByName());

TEST_F(SubBeamTest, CompositeIsOneAssemblyOfTwoFullLengthParts) {
  const Elements result = CreateSubBeam(
      file, subBeamRecord(3, 0, 0, 0, 6000, 0, 0, "101,400,800,200,400,10,16", 101), kStdFlr);
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].type(), "IfcElementAssembly");
  EXPECT_EQ(result[0].get("Name").as_text(), "SubBeam_3");
  const std::vector<ifc::Entity> parts = partsOf(file, result[0]);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].get("Name").as_text(), "SubBeam_3_1");
  EXPECT_EQ(parts[1].get("Name").as_text(), "SubBeam_3_2");
  for (const ifc::Entity part : parts) {
    const auto [start, end] = sweptEnds(part);
    EXPECT_VEC_NEAR(start, Vector(0, 0, 2600), kTol);
    EXPECT_VEC_NEAR(end, Vector(6000, 0, 2600), kTol);
  }
  EXPECT_EQ(problemsWrittenAndRead(file), std::vector<std::string>{});
}

// The same skips as beams do not apply to secondary beams.
TEST_F(SubBeamTest, MaterialTenAndTheHundredSectionAreBuilt) {
  Record record = subBeamRecord(3, 0, 0, 0, 6000, 0, 0, "1,100,100");
  // Overwriting the field in place keeps the record length and leaves the other fields as
  // subBeamRecord set them.
  record[11] = 10;
  EXPECT_EQ(CreateSubBeam(file, record, kStdFlr).size(), 1u);
}

TEST_F(SubBeamTest, UndefinedSectionSendsTheBeamMessage) {
  const std::size_t before = file.size();
  MessageLog log;
  EXPECT_TRUE(
      CreateSubBeam(file, subBeamRecord(3, 0, 0, 0, 6000, 0, 0, "99,1,2", 99), kStdFlr).empty());
  // The line starts with Beam_3, although built elements are named SubBeam_3.
  EXPECT_EQ(log.lines, std::vector<std::string>{"Beam_3, 截面类型99未定义"});
  EXPECT_EQ(file.size(), before);
}

struct FailureCase {
  const char* name;
  Record record;
  std::vector<std::string> inMessage;
};

// Height alone does not count as length: the vertical case has ends 300 apart in height over one
// plan point and is still refused. The short record ends at index 11, so field 12 is the first one
// missing.
const FailureCase kFailures[] = {
    {"no length",
     subBeamRecord(3, 500, 500, 0, 500, 500, 0),
     {"secondary beam 3", "no plan length", "(500.0, 500.0)"}},
    {"vertical",
     subBeamRecord(3, 500, 500, 0, 500, 500, 300),
     {"secondary beam 3", "no plan length"}},
    {"short record",
     Record{0, 3, 0, 0, 0, 6000, 0, 0, nullptr, nullptr, "1,250,500", 6},
     {"secondary beam 3: field 12 (sectionType): missing"}},
};

class SubBeamFailureTest : public SubBeamTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SubBeamFailureTest, FailsNamingTheMemberBeforeWriting) {
  const FailureCase& c = GetParam();
  const std::size_t before = file.size();
  try {
    CreateSubBeam(file, c.record, kStdFlr);
    // FAIL() returns from the test at once, so the size check below runs only after an Error was
    // caught.
    FAIL() << "no error";
  } catch (const Error& e) {
    for (const std::string& part : c.inMessage)
      EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
  }
  EXPECT_EQ(file.size(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, SubBeamFailureTest, ::testing::ValuesIn(kFailures), ByName());

}  // namespace
}  // namespace structifc::testing
