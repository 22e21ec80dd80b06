#include "cli/view_command.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "ifc/zip_archive.hpp"

namespace structifc {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = "usage: structifc view FILE.ifc [--port N] [--viewer DIR]\n";
constexpr const char* kHelp =
    "Serves the viewer and FILE.ifc on 127.0.0.1 and prints the address to open in a\n"
    "browser; runs until interrupted (Ctrl-C). Only the viewer's own files and FILE are\n"
    "served, each read again once it changed, so a file exported again shows on reload;\n"
    "only requests for 127.0.0.1, localhost or [::1] with the server's port are answered.\n"
    "\n"
    "  --port N      the port (default 0: any free port)\n"
    "  --viewer DIR  the built viewer (default: $STRUCTIFC_VIEWER_DIR, else the installed\n"
    "                ../share/structifc/viewer beside the program, else viewer/ of the build)\n";

// Where the model is served: a folder of its own, so no name can shadow a viewer file.
constexpr std::string_view kModelPrefix = "/models/";
constexpr std::size_t kMaxRequestHead = 8192;
// Requests answered at once, each by a thread of its own once its head has come whole.
constexpr int kMaxConnections = 32;
// Connections whose head is still coming, all read by the accepting thread: when they are
// this many, the oldest is dropped for a new one, so clients that drip their request a byte
// at a time cannot keep a normal request out.
constexpr std::size_t kMaxPending = 256;
// The time a client has to send its whole request head.
constexpr auto kHeadDeadline = std::chrono::seconds(10);

volatile std::sig_atomic_t stopRequested = 0;
extern "C" void onStopSignal(int) {
  stopRequested = 1;
}

std::string contentType(const fs::path& p) {
  static const std::map<std::string, std::string> types = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".ifc", "application/x-step"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".json", "application/json"}};
  const auto it = types.find(p.extension().string());
  return it == types.end() ? "application/octet-stream" : it->second;
}

bool unreserved(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

std::string percentEncode(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : s) {
    if (unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

/// The decoded path, or nothing for a malformed escape.
std::optional<std::string> percentDecode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
      return std::nullopt;
    out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
    i += 2;
  }
  return out;
}

/// The one set of files served: URL path -> file. Requests are matched against it
/// exactly, so nothing outside it (no "..", no other file) can be reached.
class Routes {
 public:
  Routes(const fs::path& viewerDir, const fs::path& model) {
    for (const fs::directory_entry& e : fs::directory_iterator(viewerDir))
      if (e.is_regular_file()) files_["/" + e.path().filename().string()] = e.path();
    files_["/"] = viewerDir / "index.html";
    modelUrl_ = std::string(kModelPrefix) + percentEncode(model.filename().string());
    files_[std::string(kModelPrefix) + model.filename().string()] = model;
  }
  const fs::path* find(const std::string& path) const {
    const auto it = files_.find(path);
    return it == files_.end() ? nullptr : &it->second;
  }
  const std::string& modelUrl() const { return modelUrl_; }

 private:
  std::map<std::string, fs::path> files_;
  std::string modelUrl_;
};

bool sendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void respond(int fd, int status, const char* reason, const std::string& type, std::string_view body,
             bool head = false, std::size_t length = std::string::npos) {
  std::string h = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
  h += "Content-Type: " + type + "\r\n";
  h += "Content-Length: " + std::to_string(length == std::string::npos ? body.size() : length) +
       "\r\n";
  h += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n";
  if (status == 405) h += "Allow: GET, HEAD\r\n";
  h += "\r\n";
  if (sendAll(fd, h) && !head) sendAll(fd, body);
}

void error(int fd, int status, const char* reason) {
  respond(fd, status, reason, "text/plain; charset=utf-8", std::string(reason) + "\n");
}

// The served files, each read whole into memory once per version (device, inode, size and
// modification time): an answer is always one version, its length the body's, however the
// file is replaced or rewritten meanwhile. A read during which the file changed is read
// again, so a file rewritten in place is never served half old, half new.
class Snapshots {
 public:
  /// Thrown when the file kept changing under every read.
  struct Changing {};

  std::shared_ptr<const std::string> get(const fs::path& file) {
    constexpr int kAttempts = 50;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return nullptr;
      struct stat st {};
      if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
      }
      const Version v = versionOf(st);
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto it = files_.find(file.string());
        if (it != files_.end() && it->second.first == v) {
          ::close(fd);
          return it->second.second;
        }
      }
      auto text = std::make_shared<std::string>();
      text->reserve(static_cast<std::size_t>(st.st_size));
      if (!readAll(fd, *text)) {
        ::close(fd);
        return nullptr;
      }
      struct stat after {};
      const bool settled = ::fstat(fd, &after) == 0 && versionOf(after) == v &&
                           text->size() == static_cast<std::size_t>(st.st_size);
      ::close(fd);
      if (!settled) continue;
      const std::lock_guard<std::mutex> lock(mutex_);
      files_[file.string()] = {v, text};
      return text;
    }
    throw Changing{};
  }

 private:
  using Version = std::tuple<dev_t, ino_t, off_t, time_t, long>;
  static Version versionOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  }
  static bool readAll(int fd, std::string& text) {
    char buf[1 << 16];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      text.append(buf, static_cast<std::size_t>(n));
    }
  }

  std::mutex mutex_;
  std::map<std::string, std::pair<Version, std::shared_ptr<const std::string>>> files_;
};

void serveFile(int fd, Snapshots& snapshots, const fs::path& file, bool head) {
  std::shared_ptr<const std::string> body;
  try {
    body = snapshots.get(file);
  } catch (const Snapshots::Changing&) {
    return error(fd, 503, "Service Unavailable");
  }
  if (!body) return error(fd, 404, "Not Found");
  // A ZIP archive (".ifczip") is served as the STEP text it holds: the viewer reads STEP.
  if (ifc::looksLikeZip(std::string_view(*body).substr(0, 4))) {
    std::string text;
    try {
      text = ifc::readZipEntry(file.string(), std::size_t{4} << 30);
    } catch (const std::exception& e) {
      return respond(fd, 422, "Unprocessable Content", "text/plain; charset=utf-8",
                     std::string(e.what()) + "\n");
    }
    return respond(fd, 200, "OK", "application/x-step", text, head);
  }
  respond(fd, 200, "OK", contentType(file), *body, head);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Only a name of this machine's loopback with the server's port: a page of another site
// whose name was made to resolve to 127.0.0.1 sends its own name, and is refused.
bool allowedHost(std::string_view host, int port) {
  std::string_view name = host;
  std::optional<int> given;
  const std::size_t colon = host.rfind(':');
  if (colon != std::string_view::npos && host.find(']', colon) == std::string_view::npos) {
    name = host.substr(0, colon);
    int p = 0;
    const std::string_view digits = host.substr(colon + 1);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), p);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return false;
    given = p;
  }
  if (given ? *given != port : port != 80) return false;
  return name == "127.0.0.1" || name == "[::1]" || equalsIgnoringCase(name, "localhost");
}

// The value of the one Host field of a request head; nullopt when there is none or more.
std::optional<std::string_view> hostOf(std::string_view head) {
  std::optional<std::string_view> host;
  std::size_t at = head.find("\r\n");
  while (at != std::string_view::npos && at + 2 < head.size()) {
    const std::size_t next = head.find("\r\n", at + 2);
    const std::string_view line = head.substr(at + 2, next - at - 2);
    at = next;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !equalsIgnoringCase(line.substr(0, colon), "host"))
      continue;
    if (host) return std::nullopt;
    std::string_view v = line.substr(colon + 1);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    host = v;
  }
  return host;
}

/// Answers one whole request head; the connection is closed afterwards.
void answer(int fd, const std::string& head, const Routes& routes, Snapshots& snapshots, int port) {
  timeval timeout{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  const std::string line = head.substr(0, head.find("\r\n"));
  const std::size_t sp1 = line.find(' ');
  const std::size_t sp2 = line.find(' ', sp1 == std::string::npos ? sp1 : sp1 + 1);
  if (sp1 == std::string::npos || sp2 == std::string::npos) return error(fd, 400, "Bad Request");
  const std::optional<std::string_view> host = hostOf(head);
  if (!host || !allowedHost(*host, port)) return error(fd, 403, "Forbidden");
  const std::string method = line.substr(0, sp1);
  std::string target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  if (method != "GET" && method != "HEAD") return error(fd, 405, "Method Not Allowed");
  target = target.substr(0, target.find_first_of("?#"));
  const std::optional<std::string> path = percentDecode(target);
  if (!path) return error(fd, 400, "Bad Request");
  const fs::path* file = routes.find(*path);
  if (!file) return error(fd, 404, "Not Found");
  serveFile(fd, snapshots, *file, method == "HEAD");
}

/// The viewer of the program: installed, PREFIX/bin/structifc -> PREFIX/share/structifc/viewer;
/// in the build, BUILD/src/cli/structifc -> BUILD/viewer.
fs::path defaultViewerDir() {
  if (const char* env = std::getenv("STRUCTIFC_VIEWER_DIR"); env && *env) return env;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "viewer";
  const fs::path installed = exe.parent_path().parent_path() / "share" / "structifc" / "viewer";
  if (fs::is_regular_file(installed / "index.html", ec)) return installed;
  return exe.parent_path().parent_path().parent_path() / "viewer";
}

int listenOn(int port, int& boundPort) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd, SOMAXCONN) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  boundPort = ntohs(addr.sin_port);
  return fd;
}

// A connection whose request head is still coming.
struct Pending {
  int fd;
  std::string head;
  std::chrono::steady_clock::time_point deadline;
};

// Accepts connections and reads their request heads until interrupted, then hands each whole
// head to a thread of its own for the answer.
void serve(int server, int port, const std::shared_ptr<const Routes>& routes) {
  ::fcntl(server, F_SETFL, ::fcntl(server, F_GETFL) | O_NONBLOCK);
  const auto snapshots = std::make_shared<Snapshots>();
  static std::atomic<int> answering{0};
  std::deque<Pending> pending;
  const auto drop = [&](std::size_t k) {
    ::close(pending[k].fd);
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(k));
  };
  std::vector<pollfd> polled;
  while (!stopRequested) {
    polled.assign(1, pollfd{server, POLLIN, 0});
    auto wait = std::chrono::milliseconds(1000);
    const auto now = std::chrono::steady_clock::now();
    for (const Pending& p : pending) {
      polled.push_back(pollfd{p.fd, POLLIN, 0});
      wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::max(p.deadline - now, std::chrono::steady_clock::duration{})));
    }
    const int ready = ::poll(polled.data(), polled.size(), static_cast<int>(wait.count()) + 1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      std::cerr << "structifc view: poll: " << std::strerror(errno) << "\n";
      break;
    }
    // Heads that came whole, heads too large, clients gone or out of time; from the back,
    // so that the indices of those still to look at stay.
    const auto later = std::chrono::steady_clock::now();
    for (std::size_t k = pending.size(); k-- > 0;) {
      Pending& p = pending[k];
      if (polled[k + 1].revents != 0) {
        char buf[2048];
        const ssize_t n = ::recv(p.fd, buf, sizeof buf, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
          drop(k);
          continue;
        }
        p.head.append(buf, static_cast<std::size_t>(n));
        if (p.head.find("\r\n\r\n") != std::string::npos) {
          const int fd = p.fd;
          std::string head = std::move(p.head);
          pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(k));
          ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
          if (answering.load() >= kMaxConnections) {
            error(fd, 503, "Service Unavailable");
            ::close(fd);
            continue;
          }
          ++answering;
          std::thread([fd, head = std::move(head), routes, snapshots, port] {
            answer(fd, head, *routes, *snapshots, port);
            ::close(fd);
            --answering;
          }).detach();
          continue;
        }
        if (p.head.size() > kMaxRequestHead) {
          error(p.fd, 431, "Request Header Fields Too Large");
          drop(k);
          continue;
        }
      }
      if (later >= p.deadline) {
        error(p.fd, 408, "Request Timeout");
        drop(k);
      }
    }
    if (polled[0].revents & POLLIN) {
      for (;;) {
        const int client = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
          if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED)
            std::cerr << "structifc view: accept: " << std::strerror(errno) << "\n";
          break;
        }
        if (pending.size() >= kMaxPending) drop(0);
        pending.push_back(Pending{client, {}, std::chrono::steady_clock::now() + kHeadDeadline});
      }
    }
  }
  for (const Pending& p : pending) ::close(p.fd);
}

}  // namespace

int viewCommand(const std::vector<std::string>& args) {
  std::string file;
  std::string viewer;
  int port = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      std::cout << kUsage << "\n" << kHelp;
      return 0;
    }
    if (a == "--port" || a == "--viewer") {
      if (i + 1 == args.size()) {
        std::cerr << "structifc view: " << a << " needs a value\n" << kUsage;
        return 2;
      }
      const std::string& v = args[++i];
      if (a == "--viewer") {
        viewer = v;
        continue;
      }
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), port);
      if (v.empty() || ec != std::errc() || end != v.data() + v.size() || port < 0 ||
          port > 65535) {
        std::cerr << "structifc view: --port \"" << v << "\": expected a port number 0 to 65535\n"
                  << kUsage;
        return 2;
      }
      continue;
    }
    if (a.size() > 1 && a[0] == '-') {
      std::cerr << "structifc view: unknown option " << a << "\n" << kUsage;
      return 2;
    }
    if (!file.empty()) {
      std::cerr << "structifc view: one file at a time\n" << kUsage;
      return 2;
    }
    file = a;
  }
  if (file.empty()) {
    std::cerr << "structifc view: no file given\n" << kUsage;
    return 2;
  }
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    std::cerr << "structifc view: " << file << ": no such file\n";
    return 2;
  }
  const fs::path viewerDir = viewer.empty() ? defaultViewerDir() : fs::path(viewer);
  if (!fs::is_regular_file(viewerDir / "index.html", ec)) {
    std::cerr << "structifc view: the viewer is not built in " << viewerDir.string()
              << " (make viewer, or --viewer DIR)\n";
    return 2;
  }
  // shared with the connection threads, which may outlive this call by a moment
  const auto routes = std::make_shared<const Routes>(viewerDir, fs::absolute(file));

  int boundPort = 0;
  const int server = listenOn(port, boundPort);
  if (server < 0) {
    std::cerr << "structifc view: cannot listen on 127.0.0.1:" << port << ": "
              << std::strerror(errno) << "\n";
    return 2;
  }
  // no SA_RESTART: an interrupt ends the blocking accept
  struct sigaction stop {};
  stop.sa_handler = onStopSignal;
  sigemptyset(&stop.sa_mask);
  struct sigaction oldInt {
  }, oldTerm{};
  ::sigaction(SIGINT, &stop, &oldInt);
  ::sigaction(SIGTERM, &stop, &oldTerm);
  stopRequested = 0;

  std::cout << "Serving " << file << " at http://127.0.0.1:" << boundPort
            << "/?file=" << routes->modelUrl().substr(1) << "\n"
            << "Press Ctrl-C to stop." << std::endl;
  serve(server, boundPort, routes);
  ::close(server);
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGTERM, &oldTerm, nullptr);
  std::cout << "Stopped." << std::endl;
  return 0;
}

}  // namespace structifc
