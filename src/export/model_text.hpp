#pragma once
// The bytes of a model file, read whole into a buffer padded for the JSON parser, within a
// bound: a device or a stream that never ends (/dev/zero, a pipe left open) is refused early
// rather than read until memory runs out.

#include <cstddef>
#include <memory>
#include <string>

namespace structifc {

/// The largest model file read: far beyond any building (a 100-storey tower of distinct
/// floors is a few hundred megabytes), small enough to hold with the model it makes.
inline constexpr std::size_t kMaxModelBytes = std::size_t{1} << 30;

class ModelText {
 public:
  ModelText(std::unique_ptr<char[]> data, std::size_t size, std::size_t capacity)
      : data_(std::move(data)), size_(size), capacity_(capacity) {}

  const char* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  /// Bytes allocated: at least the parser's padding beyond size().
  std::size_t capacity() const { return capacity_; }
  /// Frees the bytes.
  void clear() {
    data_.reset();
    size_ = capacity_ = 0;
  }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0, capacity_ = 0;
};

/// The file's bytes; ModelError naming the file when it cannot be opened or read, is larger
/// than `limit`, or holds a NUL byte (which JSON text never does: a binary file or a device).
ModelText readModelText(const std::string& path, std::size_t limit = kMaxModelBytes);

}  // namespace structifc
