/*
 * Feeds CreateBeam records that must not become a beam and checks the three ways it turns them
 * down: an empty result without a word, an empty result with one logged line, and an exception.
 * The parameterised tests walk a table of records and measure the fixture's `file` before and
 * after the call, so a refusal that has already written entities is caught. Two tests leave that
 * pattern: one shows the near miss that does get built, the other calls adjustOneJt directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "beam_records.hpp"
#include "core/errors.hpp"
#include "members/beams/adjust.hpp"
#include "members/beams/beam.hpp"

namespace structifc::testing {
namespace {

// The parameterised suite below derives from this one, so the plain skip tests and the
// table-driven ones work on the same inherited `file`.
class BeamSkipTest : public IfcFileTest {};

struct SkipCase {
  const char* name;
  Record beam;
};

// Material 10 is skipped whether the field holds an integer or a real, and for arcs as well as
// straight beams. The 100 by 100 rule looks at the first two dimensions only: "21,100,100,80" is
// skipped although a third one follows.
const SkipCase kSkips[] = {
    {"material 10", beamRecord({.mat = 10})},
    {"material 10.0", beamRecord({.mat = 10.0})},
    {"material 10, arc", beamRecord({.mat = 10, .arc = -1, .x0 = 5000, .y0 = -3000})},
    {"section 100 by 100", beamRecord({.section = "1,100,100"})},
    {"section 100 by 100, type 21", beamRecord({.section = "21,100,100,80", .kind = 21})},
    // Skipped before the ends are read for adjustment or the section looked up.
    {"material 10, undefined section", beamRecord({.section = "99,1,2", .mat = 10, .kind = 99})},
};

class BeamSkippedTest : public BeamSkipTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(BeamSkippedTest, YieldsNothingAndWritesNothing) {
  // Compared with the count before the call rather than with zero, so the test does not depend on
  // what the fixture has already put into the file.
  const std::size_t before = file.size();
  MessageLog log;
  // A right-angled neighbour at J1, which would push the start of a straight beam out by 200 if it
  // were built. The skip has to hold with joints present too.
  const JointBeams joints{{"J1", connected(2, "J1", 0, 0, 0, 5000)}};
  EXPECT_TRUE(CreateBeam(file, GetParam().beam, kStdFlr, joints).empty());
  EXPECT_EQ(file.size(), before);
  EXPECT_TRUE(log.lines.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BeamSkippedTest, ::testing::ValuesIn(kSkips), ByName());

// The dimensions are compared as written.
TEST_F(BeamSkipTest, SectionWrittenWithDecimalsIsBuilt) {
  // One dimension written as 100.0 is enough to miss the "100,100" skip, although the numbers are
  // equal. Parsing the dimensions before comparing them would make both of these beams vanish.
  EXPECT_EQ(CreateBeam(file, beamRecord({.section = "1,100,100.0"}), kStdFlr, {}).size(), 1u);
  EXPECT_EQ(CreateBeam(file, beamRecord({.section = "1,100.0,100"}), kStdFlr, {}).size(), 1u);
}

// An undefined type is not an error for a straight beam: the result is empty and one line names
// the beam and the type. The arc case in kErrors with the same type 99 throws instead.
TEST_F(BeamSkipTest, UndefinedSectionSendsOneLineAndWritesNothing) {
  struct Case {
    Value id, kind;
    const char* line;
  };
  // Id and type appear in the line as the record holds them: 99 gives "99" and 99.0 gives "99.0".
  // The section text starts with 99 in both cases, so the number in the line comes from the kind
  // field.
  for (const Case& c :
       {Case{7, 99, "Beam_7, 截面类型99未定义"}, Case{"B7", 99.0, "Beam_B7, 截面类型99.0未定义"}}) {
    SCOPED_TRACE(c.line);
    const std::size_t before = file.size();
    MessageLog log;
    const Elements result =
        CreateBeam(file, beamRecord({.id = c.id, .section = "99,300,600", .kind = c.kind}), kStdFlr,
                   {{"J1", connected(2, "J1", 0, 0, 2500, 4330)}});
    EXPECT_TRUE(result.empty());
    EXPECT_EQ(log.lines, std::vector<std::string>{c.line});
    EXPECT_EQ(file.size(), before);
  }
}

// ------------------------------------------------------------ errors

struct ErrorCase {
  const char* name;
  Record beam;
  JointBeams joints;
  // A reference because std::type_info cannot be copied. The objects that typeid yields live until
  // the program ends, so it cannot dangle.
  const std::type_info& type;
  std::vector<std::string> inMessage;
  // Last and defaulted, so that only the case about a bad storey has to give one.
  Record storey = kStdFlr;
};

// Takes the spec by value and sets the arc flag on that copy, so a case lists only what is special
// about its arc.
Record arcBeam(BeamSpec s) {
  s.arc = -1;
  return beamRecord(s);
}

// Keeps fields 0 to 15, which makes 16 the first missing index and the one the message must name.
Record shortRecord() {
  Record r = beamRecord({});
  r.resize(16);
  return r;
}

// Messages are matched by fragments, so their wording may change around them. The -50.0 of the
// inner face is the radius 1000 less the eccentricity 900 less half the width of 300. Plates of
// 200 on two sides take 400, which is the whole smaller depth and more than the width, so no
// hollow is left. A beam of zero length fails in the joint step when it has a neighbour and with
// "no plan length" when it has none, hence the two texts.
const ErrorCase kErrors[] = {
    {"connected beam along this one",
     beamRecord({}),
     {{"J1", connected(2, "J1", 0, 0, 5000, 0)}},
     typeid(ZeroDivisionError),
     {"beam 1: at joint J1 with beam 2", "lies along this beam"}},
    {"connected beam along this one, eccentric",
     beamRecord({.ecc = 50}),
     {{"J2", connected(2, "J2", 10000, 0, 4000, 0)}},
     typeid(ZeroDivisionError),
     {"beam 1: at joint J2 with beam 2", "lies along this beam"}},
    {"zero length with a connected beam",
     beamRecord({.x2 = 0}),
     {{"J1", connected(2, "J1", 0, 0, 0, 5000)}},
     typeid(GeometryError),
     {"beam 1: at joint J1 with beam 2", "zero length", "(0.0, 0.0)"}},
    {"zero length",
     beamRecord({.x1 = 400, .y1 = 300, .x2 = 400, .y2 = 300}),
     {},
     typeid(GeometryError),
     {"beam 1", "no plan length", "(400.0, 300.0)"}},
    {"zero length, sloping",
     beamRecord({.x2 = 0, .hdiff2 = 300}),
     {},
     typeid(GeometryError),
     {"beam 1", "no plan length"}},
    {"connected beam of zero length",
     beamRecord({}),
     {{"J1", connected(2, "J1", 0, 0, 0, 0)}},
     typeid(GeometryError),
     {"beam 1: at joint J1 with beam 2", "beam 2 has zero length"}},
    {"joint of neither end",
     beamRecord({}),
     {{"J7", connected(2, "J7", 0, 0, 0, 5000)}},
     typeid(ValueError),
     {"beam 1: at joint J7 with beam 2", "neither end", "(J1, J2)"}},
    {"connected beam without width",
     beamRecord({}),
     {{"J1", beamRecord({.id = 2, .x2 = 0, .y2 = 5000, .section = "1,wide,600"})}},
     typeid(ValueError),
     {"beam 1: at joint J1 with beam 2", "beam 2: field 9 (sectionString)", "\"wide\""}},
    {"short record",
     shortRecord(),
     {},
     typeid(IndexError),
     {"beam 1: field 16 (arcFlag): missing"}},
    {"text coordinate",
     beamRecord({.x2 = "10000"}),
     {},
     typeid(TypeError),
     {"beam 1: field 7 (x2)"}},
    {"arc starting at its centre",
     arcBeam({.x0 = 0, .y0 = 0}),
     {},
     typeid(GeometryError),
     {"beam 1", "radius is 0"}},
    {"arc whose inner face reaches the centre",
     arcBeam({.ecc = -900, .x1 = 1000, .x2 = 0, .y2 = 1000}),
     {},
     typeid(GeometryError),
     {"beam 1", "inner face lies -50.0 from the arc centre"}},
    {"arc without sweep",
     arcBeam({.x1 = 1000, .y1 = 0, .x2 = 1000, .y2 = 0}),
     {},
     typeid(GeometryError),
     {"beam 1", "no sweep"}},
    {"arc of an undefined section",
     arcBeam({.x1 = 1000, .x2 = 0, .y2 = 1000, .section = "99,3,4", .kind = 99}),
     {},
     typeid(IndexError),
     {"beam 1", "undefined section type 99"}},
    {"type 21 without end height",
     beamRecord({.section = "21,300,600", .kind = 21}),
     {},
     typeid(IndexError),
     {"beam 1: field 9 (sectionString) \"21,300,600\": missing field 3"}},
    {"type 21 of zero width",
     beamRecord({.section = "21,0,600,400", .kind = 21}),
     {},
     typeid(ValueError),
     {"beam 1", "must be positive"}},
    {"type 23 without side plates",
     beamRecord({.section = "23,300,600,400,20", .kind = 23}),
     {},
     typeid(IndexError),
     {"beam 1", "missing field 5"}},
    {"type 23 plates filling it",
     beamRecord({.section = "23,300,600,400,200,20", .kind = 23}),
     {},
     typeid(ValueError),
     {"beam 1", "leave a hollow"}},
    {"storey without height",
     beamRecord({}),
     {},
     typeid(IndexError),
     {"beam 1: standard floor: field 1 (height): missing"},
     Record{1}},
};

class BeamErrorTest : public IfcFileTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(BeamErrorTest, FailsNamingBeamAndJointBeforeWriting) {
  const ErrorCase& c = GetParam();
  const std::size_t before = file.size();
  MessageLog log;
  // Only Error and its subclasses are caught here; another exception leaves the test body and
  // GoogleTest reports it as a failure. FAIL returns at once, so the checks after the handler run
  // only when something was thrown.
  try {
    CreateBeam(file, c.beam, c.storey, c.joints);
    FAIL() << "no error";
  } catch (const Error& e) {
    // typeid of the caught reference gives the dynamic type, so the match is exact: a class
    // derived from the expected one does not pass.
    EXPECT_EQ(typeid(e), c.type) << e.what();
    for (const std::string& part : c.inMessage)
      EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
  }
  // Reading and checking must be finished before the first entity is created; an error raised
  // halfway would leave part of a beam in the file.
  EXPECT_EQ(file.size(), before);
  EXPECT_TRUE(log.lines.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BeamErrorTest, ::testing::ValuesIn(kErrors), ByName());

// Called directly, the joint step refuses an in-line beam that adjustBeam passes over.
TEST(AdjustOneJt, InLineBeamDividesByZero) {
  const Record beam = beamRecord({});
  const Record b = connected(2, "J2", 10000, 0, 20000, 0);
  const Value jt = "J2";
  // Both direction vectors are (10000, 0, 0), so the two centre lines are parallel and have no
  // crossing point to move the end to. The caller has to sort out such a pair beforehand.
  EXPECT_THROW(adjustOneJt({.startJoint = beam[3],
                            .p1 = {0, 0, 0},
                            .p2 = {10000, 0, 0},
                            .v0 = {10000, 0, 0},
                            .w0 = 300,
                            .jt = jt,
                            .b = b,
                            .bStartJoint = b[3],
                            .w = 400,
                            .v1 = {10000, 0, 0},
                            .ecc = 0}),
               ZeroDivisionError);
}

}  // namespace
}  // namespace structifc::testing
