#include "ifc/guid.hpp"

#include <gtest/gtest.h>
#include <uuid/uuid.h>

#include <cctype>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/errors.hpp"

namespace structifc {
namespace {

const std::string kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";

TEST(Guid, CompressesTheBitsMostSignificantFirst) {
  struct Case {
    const char* hex;
    const char* guid;
  };
  const Case cases[] = {
      {"00000000000000000000000000000000", "0000000000000000000000"},
      {"ffffffffffffffffffffffffffffffff", "3$$$$$$$$$$$$$$$$$$$$$"},
      {"0123456789abcdef0123456789abcdef", "018qLdYQlDxm4ZHMU9gytl"},
      {"f81d4fae-7dec-11d0-a765-00a0c91e6bf6", "3u7K_kVUmHqATb0A397cls"},
      {"F81D4FAE7DEC11D0A76500A0C91E6BF6", "3u7K_kVUmHqATb0A397cls"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ifc::guid::compress(c.hex), c.guid);
    std::string hex;
    for (const char* p = c.hex; *p; ++p)
      if (*p != '-') hex += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    EXPECT_EQ(ifc::guid::expand(c.guid), hex);
  }
}

// Every digit in every place, alone: a slip in how the bits are grouped into characters or
// in how a digit maps onto the alphabet shows in the one place it lands.
TEST(Guid, EncodesEachDigitInEachPlace) {
  for (int place = 0; place < 22; ++place)
    for (int digit = 0; digit < (place == 0 ? 4 : 64); ++digit) {
      const unsigned __int128 n = static_cast<unsigned __int128>(digit) << (6 * (21 - place));
      unsigned char bytes[16];
      for (int i = 0; i < 16; ++i) bytes[i] = static_cast<unsigned char>(n >> (8 * (15 - i)));
      char out[22];
      ifc::guid::encode(bytes, out);
      std::string expected(22, '0');
      expected[static_cast<std::size_t>(place)] = kAlphabet[static_cast<std::size_t>(digit)];
      ASSERT_EQ(std::string(out, 22), expected) << "digit " << digit << " in place " << place;
    }
}

// Neighbouring digits together, drawn at random, against the characters worked out one
// 6-bit group at a time: a slip that shows only where two digits share a step of the
// encoding (a pair of characters, a word) shows here.
TEST(Guid, EncodesRandomIdsAsTheirDigitsOneByOne) {
  std::mt19937_64 random(20261226);
  for (int i = 0; i < 20000; ++i) {
    const unsigned __int128 n = static_cast<unsigned __int128>(random()) << 64 | random();
    unsigned char bytes[16];
    for (int k = 0; k < 16; ++k) bytes[k] = static_cast<unsigned char>(n >> (8 * (15 - k)));
    std::string expected(22, '0');
    for (int place = 0; place < 22; ++place)
      expected[static_cast<std::size_t>(place)] =
          kAlphabet[static_cast<std::size_t>((n >> (6 * (21 - place))) & 63)];
    char out[22];
    ifc::guid::encode(bytes, out);
    ASSERT_EQ(std::string(out, 22), expected) << "id " << i;
  }
}

TEST(Guid, BadInputIsAValueError) {
  for (const char* hex :
       {"", "0123", "0123456789abcdef0123456789abcdeg", "0123456789abcdef0123456789abcdef0"})
    EXPECT_THROW(ifc::guid::compress(hex), ValueError) << hex;
  // 22 characters of the alphabet, the first one carrying only 2 bits.
  for (const char* g : {"", "000000000000000000000", "4000000000000000000000",
                        "000000000000000000000-", "00000000000000000000000"})
    EXPECT_THROW(ifc::guid::expand(g), ValueError) << g;
}

TEST(Guid, DecodesBackToTheUuidOfLibuuid) {
  for (int i = 0; i < 100; ++i) {
    uuid_t u;
    uuid_generate_time(u);
    char text[37];
    uuid_unparse_lower(u, text);
    std::string hex;
    for (const char* p = text; *p; ++p)
      if (*p != '-') hex += *p;
    EXPECT_EQ(ifc::guid::expand(ifc::guid::compress(text)), hex);
  }
}

TEST(Guid, CreateGuidGivesNewTimeBasedIdsOfTheIfcAlphabet) {
  std::unordered_set<std::string> seen;
  constexpr int kCount = 100000;
  for (int i = 0; i < kCount; ++i) {
    const std::string g = create_guid();
    ASSERT_EQ(g.size(), 22u) << g;
    ASSERT_EQ(g.find_first_not_of(kAlphabet), std::string::npos) << g;
    ASSERT_LE(kAlphabet.find(g[0]), 3u) << g;
    const std::string hex = ifc::guid::expand(g);
    ASSERT_EQ(hex[12], '1') << hex;                                          // version 1
    ASSERT_NE(std::string("89ab").find(hex[16]), std::string::npos) << hex;  // RFC 4122 variant
    ASSERT_EQ(ifc::guid::compress(hex), g);
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kCount));
}

// The 60-bit time of a version-1 UUID in its hexadecimal form.
std::uint64_t timeOf(const std::string& hex) {
  return std::stoull(hex.substr(13, 3) + hex.substr(8, 4) + hex.substr(0, 8), nullptr, 16);
}

TEST(Guid, IdsDrawnTogetherAndAloneCarryTimesThatOnlyIncrease) {
  std::vector<std::string> ids;
  for (int round = 0; round < 3; ++round) {
    std::string packed;
    create_guids(500, packed);
    ASSERT_EQ(packed.size(), 500u * 22);
    for (std::size_t k = 0; k < packed.size(); k += 22) ids.push_back(packed.substr(k, 22));
    for (int i = 0; i < 100; ++i) ids.push_back(create_guid());
  }
  std::string none = "kept";
  create_guids(0, none);
  EXPECT_EQ(none, "kept");
  for (std::size_t i = 1; i < ids.size(); ++i)
    ASSERT_LT(timeOf(ifc::guid::expand(ids[i - 1])), timeOf(ifc::guid::expand(ids[i])))
        << "ids " << i - 1 << " and " << i;
}

}  // namespace
}  // namespace structifc
