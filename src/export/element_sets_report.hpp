#pragma once
// The property and quantity sets of one element, as `structifc info --element` prints them.

#include <ostream>
#include <string>
#include <vector>

#include "ifc/file.hpp"

namespace structifc {

/// Products whose GlobalId or Name is `key`, in file order.
std::vector<ifc::Entity> findElements(const ifc::File& file, const std::string& key);

/// The element's type, GlobalId, Name, then each set defining it with its values.
void printElementSets(std::ostream& out, const ifc::File& file, const ifc::Entity& element);

/// The same for each of `elements` in turn, reading the file's relations once for all.
void printElementSets(std::ostream& out, const ifc::File& file,
                      const std::vector<ifc::Entity>& elements);

}  // namespace structifc
