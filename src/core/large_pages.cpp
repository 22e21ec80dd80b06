#include "core/large_pages.hpp"

#include <sys/mman.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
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

// Freed blocks of one huge page, kept for the next taken: a file's value chunks are all of
// that size, and a file freed is often followed by another that grows (the second file
// `diff` reads), whose pages would otherwise be faulted and cleared anew. Bounded, and
// handed back with the heap's free pages (releaseSpareBlocks).
class SpareBlocks {
 public:
  void* take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return count_ == 0 ? nullptr : blocks_[--count_];
  }
  bool keep(void* p) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (count_ == blocks_.size()) return false;
    blocks_[count_++] = p;
    return true;
  }
  void release() {
    const std::lock_guard<std::mutex> lock(mutex_);
    while (count_ > 0) munmap(blocks_[--count_], kHugePage);
  }

 private:
  std::mutex mutex_;
  std::array<void*, 128> blocks_{};
  std::size_t count_ = 0;
};

SpareBlocks& spareBlocks() {
  // Never destroyed: blocks are freed into it until the process ends.
  static SpareBlocks* const spare = new SpareBlocks();
  return *spare;
}

}  // namespace

void* allocateLarge(std::size_t bytes) {
  if (!mapped(bytes)) return ::operator new(bytes);
  const std::size_t size = mappedSize(bytes);
  if (size == kHugePage)
    if (void* const p = spareBlocks().take()) return p;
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
  const std::size_t size = mappedSize(bytes);
  if (size == kHugePage && spareBlocks().keep(p)) return;
  munmap(p, size);
}

void releaseSpareBlocks() noexcept {
  if (kMapsLargeBlocks) spareBlocks().release();
}

}  // namespace structifc
