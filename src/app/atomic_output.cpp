#include "app/atomic_output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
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
      for (int sig : {SIGINT, SIGTERM, SIGHUP})
        previous_[index(sig)] = std::signal(sig, removePendingAndDie);
    }
  }
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
    if (gHavePending.exchange(false))
      for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, previous_[index(sig)]);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& path() const { return path_; }
  void release() { path_.clear(); }

 private:
  static int index(int sig) { return sig == SIGINT ? 0 : sig == SIGTERM ? 1 : 2; }
  std::string path_;
  void (*previous_[3])(int) = {SIG_DFL, SIG_DFL, SIG_DFL};
};

// The temporary's stream: plain writes to the descriptor that also start the write-back of
// every few megabytes written, so that the fsync at the end waits for the last part only
// instead of the whole file (on a tower's file, most of the time writing took).
struct SyncingSink {
  static constexpr off_t kStep = off_t{8} << 20;
  int fd;
  off_t written = 0, started = 0;
  off_t at = 0;  // where the next write goes: a ZIP writer seeks back to finish a header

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
    if (s->written - s->started >= kStep) {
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

}  // namespace

std::size_t writeFileAtomically(const std::string& path,
                                const std::function<void(std::FILE*)>& write,
                                const std::function<void()>& beforeCommit) {
  if (path.empty()) throw OutputError("output: no file name");
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") throw OutputError(path + ": not a file name");

  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    throw OutputError(path + ": is a directory");

  // mkstemp opens with O_CREAT | O_EXCL: the name is new and no link is followed.
  std::string pattern = (slash == std::string::npos ? std::string() : dir) + "." +
                        temporaryStem(dir, base) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) throw OutputError(path + ": cannot create a file in " + dir + ": " + reason(errno));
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
    throw OutputError(path + ": cannot replace: " + reason(errno));
  temporary.release();
  return size < 0 ? 0 : static_cast<std::size_t>(size);
}

}  // namespace structifc
