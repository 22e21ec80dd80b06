// Derived GlobalIds keep each shared key once: every entry still gives back its own key.

#include "export/derived_ids.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace structifc::testing {
namespace {

TEST(DerivedIds, EveryEntryGivesBackItsEntityBasisAndKey) {
  struct Given {
    std::uint32_t entity, basis;
    std::string key;
    bool own;
  };
  const std::vector<Given> given = {
      {7, 3, "analysis/member", false},
      {8, 7, "analysis/end#0", false},
      {9, DerivedIds::kNoBasis, "analysis/node/1,2,3", true},
      {10, 4, "analysis/member", false},  // shared with the first
      {11, 10, "", false},                // empty, between others
      {12, DerivedIds::kNoBasis, "analysis/node/1,2,4", true},
      {13, 10, "analysis/end#0", false},
  };
  DerivedIds ids;
  for (const Given& g : given) {
    if (g.own)
      ids.addWithOwnKey(g.entity, g.basis, g.key);
    else
      ids.add(g.entity, g.basis, g.key);
  }
  ASSERT_EQ(ids.size(), given.size());
  for (std::size_t k = 0; k < given.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(ids[k].entity, given[k].entity);
    EXPECT_EQ(ids[k].basis, given[k].basis);
    EXPECT_EQ(ids.key(ids[k]), given[k].key);
  }
  EXPECT_EQ(ids[0].key, ids[3].key);
  EXPECT_EQ(ids[1].key, ids[6].key);
}

// More shared keys than the first few looked along: every one is still kept once, whether
// it was among the first or came later.
TEST(DerivedIds, ManySharedKeysAreEachKeptOnce) {
  constexpr std::uint32_t kKeys = 100;
  DerivedIds ids;
  for (int round = 0; round < 2; ++round)
    for (std::uint32_t k = 0; k < kKeys; ++k)
      ids.add(k, DerivedIds::kNoBasis, "analysis/end#" + std::to_string(k));
  ASSERT_EQ(ids.size(), 2 * kKeys);
  for (std::uint32_t k = 0; k < kKeys; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(ids.key(ids[k]), "analysis/end#" + std::to_string(k));
    EXPECT_EQ(ids[kKeys + k].key, ids[k].key);
    if (k) {
      EXPECT_NE(ids[k].key, ids[k - 1].key);
    }
  }
}

}  // namespace
}  // namespace structifc::testing
