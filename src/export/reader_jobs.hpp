#pragma once
// The readers' "--jobs N" (validate, info, diff): threads that read a large file's values.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace structifc {

/// Whether args[i] is "--jobs" (or "-j"); if so, its value is taken (i moves past it) into
/// `jobs`, or `error` says why it cannot be (a whole number from 1 to 1024 is wanted).
bool takeJobsOption(const std::vector<std::string>& args, std::size_t& i, unsigned& jobs,
                    std::optional<std::string>& error);

}  // namespace structifc
