#pragma once
// The texts of one standard floor, each held once however many records repeat it (a model
// names a few dozen sections for thousands of members). Per floor, so that the workers
// building different storeys never share a text's count.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/value.hpp"

namespace structifc {

class TextPool {
 public:
  Value get(std::string_view s) {
    // A small table by hash, a later text taking the place of an earlier one: texts that
    // repeat (sections, material codes) stay in it, one-off texts cost no more than a hash.
    Value& slot = slots_[slotOf(s)];
    if (!slot.is_text() || slot.as_text() != s) slot = Value(s);
    return slot;
  }

 private:
  static constexpr std::size_t kSlots = 256;

  // A hash of the length and of eight bytes at the start, the middle and the end (fewer,
  // overlapping, in a short text): inline, and the texts of a model (sections, number
  // lists, grid names) differ within those. A text it takes for another only misses.
  static std::size_t slotOf(std::string_view s) {
    const char* const p = s.data();
    const std::size_t n = s.size();
    std::uint64_t a = 0, b = 0, c = 0;
    if (n >= 8) {
      std::memcpy(&a, p, 8);
      std::memcpy(&b, p + n / 2 - 4, 8);
      std::memcpy(&c, p + n - 8, 8);
    } else if (n >= 4) {
      std::uint32_t x, y;
      std::memcpy(&x, p, 4);
      std::memcpy(&y, p + n - 4, 4);
      a = x;
      c = y;
    } else if (n > 0) {
      a = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) << 8 |
          static_cast<std::uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
    }
    std::uint64_t h = (a ^ n) * 0x9E3779B97F4A7C15;
    h = (std::rotl(h, 29) ^ b) * 0xC2B2AE3D27D4EB4F;
    h = (std::rotl(h, 31) ^ c) * 0x165667B19E3779F9;
    return static_cast<std::size_t>(h >> 32) % kSlots;
  }

  std::array<Value, kSlots> slots_;
};

}  // namespace structifc
