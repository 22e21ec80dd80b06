#pragma once
// Memory for the large arenas of a file (value slots, entity records): 2 MiB-aligned
// mappings that the kernel may back with huge pages, one page fault per 2 MiB instead of
// one per 4 KiB. On a large export the faults of the arenas' first touch were a fifth of
// the whole run.

#include <cstddef>
#include <new>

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
/// Frees what allocateLarge(bytes) returned, given the same `bytes`.
void freeLarge(void* p, std::size_t bytes) noexcept;

/// An allocator for vectors that grow large (entity records, instance lists).
template <class T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <class U>
  LargeAllocator(const LargeAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(allocateLarge(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { freeLarge(p, n * sizeof(T)); }

  template <class U>
  bool operator==(const LargeAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace structifc
