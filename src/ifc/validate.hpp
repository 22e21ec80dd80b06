#pragma once

#include <string>
#include <vector>

#include "ifc/file.hpp"

namespace structifc::ifc {

/// Every problem of the file, one line each ("#12=IfcDirection: ..."); empty when valid.
/// Checks attribute types and counts, required attributes, dangling references, unique
/// GlobalIds and the WHERE rules of the entities the library writes.
std::vector<std::string> validate(const File& file);

}  // namespace structifc::ifc
