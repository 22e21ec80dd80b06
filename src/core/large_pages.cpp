#include "core/large_pages.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace structifc {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t mappedSize(std::size_t bytes) {
  return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

bool mapped(std::size_t bytes) {
  return kMapsLargeBlocks && bytes >= kLargeBlock;
}

// `size` bytes of address space on a 2 MiB boundary, as the kernel only backs aligned 2 MiB
// ranges with huge pages: one huge page more is mapped and the ends trimmed off.
void* mapAligned(std::size_t size) {
  void* const raw =
      mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start) munmap(raw, aligned - start);
  if (const std::size_t tail = start + kHugePage - aligned; tail > 0)
    munmap(reinterpret_cast<void*>(aligned + size), tail);
  return reinterpret_cast<void*>(aligned);
}

void adviseHuge([[maybe_unused]] void* p, [[maybe_unused]] std::size_t size) {
#ifdef MADV_HUGEPAGE
  // Advice only: where huge pages are off, the mapping works with small ones.
  madvise(p, size, MADV_HUGEPAGE);
#endif
}

// Moves the pages of mapping `p` (`from` bytes) to one of `to` bytes, in place where the
// address space after it is free; null where the kernel cannot.
void* remap([[maybe_unused]] void* p, [[maybe_unused]] std::size_t from,
            [[maybe_unused]] std::size_t to) {
#if defined(__linux__) && defined(MREMAP_MAYMOVE) && defined(MREMAP_FIXED)
  if (mremap(p, from, to, 0) != MAP_FAILED) return p;
  // Onto an aligned range of its own, so that huge pages move whole.
  void* const dest = mapAligned(to);
  if (mremap(p, from, to, MREMAP_MAYMOVE | MREMAP_FIXED, dest) != MAP_FAILED) return dest;
  munmap(dest, to);
#endif
  return nullptr;
}

}  // namespace

void* allocateLarge(std::size_t bytes) {
  if (!mapped(bytes)) return ::operator new(bytes);
  const std::size_t size = mappedSize(bytes);
  void* const p = mapAligned(size);
  adviseHuge(p, size);
  return p;
}

void* reallocateLarge(void* p, std::size_t oldBytes, std::size_t usedBytes, std::size_t newBytes) {
  if (p != nullptr && mapped(oldBytes) && mapped(newBytes)) {
    const std::size_t from = mappedSize(oldBytes), to = mappedSize(newBytes);
    if (to == from) return p;
    if (to > from) {
      if (void* const moved = remap(p, from, to)) {
        adviseHuge(moved, to);
        return moved;
      }
    }
  }
  void* const q = allocateLarge(newBytes);
  if (usedBytes > 0) std::memcpy(q, p, usedBytes);
  freeLarge(p, oldBytes);
  return q;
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
