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

}  // namespace

std::size_t writeFileAtomically(const std::string& path,
                                const std::function<void(std::FILE*)>& write) {
  if (path.empty()) throw OutputError("output: no file name");
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") throw OutputError(path + ": not a file name");

  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    throw OutputError(path + ": is a directory");

  // mkstemp opens with O_CREAT | O_EXCL: the name is new and no link is followed.
  std::string pattern = (slash == std::string::npos ? std::string() : dir) + "." + base + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) throw OutputError(path + ": cannot create a file in " + dir + ": " + reason(errno));
  TemporaryFile temporary(name.data());

  // mkstemp makes the file private; give it the permissions a new file would have.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);

  std::FILE* out = ::fdopen(fd, "wb");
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
  const long size = std::ftell(out);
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
