#include <gtest/gtest.h>
#include <uuid/uuid.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ifc/guid.hpp"

namespace structifc {
namespace {

std::vector<std::string> draw(std::uint64_t seed, std::uint64_t stream, int n) {
  ScopedDeterministicGuids scope(seed, stream);
  std::vector<std::string> ids;
  for (int i = 0; i < n; ++i) ids.push_back(create_guid());
  return ids;
}

TEST(DeterministicGuids, SameSeedAndStreamGiveTheSameSequence) {
  EXPECT_EQ(draw(7, 3, 50), draw(7, 3, 50));
  EXPECT_NE(draw(7, 3, 50), draw(7, 4, 50));
  EXPECT_NE(draw(7, 3, 50), draw(8, 3, 50));
}

// Many ids at once are the ids one at a time, packed after what the text held.
TEST(DeterministicGuids, IdsDrawnTogetherAreTheSequenceDrawnOneByOne) {
  std::string packed = "head";
  {
    ScopedDeterministicGuids scope(7, 3);
    create_guids(50, packed);
  }
  std::string expected = "head";
  for (const std::string& id : draw(7, 3, 50)) expected += id;
  EXPECT_EQ(packed, expected);
  std::string timeBased;
  create_guids(3, timeBased);
  ASSERT_EQ(timeBased.size(), 66u);
  EXPECT_NE(timeBased.substr(0, 22), timeBased.substr(22, 22));
  EXPECT_EQ(ifc::guid::expand(timeBased.substr(44, 22))[12], '1');  // version 1
}

TEST(DeterministicGuids, IdsAreWellFormedVersion4UuidsAndUnique) {
  std::set<std::string> seen;
  for (const auto& id : draw(1, 0, 20000)) {
    const std::string hex = ifc::guid::expand(id);
    EXPECT_EQ(hex[12], '4') << hex;
    EXPECT_NE(std::string("89ab").find(hex[16]), std::string::npos) << hex;
    EXPECT_EQ(ifc::guid::compress(hex), id);
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 20000u);
}

TEST(DeterministicGuids, ScopesNestAndEndingRestoresTimeBasedIds) {
  std::string outerSecond;
  {
    ScopedDeterministicGuids outer(5, 0);
    const std::string first = create_guid();
    { const auto inner = draw(5, 9, 3); }
    outerSecond = create_guid();
    EXPECT_NE(first, outerSecond);
  }
  // The inner scope did not disturb the outer sequence.
  const auto plain = draw(5, 0, 2);
  EXPECT_EQ(plain[1], outerSecond);
  // Outside any scope: time-based (version 1) ids again.
  EXPECT_EQ(ifc::guid::expand(create_guid())[12], '1');
}

TEST(TimeBasedGuids, StayUniqueAcrossThreadsAndCarryLibuuidsNode) {
  uuid_t u;
  uuid_generate_time(u);
  char hex[37];
  uuid_unparse_lower(u, hex);
  const std::string node = std::string(hex).substr(24);

  std::mutex m;
  std::set<std::string> seen;
  std::vector<std::thread> threads;
  // Two threads draw one id at a time, two draw blocks of ids (a block takes its ticks at once).
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      std::vector<std::string> mine;
      if (t % 2 == 0) {
        for (int i = 0; i < 50000; ++i) mine.push_back(create_guid());
      } else {
        std::string packed;
        for (int b = 0; b < 50; ++b) create_guids(1000, packed);
        for (std::size_t k = 0; k < packed.size(); k += 22) mine.push_back(packed.substr(k, 22));
      }
      const std::lock_guard lock(m);
      seen.insert(mine.begin(), mine.end());
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(seen.size(), 200000u);
  const std::string one = ifc::guid::expand(*seen.begin());
  EXPECT_EQ(one[12], '1');                                          // version 1
  EXPECT_NE(std::string("89ab").find(one[16]), std::string::npos);  // RFC 4122 variant
  EXPECT_EQ(one.substr(20), node);
}

// Placeholders stand in for ids replaced later: they must still be unique (a member's range
// is checked for repeats) and well formed, on every thread, one at a time or in blocks; a
// seeded scope inside still draws its own sequence.
TEST(PlaceholderGuids, StayUniqueAcrossThreadsAndYieldToASeededScope) {
  std::mutex m;
  std::set<std::string> seen;
  std::vector<std::thread> threads;
  // More than one block of the process's count per thread.
  constexpr int kEach = 150000;
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([&, t] {
      const ScopedPlaceholderGuids placeholders;
      std::vector<std::string> mine;
      if (t == 0) {
        for (int i = 0; i < kEach; ++i) mine.push_back(create_guid());
      } else {
        std::string packed;
        for (int b = 0; b < kEach / 1000; ++b) create_guids(1000, packed);
        for (std::size_t k = 0; k < packed.size(); k += 22) mine.push_back(packed.substr(k, 22));
      }
      const std::lock_guard lock(m);
      seen.insert(mine.begin(), mine.end());
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(seen.size(), 3u * kEach);
  for (const std::string& id : {*seen.begin(), *seen.rbegin()}) {
    const std::string hex = ifc::guid::expand(id);
    EXPECT_EQ(hex[12], '4') << hex;
    EXPECT_NE(std::string("89ab").find(hex[16]), std::string::npos) << hex;
  }

  const ScopedPlaceholderGuids placeholders;
  EXPECT_EQ(draw(7, 3, 5), draw(7, 3, 5));
  EXPECT_EQ(seen.count(create_guid()), 0u);
  // One at a time or in a block, a placeholder is its count under the same fixed bits.
  std::string packed;
  create_guids(1, packed);
  const std::string alone = ifc::guid::expand(create_guid()), inBlock = ifc::guid::expand(packed);
  for (const std::string& hex : {inBlock, alone}) EXPECT_EQ(hex.substr(0, 17), "00000000000040008");
  EXPECT_GT(std::stoull(alone.substr(17), nullptr, 16),
            std::stoull(inBlock.substr(17), nullptr, 16));
}

TEST(PlaceholderGuids, ASourceGivesPlaceholdersSeededOrTimeBasedIds) {
  const std::string seeded = draw(7, 3, 1)[0];
  {
    const ScopedGuidSource source({.seed = 7}, 3);
    EXPECT_EQ(create_guid(), seeded);
  }
  {
    const ScopedGuidSource source({.seed = 7, .placeholders = true}, 3);
    EXPECT_NE(create_guid(), seeded);
  }
  {
    const ScopedGuidSource source({}, 3);
    EXPECT_EQ(ifc::guid::expand(create_guid())[12], '1');
  }
}

}  // namespace
}  // namespace structifc
