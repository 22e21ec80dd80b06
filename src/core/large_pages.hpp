#pragma once
// Memory for the large arenas of a file (value slots, entity records): 2 MiB-aligned
// mappings that the kernel may back with huge pages, one page fault per 2 MiB instead of
// one per 4 KiB. On a large export the faults of the arenas' first touch were a fifth of
// the whole run.

#include <cstddef>

namespace structifc {

/// Blocks at least this large are mapped; smaller ones come from operator new.
inline constexpr std::size_t kLargeBlock = std::size_t{1} << 20;

// Under AddressSanitizer every block comes from operator new, which it guards with redzones.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kMapsLargeBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kMapsLargeBlocks = false;
#else
inline constexpr bool kMapsLargeBlocks = true;
#endif
#else
inline constexpr bool kMapsLargeBlocks = true;
#endif

/// `bytes` of uninitialised memory, aligned to 2 MiB when mapped; std::bad_alloc when none.
void* allocateLarge(std::size_t bytes);
/// Frees what allocateLarge(bytes) returned, given the same `bytes`. A block of one huge
/// page is kept for the next allocateLarge of that size, a bounded number of them.
void freeLarge(void* p, std::size_t bytes) noexcept;
/// Hands the blocks freeLarge kept back to the system.
void releaseSpareBlocks() noexcept;
/// What allocateLarge(newBytes) would return, holding the first `usedBytes` of `p` (from
/// allocateLarge(oldBytes), or null with all three sizes zero), which is gone afterwards.
/// Mapped blocks grow by moving their pages, not their bytes: nothing is copied and no
/// page is touched anew. std::bad_alloc when there is no room, with `p` as it was.
void* reallocateLarge(void* p, std::size_t oldBytes, std::size_t usedBytes, std::size_t newBytes);

}  // namespace structifc
