#include "export/model_text.hpp"

#include <fcntl.h>
#include <simdjson.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "export/model_reader.hpp"

namespace structifc {

namespace {

constexpr std::size_t kPadding = simdjson::SIMDJSON_PADDING;

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string sizeText(std::size_t bytes) {
  return bytes % (std::size_t{1} << 30) == 0 ? std::to_string(bytes >> 30) + " GiB"
                                             : std::to_string(bytes >> 20) + " MiB";
}

[[noreturn]] void tooLarge(const std::string& path, std::size_t limit) {
  throw ModelError(
      "", path + ": larger than " + sizeText(limit) + ", more than any building's model; not read");
}

void refuseNul(const std::string& path, const char* begin, std::size_t size, std::size_t offset) {
  if (const void* nul = std::memchr(begin, '\0', size))
    throw ModelError("", path + ": not JSON: a NUL byte at offset " +
                             std::to_string(offset + static_cast<std::size_t>(
                                                         static_cast<const char*>(nul) - begin)) +
                             " (a binary file or a device, not a model)");
}

// A read of up to `want` bytes at `at`, retried on signals; the count read, 0 at the end.
std::size_t readSome(int fd, char* at, std::size_t want, const std::string& path) {
  for (;;) {
    const ssize_t n = ::read(fd, at, want);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR)
      throw ModelError("", path + ": cannot read the model: " + std::strerror(errno));
  }
}

}  // namespace

ModelText readModelText(const std::string& path, std::size_t limit) {
  const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw ModelError("", path + ": cannot open the model");
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw ModelError("", path + ": cannot read the model");

  // A regular file says its size: one buffer of that size, refused before a byte is read when
  // too large. Anything else grows a buffer chunk by chunk up to the bound.
  std::size_t capacity =
      S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + kPadding : std::size_t{1} << 16;
  if (S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) > limit) tooLarge(path, limit);
  std::unique_ptr<char[]> data(new char[capacity]);
  std::size_t size = 0;
  for (;;) {
    std::size_t n = 0;
    if (capacity - size <= kPadding) {
      // Full: a regular file is whole here unless it grew since it was measured. A small
      // read tells, rather than a buffer twice the size, copied into and cleared.
      char probe[4096];
      n = readSome(fd.get(), probe, sizeof probe, path);
      if (n == 0) break;
      refuseNul(path, probe, n, size);
      if (size + n > limit) tooLarge(path, limit);
      const std::size_t grown = std::max(std::min(capacity * 2, limit + 1 + kPadding + (1 << 16)),
                                         size + n + kPadding + 1);
      std::unique_ptr<char[]> bigger(new char[grown]);
      std::memcpy(bigger.get(), data.get(), size);
      std::memcpy(bigger.get() + size, probe, n);
      data = std::move(bigger);
      capacity = grown;
    } else {
      n = readSome(fd.get(), data.get() + size, capacity - size - kPadding, path);
      if (n == 0) break;
      // Checked as it comes, so that /dev/zero stops at its first chunk.
      refuseNul(path, data.get() + size, n, size);
    }
    size += n;
    if (size > limit) tooLarge(path, limit);
  }
  std::memset(data.get() + size, 0, capacity - size);
  return ModelText(std::move(data), size, capacity);
}

}  // namespace structifc
