#pragma once
// Writing a file so that a failed or interrupted run never leaves a partial one: the text
// goes to a new temporary file beside the target, which replaces the target only when
// complete. What is not a regular file is written through, never replaced.

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

#include "core/errors.hpp"

namespace structifc {

/// A file that could not be written; the message names it and the reason.
class OutputError : public Error {
 public:
  using Error::Error;
};

/// How `path` is written: through a temporary renamed over it, or in place.
struct OutputTarget {
  bool inPlace = false;  // a device, a named pipe or an open descriptor: written through,
                         // so what is written cannot be taken back
  int descriptor = -1;   // the descriptor a name like /dev/stdout stands for, or -1
};
OutputTarget outputTarget(const std::string& path);

/// Writes `path` through `write` (given the open stream) and returns the bytes written.
/// The temporary is created exclusively (never an existing name, never through a link)
/// in the target's directory, flushed to disk, then renamed over the target; on any
/// failure, `write` throwing included, it is removed and OutputError (or the exception of
/// `write`) propagates, the target untouched. `beforeCommit`, when given, runs once the
/// text is written, while the disk takes it: throwing from it abandons the file the same
/// way. A target that exists and is not a regular file (a device, a named pipe, /dev/stdout
/// or another name of an open descriptor) is written through in place instead, never
/// replaced, with `beforeCommit` run before the text; a block device or a socket is refused.
/// A name too long for the file system is said to be.
std::size_t writeFileAtomically(const std::string& path,
                                const std::function<void(std::FILE*)>& write,
                                const std::function<void()>& beforeCommit = {});

}  // namespace structifc
