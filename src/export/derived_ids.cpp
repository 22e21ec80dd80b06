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

std::uint32_t DerivedIds::sharedKey(std::string_view key) {
  // Nearly every id shares one of a handful of keys: a look along those costs less than
  // hashing the key.
  for (const std::uint32_t k : few_)
    if (this->key(k) == key) return k;
  if (few_.size() < kFew) {
    few_.push_back(newKey(key));
    return few_.back();
  }
  auto [it, fresh] = shared_.try_emplace(std::string(key), 0);
  if (fresh) it->second = newKey(key);
  return it->second;
}

void DerivedIds::add(std::uint32_t entity, std::uint32_t basis, std::string_view key) {
  addShared(entity, basis, sharedKey(key));
}

void DerivedIds::addWithOwnKey(std::uint32_t entity, std::uint32_t basis, std::string_view key) {
  entries_.push_back({entity, basis, newKey(key)});
}

}  // namespace structifc
