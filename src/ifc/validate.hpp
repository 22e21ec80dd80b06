#pragma once

#include <string>
#include <vector>

#include "ifc/file.hpp"

namespace structifc::ifc {

/// Every problem of the file, one line each ("#12=IfcDirection: ..."); empty when valid.
/// Checks attribute types and counts, required attributes, dangling references, unique
/// GlobalIds and the WHERE rules of the entities the library writes.
std::vector<std::string> validate(const File& file);

/// The problems of the instances from position `from` (a File::Mark's `entities`) to the
/// end, as `validate` finds them, for checking what one step added as soon as it is built.
/// Costs what the range holds, not what the file does. GlobalIds are compared within the
/// range only, and the names of property sets of relations in it: `validate` of the whole
/// file still finds a repeat across ranges.
std::vector<std::string> validateRange(const File& file, std::size_t from);

}  // namespace structifc::ifc
