/*
 * Checks how positional beam and secondary-beam records are decoded into typed records, and how
 * the builders then accept, skip or refuse them. Records come from beamRecord and subBeamRecord,
 * whose defaults decode without error, so a case names just the fields it is about. The first
 * tests give decodeBeam and decodeSubBeam good, damaged and successive records and compare fields,
 * exception types and messages. The later tests work on the fixture's IFC file: CreateBeam and
 * CreateSubBeam take the raw record, while buildBeam and buildSubBeam take the decoded one and
 * return elements or a skip reason.
 */
#include "members/beams/beam_record.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "beam_records.hpp"
#include "core/errors.hpp"
#include "core/floor_record.hpp"
#include "members/beams/beam.hpp"
#include "members/beams/sub_beam_record.hpp"

namespace structifc::testing {
namespace {

TEST(DecodeBeam, ReadsEveryFieldKeepingTheWrittenForms) {
  const BeamRecord b = decodeBeam(beamRecord({.id = "B7",
                                              .ecc = 50,
                                              .jt1 = 3,
                                              .x1 = 1,
                                              .y1 = 2,
                                              .x2 = 3,
                                              .y2 = 4,
                                              .section = "1,300,600",
                                              .mat = 10,
                                              .hdiff1 = -150,
                                              .hdiff2 = 0.0,
                                              .zdiff1 = 20,
                                              .zdiff2 = 2950}));
  EXPECT_EQ(b.id, Value("B7"));
  EXPECT_EQ(b.eccentricity, 50.0);
  EXPECT_EQ(b.joint1, Value(3));
  EXPECT_EQ(b.joint2, Value("J2"));
  // The inner parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ((std::vector<double>{b.x1, b.y1, b.x2, b.y2}), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(b.sectionParts, (std::vector<std::string>{"1", "300", "600"}));
  EXPECT_EQ(b.material, Value(10));
  EXPECT_EQ(b.kind, 1.0);
  EXPECT_EQ(b.hDiff1.value, -150.0);
  // The text form matters in descriptions: 0.0 stays a real, 2950 an integer.
  EXPECT_EQ(text(b.hDiff2.written), "0.0");
  EXPECT_EQ(text(b.zDiff2.written), "2950");
  EXPECT_FALSE(b.arc);
}

TEST(DecodeBeam, ReadsTheArcCentreOfArcBeamsOnly) {
  Record straight = beamRecord({});
  straight.resize(17);  // no centre: a straight beam needs none
  EXPECT_FALSE(decodeBeam(straight).arc);

  // A negative arc field makes the decoder read the centre from fields 17 and 18.
  const BeamRecord arc = decodeBeam(beamRecord({.arc = -1, .x0 = 5000, .y0 = -3000}));
  EXPECT_TRUE(arc.arc);
  EXPECT_EQ(arc.x0, 5000.0);
  EXPECT_EQ(arc.y0, -3000.0);

  Record noCentre = beamRecord({.arc = -1});
  // A full record has 19 fields, 0 to 18. Cutting it to 18 keeps x0 at index 17 and drops just y0,
  // so the message must name field 18.
  noCentre.resize(18);
  // EXPECT_THROW compares the type alone, so the inner handler checks the text and rethrows for
  // the outer macro to see the exception.
  EXPECT_THROW(
      {
        try {
          decodeBeam(noCentre);
        } catch (const IndexError& e) {
          EXPECT_STREQ(e.what(), "beam 1: field 18 (y0): missing, the record has 18 fields");
          throw;
        }
      },
      IndexError);
}

// One record to be refused: subBeam picks the decoder, type is the exact exception class and
// message the full text. The type is held by reference because std::type_info cannot be copied;
// typeid results live until the program ends.
struct BadRecord {
  // Becomes the test's name through ByName, which turns each character other than a letter or
  // digit into an underscore. Names must still differ after that, since GoogleTest needs unique
  // ones.
  const char* name;
  Record record;
  bool subBeam;
  const std::type_info& type;
  std::string message;
};

// The two layouts number their fields differently: section and type are fields 9 and 11 of a beam
// but 10 and 12 of a secondary beam, and the messages follow the layout.
const BadRecord kBadRecords[] = {
    {"text coordinate", beamRecord({.id = 7, .x1 = "abc"}), false, typeid(TypeError),
     "beam 7: field 5 (x1): expected a number, got text abc"},
    {"section of another type", beamRecord({.id = 7, .section = "2,200,400,8,13", .kind = 1}),
     false, typeid(ValueError),
     "beam 7: field 9 (sectionString): \"2,200,400,8,13\" starts with \"2\", not the sectionType 1 "
     "of field 11 (sectionType)"},
    {"section type as text", beamRecord({.id = 7, .kind = "1"}), false, typeid(TypeError),
     "beam 7: field 11 (sectionType): expected a number, got text 1"},
    {"short record", Record{0, 7, 0}, false, typeid(IndexError),
     "beam 7: field 3 (joint1): missing, the record has 3 fields"},
    {"secondary beam, section of another type",
     subBeamRecord(4, 0, 0, 0, 6000, 0, 0, "1,250,500", 2), true, typeid(ValueError),
     "secondary beam 4: field 10 (sectionString): \"1,250,500\" starts with \"1\", not the "
     "sectionType 2 of field 12 (sectionType)"},
    {"secondary beam, text offset", subBeamRecord(4, 0, 0, 0, 6000, 0, 0), true, typeid(TypeError),
     ""},
};

class BadRecordTest : public ::testing::TestWithParam<BadRecord> {};

TEST_P(BadRecordTest, IsRefusedNamingTheMemberAndTheField) {
  const BadRecord& c = GetParam();
  // Copied because the parameter is const and one case changes its record below.
  Record record = c.record;
  std::string expected = c.message;
  if (expected.empty()) {  // a text where the secondary beam's hDiff2 stands
    // subBeamRecord takes its offsets as double, so a text can be put there only after the record
    // is made.
    record[7] = "up";
    expected = "secondary beam 4: field 7 (hDiff2): expected a number, got text up";
  }
  try {
    if (c.subBeam)
      decodeSubBeam(record);
    else
      decodeBeam(record);
    FAIL() << "no error";
  } catch (const Error& e) {
    // Applied to a reference to a polymorphic class, typeid gives the type actually thrown, so a
    // class derived from the expected one would fail here too.
    EXPECT_EQ(typeid(e), c.type) << e.what();
    EXPECT_EQ(std::string(e.what()), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadRecordTest, ::testing::ValuesIn(kBadRecords), ByName());

// A beam read into a record that held another keeps nothing of that one: an arc's centre, a
// longer section's parts. The storey build reads every beam of a kind into one record.
TEST(DecodeBeam, IntoAUsedRecordGivesWhatAFreshReadGives) {
  const Record first = beamRecord({.id = "B1",
                                   .ecc = 50,
                                   .section = "2,200,400,8,13",
                                   .kind = 2,
                                   .zdiff2 = 20,
                                   .arc = -1,
                                   .x0 = 5000,
                                   .y0 = -3000});
  // hdiff1 is the real 0.0 here and the integer 0 in the first record. They are equal as numbers,
  // so just the comparison of the written text can show a leftover.
  const Record second = beamRecord({.id = 8, .section = "1,300,600", .hdiff1 = 0.0});
  BeamRecord used;
  decodeBeam(first, used);
  decodeBeam(second, used);
  const BeamRecord fresh = decodeBeam(second);
  EXPECT_EQ(used.id, fresh.id);
  EXPECT_EQ(used.eccentricity, fresh.eccentricity);
  EXPECT_EQ(used.section, fresh.section);
  EXPECT_EQ(used.sectionParts, fresh.sectionParts);
  EXPECT_EQ(used.kind, fresh.kind);
  EXPECT_EQ(text(used.hDiff1.written), text(fresh.hDiff1.written));
  EXPECT_EQ(text(used.zDiff2.written), text(fresh.zDiff2.written));
  EXPECT_EQ(used.arc, fresh.arc);
  EXPECT_EQ(used.x0, fresh.x0);
  EXPECT_EQ(used.y0, fresh.y0);

  SubBeamRecord usedSub;
  // The first section has five parts and the second three, so parts that were appended to or left
  // over would show in the comparison below.
  decodeSubBeam(subBeamRecord(4, 0, 0, 0, 6000, 0, 0, "2,200,400,8,13", 2), usedSub);
  decodeSubBeam(subBeamRecord(5, 0, 0, 0, 3000, 0, 0, "1,250,500", 1), usedSub);
  const SubBeamRecord freshSub =
      decodeSubBeam(subBeamRecord(5, 0, 0, 0, 3000, 0, 0, "1,250,500", 1));
  EXPECT_EQ(usedSub.id, freshSub.id);
  EXPECT_EQ(usedSub.section, freshSub.section);
  EXPECT_EQ(usedSub.sectionParts, freshSub.sectionParts);
  EXPECT_EQ(usedSub.x2, freshSub.x2);
  EXPECT_EQ(usedSub.kind, freshSub.kind);
}

// A beam whose section follows one that passed is checked as closely as the first, and
// gets its own parts.
TEST(DecodeBeam, EachOfConsecutiveBeamsIsCheckedAndSplitAlone) {
  // The order is part of the test. The second step repeats the text just accepted but with type 2,
  // so a check skipped for an unchanged text would miss it; a good section after each refusal
  // shows that the failure left nothing behind.
  const struct {
    const char* section;
    Value kind;
    const char* error;  // nothing: decoded
    std::vector<std::string> parts;
  } steps[] = {
      {"1,300,600", 1, nullptr, {"1", "300", "600"}},
      {"1,300,600", 2, "starts with \"1\", not the sectionType 2", {}},
      {"1,300,600", 1, nullptr, {"1", "300", "600"}},
      {"1,300,600000000", 1, "field 2 600000000 is out of range", {}},
      {"1,300,600", 1, nullptr, {"1", "300", "600"}},
      {"2,200,400,8,13", 2, nullptr, {"2", "200", "400", "8", "13"}},
      {"1,300,600", 1, nullptr, {"1", "300", "600"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.section) + " of type " + text(step.kind));
    const Record record = beamRecord({.id = 7, .section = step.section, .kind = step.kind});
    if (step.error) {
      try {
        decodeBeam(record);
        // ADD_FAILURE records the failure and carries on, where FAIL would leave the test and drop
        // the remaining steps.
        ADD_FAILURE() << "no error";
      } catch (const ValueError& e) {
        // Matches a fragment because the same text must serve both decoders, whose messages differ
        // in the member label and field numbers.
        EXPECT_NE(std::string(e.what()).find(step.error), std::string::npos) << e.what();
      }
      try {
        decodeSubBeam(subBeamRecord(4, 0, 0, 0, 6000, 0, 0, step.section, step.kind));
        ADD_FAILURE() << "no error for the secondary beam";
      } catch (const ValueError& e) {
        EXPECT_NE(std::string(e.what()).find(step.error), std::string::npos) << e.what();
      }
      continue;
    }
    EXPECT_EQ(decodeBeam(record).sectionParts, step.parts);
    EXPECT_EQ(
        decodeSubBeam(subBeamRecord(4, 0, 0, 0, 6000, 0, 0, step.section, step.kind)).sectionParts,
        step.parts);
  }
}

// The positional entry points refuse the same records before writing anything.
class MismatchedSection : public IfcFileTest {};

TEST_F(MismatchedSection, IsRefusedByTheEntryPointsToo) {
  const std::size_t before = file.size();
  // The type stays at its default 1 while the section starts with 2, which is the mismatch.
  EXPECT_THROW(CreateBeam(file, beamRecord({.section = "2,200,400,8,13"}), kStdFlr, {}),
               ValueError);
  EXPECT_THROW(
      CreateSubBeam(file, subBeamRecord(4, 0, 0, 0, 6000, 0, 0, "2,200,400,8,13"), kStdFlr),
      ValueError);
  // Compared after both calls, so an entity written by either before its refusal would change the
  // size.
  EXPECT_EQ(file.size(), before);
}

// ------------------------------------------------------------ typed operations

class TypedBeamTest : public IfcFileTest {
 protected:
  const FloorRecord floor = decodeFloor(kStdFlr);
};

TEST_F(TypedBeamTest, SkipsAreValues) {
  // One beam with its expected outcome: no skip reason means it is built, and lines is the number
  // of messages sent. Of these skips, just the undefined section sends one.
  struct Case {
    const char* name;
    Record beam;
    std::optional<SkipReason> skipped;
    std::size_t lines;
  };
  // Beam 2 leaves J1 along +y, at right angles to the default beam along +x.
  const JointBeams joints{{"J1", connected(2, "J1", 0, 0, 0, 5000)}};
  for (const Case& c :
       {Case{"built", beamRecord({}), std::nullopt, 0},
        Case{"material 10", beamRecord({.mat = 10}), SkipReason::SkippedMaterial, 0},
        Case{"placeholder", beamRecord({.section = "1,100,100"}), SkipReason::PlaceholderSection,
             0},
        Case{"undefined", beamRecord({.section = "99,300,600", .kind = 99}),
             SkipReason::UndefinedSection, 1}}) {
    SCOPED_TRACE(c.name);
    // Made anew for each case and before the build, because it collects messages only while it
    // lives.
    MessageLog log;
    const MemberOutcome out = buildBeam(file, decodeBeam(c.beam), floor, joints);
    EXPECT_EQ(out.skipped, c.skipped);
    EXPECT_EQ(out.elements.empty(), c.skipped.has_value());
    EXPECT_EQ(log.lines.size(), c.lines);
  }
}

TEST_F(TypedBeamTest, SecondaryBeamOfUndefinedSectionIsSkipped) {
  MessageLog log;
  const MemberOutcome out =
      buildSubBeam(file, decodeSubBeam(subBeamRecord(3, 0, 0, 0, 6000, 0, 0, "99,1,2", 99)), floor);
  EXPECT_EQ(out.skipped, SkipReason::UndefinedSection);
  EXPECT_TRUE(out.elements.empty());
  // The library's message calls every member of the section a beam.
  EXPECT_EQ(log.lines, std::vector<std::string>{"Beam_3, 截面类型99未定义"});
  // The same member with the default section 1,250,500 gives one element, so the skip above came
  // from the section.
  EXPECT_EQ(buildSubBeam(file, decodeSubBeam(subBeamRecord(3, 0, 0, 0, 6000, 0, 0)), floor)
                .elements.size(),
            1u);
}

// The operation puts the member in front once, however deep the fault lies.
TEST_F(TypedBeamTest, LabelsItsErrorsOnce) {
  // Decoding happens inside the try as well, so a fault from either stage is returned as text. A
  // beam that raises nothing yields "no error", which then fails the comparison.
  const auto messageOf = [&](const Record& beam, const JointBeams& joints) {
    try {
      buildBeam(file, decodeBeam(beam), floor, joints);
    } catch (const Error& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  // The default beam starts at (0, 0) with y2 = 0, so x2 = 0 puts both ends on one point.
  EXPECT_EQ(messageOf(beamRecord({.x2 = 0}), {}),
            "beam 1: no plan length, both ends at (0.0, 0.0): the sideways direction is undefined");
  // Type 21 agrees with the first part, so the mismatch check does not fire. Parts count from 0:
  // 21, 300 and 600 are 0 to 2, and 3 is the first one missing.
  EXPECT_EQ(messageOf(beamRecord({.section = "21,300,600", .kind = 21}), {}),
            "beam 1: field 9 (sectionString) \"21,300,600\": missing field 3");
  // Beam 2 runs from J2 at x = 10000 back to x = 4000 on the same axis, so the angle between the
  // two lines is 0.
  EXPECT_EQ(messageOf(beamRecord({.ecc = 50}), {{"J2", connected(2, "J2", 10000, 0, 4000, 0)}}),
            "beam 1: at joint J2 with beam 2: beam 2 lies along this beam (angle 0), the end "
            "offset divides by sin(angle) = 0");
}

}  // namespace
}  // namespace structifc::testing
