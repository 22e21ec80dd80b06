#pragma once
// `structifc schema`: prints the JSON Schema of the model file, or its Markdown reference.

#include <string>
#include <vector>

namespace structifc {

/// Runs the command on the arguments after "schema". Returns 0 when printed (or help was
/// shown), 2 for bad options or a failed write.
int schemaCommand(const std::vector<std::string>& args);

}  // namespace structifc
