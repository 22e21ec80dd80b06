/*
 * Pins down how a Value prints, compares, converts and is copied, and how text is parsed into
 * numbers. Errors are checked by type and by part of their message, so rewording a message in the
 * library can break these tests. Real numbers are compared by value in most places, which treats
 * 0.0 and -0.0 as equal; the test of plain integers compares bits instead. The copy tests destroy,
 * move or reassign one holder and then read another, on one thread and on several.
 */
#include "core/value.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/errors.hpp"

namespace structifc {
namespace {

// Checks the exception's type and that its message contains `part`.
#define EXPECT_THROW_MSG(stmt, type, part)                                                       \
  do {                                                                                           \
    try {                                                                                        \
      stmt;                                                                                      \
      ADD_FAILURE() << "no exception from " #stmt;                                               \
    } catch (const type& e) {                                                                    \
      EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << "message: " << e.what(); \
    }                                                                                            \
  } while (0)

TEST(ValueText, NumbersTextAndLists) {
  struct Case {
    Value v;
    const char* text;
  };
  // The cases sit on both sides of each change of notation: 9999999999999998.0 stays positional
  // while 1e16 gets an exponent, and 0.0001 stays positional while 1e-05 does not. The integer
  // 9007199254740993 is 2^53 + 1, which no double holds, so it would print wrongly if it passed
  // through one.
  const Case cases[] = {
      {6000.0, "6000.0"},
      {-150.0, "-150.0"},
      {0.1, "0.1"},
      {1.5, "1.5"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e-05, "1e-05"},
      {0.0001, "0.0001"},
      {1.2345e-7, "1.2345e-07"},
      {1e100, "1e+100"},
      {1.0 / 3.0, "0.3333333333333333"},
      {123456.789, "123456.789"},
      {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
      {12, "12"},
      {-7, "-7"},
      {std::int64_t{9007199254740993}, "9007199254740993"},
      {"abc", "abc"},
      {"", ""},
      {true, "True"},
      {false, "False"},
      {Value(), "None"},
      {Value::List{1, 2.5, "x"}, "[1, 2.5, 'x']"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(c.v), c.text);
}

TEST(ValueText, RealsReadBackToTheSameDouble) {
  // Includes the smallest subnormal and the largest finite double, where a text with too few
  // digits would read back as another number.
  for (double d : {0.1, 2.0 / 3.0, 1e-300, 5e-324, 1.7976931348623157e308, 299792458.0, -1e-5})
    EXPECT_EQ(std::strtod(text(d).c_str(), nullptr), d) << text(d);
}

TEST(ValueEquality, NumericAcrossIntegerAndReal) {
  EXPECT_EQ(Value(1), Value(1.0));
  EXPECT_EQ(Value(-3.0), Value(-3));
  EXPECT_NE(Value(1), Value(1.5));
  EXPECT_NE(Value("1"), Value(1));
  EXPECT_EQ(Value("a"), Value(std::string("a")));
  // A bool is a kind of its own and does not equal the integer 1, although integers and reals
  // compare by value.
  EXPECT_NE(Value(true), Value(1));
  EXPECT_EQ(Value(), Value(nullptr));
  // Lists compare item by item under the same numeric rule, and a shorter list does not equal a
  // longer one that starts with it.
  EXPECT_EQ(Value(Value::List{1, 2}), Value(Value::List{1.0, 2.0}));
  EXPECT_NE(Value(Value::List{1, 2}), Value(Value::List{1, 2, 3}));
}

TEST(ValueAccess, KindsAndWrongKindErrors) {
  const Value i = 4;
  EXPECT_TRUE(i.is_int());
  EXPECT_TRUE(i.is_number());
  EXPECT_EQ(i.as_real(), 4.0);
  EXPECT_THROW_MSG(i.as_text(), TypeError, "expected text, got integer 4");
  EXPECT_THROW_MSG(Value("x").as_real(), TypeError, "expected a number, got text x");
  // A real is not cut down to an integer on access, while as_real above accepts an integer.
  EXPECT_THROW_MSG(Value(2.5).as_int(), TypeError, "got real 2.5");
  EXPECT_THROW_MSG(Value().as_list(), TypeError, "got None");
  EXPECT_THROW_MSG(Value(1).as_bool(), TypeError, "expected a bool");
}

TEST(ValueAccess, IndexErrorsNameTheIndexAndTheSize) {
  const Record r{1, "two", 3.0};
  EXPECT_EQ(at(r, 1), Value("two"));
  EXPECT_THROW_MSG(at(r, 3), IndexError, "field 3 missing: the record has 3 fields");
  EXPECT_THROW_MSG(at(Record{}, 0), IndexError, "has 0 fields");
  const Value l = Value::List{10, 20};
  EXPECT_EQ(l.size(), 2u);
  EXPECT_EQ(l[1], Value(20));
  EXPECT_THROW_MSG(l[2], IndexError, "index 2 out of range for a list of 2");
  // Indexing something that is no list is a wrong kind, not a wrong index, hence TypeError even
  // for index 0.
  EXPECT_THROW(Value(5)[0], TypeError);
}

// Text and lists are shared between copies: each copy must keep its own reading, whatever
// happens to the others, and the last one frees the body.
TEST(ValueCopies, OutliveTheOriginalAndSurviveReassignment) {
  const std::string longText(100, 'x');  // beyond any in-place string form
  auto original = std::make_unique<Value>(Value::List{longText, Value::List{1, "two"}, 3.5});
  Value copy = *original;
  Value moved = Value(*original);
  // The first holder goes before any copy is read, so the reads below fail if a copy merely
  // pointed into it.
  original.reset();
  EXPECT_EQ(copy[0].as_text(), longText);
  EXPECT_EQ(text(moved), "['" + longText + "', [1, 'two'], 3.5]");
  copy = copy;  // self-assignment keeps the value
  EXPECT_EQ(copy[1][1].as_text(), "two");
  Value target = "old";
  target = std::move(moved);
  EXPECT_TRUE(moved.is_none());
  EXPECT_EQ(target, copy);
  // Until here target and copy hold equal lists that came from one original; giving target a
  // number must leave copy's list intact.
  target = 7;
  EXPECT_EQ(copy[1][1].as_text(), "two");
  Record record(3, copy[0]);
  record.resize(40, copy[1]);  // reallocation moves the values
  // Item 39 was filled from copy[1], the list [1, 'two'], and item 2 was there before the resize.
  EXPECT_EQ(record[39][0], Value(1));
  EXPECT_EQ(record[2].as_text(), longText);
}

// Four threads copy and drop the same list and its inner list 100000 times each, so an update lost
// between threads could free a body still in use.
TEST(ValueCopies, MadeAndDroppedOnSeveralThreadsAtOnce) {
  const Value shared = Value::List{"section 1,300,600", Value::List{"G2", "G3"}};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int k = 0; k < 100000; ++k) {
        const Value copy = shared;
        const Value inner = copy[1];
        if (inner.size() != 2) std::abort();
      }
    });
  for (std::thread& t : threads) t.join();
  // Read after the joins: the original must still be whole once the other holders are gone.
  EXPECT_EQ(text(shared), "['section 1,300,600', ['G2', 'G3']]");
}

TEST(ParseNumber, AcceptsWhatAFloatParseAccepts) {
  struct Case {
    const char* text;
    double value;
  };
  // Surrounding blanks are accepted, and a number too small for a double, 1e-400, becomes zero,
  // whereas one too large is refused in the rejection test below.
  const Case cases[] = {
      {"12", 12.0},    {" 12.5 ", 12.5}, {"\t-3\n", -3.0}, {"+4", 4.0},
      {"1e3", 1000.0}, {"1E-3", 0.001},  {".5", 0.5},      {"5.", 5.0},
      {"-0", -0.0},    {"007", 7.0},     {"1e-400", 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(parseNumber(c.text), c.value) << c.text;
}

// Plain integers of every width up to 17 digits, signed or not, zero-led or not: bit for bit
// the double a float parse gives (the sign of zero included).
TEST(ParseNumber, PlainIntegersAreTheDoubleAFloatParseGives) {
  // The long entries go past 2^53, where not every integer has a double and the result must be
  // rounded: 9007199254740993 lies midway between two doubles and becomes 9007199254740992.
  std::vector<std::string> texts{"0",
                                 "-0",
                                 "00",
                                 "-000",
                                 "9",
                                 "-9",
                                 "999999999999999",
                                 "-999999999999999",
                                 "9007199254740993",
                                 "12345678901234567"};
  std::string digits;
  for (int width = 1; width <= 17; ++width) {
    // Adds one digit per width, giving 7, 74, 741, 7418 and so on, each tried with and without a
    // minus.
    digits += static_cast<char>('0' + (width * 7) % 10);
    texts.push_back(digits);
    texts.push_back("-" + digits);
  }
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    // Comparing bits tells -0 from 0, which == on doubles would not.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(parseNumber(t)),
              std::bit_cast<std::uint64_t>(std::strtod(t.c_str(), nullptr)));
  }
  EXPECT_THROW(parseNumber("-"), ValueError);
  EXPECT_THROW(parseNumber("12-"), ValueError);
}

TEST(ParseNumber, RejectsEverythingElseWithTheText) {
  for (const char* bad :
       {"",   "   ", "abc", "12abc", "1,5", "1 2",  "--1",      "+-1",   "++1",  "1e",
        "e5", ".",   "nan", "NaN",   "inf", "-inf", "infinity", "1e400", "0x10", "\xe5\x85\xab"}) {
    // The message must quote the input unchanged, so even an empty text shows up as a pair of
    // quotes.
    EXPECT_THROW_MSG(parseNumber(bad), ValueError, std::string("\"") + bad + "\"");
  }
}

TEST(ToNumber, NumbersAsTheyAreTextParsedOthersTypeError) {
  EXPECT_EQ(toNumber(3), 3.0);
  EXPECT_EQ(toNumber(2.5), 2.5);
  EXPECT_EQ(toNumber(" 300 "), 300.0);
  EXPECT_THROW(toNumber("3 00"), ValueError);
  // A bool is refused rather than counted as 1 or 0.
  EXPECT_THROW_MSG(toNumber(true), TypeError, "got bool True");
  EXPECT_THROW_MSG(toNumber(Value()), TypeError, "got None");
  EXPECT_THROW(toNumber(Value::List{1}), TypeError);
}

TEST(Errors, EveryKindIsAnErrorAndARuntimeError) {
  // Taking an Error reference and binding it to std::runtime_error makes both base classes a
  // condition for compiling; the run then checks that the message arrives unaltered.
  auto check = [](const Error& e) {
    const std::runtime_error& r = e;
    EXPECT_STREQ(r.what(), "what and where");
  };
  check(IndexError("what and where"));
  check(ValueError("what and where"));
  check(TypeError("what and where"));
  check(ZeroDivisionError("what and where"));
  check(GeometryError("what and where"));
  check(SchemaError("what and where"));
}

}  // namespace
}  // namespace structifc
