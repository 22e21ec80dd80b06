#pragma once
// Runs the built structifc command as a user would, in a child process whose limits the
// test chooses, and collects what the user sees.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace structifc::testing {

struct RunLimits {
  std::optional<long> fileSizeBytes;  // RLIMIT_FSIZE, with SIGXFSZ ignored (write fails EFBIG)
  bool stdoutToDevFull = false;       // standard output is /dev/full (a full disk)
  std::chrono::seconds timeout{120};  // a hang is killed and reported as one
};

struct RunResult {
  int exitCode = -1;  // -1 when killed by a signal
  int signal = 0;     // the signal that ended it, 0 when it exited
  bool timedOut = false;
  std::string output;  // standard output and standard error, interleaved
};

/// Runs `binary` with `args` in `workDir`.
RunResult runTool(const std::string& binary, const std::vector<std::string>& args,
                  const std::filesystem::path& workDir, const RunLimits& limits = {});

/// Starts `binary` with `args` in `workDir`, its output discarded, and returns its pid.
int spawnTool(const std::string& binary, const std::vector<std::string>& args,
              const std::filesystem::path& workDir);

/// The names in `dir`, sorted, dot files included.
std::vector<std::string> listDir(const std::filesystem::path& dir);

/// A new empty directory for one test, removed by the caller.
std::filesystem::path freshTestDir(const std::string& tag);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& text);

}  // namespace structifc::testing
