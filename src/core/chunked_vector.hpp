#pragma once
// A list that grows by fixed chunks: no doubling slack, and growing never copies what it
// holds, so a large table never stands in memory twice while it grows.

#include <cstddef>
#include <memory>
#include <vector>

namespace structifc {

template <class T, std::size_t kShift = 16>
class ChunkedVector {
 public:
  static constexpr std::size_t kChunk = std::size_t{1} << kShift;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  T& operator[](std::size_t i) { return chunks_[i >> kShift][i & (kChunk - 1)]; }
  const T& operator[](std::size_t i) const { return chunks_[i >> kShift][i & (kChunk - 1)]; }

  void push_back(const T& v) {
    if ((size_ & (kChunk - 1)) == 0 && size_ >> kShift == chunks_.size()) grow();
    (*this)[size_++] = v;
  }

 private:
  // Once a chunk: kept apart, so that the push above stays small enough to inline.
  [[gnu::noinline]] void grow() { chunks_.push_back(std::make_unique_for_overwrite<T[]>(kChunk)); }

  std::vector<std::unique_ptr<T[]>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace structifc
