#pragma once
// The two forms `structifc diff` prints a DiffResult in.

#include <ostream>

#include "export/ifc_diff.hpp"

namespace structifc {

/// The counts (in all, then by type), then one line per element: "+ IfcBeam ID Name",
/// "- ...", "~ IfcWall ID Name: placement, shape".
void printDiffText(std::ostream& out, const DiffResult& diff);

/// {"added": [...], "removed": [...], "changed": [...]}, each entry {"globalId", "type",
/// "name"}, the changed ones with "changes": [...].
void printDiffJson(std::ostream& out, const DiffResult& diff);

}  // namespace structifc
