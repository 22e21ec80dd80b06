#include "export/derived_ids.hpp"

#include <stdexcept>

namespace structifc {

std::uint32_t DerivedIds::newKey(std::string_view key) {
  if (text_.size() + key.size() > UINT32_MAX)
    throw std::length_error("derived GlobalIds: the keys exceed 4 GiB of text at key \"" +
                            std::string(key) + "\"");
  text_.append(key);
  ends_.push_back(static_cast<std::uint32_t>(text_.size()));
  return static_cast<std::uint32_t>(ends_.size() - 1);
}

void DerivedIds::add(std::uint32_t entity, std::uint32_t basis, std::string_view key) {
  // Nearly every id shares one of a handful of keys: a look along those costs less than
  // hashing the key.
  for (const std::uint32_t k : few_)
    if (this->key(k) == key) {
      entries_.push_back({entity, basis, k});
      return;
    }
  std::uint32_t k = 0;
  if (few_.size() < kFew) {
    k = newKey(key);
    few_.push_back(k);
  } else {
    auto [it, fresh] = shared_.try_emplace(std::string(key), 0);
    if (fresh) it->second = newKey(key);
    k = it->second;
  }
  entries_.push_back({entity, basis, k});
}

void DerivedIds::addWithOwnKey(std::uint32_t entity, std::uint32_t basis, std::string_view key) {
  entries_.push_back({entity, basis, newKey(key)});
}

}  // namespace structifc
