#pragma once
// `structifc diff`: the elements two IFC files differ in, matched by GlobalId.

#include <string>
#include <vector>

namespace structifc {

/// diff OLD.ifc NEW.ifc [--json]: 0 no difference, 1 differences (listed on standard
/// output), 2 bad options, a file that cannot be read or a GlobalId twice in one file.
int diffCommand(const std::vector<std::string>& args);

}  // namespace structifc
