/*
 * Builds columns from ColumnSpec records and checks their placement, solids and names in the IFC
 * file. A column stands on its plan point, shifted by eccentricities that turn with the section,
 * and reaches from its base to the storey top plus a height difference. Plain, composite and
 * tapered sections take the same route through CreateColumn, while buildColumn is called directly
 * to see why nothing was built. The error cases expect refusal before the file changes, and the
 * last test runs the column and brace decoders over a mixed sequence of sections.
 */
#include "members/columns/column.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "core/errors.hpp"
#include "ifc_test_support.hpp"
#include "member_records.hpp"
#include "members/columns/brace.hpp"

namespace structifc::testing {
namespace {

constexpr double kTol = 1e-9;

class ColumnTest : public IfcFileTest {
 protected:
  // Registers the extra section types before the body of each test in the derived fixtures runs.
  ColumnTest() { registerTestSections(); }
};

// The eccentricities are measured along the section's own axes, so they turn with it. At 30
// degrees the local y is (-0.5, cos 30), and eccy 50 moves the origin from (1000, 2000) to (975,
// 2043.30). At -45 degrees eccx 100 and eccy 100 cancel in y and add up to 141.42 in x. Depth is
// the storey height plus top minus base: 3000 - 100 - 200 = 2700.
struct FrameCase {
  const char* name;
  ColumnSpec spec;
  Vector origin;  // of the element placement
  Vector x;       // the section's local x axis
  double depth;
};

// Defined before kFrameCases because the table reads it while it is being initialised.
const double kCos30 = std::cos(std::numbers::pi / 6);

const FrameCase kFrameCases[] = {
    {"plain", {}, {1000, 2000, 0}, {1, 0, 0}, 3000},
    {"rotation 90 eccentricity x 100",
     {.eccx = 100, .rotation = 90},
     {1000, 2100, 0},
     {0, 1, 0},
     3000},
    {"rotation 30 eccentricity y 50",
     {.eccy = 50, .rotation = 30},
     {975, 2000 + 50 * kCos30, 0},
     {kCos30, 0.5, 0},
     3000},
    {"rotation -45 both eccentricities",
     {.eccx = 100, .eccy = 100, .rotation = -45},
     {1000 + 100 * std::sqrt(2.0), 2000, 0},
     {std::sqrt(0.5), -std::sqrt(0.5), 0},
     3000},
    {"base 200 top -100", {.base = 200, .top = -100}, {1000, 2000, 200}, {1, 0, 0}, 2700},
};

class ColumnFrameTest : public ColumnTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(ColumnFrameTest, StandsTurnedAndShiftedOverItsHeight) {
  const FrameCase& c = GetParam();
  const Elements result = CreateColumn(file, column(c.spec), kStorey3000);

  ASSERT_EQ(result.size(), 1u);
  const ifc::Entity col = result[0];
  EXPECT_EQ(col.type(), "IfcColumn");
  EXPECT_EQ(col.get("Name").as_text(), "Column_7");
  const Frame placed = elementFrame(col);
  EXPECT_VEC_NEAR(placed.origin, c.origin, kTol);
  EXPECT_VEC_NEAR(placed.x, c.x, kTol);
  EXPECT_VEC_NEAR(placed.z, Vector(0, 0, 1), kTol);

  const ifc::Entity solid = bodyItem(col);
  ASSERT_EQ(solid.type(), "IfcExtrudedAreaSolid");
  // Shift and turn are carried by the element placement, so the solid can use the shared
  // placement, unlike the solid of a single brace.
  EXPECT_EQ(solid.get("Position").as_entity(), file.config().placement);
  EXPECT_DOUBLE_EQ(solid.get("Depth").as_real(), c.depth);

  // The 400 x 200 section: its long side along the turned x, swept straight up.
  const std::vector<Vector> corners = worldCorners(col);
  // Corners 0 and 1 span the 400 side along the local x, and corner 4 lies above corner 0 on the
  // top face.
  EXPECT_VEC_NEAR(corners[1] - corners[0], c.x * 400, kTol);
  EXPECT_VEC_NEAR(corners[4] - corners[0], Vector(0, 0, c.depth), kTol);
  // Z cross the local x gives the local y, so corner 0 is half the length and half the width back
  // from the centre: 200 along x and 100 along y. This also catches a section that is mirrored or
  // not centred on the origin.
  EXPECT_VEC_NEAR(corners[0], c.origin - c.x * 200 - Vector(0, 0, 1).cross(c.x) * 100, kTol);

  EXPECT_EQ(problemsWrittenAndRead(file), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, ColumnFrameTest, ::testing::ValuesIn(kFrameCases), ByName());

// With no rotation the placement refers to the file's existing direction entities instead of
// adding equal ones. The comparison is by entity, so a new direction with the same numbers would
// fail.
TEST_F(ColumnTest, AxisAlignedColumnUsesTheSharedDirections) {
  const ifc::Entity col = CreateColumn(file, column({}), kStorey3000).at(0);
  const ifc::Entity placement = axisPlacementOf(col);
  EXPECT_EQ(placement.get("Axis").as_entity(), file.config().directionZ);
  EXPECT_EQ(placement.get("RefDirection").as_entity(), file.config().directionX);
}

// The id and the section type are Values, not ints, because the message prints them as the record
// holds them: 12 stays 12, while the real type 9999.0 keeps its decimal part.
struct UndefinedCase {
  const char* name;
  Value id;
  Value kind;
  const char* line;
};

class ColumnUndefinedTest : public ColumnTest,
                            public ::testing::WithParamInterface<UndefinedCase> {};

TEST_P(ColumnUndefinedTest, SendsOneMessageAndCreatesNothing) {
  const UndefinedCase& c = GetParam();
  const std::size_t before = file.size();
  MessageLog log;
  // The section text starts with 9999 for both cases, and the real type 9999.0 counts as equal to
  // it. Otherwise the record would be refused with an error and no message would be sent.
  const Elements result = CreateColumn(
      file, column({.id = c.id, .section = "9999,400,200", .kind = c.kind}), kStorey3000);
  EXPECT_TRUE(result.empty());
  EXPECT_EQ(log.lines, std::vector<std::string>{c.line});
  EXPECT_EQ(file.size(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ColumnUndefinedTest,
                         ::testing::Values(UndefinedCase{"integer", 12, kUndefinedSection,
                                                         "Column_12, 截面类型9999未定义"},
                                           UndefinedCase{"real", 12.5, 9999.0,
                                                         "Column_12.5, 截面类型9999.0未定义"}),
                         ByName());

TEST_F(ColumnTest, TheTypedOperationReportsAnUndefinedSectionAsAValue) {
  MessageLog log;
  const FloorRecord floor = decodeFloor(kStorey3000);
  const MemberOutcome skipped = buildColumn(
      file, decodeColumn(column({.section = "9999,400,200", .kind = kUndefinedSection})), floor);
  EXPECT_EQ(skipped.skipped, SkipReason::UndefinedSection);
  EXPECT_TRUE(skipped.elements.empty());
  // A normal column is built in the same file right after the skipped one, which shows that a skip
  // does not get in the way of later members.
  const MemberOutcome built = buildColumn(file, decodeColumn(column({})), floor);
  EXPECT_EQ(built.skipped, std::nullopt);
  EXPECT_EQ(built.elements.size(), 1u);
}

// Only the eccentricities, the rotation and the heights count here; the test sets the section and
// its type itself.
struct CompositeCase {
  const char* name;
  ColumnSpec spec;
};

class ColumnCompositeTest : public ColumnTest,
                            public ::testing::WithParamInterface<CompositeCase> {};

TEST_P(ColumnCompositeTest, BothPartsOccupyTheSamePlace) {
  ColumnSpec spec = GetParam().spec;
  spec.section = "9001,400,200";
  spec.kind = kTwinRectangles;
  const Elements result = CreateColumn(file, column(spec), kStorey3000);

  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].type(), "IfcElementAssembly");
  EXPECT_EQ(result[0].get("Name").as_text(), "Column_7");
  const std::vector<ifc::Entity> parts = partsOf(file, result[0]);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].type(), "IfcColumn");
  EXPECT_EQ(parts[1].type(), "IfcColumn");
  EXPECT_EQ(parts[0].get("Name").as_text(), "Column_7_1");
  EXPECT_EQ(parts[1].get("Name").as_text(), "Column_7_2");

  // The steel part carries eccentricity and turn in a solid placement of its own.
  EXPECT_EQ(bodyItem(parts[0]).get("Position").as_entity(), file.config().placement);
  const ifc::Entity steelPosition = bodyItem(parts[1]).get("Position").as_entity();
  // The main part is positioned by its element and the steel part by its solid. For a brace it is
  // the other way round: there the steel part uses the shared solid placement.
  EXPECT_NE(steelPosition, file.config().placement);
  EXPECT_EQ(steelPosition.type(), "IfcAxis2Placement3D");

  // The two rectangles are equal, so each steel corner must fall on the main corner with the same
  // index. An eccentricity or turn that was left out of one part, or applied to it twice, would
  // show here.
  const std::vector<Vector> main = worldCorners(parts[0]);
  const std::vector<Vector> steel = worldCorners(parts[1]);
  for (std::size_t i = 0; i < main.size(); ++i) {
    SCOPED_TRACE("corner " + std::to_string(i));
    expectNear(steel[i], main[i], kTol);
  }
  EXPECT_EQ(problemsWrittenAndRead(file), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnCompositeTest,
    ::testing::Values(CompositeCase{"centred", {}},
                      CompositeCase{
                          "rotated_eccentric",
                          {.eccx = 120, .eccy = -50, .rotation = 30, .base = 200, .top = -100}}),
    ByName());

// Also used for the composite sections of the catalogue below, which need the same three values.
struct TaperedCase {
  const char* name;
  int kind;
  const char* section;
};

class ColumnTaperedTest : public ColumnTest, public ::testing::WithParamInterface<TaperedCase> {};

TEST_P(ColumnTaperedTest, IsOneColumnTaperedFromBaseToTop) {
  const TaperedCase& c = GetParam();
  const Elements result =
      CreateColumn(file, column({.eccx = 60, .section = c.section, .rotation = 30, .kind = c.kind}),
                   kStorey3000);
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].type(), "IfcColumn");
  EXPECT_EQ(result[0].get("Name").as_text(), "Column_7");
  const ifc::Entity solid = bodyItem(result[0]);
  // The taper is one solid with a profile at each end. The two profiles must be different entities
  // of the same type, since one shape is carried over into the other along the sweep.
  ASSERT_EQ(solid.type(), "IfcExtrudedAreaSolidTapered");
  const ifc::Entity start = solid.get("SweptArea").as_entity();
  const ifc::Entity end = solid.get("EndSweptArea").as_entity();
  EXPECT_NE(start, end);
  EXPECT_EQ(start.type(), end.type());
  EXPECT_DOUBLE_EQ(solid.get("Depth").as_real(), 3000.0);
  // A tapered section has two profiles, as a composite has, but they belong to one element, so no
  // assembly and no relation between parts may appear in the file.
  EXPECT_TRUE(file.by_type("IfcElementAssembly").empty());
  EXPECT_TRUE(file.by_type("IfcRelAggregates").empty());
  EXPECT_EQ(problemsWrittenAndRead(file), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, ColumnTaperedTest,
                         ::testing::Values(TaperedCase{"solid_rectangle", 21, "21,300,600,400"},
                                           TaperedCase{"tapered_I", 22, "22,300,12,600,400,8"},
                                           TaperedCase{"centred_box", 51, "51,400,600,300,400,12"}),
                         ByName());

// Composite sections of the catalogue: the concrete and the steel part have different
// outlines, so their solids' world frames are compared.
class ColumnCatalogueCompositeTest : public ColumnTest,
                                     public ::testing::WithParamInterface<TaperedCase> {};

// Each part keeps its own profile, and only the origin, the turn and the sweep are compared. Using
// eccentricity, rotation, base and top together shows up a part that misses one of them.
TEST_P(ColumnCatalogueCompositeTest, ConcreteAndSteelShareOneFrame) {
  const TaperedCase& c = GetParam();
  const Elements result = CreateColumn(file,
                                       column({.eccx = 120,
                                               .eccy = -50,
                                               .section = c.section,
                                               .rotation = 30,
                                               .base = 200,
                                               .kind = c.kind,
                                               .top = -100}),
                                       kStorey3000);
  ASSERT_EQ(result.size(), 1u);
  const std::vector<ifc::Entity> parts = partsOf(file, result[0]);
  ASSERT_EQ(parts.size(), 2u);
  const Frame concrete = solidFrame(parts[0], bodyItem(parts[0]));
  const Frame steel = solidFrame(parts[1], bodyItem(parts[1]));
  const Vector x(std::cos(std::numbers::pi / 6), 0.5, 0);
  // The expected origin is worked out here, independently of the code under test. At 30 degrees
  // eccx 120 adds (103.92, 60) and eccy -50 adds (25, -43.30), so the origin is about (1128.92,
  // 2016.70, 200).
  const Vector origin = Vector(1000, 2000, 200) + x * 120 + Vector(0, 0, 1).cross(x) * -50;
  // Both parts are held against the computed frame rather than against each other, so an error
  // they share is found as well.
  for (const Frame& f : {concrete, steel}) {
    EXPECT_VEC_NEAR(f.origin, origin, kTol);
    EXPECT_VEC_NEAR(f.x, x, kTol);
    EXPECT_VEC_NEAR(f.z, Vector(0, 0, 1), kTol);
  }
  // From the base at 200 to the lowered top at 2900 leaves 2700 for both parts.
  for (const ifc::Entity part : parts)
    EXPECT_DOUBLE_EQ(bodyItem(part).get("Depth").as_real(), 2700.0);
  EXPECT_EQ(problemsWrittenAndRead(file), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnCatalogueCompositeTest,
    ::testing::Values(TaperedCase{"encased_I", 101, "101,400,600,200,300,8,12"},
                      TaperedCase{"filled_box", 102, "102,300,400,10"},
                      TaperedCase{"round_around_a_tube", 104, "104,600,300,10"}),
    ByName());

struct ErrorCase {
  const char* name;
  Record record;
  Record storey;
  const char* message;
};

// Removes field 12, the last of the 13 fields of a column record. The brace tests define helpers
// and case types with the same names; the unnamed namespace keeps them apart when both files are
// linked into one program.
Record withoutLast(Record r) {
  r.pop_back();
  return r;
}

// The index is the one that appears in the expected message: field 8 is the rotation.
Record withField(Record r, std::size_t i, Value v) {
  r.at(i) = std::move(v);
  return r;
}

class ColumnErrorTest : public ColumnTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ColumnErrorTest, FailsBeforeCreatingAnything) {
  const ErrorCase& c = GetParam();
  const std::size_t before = file.size();
  try {
    CreateColumn(file, c.record, c.storey);
    // Leaves the test at once, so a call that wrongly succeeds is reported as this failure alone.
    // An exception that is not an Error is not caught here and also fails the test.
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), c.message);
  }
  EXPECT_EQ(file.size(), before);
}

// The base must be strictly below the top. In the last case the top is 3000 - 500 = 2500, equal to
// the base, so the depth would be zero. The messages print these heights with one decimal.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnErrorTest,
    ::testing::Values(
        ErrorCase{"short_record", withoutLast(column({})), kStorey3000,
                  "column 7: field 12 (hDiff): missing, the record has 12 fields"},
        ErrorCase{"text_rotation", withField(column({}), 8, "30"), kStorey3000,
                  "column 7: field 8 (rotation): expected a number, got text 30"},
        ErrorCase{"storey_without_height", column({}), Record{1},
                  "column 7: standard floor: field 1 (height): missing, the record has 1 fields"},
        // The section type decides the section: "2,200,400,8,13" with type 1 would otherwise
        // become a 200 x 400 rectangle.
        ErrorCase{"section_of_another_type", column({.section = "2,200,400,8,13"}), kStorey3000,
                  "column 7: field 7 (sectionString): \"2,200,400,8,13\" starts with \"2\", not "
                  "the sectionType 1 of field 10 (sectionType)"},
        ErrorCase{"section_without_a_type", column({.section = "a,200,400"}), kStorey3000,
                  "column 7: field 7 (sectionString): \"a,200,400\" starts with \"a\", not the "
                  "sectionType 1 of field 10 (sectionType)"},
        // No solid of zero or negative depth: the column is refused before anything is made.
        ErrorCase{"base_above_the_top", column({.base = 3500}), kStorey3000,
                  "column 7: base height 3500.0 is not below its top 3000.0 (storey height "
                  "3000.0 plus top height difference 0.0)"},
        ErrorCase{"base_at_a_lowered_top", column({.base = 2500, .top = -500}), kStorey3000,
                  "column 7: base height 2500.0 is not below its top 2500.0 (storey height "
                  "3000.0 plus top height difference -500.0)"}),
    ByName());

// A column or brace whose section follows one that passed is checked as closely as the
// first: another type, or a dimension out of range, still fails.
TEST(DecodeColumn, EachOfConsecutiveColumnsAndBracesIsCheckedAlone) {
  // Each failing step comes straight after one that passed and differs from it in only one
  // respect: the same text with another type, or the same type with one dimension changed. A
  // decoder that reused its last good result too readily would let such a step through. The steps
  // must therefore stay in this order.
  const struct {
    const char* section;
    Value kind;
    const char* error;  // nothing: decoded
  } steps[] = {
      {"1,400,200", 1, nullptr},
      {"1,400,200", 2, "starts with \"1\", not the sectionType 2"},
      {"1,400,200", 1, nullptr},
      {"1,400,200000000", 1, "field 2 200000000 is out of range"},
      {"1,400,200", 1, nullptr},
      {"2,200,400,8,13", 2, nullptr},
      {"2,200,400,8,13", 1, "starts with \"2\", not the sectionType 1"},
  };
  for (const auto& step : steps) {
    // The trace names the section and type, because all steps run through the same lines.
    SCOPED_TRACE(std::string(step.section) + " of type " + text(step.kind));
    const Record c = column({.section = step.section, .kind = step.kind});
    const Record b = brace({.section = step.section, .kind = step.kind});
    if (!step.error) {
      // The decoded record keeps the section as its original text, so a passing step can be
      // checked by plain comparison.
      EXPECT_EQ(decodeColumn(c).section, step.section);
      EXPECT_EQ(decodeBrace(b).section, step.section);
      continue;
    }
    // Both decoders get every failing section, since each must apply the check by itself.
    for (const Record* r : {&c, &b}) {
      try {
        // The two decoders return different types, so both results are cast to void to make the
        // conditional expression valid.
        r == &c ? (void)decodeColumn(*r) : (void)decodeBrace(*r);
        // ADD_FAILURE() records the failure and goes on, so the brace and the later steps are
        // still tried; FAIL() would leave the test here.
        ADD_FAILURE() << "no error";
      } catch (const ValueError& e) {
        EXPECT_NE(std::string(e.what()).find(step.error), std::string::npos) << e.what();
      }
    }
  }
}

}  // namespace
}  // namespace structifc::testing
