#pragma once
// A test of instances against an entity type, for a pass over a file's positions where a
// list of every instance of the type (a million handles in a tower) would cost more.

#include <array>
#include <string>
#include <string_view>

#include "ifc/entity.hpp"

namespace structifc {

class TypeFilter {
 public:
  explicit TypeFilter(std::string_view type) : type_(type) {}

  /// True when `e` is of the type or one of its subtypes; the schema is asked once for
  /// each type met (again only when two types share a place in the cache).
  bool operator()(const ifc::Entity& e);

 private:
  struct Known {
    const char* name = nullptr;  // where the schema keeps the type's name: one per type
    bool is = false;
  };
  std::string type_;
  std::array<Known, 64> known_{};
};

}  // namespace structifc
