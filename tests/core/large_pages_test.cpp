/*
 * Exercises the allocator for large blocks directly: it fills blocks, reallocates them between
 * sizes and frees them with the size they currently have. The tests share the process's spare
 * blocks, so the one on reuse empties the spares before it starts and after it ends. Alignment,
 * reuse of an address and failure on a huge request are expected only where kMapsLargeBlocks
 * holds; the checks on contents run everywhere.
 */
#include "core/large_pages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/large_array.hpp"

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
      // The 2 MiB alignment is expected from kLargeBlock upwards, also for sizes that are no
      // multiple of 2 MiB, such as 5 MiB + 123.
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % (2 * mib), 0u);
    }
    freeLarge(p, bytes);
  }
}

TEST(LargePages, ReallocatingKeepsTheBytesUsedAcrossEverySizePair) {
  const std::size_t mib = std::size_t{1} << 20;
  const std::size_t sizes[] = {64, kLargeBlock - 8, kLargeBlock, 3 * mib + 5, 9 * mib};
  for (const std::size_t from : sizes)
    for (const std::size_t to : sizes) {
      SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
      auto* p = static_cast<unsigned char*>(allocateLarge(from));
      // Only bytes present in both blocks can survive: from 9 MiB to 64 bytes, used is 64.
      const std::size_t used = std::min(from, to);
      for (std::size_t i = 0; i < used; ++i) p[i] = static_cast<unsigned char>(i * 7);
      auto* q = static_cast<unsigned char*>(reallocateLarge(p, from, used, to));
      for (std::size_t i = 0; i < used; i += 4093)
        ASSERT_EQ(q[i], static_cast<unsigned char>(i * 7));
      EXPECT_EQ(q[used - 1], static_cast<unsigned char>((used - 1) * 7));
      // Written after the checks because on shrinking this is the same byte as q[used - 1].
      q[to - 1] = 1;
      if (kMapsLargeBlocks && to >= kLargeBlock) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(q) % (2 * mib), 0u);
      }
      freeLarge(q, to);
    }
}

TEST(LargePages, AFreedHugePageBlockIsTakenAgainUntilTheSparesAreReleased) {
  const std::size_t huge = std::size_t{2} << 20;
  releaseSpareBlocks();
  void* const first = allocateLarge(huge);
  freeLarge(first, huge);
  void* const again = allocateLarge(huge);
  if (kMapsLargeBlocks) {
    EXPECT_EQ(again, first);
  }
  static_cast<unsigned char*>(again)[huge - 1] = 1;
  // Other sizes are not kept: a block of another size is never handed out for this one.
  void* const larger = allocateLarge(2 * huge);
  freeLarge(larger, 2 * huge);
  freeLarge(again, huge);
  releaseSpareBlocks();
  // The address is not compared with the earlier one, since the system may hand out the same range
  // again.
  auto* const fresh = static_cast<unsigned char*>(allocateLarge(huge));
  fresh[0] = fresh[huge - 1] = 2;
  freeLarge(fresh, huge);
  releaseSpareBlocks();
}

TEST(LargePages, AnImpossibleSizeThrowsBadAlloc) {
  LargeArray<std::uint64_t> a;
  // The count is in elements: 2^62 of 8 bytes each is 2^65 bytes, more than a 64-bit size can
  // hold.
  EXPECT_THROW(a.reserve(std::size_t{1} << 62), std::bad_array_new_length);
  // (AddressSanitizer's operator new reports such a size instead of throwing.)
  if (kMapsLargeBlocks) {
    // Here 2^62 is a byte count that fits the type, so the allocation itself has to fail.
    EXPECT_THROW(allocateLarge(std::size_t{1} << 62), std::bad_alloc);
  }
}

}  // namespace
}  // namespace structifc
