/*
 * Checks how values are read out of a model record and how bad ones are refused. A Fields pairs a
 * Record with its table, and a failed read throws an error naming the member, the field and the
 * value. The tests build records by position and compare messages through messageOf, so a change
 * of wording fails here. Section strings are covered both as a checked field of a beam and as text
 * taken apart by splitSection and sectionField.
 */
#include "core/fields.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/errors.hpp"
#include "core/record_tables.hpp"

namespace structifc {
namespace {

// Runs f and returns the text of the E it throws. An exception of another type is not caught and
// fails the test, so each use checks the type as well as the message. E is named by the caller and
// F is deduced.
template <typename E, typename F>
std::string messageOf(F f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  return "no exception";
}

TEST(Fields, MessagesNameTheMemberTheFieldAndTheValue) {
  // Position 1 is the id shown in the label, 2 holds text where a number belongs, 4 is not a
  // number, 5 is zero and 7 holds an integer where text belongs. With eight fields, position 11
  // does not exist.
  const Record column{0, 7, "x", 5, std::nan(""), 0, 0, 12};
  const Fields f(column, tables::column);
  EXPECT_EQ(f.label(), "column 7");
  EXPECT_EQ(f.number(tables::column["tag"]), 0.0);
  EXPECT_EQ(messageOf<TypeError>([&] { f.number(tables::column["eccentricityX"]); }),
            "column 7: field 2 (eccentricityX): expected a number, got text x");
  EXPECT_EQ(messageOf<TypeError>([&] { f.text(tables::column["sectionString"]); }),
            "column 7: field 7 (sectionString): expected text, got integer 12");
  EXPECT_EQ(messageOf<ValueError>([&] { f.number(tables::column["reserved4"]); }),
            "column 7: field 4 (reserved4): not a finite number");
  EXPECT_EQ(messageOf<IndexError>([&] { f.at(tables::column["materialCode"]); }),
            "column 7: field 11 (materialCode): missing, the record has 8 fields");
  EXPECT_EQ(messageOf<ValueError>([&] { f.positive(tables::column["x"]); }),
            "column 7: field 5 (x): 0 is not positive");
  // This record is too short to hold an id, so the label falls back to the table's name alone.
  EXPECT_EQ(Fields(Record{1}, tables::wall).label(), "wall");
}

// One field of each range, at the values a careless or hostile model writes: each refused
// naming the member, the field, the value and the range; the edges of each range taken.
TEST(Fields, NumbersOutsideTheirFieldsRangeAreRefused) {
  struct Case {
    const RecordTable& table;
    const FieldSpec& field;
    Value value;
    const char* message;  // empty: taken
  };
  // The smallest double above zero: a check for "greater than zero" would let it through, so only
  // the lower bound of 0.0001 refuses it.
  const Value subnormal(std::numeric_limits<double>::denorm_min());
  // 2^60, beyond the 2^53 up to which a double holds every integer. The message must still show
  // all its digits, as written in the model.
  const Value beyond53(std::int64_t{1} << 60);
  // Ranges include their ends: -1e7 and 1e-4 are taken. For the cantilever slab's length and the
  // slab's thicknessCode, 0 is a value of its own beside the range, so 0 passes while -5 does not.
  const Case cases[] = {
      {tables::beam, tables::beam["x1"], 1e300,
       "beam 7: field 5 (x1): 1e+300 is out of range: expected -1e7 to 1e7"},
      {tables::beam, tables::beam["x1"], beyond53,
       "beam 7: field 5 (x1): 1152921504606846976 is out of range: expected -1e7 to 1e7"},
      {tables::beam, tables::beam["x1"], -1e7, ""},
      {tables::beam, tables::beam["eccentricity"], -1e300,
       "beam 7: field 2 (eccentricity): -1e+300 is out of range: expected -1e7 to 1e7"},
      {tables::beam, tables::beam["sectionType"], 1.5,
       "beam 7: field 11 (sectionType): 1.5 is out of range: expected a whole number from 0 to "
       "1e6"},
      {tables::beam, tables::beam["sectionType"], -1,
       "beam 7: field 11 (sectionType): -1 is out of range: expected a whole number from 0 to "
       "1e6"},
      {tables::wall, tables::wall["width"], 0,
       "wall 7: field 10 (width): 0 is out of range: expected 0.0001 to 1e5"},
      {tables::wall, tables::wall["width"], subnormal,
       "wall 7: field 10 (width): 5e-324 is out of range: expected 0.0001 to 1e5"},
      {tables::wall, tables::wall["width"], 1e-300,
       "wall 7: field 10 (width): 1e-300 is out of range: expected 0.0001 to 1e5"},
      {tables::wall, tables::wall["width"], 1e-4, ""},
      {tables::column, tables::column["rotation"], 361,
       "column 7: field 8 (rotation): 361 is out of range: expected -360 to 360"},
      {tables::cantiSlab, tables::cantiSlab["length"], 0, ""},
      {tables::cantiSlab, tables::cantiSlab["length"], -5,
       "cantilever slab 7: field 5 (length): -5 is out of range: expected 0, or 0.0001 to 1e7"},
      {tables::slab, tables::slab["thicknessCode"], 9999, ""},
      {tables::slab, tables::slab["thicknessCode"], 1e12,
       "slab 7: field 4 (thicknessCode): 1000000000000.0 is out of range: expected 0, or 0.0001 to "
       "1e5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field.name) + " " + text(c.value));
    // The record is sized from the table and filled with zeros. The id is set to 7, which gives
    // the "beam 7" of the messages, and then the one value under test is put in.
    Record r(c.table.fields.size(), Value(0));
    r[c.table.idField->index] = 7;
    r[c.field.index] = c.value;
    const Fields f(r, c.table);
    // An empty message means the value is taken, and it must then come back unchanged, not clamped
    // to the range.
    if (*c.message)
      EXPECT_EQ(messageOf<ValueError>([&] { f.number(c.field); }), c.message);
    else
      EXPECT_EQ(f.number(c.field), c.value.as_real());
  }
}

// A material code is an identifier: text passes, a number keeps to the code range (1e300 is
// no integer the property could hold, 1e12 none another reader could).
TEST(Fields, AMaterialCodeNumberIsAWholeCode) {
  // Unlike number(), identifier() returns the Value itself, so "C30" stays text and an integer
  // code stays an integer.
  const FieldSpec& code = tables::beam["materialCode"];
  for (const Value& v : {Value(1e300), Value(1e12), Value(2.5), Value(-3)}) {
    Record r(19, Value(0));
    r[1] = 7;
    r[code.index] = v;
    EXPECT_EQ(messageOf<ValueError>([&] { Fields(r, tables::beam).identifier(code); }),
              "beam 7: field 10 (materialCode): " + text(v) +
                  " is out of range: expected a whole number from 0 to 1e6");
  }
  Record r(19, Value(0));
  r[code.index] = "C30";
  EXPECT_EQ(Fields(r, tables::beam).identifier(code), Value("C30"));
  // The upper end of the code range, 1e6, which is still accepted.
  r[code.index] = 1000000;
  EXPECT_EQ(Fields(r, tables::beam).identifier(code), Value(1000000));
}

// Every dimension of a section string, before any geometry is derived from it.
TEST(Fields, SectionDimensionsKeepToTheirRange) {
  // Each string has one bad dimension, in second or third place; 100001 is just past the upper end
  // of 1e5.
  for (const char* shape : {"1,1e-300,600", "1,300,1e300", "1,300,4.9e-324", "1,300,100001"}) {
    Record r(19, Value(0));
    r[1] = 7;
    r[9] = shape;
    // Must equal the leading 1 of the string, or the section would also break the rule on its type
    // and the message might not be about the range.
    r[11] = 1;
    const std::string what = messageOf<ValueError>([&] {
      checkedSection(Fields(r, tables::beam), tables::beam["sectionString"],
                     tables::beam["sectionType"]);
    });
    EXPECT_NE(what.find("is out of range: expected 0.0001 to 1e5"), std::string::npos) << what;
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // message begins with the member, the field and the whole string.
    EXPECT_EQ(what.rfind("beam 7: field 9 (sectionString): \"" + std::string(shape), 0), 0u)
        << what;
  }
  Record r(19, Value(0));
  // Both ends of the range at once; the string comes back as it was written.
  r[9] = "1,0.0001,100000";
  r[11] = 1;
  EXPECT_EQ(checkedSection(Fields(r, tables::beam), tables::beam["sectionString"],
                           tables::beam["sectionType"]),
            "1,0.0001,100000");
}

TEST(Fields, ASectionStringMustStartWithTheSectionType) {
  struct Case {
    Value section, type;
    const char* message;  // empty: accepted
  };
  // The start of the string is compared with the type as a number, not as text: "1.0" fits 1 and
  // "22" fits 22.0. A start that is no number, such as "rect", gets the same message as a wrong
  // one.
  const Case cases[] = {
      {"1,300,600", 1, ""},
      {"1.0,300,600", 1, ""},
      {"22,300,600,400", 22.0, ""},
      {"2,200,400,8,13", 1,
       "beam 7: field 9 (sectionString): \"2,200,400,8,13\" starts with \"2\", not the "
       "sectionType 1 of field 11 (sectionType)"},
      {"rect,300,600", 1,
       "beam 7: field 9 (sectionString): \"rect,300,600\" starts with \"rect\", not the "
       "sectionType 1 of field 11 (sectionType)"},
  };
  for (const Case& c : cases) {
    Record beam(17, Value(0));
    beam[1] = 7;
    beam[9] = c.section;
    beam[11] = c.type;
    const Fields f(beam, tables::beam);
    const auto check = [&] {
      checkedSection(f, tables::beam["sectionString"], tables::beam["sectionType"]);
    };
    if (*c.message)
      EXPECT_EQ(messageOf<ValueError>(check), c.message) << text(c.section);
    else
      EXPECT_NO_THROW(check()) << text(c.section);
  }
}

TEST(Error, EachLevelPutsItsLabelInFrontOnce) {
  try {
    try {
      try {
        throw GeometryError("field 5 (x1): expected a number");
      } catch (Error& e) {
        // The error is caught by reference and rethrown with a bare throw, so the label is added
        // to the object that travels on. Writing "throw e" would copy it as a plain Error and lose
        // the GeometryError type.
        e.within("beam 7");
        throw;
      }
    } catch (Error& e) {
      e.within("beam 7");  // a level that repeats the one below it adds nothing
      e.within("F1");
      throw;
    }
  } catch (const GeometryError& e) {  // the type survives the rethrows
    // Labels are put in front as the error moves outwards: "beam 7" first, its repeat ignored,
    // then "F1". The detail keeps the text first thrown.
    EXPECT_STREQ(e.what(), "F1: beam 7: field 5 (x1): expected a number");
    EXPECT_STREQ(e.detail(), "field 5 (x1): expected a number");
    EXPECT_EQ(e.context(), (std::vector<std::string>{"F1", "beam 7"}));
  }
}

TEST(SplitSection, KeepsEmptyFields) {
  EXPECT_EQ(splitSection("1,300,600"), (std::vector<std::string>{"1", "300", "600"}));
  // Three commas make four fields, the last one empty. Dropping the empty ones would shift "5"
  // from position 2 to 1, and a dimension would be read as another.
  EXPECT_EQ(splitSection("2,,5,"), (std::vector<std::string>{"2", "", "5", ""}));
  EXPECT_EQ(splitSection(""), (std::vector<std::string>{""}));
}

TEST(SectionField, NumbersMissingFieldsAndBadText) {
  const auto p = splitSection("1, 300 ,abc");
  // Position 0 is the section type, so 1 is the first dimension. Spaces around the number are
  // ignored.
  EXPECT_EQ(sectionField(p, 1, "1, 300 ,abc"), 300.0);
  // A position past the end is an IndexError, while a field that is there but unreadable is a
  // ValueError.
  EXPECT_EQ(messageOf<IndexError>([&] { sectionField(p, 3, "1, 300 ,abc"); }),
            "section \"1, 300 ,abc\": missing field 3");
  EXPECT_EQ(messageOf<ValueError>([&] { sectionField(p, 2, "1, 300 ,abc"); }),
            "section \"1, 300 ,abc\": field 2 \"abc\" is not a number");
}

// Read from the string itself, a field is what the split list gives, with the same messages.
TEST(SectionField, FromTheStringAsFromTheSplitList) {
  // Turns a number or an error message into one string, so both ways of reading can be compared
  // even when they fail. The exception's type is not compared, only its text.
  const auto outcome = [](const auto& read) {
    try {
      return std::to_string(read());
    } catch (const Error& e) {
      return std::string(e.what());
    }
  };
  for (const std::string section : {"1, 300 ,abc", "2,,5,", "", "7", "3,250", "4,1e3,x,9"})
    for (std::size_t i = 0; i < 5; ++i) {
      // The longest of these strings has four fields, so position 4 is missing in each and the
      // missing-field message is compared every time.
      SCOPED_TRACE(section + " field " + std::to_string(i));
      EXPECT_EQ(outcome([&] { return sectionField(section, i); }),
                outcome([&] { return sectionField(splitSection(section), i, section); }));
    }
}

}  // namespace
}  // namespace structifc
