#pragma once
// structifc takeoff: the quantity take-off of an IFC4 file on the terminal or as CSV.

#include <string>
#include <vector>

namespace structifc {

/// takeoff FILE.ifc [--by KEY ...] [--csv]: 0 done, 2 the file cannot be read or bad options.
int takeoffCommand(const std::vector<std::string>& args);

}  // namespace structifc
