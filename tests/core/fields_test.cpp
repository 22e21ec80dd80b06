#include "core/fields.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/errors.hpp"
#include "core/record_tables.hpp"

namespace structifc {
namespace {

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
  EXPECT_EQ(Fields(Record{1}, tables::wall).label(), "wall");
}

TEST(Fields, ASectionStringMustStartWithTheSectionType) {
  struct Case {
    Value section, type;
    const char* message;  // empty: accepted
  };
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
        e.within("beam 7");
        throw;
      }
    } catch (Error& e) {
      e.within("beam 7");  // a level that repeats the one below it adds nothing
      e.within("F1");
      throw;
    }
  } catch (const GeometryError& e) {  // the type survives the rethrows
    EXPECT_STREQ(e.what(), "F1: beam 7: field 5 (x1): expected a number");
    EXPECT_STREQ(e.detail(), "field 5 (x1): expected a number");
    EXPECT_EQ(e.context(), (std::vector<std::string>{"F1", "beam 7"}));
  }
}

TEST(SplitSection, KeepsEmptyFields) {
  EXPECT_EQ(splitSection("1,300,600"), (std::vector<std::string>{"1", "300", "600"}));
  EXPECT_EQ(splitSection("2,,5,"), (std::vector<std::string>{"2", "", "5", ""}));
  EXPECT_EQ(splitSection(""), (std::vector<std::string>{""}));
}

TEST(SectionField, NumbersMissingFieldsAndBadText) {
  const auto p = splitSection("1, 300 ,abc");
  EXPECT_EQ(sectionField(p, 1, "1, 300 ,abc"), 300.0);
  EXPECT_EQ(messageOf<IndexError>([&] { sectionField(p, 3, "1, 300 ,abc"); }),
            "section \"1, 300 ,abc\": missing field 3");
  EXPECT_EQ(messageOf<ValueError>([&] { sectionField(p, 2, "1, 300 ,abc"); }),
            "section \"1, 300 ,abc\": field 2 \"abc\" is not a number");
}

}  // namespace
}  // namespace structifc
