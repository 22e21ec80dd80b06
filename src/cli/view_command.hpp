#pragma once
// structifc view: serves the offline viewer and one IFC file on the loopback interface.

#include <string>
#include <vector>

namespace structifc {

/// view FILE.ifc [--port N] [--viewer DIR]: serves the viewer's files and FILE on
/// 127.0.0.1, prints the address and runs until interrupted. 0 after an interrupt, 2 for
/// bad options, a missing file or viewer, or a port that cannot be had.
int viewCommand(const std::vector<std::string>& args);

}  // namespace structifc
