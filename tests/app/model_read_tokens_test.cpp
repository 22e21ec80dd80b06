// The token readers of the read ahead against simdjson's parser, which reads the same text
// when the read ahead leaves it: a token taken must be the value simdjson makes of it, and
// text simdjson refuses must never be taken.

#include "export/model_read_tokens.hpp"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>

namespace structifc {
namespace {

using tokens::Got;

// The token as the only element of a list, parsed by simdjson's DOM parser.
simdjson::simdjson_result<simdjson::dom::element> parsed(simdjson::dom::parser& parser,
                                                         const std::string& token) {
  return parser.parse("[" + token + "]");
}

// `token` read by `read` from a text that goes on with a closing bracket, as a field does,
// checked against simdjson: Taken only where simdjson makes that same value, Broken only
// where simdjson refuses the text. Returns what the reader made of it.
template <typename Read>
Got checkAgainstSimdjson(const std::string& token, Read read) {
  const std::string text = token + "]";
  const simdjson::padded_string padded(text);
  const char* p = padded.data();
  Value value;
  const Got got = read(p, padded.data() + padded.size(), value);
  simdjson::dom::parser parser;
  simdjson::dom::element list;
  const bool valid = parsed(parser, token).get(list) == simdjson::SUCCESS &&
                     simdjson::dom::array(list).size() == 1;
  if (got == Got::Broken) {
    EXPECT_FALSE(valid) << token << ": simdjson reads what the reader calls broken";
    return got;
  }
  if (got == Got::Other) {
    return got;
  }
  EXPECT_TRUE(valid) << token << ": taken, but simdjson refuses it";
  if (!valid) return got;
  EXPECT_EQ(p, padded.data() + token.size()) << token << ": not left past the token";
  const simdjson::dom::element e = simdjson::dom::array(list).at(0);
  switch (e.type()) {
    case simdjson::dom::element_type::INT64:
      EXPECT_TRUE(value.is_int()) << token;
      if (value.is_int()) {
        EXPECT_EQ(value.as_int(), std::int64_t(e)) << token;
      }
      break;
    case simdjson::dom::element_type::DOUBLE:
      EXPECT_TRUE(value.is_real()) << token;
      // Bits, so that -0.0 and 0.0 are told apart.
      if (value.is_real()) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(value.as_real()),
                  std::bit_cast<std::uint64_t>(double(e)))
            << token;
      }
      break;
    case simdjson::dom::element_type::STRING:
      EXPECT_TRUE(value.is_text()) << token;
      if (value.is_text()) {
        EXPECT_EQ(value.as_text(), std::string_view(e)) << token;
      }
      break;
    case simdjson::dom::element_type::BOOL:
      EXPECT_TRUE(value.is_bool() && value.as_bool() == bool(e)) << token;
      break;
    case simdjson::dom::element_type::NULL_VALUE: EXPECT_TRUE(value.is_none()) << token; break;
    default: ADD_FAILURE() << token << ": taken as a scalar, but simdjson reads " << e;
  }
  return got;
}

Got number(const std::string& token) {
  return checkAgainstSimdjson(token, [](const char*& p, const char* end, Value& v) {
    return tokens::readNumber(p, end, v);
  });
}

Got string(const std::string& token) {
  return checkAgainstSimdjson(token, [](const char*& p, const char* end, Value& v) {
    std::string_view s;
    const Got got = tokens::readString(p, end, s);
    if (got == Got::Taken) v = s;
    return got;
  });
}

Got literal(const std::string& token) {
  return checkAgainstSimdjson(token, [](const char*& p, const char* end, Value& v) {
    return tokens::readLiteral(p, end, v);
  });
}

struct Case {
  const char* token;
  Got got;
};

TEST(ReadTokens, NumbersAsSimdjsonMakesThem) {
  const Case cases[] = {
      {"0", Got::Taken},
      {"-0", Got::Taken},  // an integer 0 to simdjson, as to the full read
      {"7", Got::Taken},
      {"1234567", Got::Taken},
      {"12345678", Got::Taken},  // eight digits: past the eight read at once
      {"-98765432101", Got::Taken},
      {"9223372036854775807", Got::Taken},
      {"-9223372036854775808", Got::Taken},
      {"9223372036854775808", Got::Other},  // only an unsigned integer holds it
      {"18446744073709551615", Got::Other},
      {"18446744073709551616", Got::Broken},
      {"-9223372036854775809", Got::Broken},
      {"123456789012345678901", Got::Broken},
      {"0.5", Got::Taken},
      {"-0.0", Got::Taken},
      {"6000.25", Got::Taken},
      {"1e3", Got::Taken},
      {"1E+3", Got::Taken},
      {"2.5e-3", Got::Taken},
      {"0.1000000000000000055511151231257827", Got::Taken},
      // Beyond a double: simdjson refuses an overflow and makes 0 of an underflow.
      {"1e999", Got::Other},
      {"1e-400", Got::Other},
      {"01", Got::Broken},
      {"-", Got::Broken},
      {"1.", Got::Broken},
      {".5", Got::Broken},
      {"1e", Got::Broken},
      {"1e+", Got::Broken},
      {"+1", Got::Broken},
      {"1x", Got::Broken},
      {"12a4", Got::Broken},
      {"1.5.5", Got::Broken},
      {"0x10", Got::Broken},
  };
  for (const Case& c : cases) EXPECT_EQ(number(c.token), c.got) << c.token;
}

TEST(ReadTokens, GeneratedNumbersNeverDisagreeWithSimdjson) {
  // Digits, signs, points and exponents in any order: whatever the reader takes, simdjson
  // makes the same of it, and whatever simdjson refuses, the reader does not take.
  std::mt19937 random(7);
  const std::string pieces[] = {"0", "1", "9", "5", "-", ".", "e", "E", "+", "00", "123456789"};
  int taken = 0;
  for (int k = 0; k < 20000; ++k) {
    std::string token = random() % 2 ? "-" : "";
    for (int n = 1 + static_cast<int>(random() % 6); n > 0; --n)
      token += pieces[random() % std::size(pieces)];
    taken += number(token) == Got::Taken;
  }
  EXPECT_GT(taken, 1000);  // the cases cover numbers taken, not only refused
}

TEST(ReadTokens, StringsAsWrittenOrLeftToTheFullRead) {
  const Case cases[] = {
      {R"("")", Got::Taken},
      {R"("1,300,600")", Got::Taken},
      {R"("a section string longer than eight bytes")", Got::Taken},
      {"\"Tr\xc3\xa4ger\"", Got::Taken},  // UTF-8
      {"\"\xe6\xa2\x81\"", Got::Taken},   // UTF-8 of three bytes
      {"\"ab\xc3\"", Got::Broken},        // cut short
      {"\"abcdefgh\xff\"", Got::Broken},  // no UTF-8, past the first eight
      {"\"tab\there\"", Got::Broken},     // a control character
      {R"("a\"b")", Got::Other},          // escapes are the full parser's
      {R"("\u0041")", Got::Other},
      {R"("abcdefghij\n")", Got::Other},
      {R"("\x")", Got::Broken},
      {R"("\u00g1")", Got::Broken},
      {R"("unterminated)", Got::Broken},
  };
  for (const Case& c : cases) EXPECT_EQ(string(c.token), c.got) << c.token;
}

TEST(ReadTokens, Literals) {
  const Case cases[] = {{"true", Got::Taken},   {"false", Got::Taken},  {"null", Got::Taken},
                        {"nul", Got::Broken},   {"nulls", Got::Broken}, {"True", Got::Broken},
                        {"falsey", Got::Broken}};
  for (const Case& c : cases) EXPECT_EQ(literal(c.token), c.got) << c.token;
}

TEST(ReadTokens, SkipValueFindsTheEndOfAValueItDoesNotRead) {
  const std::string cases[] = {R"({"a": [1, "]}", {"b": "\"]"}]})", R"([[], [[]], "[", 5])",
                               R"("a \" b")", "-12.5e3", "null"};
  for (const std::string& value : cases) {
    const std::string text = value + ", 1]";
    const char* p = text.data();
    ASSERT_TRUE(tokens::skipValue(p, text.data() + text.size())) << value;
    EXPECT_EQ(std::string_view(text.data(), static_cast<std::size_t>(p - text.data())), value);
  }
  for (const std::string cut : {R"([1, "a])", R"({"a": [1})", R"("abc)"}) {
    const char* p = cut.data();
    EXPECT_FALSE(tokens::skipValue(p, cut.data() + cut.size())) << cut;
  }
}

}  // namespace
}  // namespace structifc
