#include "core/large_pages.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace structifc {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t mappedSize(std::size_t bytes) {
  return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

}  // namespace

void* allocateLarge(std::size_t bytes) {
  if (!kMapsLargeBlocks || bytes < kLargeBlock) return ::operator new(bytes);
  const std::size_t size = mappedSize(bytes);
  // Map one huge page more than needed and trim to a 2 MiB boundary: the kernel only
  // backs aligned 2 MiB ranges with huge pages.
  void* const raw =
      mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start) munmap(raw, aligned - start);
  if (const std::size_t tail = start + kHugePage - aligned; tail > 0)
    munmap(reinterpret_cast<void*>(aligned + size), tail);
#ifdef MADV_HUGEPAGE
  // Advice only: where huge pages are off, the mapping works with small ones.
  madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(aligned);
}

void freeLarge(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
  if (!kMapsLargeBlocks || bytes < kLargeBlock) {
    ::operator delete(p);
    return;
  }
  munmap(p, mappedSize(bytes));
}

}  // namespace structifc
