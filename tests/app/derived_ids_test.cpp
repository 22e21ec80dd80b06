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
    enum { Shared, Own, Numbered } how;
  };
  const std::vector<Given> given = {
      {7, 3, "analysis/member", Given::Shared},
      {8, 7, "analysis/end#0", Given::Shared},
      {9, DerivedIds::kNoBasis, "analysis/node/1,2,3", Given::Own},
      {10, 4, "analysis/member", Given::Shared},  // shared with the first
      {11, 10, "", Given::Shared},                // empty, between others
      {12, DerivedIds::kNoBasis, "analysis/node/1,2,4", Given::Own},
      {13, 10, "analysis/end#0", Given::Shared},
      {14, 5, "analysis/member", Given::Numbered},  // the first's, by its number
      {15, 14, "analysis/owner", Given::Numbered},  // numbered first
      {16, 6, "analysis/owner", Given::Shared},
  };
  DerivedIds ids;
  for (const Given& g : given) {
    if (g.how == Given::Own)
      ids.addWithOwnKey(g.entity, g.basis, g.key);
    else if (g.how == Given::Numbered)
      ids.addShared(g.entity, g.basis, ids.sharedKey(g.key));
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
  EXPECT_EQ(ids[0].key, ids[7].key);
  EXPECT_EQ(ids[8].key, ids[9].key);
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
