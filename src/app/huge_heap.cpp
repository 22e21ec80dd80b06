#include "app/huge_heap.hpp"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace structifc {

void adviseHugeHeap() {
#if defined(M_TOP_PAD) && defined(MADV_HUGEPAGE)
  // glibc extends its heap by M_TOP_PAD beyond each request: grow it once by a large pad
  // (address space only; pages are made as they are touched), advise that range, and keep
  // it: trimming would shrink the advised range and what grows back is not advised.
  constexpr std::size_t kPad = std::size_t{1} << 30;
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  if (mallopt(M_TOP_PAD, static_cast<int>(kPad)) == 0) return;
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  // Blocks up to 32 MiB from the heap too, not from mappings of their own.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  void* const probe = std::malloc(std::size_t{1} << 20);
  if (probe == nullptr) return;
  const auto at = reinterpret_cast<std::uintptr_t>(probe);
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  if (at < end && end - at <= 2 * kPad) {
    const std::uintptr_t from = (at + kHuge - 1) & ~(kHuge - 1);
    if (from < end) madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
  }
  std::free(probe);
#endif
}

}  // namespace structifc
