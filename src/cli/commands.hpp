#pragma once
// The subcommands of structifc. Each takes its arguments after the command word and returns
// the process exit code; each prints its own --help.

#include <string>
#include <vector>

namespace structifc {

/// export MODEL.json -o OUT.ifc: 0 written, 1 written with members that failed,
/// 2 nothing written (bad options, unreadable model, --strict failure, invalid file,
/// output error).
int exportCommand(const std::vector<std::string>& args);

/// validate FILE.ifc: 0 no problems, 1 problems (listed), 2 the file cannot be opened.
int validateCommand(const std::vector<std::string>& args);

/// info FILE.ifc: counts by entity type, storeys with their elements, file size.
int infoCommand(const std::vector<std::string>& args);

/// The program's version, "structifc 0.2.0".
std::string versionText();

}  // namespace structifc
