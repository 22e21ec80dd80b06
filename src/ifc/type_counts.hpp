#pragma once
// How many instances of each entity type a file holds.

#include <cstddef>
#include <map>
#include <string_view>

#include "ifc/file.hpp"

namespace structifc::ifc {

/// The number of instances of each type present, by its name ("IfcBeam"), its subtypes'
/// counted apart. Costs the number of types, not of instances.
std::map<std::string_view, std::size_t> countByType(const File& file);

}  // namespace structifc::ifc
