#include "cli/atomic_output.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace structifc {
namespace {

std::string reason(int err) {
  return std::strerror(err);
}

// The temporary being written, for the handler of an interrupt: it removes the file and
// ends the process as the signal would have. One write at a time.
char gPending[4096];
std::atomic<bool> gHavePending{false};

extern "C" void removePendingAndDie(int sig) {
  if (gHavePending.load()) ::unlink(gPending);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// Removes the temporary unless released, also when the run is interrupted meanwhile.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {
    if (path_.size() < sizeof gPending) {
      path_.copy(gPending, path_.size());
      gPending[path_.size()] = '\0';
      gHavePending.store(true);
      for (std::size_t k = 0; k < kSignals.size(); ++k)
        previous_[k] = std::signal(kSignals[k], removePendingAndDie);
    }
  }
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
    if (gHavePending.exchange(false))
      for (std::size_t k = 0; k < kSignals.size(); ++k) std::signal(kSignals[k], previous_[k]);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& path() const { return path_; }
  void release() { path_.clear(); }

 private:
  // The signals that end a run by default and can be caught.
  static constexpr std::array<int, 4> kSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  std::string path_;
  std::array<void (*)(int), kSignals.size()> previous_{SIG_DFL, SIG_DFL, SIG_DFL, SIG_DFL};
};

// The temporary's stream: plain writes to the descriptor that also start the write-back of
// every few megabytes written, so that the fsync at the end waits for the last part only
// instead of the whole file (on a tower's file, most of the time writing took).
struct SyncingSink {
  static constexpr off_t kStep = off_t{8} << 20;
  int fd;
  off_t written = 0, started = 0;
  bool inPlace = false;  // a device or a pipe: nothing to start writing back
  off_t at = 0;          // where the next write goes: a ZIP writer seeks back to finish a header

  static ssize_t write(void* cookie, const char* buf, std::size_t n) {
    auto* s = static_cast<SyncingSink*>(cookie);
    std::size_t done = 0;
    while (done < n) {
      const ssize_t w = ::write(s->fd, buf + done, n - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        return done ? static_cast<ssize_t>(done) : -1;
      }
      done += static_cast<std::size_t>(w);
    }
    s->at += static_cast<off_t>(n);
    if (s->at > s->written) s->written = s->at;
    if (!s->inPlace && s->written - s->started >= kStep) {
      ::sync_file_range(s->fd, s->started, s->written - s->started, SYNC_FILE_RANGE_WRITE);
      s->started = s->written;
    }
    return static_cast<ssize_t>(n);
  }
  static int seek(void* cookie, off64_t* offset, int whence) {
    auto* s = static_cast<SyncingSink*>(cookie);
    const off_t to = ::lseek(s->fd, *offset, whence);
    if (to < 0) return -1;
    s->at = to;
    *offset = to;
    return 0;
  }
  static int close(void* cookie) { return ::close(static_cast<SyncingSink*>(cookie)->fd); }
};

// The target's name as far as it fits in a temporary's: "." and ".XXXXXX" must not push a
// legal name of up to the directory's limit past it. Cut on a character, not inside one.
std::string temporaryStem(const std::string& dir, const std::string& base) {
  constexpr std::size_t kAdded = 8;  // "." + ".XXXXXX"
  const long limit = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  const std::size_t most = limit > static_cast<long>(kAdded) + 1
                               ? static_cast<std::size_t>(limit) - kAdded
                               : std::size_t{255} - kAdded;
  if (base.size() <= most) return base;
  std::size_t keep = most;
  while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
  return base.substr(0, keep);
}

// errno's reason, or for a name the file system cannot hold, which component it is.
std::string failure(const std::string& path, const char* doing, int err) {
  if (err == ENAMETOOLONG)
    return path + ": the name is too long for the file system (" + std::to_string(path.size()) +
           " bytes in all, at most " + std::to_string(PATH_MAX - 1) + ", and at most " +
           std::to_string(NAME_MAX) + " in each part between slashes)";
  return path + ": " + doing + ": " + reason(err);
}

// A name longer than the directory takes would otherwise surface as a failed rename of the
// temporary, whose own name is cut to fit.
void checkNameLength(const std::string& path, const std::string& dir, const std::string& base) {
  const long limit = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  const std::size_t most = limit > 0 ? static_cast<std::size_t>(limit) : std::size_t{NAME_MAX};
  if (base.size() > most)
    throw OutputError(path + ": the file name is too long for the file system (" +
                      std::to_string(base.size()) + " bytes, at most " + std::to_string(most) +
                      ")");
  if (path.size() >= PATH_MAX) throw OutputError(failure(path, "", ENAMETOOLONG));
}

// The open descriptor a name like /dev/stdout or /proc/self/fd/3 stands for, following links:
// reopening it would start a file redirected with >> at its beginning, and renaming over it
// would replace the link.
std::optional<int> descriptorNamed(std::string p) {
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd";
  for (int depth = 0; depth < 8; ++depth) {
    const std::size_t slash = p.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : p.substr(0, slash);
    const std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
    char real[PATH_MAX];
    if (!base.empty() && base.find_first_not_of("0123456789") == std::string::npos &&
        base.size() < 10 && ::realpath(dir.empty() ? "/" : dir.c_str(), real) && own == real)
      return std::stoi(base);
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::nullopt;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(p.c_str(), target, sizeof target - 1);
    if (n <= 0) return std::nullopt;
    const std::string t(target, static_cast<std::size_t>(n));
    p = t.starts_with('/') || slash == std::string::npos ? t : p.substr(0, slash + 1) + t;
  }
  return std::nullopt;
}

// Writes the text straight into `fd`, which is not a regular file: no temporary to take
// back, so `beforeCommit` runs before anything is written.
std::size_t writeThrough(const std::string& path, int fd, bool owned,
                         const std::function<void(std::FILE*)>& write,
                         const std::function<void()>& beforeCommit) {
  struct Closer {
    int fd;
    bool owned;
    ~Closer() {
      if (owned) ::close(fd);
    }
  } closer{fd, owned};
  if (beforeCommit) beforeCommit();
  SyncingSink sink{fd};
  sink.inPlace = true;
  cookie_io_functions_t io{};
  io.write = &SyncingSink::write;
  std::FILE* out = ::fopencookie(&sink, "wb", io);
  if (!out) throw OutputError(failure(path, "cannot write", errno));
  try {
    write(out);
  } catch (...) {
    std::fclose(out);
    throw;
  }
  const bool failed = std::fflush(out) != 0 || std::ferror(out);
  const int err = errno;
  std::fclose(out);
  if (failed) throw OutputError(failure(path, "cannot write", err));
  return static_cast<std::size_t>(sink.written);
}

}  // namespace

OutputTarget outputTarget(const std::string& path) {
  if (const auto fd = descriptorNamed(path)) return {.inPlace = true, .descriptor = *fd};
  struct stat st {};
  return {.inPlace = ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode),
          .descriptor = -1};
}

std::size_t writeFileAtomically(const std::string& path,
                                const std::function<void(std::FILE*)>& write,
                                const std::function<void()>& beforeCommit) {
  if (path.empty()) throw OutputError("output: no file name");
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") throw OutputError(path + ": not a file name");

  if (const auto fd = descriptorNamed(path)) {
    struct stat st {};
    if (::fstat(*fd, &st) != 0) throw OutputError(failure(path, "cannot write", errno));
    return writeThrough(path, *fd, false, write, beforeCommit);
  }
  checkNameLength(path, dir, base);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENAMETOOLONG) throw OutputError(failure(path, "", ENAMETOOLONG));
  } else if (S_ISDIR(st.st_mode)) {
    throw OutputError(path + ": is a directory");
  } else if (S_ISBLK(st.st_mode)) {
    // Writing an export over a disk is never what was meant.
    throw OutputError(path + ": is a block device, not written");
  } else if (S_ISSOCK(st.st_mode)) {
    throw OutputError(path + ": is a socket, which cannot be written as a file");
  } else if (!S_ISREG(st.st_mode)) {
    // A device or a named pipe is written through, never replaced by a file of that name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw OutputError(failure(path, "cannot open", errno));
    return writeThrough(path, fd, true, write, beforeCommit);
  }

  // mkstemp opens with O_CREAT | O_EXCL: the name is new and no link is followed.
  std::string pattern = (slash == std::string::npos ? std::string() : dir) + "." +
                        temporaryStem(dir, base) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    const int err = errno;
    throw OutputError(err == ENAMETOOLONG
                          ? failure(path, "", err)
                          : path + ": cannot create a file in " + dir + ": " + reason(err));
  }
  TemporaryFile temporary(name.data());

  // mkstemp makes the file private; give it the permissions a new file would have.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);

  SyncingSink sink{fd};
  cookie_io_functions_t io{};
  io.write = &SyncingSink::write;
  io.close = &SyncingSink::close;
  io.seek = &SyncingSink::seek;
  std::FILE* out = ::fopencookie(&sink, "wb", io);
  if (!out) {
    const int err = errno;
    ::close(fd);
    throw OutputError(path + ": cannot write: " + reason(err));
  }
  try {
    write(out);
  } catch (...) {
    std::fclose(out);
    throw;
  }
  if (std::fflush(out) != 0 || std::ferror(out)) {
    const int err = errno;
    std::fclose(out);
    throw OutputError(path + ": cannot write: " + reason(err));
  }
  const long size = static_cast<long>(sink.written);
  if (beforeCommit) {
    // The disk takes the rest of the file meanwhile, so the fsync below has little to wait
    // for.
    ::sync_file_range(fd, sink.started, 0, SYNC_FILE_RANGE_WRITE);
    try {
      beforeCommit();
    } catch (...) {
      std::fclose(out);
      throw;
    }
  }
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    const int err = errno;
    std::fclose(out);
    throw OutputError(path + ": cannot write: " + reason(err));
  }
  if (std::fclose(out) != 0) throw OutputError(path + ": cannot write: " + reason(errno));
  if (::rename(temporary.path().c_str(), path.c_str()) != 0)
    throw OutputError(failure(path, "cannot replace", errno));
  temporary.release();
  return size < 0 ? 0 : static_cast<std::size_t>(size);
}

}  // namespace structifc
