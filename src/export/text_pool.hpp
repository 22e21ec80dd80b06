#pragma once
// The texts of one standard floor, each held once however many records repeat it (a model
// names a few dozen sections for thousands of members). Per floor, so that the workers
// building different storeys never share a text's count.

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

#include "core/value.hpp"

namespace structifc {

class TextPool {
 public:
  Value get(std::string_view s) {
    // A small table by hash, a later text taking the place of an earlier one: texts that
    // repeat (sections, material codes) stay in it, one-off texts cost no more than a hash.
    Value& slot = slots_[std::hash<std::string_view>{}(s) % kSlots];
    if (!slot.is_text() || slot.as_text() != s) slot = Value(s);
    return slot;
  }

 private:
  static constexpr std::size_t kSlots = 256;
  std::array<Value, kSlots> slots_;
};

}  // namespace structifc
