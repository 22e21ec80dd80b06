#include "core/large_pages.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace structifc {
namespace {

TEST(LargePages, BlocksOfEverySizeAreWritableToTheirLastByteAndMappedOnesAligned) {
  const std::size_t mib = std::size_t{1} << 20;
  for (const std::size_t bytes : {std::size_t{1}, kLargeBlock - 1, kLargeBlock, 2 * mib - 8,
                                  2 * mib, 2 * mib + 1, 5 * mib + 123}) {
    SCOPED_TRACE(bytes);
    auto* p = static_cast<unsigned char*>(allocateLarge(bytes));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xab, bytes);
    EXPECT_EQ(p[bytes - 1], 0xab);
    if (kMapsLargeBlocks && bytes >= kLargeBlock) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % (2 * mib), 0u);
    }
    freeLarge(p, bytes);
  }
}

TEST(LargePages, AVectorKeepsItsValuesWhileGrowingFromSmallBlocksIntoMappedOnes) {
  constexpr std::uint64_t kStep = 2654435761;
  std::vector<std::uint64_t, LargeAllocator<std::uint64_t>> v;
  const std::size_t n = 3 * kLargeBlock / sizeof(std::uint64_t);
  for (std::size_t i = 0; i < n; ++i) v.push_back(i * kStep);
  for (std::size_t i = 0; i < n; i += 997) ASSERT_EQ(v[i], i * kStep);
  v.resize(10);
  v.shrink_to_fit();
  EXPECT_EQ(v[9], 9 * kStep);
  const auto copy = v;
  EXPECT_EQ(copy, v);
}

TEST(LargePages, AnImpossibleSizeThrowsBadAlloc) {
  LargeAllocator<std::uint64_t> a;
  EXPECT_THROW(a.allocate(std::size_t{1} << 62), std::bad_array_new_length);
  // (AddressSanitizer's operator new reports such a size instead of throwing.)
  if (kMapsLargeBlocks) {
    EXPECT_THROW(allocateLarge(std::size_t{1} << 62), std::bad_alloc);
  }
}

}  // namespace
}  // namespace structifc
