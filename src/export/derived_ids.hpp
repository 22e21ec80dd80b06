#pragma once
// How the stable GlobalIds of the entities made after the elements derive, worked out by
// whoever made them and given in order, after the elements' ids: each the name-based UUID
// of a key in the id of a basis. Held compactly: an analysis model derives several ids for
// every member, nearly all of them from a handful of keys.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace structifc {

class DerivedIds {
 public:
  static constexpr std::uint32_t kNoBasis = UINT32_MAX;

  /// The id of `entity`: the name-based UUID of key(*this) in the id of `basis` (an entity
  /// given its id before, an element say), or in the project's namespace when kNoBasis.
  struct Entry {
    std::uint32_t entity = 0;
    std::uint32_t basis = kNoBasis;
    std::uint32_t key = 0;  // its text is DerivedIds::key(entry)
  };

  /// Adds an id from a key that others share (kept once, however often it is given).
  void add(std::uint32_t entity, std::uint32_t basis, std::string_view key);
  /// The number of a key that others share, looked up once for the many ids given it with
  /// addShared (the same number as add gives it).
  std::uint32_t sharedKey(std::string_view key);
  /// Adds an id from the key numbered `key` by sharedKey.
  void addShared(std::uint32_t entity, std::uint32_t basis, std::uint32_t key) {
    entries_.push_back({entity, basis, key});
  }
  /// Adds an id from a key of its own, which no other id repeats (not looked up).
  void addWithOwnKey(std::uint32_t entity, std::uint32_t basis, std::string_view key);

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const Entry& operator[](std::size_t k) const { return entries_[k]; }
  std::string_view key(const Entry& e) const { return key(e.key); }

 private:
  static constexpr std::size_t kFew = 16;

  std::uint32_t newKey(std::string_view key);
  std::string_view key(std::uint32_t k) const {
    const std::uint32_t from = k ? ends_[k - 1] : 0;
    return std::string_view(text_).substr(from, ends_[k] - from);
  }

  std::vector<Entry> entries_;
  std::string text_;                                       // the keys, one after another
  std::vector<std::uint32_t> ends_;                        // where key k ends in text_
  std::vector<std::uint32_t> few_;                         // the first shared keys' numbers
  std::unordered_map<std::string, std::uint32_t> shared_;  // the numbers of those after them
};

}  // namespace structifc
