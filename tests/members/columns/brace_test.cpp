/*
 * Builds braces from BraceSpec records and checks where the resulting members lie in world
 * coordinates. Plan coordinates, end offsets, height codes and rotation go through CreateBrace,
 * and the tests read the element placement and the solid placement back together as one world
 * frame. Composite braces are checked for two parts that coincide, although each part splits its
 * position between the two placements in its own way. The remaining cases cover braces that are
 * skipped, with or without a message, and records that raise an error before anything is written.
 */
#include "members/columns/brace.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "core/errors.hpp"
#include "ifc_test_support.hpp"
#include "member_records.hpp"

namespace structifc::testing {
namespace {

constexpr double kTol = 1e-9;

class BraceTest : public IfcFileTest {
 protected:
  // Runs before each test of the derived fixtures, so that the section types used only by these
  // tests are registered by the time a brace is built.
  BraceTest() { registerTestSections(); }
};

// This is the sine and cosine of 45 degrees, about 0.7071, not one half. It must stay above
// kFrameCases, which reads it: objects at namespace scope in one file are initialised in the order
// they are defined.
const double kHalf = std::sqrt(0.5);

// A BraceSpec field that a case leaves out keeps its default, which gives a vertical brace from
// (0, 0, 0) to (0, 0, 3000). A height code of 0 means the floor, 1 the storey top, and another
// number is the height itself. The end's zDiff is then added unless both ends have the same
// reference: code 1 with zDiff -200 gives 2800, but 3000 when both references are 11. Plan offsets
// are added along the global axes and do not turn with the rotation, so eccx 50 at 45 degrees
// still moves an end by (50, 0).
struct FrameCase {
  const char* name;
  BraceSpec spec;
  Vector start;
  Vector end;
  std::optional<Vector> x;  // the section's x axis (square to the brace) when it matters
};

// The diagonal brace below runs along (0.8, 0, 0.6); the global x turned by t about it has
// the square part (0.6 cos t, sin t, -0.8 cos t).
const FrameCase kFrameCases[] = {
    {"vertical", {}, {0, 0, 0}, {0, 0, 3000}, Vector(1, 0, 0)},
    {"vertical rotation 90", {.rotation = 90}, {0, 0, 0}, {0, 0, 3000}, Vector(0, 1, 0)},
    {"diagonal to its far point", {.x2 = 4000}, {0, 0, 0}, {4000, 0, 3000}, Vector(0.6, 0, -0.8)},
    {"diagonal rotation 90",
     {.rotation = 90, .x2 = 4000},
     {0, 0, 0},
     {4000, 0, 3000},
     Vector(0, 1, 0)},
    {"offsets move the whole brace along x",
     {.eccx1 = 50, .eccx2 = 50, .rotation = 45, .x2 = 4000},
     {50, 0, 0},
     {4050, 0, 3000},
     Vector(0.6 * kHalf, kHalf, -0.8 * kHalf)},
    {"plan offsets of each end",
     {.eccy1 = -30, .eccx2 = 20, .x2 = 4000},
     {0, -30, 0},
     {4020, 0, 3000},
     std::nullopt},
    {"height offset below the storey top",
     {.hDiff1 = 1, .hDiff2 = 0, .x2 = 4000, .zDiff1 = -200},
     {0, 0, 2800},
     {4000, 0, 0},
     std::nullopt},
    {"same end references ignore the offsets",
     {.ref1 = 11, .ref2 = 11, .hDiff1 = 1, .hDiff2 = 0, .x2 = 4000, .zDiff1 = -200, .zDiff2 = 300},
     {0, 0, 3000},
     {4000, 0, 0},
     std::nullopt},
    {"text references compared",
     {.ref1 = "A", .ref2 = "A", .x2 = 4000, .zDiff2 = 300},
     {0, 0, 0},
     {4000, 0, 3000},
     std::nullopt},
    {"real height code 1.0 and a plain height",
     {.hDiff1 = 1500, .hDiff2 = 1.0, .x2 = 4000, .zDiff2 = 100},
     {0, 0, 1500},
     {4000, 0, 3100},
     std::nullopt},
    {"along x",
     {.hDiff1 = 1500, .hDiff2 = 1500, .x2 = 4000},
     {0, 0, 1500},
     {4000, 0, 1500},
     Vector(0, 1, 0)},
    {"along x rotation 90",
     {.hDiff1 = 1500, .hDiff2 = 1500, .rotation = 90, .x2 = 4000},
     {0, 0, 1500},
     {4000, 0, 1500},
     Vector(0, 0, 1)},
    {"along minus x rotation 90",
     {.hDiff1 = 1500, .hDiff2 = 1500, .rotation = 90, .x1 = 4000},
     {4000, 0, 1500},
     {0, 0, 1500},
     Vector(0, 0, -1)},
    {"nearly along x",
     {.hDiff1 = 1500, .hDiff2 = 1500, .x2 = 4000, .y2 = 1e-4},
     {0, 0, 1500},
     {4000, 1e-4, 1500},
     Vector(0, 1, 0)},
};

class BraceFrameTest : public BraceTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(BraceFrameTest, RunsBetweenItsEndsWithItsSectionTurned) {
  const FrameCase& c = GetParam();
  const Elements result = CreateBrace(file, brace(c.spec), kStorey3000);

  ASSERT_EQ(result.size(), 1u);
  const ifc::Entity member = result[0];
  EXPECT_EQ(member.type(), "IfcMember");
  EXPECT_EQ(member.get("Name").as_text(), "Brace_4");
  // Placed at end 1 with the global axes.
  const ifc::Entity placement = axisPlacementOf(member);
  EXPECT_VEC_NEAR(elementFrame(member).origin, c.start, kTol);
  EXPECT_EQ(placement.get("Axis").as_entity(), file.config().directionZ);
  EXPECT_EQ(placement.get("RefDirection").as_entity(), file.config().directionX);

  const ifc::Entity solid = bodyItem(member);
  ASSERT_EQ(solid.type(), "IfcExtrudedAreaSolid");
  // The element keeps the global axes, so the direction of the brace has to come from a solid
  // placement of its own. The shared placement would sweep it straight up.
  EXPECT_NE(solid.get("Position").as_entity(), file.config().placement);
  const Frame swept = solidFrame(member, solid);
  const double depth = solid.get("Depth").as_real();
  EXPECT_NEAR(depth, (c.end - c.start).Length(), kTol);
  EXPECT_VEC_NEAR(swept.origin, c.start, kTol);
  EXPECT_VEC_NEAR(swept.z, unit(c.end - c.start), kTol);
  // Going from the origin along z by the depth must reach end 2, which ties the three values
  // together: a wrong sign of the axis would pass the depth check but fail here.
  EXPECT_VEC_NEAR(swept.origin + swept.z * depth, c.end, kTol);
  if (c.x) {
    // The tolerance is wider than kTol because of the nearly-along-x case. Its brace leaves the x
    // axis by 1e-4 over 4000, so the section's x axis tilts by 2.5e-8 from the expected (0, 1, 0),
    // which is more than 1e-9.
    EXPECT_VEC_NEAR(swept.x, *c.x, 1e-6);
  }

  EXPECT_EQ(problemsWrittenAndRead(file), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, BraceFrameTest, ::testing::ValuesIn(kFrameCases), ByName());

TEST_F(BraceTest, DiagonalSolidIsSweptToTheFarPoint) {
  const ifc::Entity member = CreateBrace(file, brace({.x2 = 4000}), kStorey3000).at(0);
  const ifc::Entity solid = bodyItem(member);
  // A run of 4000 and a rise of 3000 make a 3-4-5 triangle, so the length is 5000 and the
  // direction (0.8, 0, 0.6).
  EXPECT_DOUBLE_EQ(solid.get("Depth").as_real(), 5000.0);
  const ifc::Entity position = solid.get("Position").as_entity();
  EXPECT_VEC_NEAR(directionOf(position.get("Axis").as_entity()), Vector(0.8, 0, 0.6), 1e-12);
  // The far face of the 400 x 200 section is centred on the far point.
  const std::vector<Vector> corners = worldCorners(member);
  const Vector farCentre = (corners[4] + corners[5] + corners[6] + corners[7]) * 0.25;
  EXPECT_VEC_NEAR(farCentre, Vector(4000, 0, 3000), kTol);
}

struct ZeroCase {
  const char* name;
  BraceSpec spec;
};

class BraceZeroLengthTest : public BraceTest, public ::testing::WithParamInterface<ZeroCase> {};

// The length is known to be zero only after the profile has been made, so the profile stays in the
// file without an element using it. This differs from an undefined section, which leaves the file
// as it was.
TEST_P(BraceZeroLengthTest, IsSkippedSilentlyAfterTheProfiles) {
  const std::size_t before = file.size();
  MessageLog log;
  const Elements result = CreateBrace(file, brace(GetParam().spec), kStorey3000);
  EXPECT_TRUE(result.empty());
  EXPECT_TRUE(log.lines.empty());
  // Only the section profile was made.
  EXPECT_EQ(createdSince(file, before),
            (std::map<std::string, int>{{"IfcRectangleProfileDef", 1}}));
}

// In offsets_meet the record's plan points differ, but end 1 moves to x 100 and its height is 3000
// - 3000 = 0, so both ends land on (100, 0, 0). The zero-length check therefore has to use the
// ends with all offsets applied.
INSTANTIATE_TEST_SUITE_P(
    Cases, BraceZeroLengthTest,
    ::testing::Values(ZeroCase{"identical_ends", {.hDiff1 = 0, .hDiff2 = 0, .x1 = 5, .x2 = 5}},
                      ZeroCase{
                          "offsets_meet",
                          {.eccx1 = 100, .hDiff1 = 1, .hDiff2 = 0, .x2 = 100, .zDiff1 = -3000}}),
    ByName());

TEST_F(BraceTest, UndefinedSectionSendsOneMessageAndCreatesNothing) {
  const std::size_t before = file.size();
  MessageLog log;
  const Elements result = CreateBrace(
      file, brace({.id = 4, .x2 = 4000, .section = "9999,400,200", .kind = kUndefinedSection}),
      kStorey3000);
  EXPECT_TRUE(result.empty());
  // The message takes its member name from the id and its number from the section type, 4 and 9999
  // here.
  EXPECT_EQ(log.lines, std::vector<std::string>{"Brace_4, 截面类型9999未定义"});
  EXPECT_EQ(file.size(), before);
}

// The typed operation says why it built nothing; a built brace has no skip reason.
struct SkipCase {
  const char* name;
  BraceSpec spec;
  std::optional<SkipReason> skipped;
};

class BraceSkipTest : public BraceTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(BraceSkipTest, ReportsTheReasonAsAValue) {
  const SkipCase& c = GetParam();
  MessageLog log;
  // buildBrace takes decoded records, so the two decode steps that CreateBrace does for its
  // callers are written out here.
  const MemberOutcome out = buildBrace(file, decodeBrace(brace(c.spec)), decodeFloor(kStorey3000));
  EXPECT_EQ(out.skipped, c.skipped);
  // An outcome holds either a skip reason or one element, so callers can tell the two apart
  // without reading the message.
  EXPECT_EQ(out.elements.size(), c.skipped ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BraceSkipTest,
    ::testing::Values(SkipCase{"built", {.x2 = 4000}, std::nullopt},
                      SkipCase{
                          "ends_coincide", {.hDiff1 = 0, .hDiff2 = 0}, SkipReason::EndsCoincide},
                      SkipCase{"undefined_section",
                               {.x2 = 4000, .section = "9999,400,200", .kind = kUndefinedSection},
                               SkipReason::UndefinedSection}),
    ByName());

// A case gives only the geometry; the test overwrites the section and its type, so setting them in
// a case would have no effect.
struct CompositeCase {
  const char* name;
  BraceSpec spec;
};

class BraceCompositeTest : public BraceTest, public ::testing::WithParamInterface<CompositeCase> {};

TEST_P(BraceCompositeTest, BothPartsOccupyTheSamePlace) {
  // GetParam() returns a const reference, so the spec is copied before it is changed.
  BraceSpec spec = GetParam().spec;
  spec.section = "9001,400,200";
  spec.kind = kTwinRectangles;
  const Elements result = CreateBrace(file, brace(spec), kStorey3000);

  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].type(), "IfcElementAssembly");
  EXPECT_EQ(result[0].get("Name").as_text(), "Brace_4");
  const std::vector<ifc::Entity> parts = partsOf(file, result[0]);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].type(), "IfcMember");
  EXPECT_EQ(parts[1].type(), "IfcMember");
  EXPECT_EQ(parts[0].get("Name").as_text(), "Brace_4_1");
  EXPECT_EQ(parts[1].get("Name").as_text(), "Brace_4_2");
  // The steel part carries the axis in its element placement and sweeps from the shared one.
  EXPECT_EQ(bodyItem(parts[1]).get("Position").as_entity(), file.config().placement);

  // Both parts of this section have the same outline, so equal corners prove equal position,
  // direction and turn at once. Corner order matters: a part turned by 180 degrees would fill the
  // same space but fail the comparison by index.
  const std::vector<Vector> main = worldCorners(parts[0]);
  const std::vector<Vector> steel = worldCorners(parts[1]);
  for (std::size_t i = 0; i < main.size(); ++i) {
    SCOPED_TRACE("corner " + std::to_string(i));
    expectNear(steel[i], main[i], kTol);
  }
  EXPECT_EQ(problemsWrittenAndRead(file), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BraceCompositeTest,
    ::testing::Values(CompositeCase{"diagonal_rotated",
                                    {.eccx1 = 30,
                                     .eccy2 = -40,
                                     .rotation = 30,
                                     .x1 = 100,
                                     .y1 = 200,
                                     .x2 = 4100,
                                     .y2 = 2200}},
                      CompositeCase{"along_x_rotated",
                                    {.hDiff1 = 1500, .hDiff2 = 1500, .rotation = 60, .x2 = 4000}}),
    ByName());

// Here the section and its type belong to the case, next to a spec for the geometry. The number
// that starts the section text must equal kind, or decoding refuses the record.
struct CatalogueCase {
  const char* name;
  int kind;
  const char* section;
  BraceSpec spec;
};

class BraceCatalogueCompositeTest : public BraceTest,
                                    public ::testing::WithParamInterface<CatalogueCase> {};

// The concrete and the steel part have different outlines: their solids' world frames are
// compared instead of their corners.
TEST_P(BraceCatalogueCompositeTest, ConcreteAndSteelShareOneFrame) {
  const CatalogueCase& c = GetParam();
  BraceSpec spec = c.spec;
  spec.section = c.section;
  spec.kind = c.kind;
  const Elements result = CreateBrace(file, brace(spec), kStorey3000);
  ASSERT_EQ(result.size(), 1u);
  const std::vector<ifc::Entity> parts = partsOf(file, result[0]);
  ASSERT_EQ(parts.size(), 2u);
  const Frame concrete = solidFrame(parts[0], bodyItem(parts[0]));
  const Frame steel = solidFrame(parts[1], bodyItem(parts[1]));
  EXPECT_VEC_NEAR(steel.origin, concrete.origin, kTol);
  EXPECT_VEC_NEAR(steel.x, concrete.x, kTol);
  EXPECT_VEC_NEAR(steel.z, concrete.z, kTol);
  // The heights 0 and 3000 are fixed here, so the cases must leave the height codes and zDiff at
  // their defaults. For the diagonal case the start is (130, 200, 0) and the end (4100, 2200,
  // 3000), about 5362.92 apart.
  const Vector start(spec.x1 + spec.eccx1, spec.y1 + spec.eccy1, 0);
  const Vector end(spec.x2 + spec.eccx2, spec.y2 + spec.eccy2, 3000);
  EXPECT_VEC_NEAR(concrete.origin, start, kTol);
  EXPECT_VEC_NEAR(concrete.z, unit(end - start), kTol);
  for (const ifc::Entity part : parts)
    EXPECT_NEAR(bodyItem(part).get("Depth").as_real(), (end - start).Length(), kTol);
  EXPECT_EQ(problemsWrittenAndRead(file), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BraceCatalogueCompositeTest,
    ::testing::Values(
        CatalogueCase{"encased_I_diagonal",
                      101,
                      "101,400,600,200,300,8,12",
                      {.eccx1 = 30, .rotation = 30, .x1 = 100, .y1 = 200, .x2 = 4100, .y2 = 2200}},
        CatalogueCase{"filled_tube_vertical", 103, "103,400,12", {.rotation = 45}}),
    ByName());

// The message is compared as a whole, so the member, the field index, the field name and the
// offending value are all part of what is tested.
struct ErrorCase {
  const char* name;
  Record record;
  Record storey;
  const char* message;
};

// Removes field 19, the last of the 20 fields of a brace record. The copy is taken by value, so
// the caller's record is not changed.
Record withoutLast(Record r) {
  r.pop_back();
  return r;
}

// Replaces a field without changing the record's length. at() throws on an index past the end, so
// a wrong index in a case cannot pass unnoticed.
Record withField(Record r, std::size_t i, Value v) {
  r.at(i) = std::move(v);
  return r;
}

class BraceErrorTest : public BraceTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(BraceErrorTest, FailsBeforeCreatingAnything) {
  const ErrorCase& c = GetParam();
  const std::size_t before = file.size();
  try {
    CreateBrace(file, c.record, c.storey);
    FAIL() << "no error";
  } catch (const Error& e) {
    // Comparing as std::string compares the characters; two char pointers would be compared by
    // address.
    EXPECT_EQ(std::string(e.what()), c.message);
  }
  EXPECT_EQ(file.size(), before);
}

// Text that looks like a number is still refused in a number field: "4000" is not converted. The
// storey record is checked as part of the brace, so its error carries the brace's name in front.
INSTANTIATE_TEST_SUITE_P(
    Cases, BraceErrorTest,
    ::testing::Values(
        ErrorCase{"short_record", withoutLast(brace({})), kStorey3000,
                  "brace 4: field 19 (zDiff2): missing, the record has 19 fields"},
        ErrorCase{"text_coordinate", withField(brace({}), 13, "4000"), kStorey3000,
                  "brace 4: field 13 (x2): expected a number, got text 4000"},
        ErrorCase{"text_offset_used", withField(brace({}), 18, "-200"), kStorey3000,
                  "brace 4: field 18 (zDiff1): expected a number, got text -200"},
        ErrorCase{"storey_without_height", brace({}), Record{1},
                  "brace 4: standard floor: field 1 (height): missing, the record has 1 fields"},
        // The section type decides the section, so a string of another type is refused
        // rather than read as the wrong shape.
        ErrorCase{"section_of_another_type", brace({.section = "2,200,400,8,13"}), kStorey3000,
                  "brace 4: field 15 (sectionString): \"2,200,400,8,13\" starts with \"2\", not "
                  "the sectionType 1 of field 17 (sectionType)"}),
    ByName());

}  // namespace
}  // namespace structifc::testing
