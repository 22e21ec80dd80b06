#pragma once
// `structifc synth`: writes a synthetic tower model (JSON) for benchmarks and demos.

#include <string>
#include <vector>

namespace structifc {

/// Runs the command on the arguments after "synth". Returns the exit code: 0 when the
/// model was written (or help was shown), 2 for bad options or a file that cannot be
/// written (the message on standard error; no partial file is left).
int synthCommand(const std::vector<std::string>& args);

}  // namespace structifc
