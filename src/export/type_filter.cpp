/*
 * Remembers each type's answer under its name's address, so those names must stay put while in
 * use.
 */
#include "export/type_filter.hpp"

#include <cstdint>

namespace structifc {

bool TypeFilter::operator()(const ifc::Entity& e) {
  const char* const name = e.type().data();
  Known& k = known_[(reinterpret_cast<std::uintptr_t>(name) >> 3) % known_.size()];
  if (k.name != name) k = {name, e.is_a(type_)};
  return k.is;
}

}  // namespace structifc
