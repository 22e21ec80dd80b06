#include "core/large_array.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace structifc {
namespace {

constexpr std::uint64_t kStep = 2654435761;

// Through small blocks, the step into mapped ones and mapped ones moved to larger ranges.
TEST(LargeArray, KeepsItsValuesWhileGrowingThroughEveryKindOfBlock) {
  LargeArray<std::uint64_t> v;
  const std::size_t n = 9 * kLargeBlock / sizeof(std::uint64_t) + 5;
  for (std::size_t i = 0; i < n; ++i) {
    v.push_back(i * kStep);
    if ((i & (i + 1)) == 0) {  // after each growth
      ASSERT_EQ(v[i / 2], (i / 2) * kStep) << i;
    }
  }
  ASSERT_EQ(v.size(), n);
  for (std::size_t i = 0; i < n; i += 997) ASSERT_EQ(v[i], i * kStep);
  EXPECT_EQ(v.back(), (n - 1) * kStep);
  v.reserve(8 * v.capacity());
  for (std::size_t i = 0; i < n; i += 997) ASSERT_EQ(v[i], i * kStep);
  v[n - 1] = 7;  // the moved range is writable
  EXPECT_EQ(v.back(), 7u);
}

TEST(LargeArray, CopiesMovesAndSwapsAreIndependent) {
  LargeArray<std::uint32_t> a;
  for (std::uint32_t i = 0; i < 300000; ++i) a.push_back(i);
  LargeArray<std::uint32_t> b = a;
  b[0] = 42;
  EXPECT_EQ(a[0], 0u);
  LargeArray<std::uint32_t> c = std::move(b);
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(c[0], 42u);
  EXPECT_EQ(c.size(), a.size());
  c = a;
  EXPECT_EQ(c[0], 0u);
  LargeArray<std::uint32_t>().swap(c);
  EXPECT_TRUE(c.empty());
  c = c;  // self-assignment keeps it
  EXPECT_TRUE(c.empty());
}

TEST(LargeArray, ResizeValueInitialisesWhatItAddsAndAtChecksTheIndex) {
  LargeArray<std::uint64_t> v;
  v.resize(4);
  for (std::uint64_t& x : v) x = 9;
  v.resize(2);
  v.resize(3 * kLargeBlock / sizeof(std::uint64_t));
  EXPECT_EQ(v[1], 9u);
  EXPECT_EQ(v[2], 0u);
  EXPECT_EQ(v.back(), 0u);
  EXPECT_EQ(v.at(1), 9u);
  EXPECT_THROW((void)v.at(v.size()), std::out_of_range);
}

TEST(LargeArray, TextAppendsIncludingFromItselfWhileGrowing) {
  LargeArray<char> t;
  t.append(std::string_view("abc"));
  // Each self-append outgrows the array, which moves while the source points into it.
  for (int i = 0; i < 20; ++i) t.append(t.data(), t.size());
  EXPECT_EQ(t.size(), std::size_t{3} << 20);
  const std::string_view all = t;
  EXPECT_EQ(all.substr(all.size() - 6), "abcabc");
  LargeArray<char> u;
  u.append(t, all.size() - 2);
  u.append(t, 1, 1);
  u.append(t, all.size() + 5);  // past the end: nothing
  EXPECT_EQ(std::string_view(u), "bcb");
}

}  // namespace
}  // namespace structifc
