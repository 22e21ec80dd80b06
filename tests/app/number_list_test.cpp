// Number lists: the quick answer for lists of digit pieces against reading them piece by piece.

#include "export/number_list.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace structifc {
namespace {

// Every piece between commas one digit or more.
bool digitPieces(const std::string& body) {
  if (body.empty() || body.size() > 300) return false;
  std::size_t piece = 0;
  for (const char c : body + ",") {
    if (c == ',') {
      if (piece == 0) return false;
      piece = 0;
    } else if (c >= '0' && c <= '9') {
      ++piece;
    } else {
      return false;
    }
  }
  return true;
}

TEST(PlainDigitPieces, TellsListsOfDigitPieces) {
  const std::pair<std::string, bool> cases[] = {
      {"0", true},
      {"0,6000,6000,0", true},
      {"80000,88000,88000,80000", true},  // past eight bytes
      {"12345678,1", true},               // a comma just past the first eight
      {"1234567,,1", false},              // an empty piece across the eight-byte step
      {"", false},
      {",1", false},
      {"1,", false},
      {"1,-2", false},  // a minus: read piece by piece
      {"1.5,2", false},
      {"1 ,2", false},
      {"1,2\xff", false},
      {"1/2", false},  // '/' and ':' beside the digits
      {"1:2", false},
      {std::string(300, '7'), true},
      {std::string(301, '7'), false},
  };
  for (const auto& [body, plain] : cases) {
    EXPECT_EQ(plainDigitPieces(body), plain) << body;
    if (plain) {
      EXPECT_NO_THROW(parseNumberList(body + ",")) << body;
    }
  }
}

TEST(PlainDigitPieces, GeneratedListsAsReadPieceByPiece) {
  std::mt19937 random(3);
  const char alphabet[] = "0123456789,,,-./:+ ";
  for (int k = 0; k < 50000; ++k) {
    std::string body;
    for (std::size_t n = random() % 40; n > 0; --n)
      body += alphabet[random() % (sizeof alphabet - 1)];
    EXPECT_EQ(plainDigitPieces(body), digitPieces(body)) << body;
  }
}

}  // namespace
}  // namespace structifc
