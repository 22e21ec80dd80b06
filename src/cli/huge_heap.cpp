#include "cli/huge_heap.hpp"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace structifc {

namespace {

// The smaller of the address-space and data limits; none: the largest size.
std::size_t addressLimit() {
  std::size_t limit = SIZE_MAX;
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit r{};
    if (getrlimit(resource, &r) == 0 && r.rlim_cur != RLIM_INFINITY)
      limit = std::min(limit, static_cast<std::size_t>(r.rlim_cur));
  }
  return limit;
}

}  // namespace

void adviseHugeHeap() {
#if defined(M_TOP_PAD) && defined(MADV_HUGEPAGE)
  // glibc extends its heap by M_TOP_PAD beyond each request: grow it once by a large pad
  // (address space only; pages are made as they are touched), advise that range and keep
  // it, since trimming would shrink it and what grows back is not advised. Under an
  // address-space limit the pad is a sixteenth of it, or nothing when that is small.
  constexpr std::size_t kDefaultPad = 128 * 1024;  // glibc's own
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const std::size_t pad = std::min(std::size_t{1} << 30, addressLimit() / 16);
  if (pad < (std::size_t{64} << 20)) return;
  if (mallopt(M_TOP_PAD, static_cast<int>(pad)) == 0) return;  // not glibc's malloc
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  // Blocks up to 32 MiB from the heap too, not from mappings of their own.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  void* const probe = std::malloc(std::size_t{1} << 20);
  // Later growth by the usual steps: a pad this large on every extension could fail where
  // the request alone would not.
  mallopt(M_TOP_PAD, static_cast<int>(kDefaultPad));
  if (probe == nullptr) return;
  const auto at = reinterpret_cast<std::uintptr_t>(probe);
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  if (at < end && end - at <= 2 * pad) {
    const std::uintptr_t from = (at + kHuge - 1) & ~(kHuge - 1);
    if (from < end) madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
  }
  std::free(probe);
#endif
}

}  // namespace structifc
