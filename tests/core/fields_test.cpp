#include "core/fields.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/errors.hpp"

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
  const Record beam{0, 7, "x", 5, std::nan("")};
  const Fields f(beam, "beam");
  EXPECT_EQ(f.label(), "beam 7");
  EXPECT_EQ(f.number(0, "joint"), 0.0);
  EXPECT_EQ(messageOf<TypeError>([&] { f.number(2, "offset"); }),
            "beam 7: field 2 (offset): expected a number, got text x");
  EXPECT_EQ(messageOf<TypeError>([&] { f.text(3, "section string"); }),
            "beam 7: field 3 (section string): expected text, got integer 5");
  EXPECT_EQ(messageOf<ValueError>([&] { f.number(4, "rotation"); }),
            "beam 7: field 4 (rotation): not a finite number");
  EXPECT_EQ(messageOf<IndexError>([&] { f.at(9, "material"); }),
            "beam 7: field 9 (material): missing, the record has 5 fields");
  EXPECT_EQ(Fields(Record{1}, "wall").label(), "wall");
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
