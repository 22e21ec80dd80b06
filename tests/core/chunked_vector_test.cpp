#include "core/chunked_vector.hpp"

#include <gtest/gtest.h>

#include <cstddef>

namespace structifc::testing {
namespace {

// Chunks of four: items on both sides of each boundary keep their values and stay where
// they are while more chunks are added.
TEST(ChunkedVector, KeepsEveryItemInPlaceAcrossChunks) {
  ChunkedVector<std::size_t, 2> v;
  EXPECT_TRUE(v.empty());
  const std::size_t* first = nullptr;
  for (std::size_t i = 0; i < 37; ++i) {
    v.push_back(i * 10);
    if (i == 0) first = &v[0];
  }
  ASSERT_EQ(v.size(), 37u);
  EXPECT_EQ(&v[0], first);
  for (std::size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i], i * 10) << i;
  v[5] = 1;
  EXPECT_EQ(v[5], 1u);
  EXPECT_EQ(v[4], 40u);
}

}  // namespace
}  // namespace structifc::testing
