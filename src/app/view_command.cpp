/*
 * Runs a small HTTP server on the loopback address that hands a browser the viewer and one model
 * file. The command checks its arguments, builds a fixed table of routes, opens the listening
 * socket and then accepts connections until a signal sets the stop flag. Each accepted connection
 * gets a detached thread that reads one request, looks its decoded path up in the table, sends the
 * file and closes. The threads share the immutable route table through a shared pointer, and an
 * atomic counter limits how many run at once.
 */
#include "app/view_command.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "ifc/zip_archive.hpp"

namespace structifc {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = "usage: structifc view FILE.ifc [--port N] [--viewer DIR]\n";
constexpr const char* kHelp =
    "Serves the viewer and FILE.ifc on 127.0.0.1 and prints the address to open in a\n"
    "browser; runs until interrupted (Ctrl-C). Only the viewer's own files and FILE are\n"
    "served, read afresh on every request, so a file exported again shows on reload.\n"
    "\n"
    "  --port N      the port (default 0: any free port)\n"
    "  --viewer DIR  the built viewer (default: viewer/ of the build, beside src/app/, or\n"
    "                $STRUCTIFC_VIEWER_DIR)\n";

// Where the model is served: a folder of its own, so no name can shadow a viewer file.
constexpr std::string_view kModelPrefix = "/models/";
// Checked before each read of up to 2048 bytes, so the buffer can reach 10240 bytes before a
// request is refused.
constexpr std::size_t kMaxRequestHead = 8192;
// Connections served at once; each has its own thread, so an idle one (a browser's
// preconnect) holds up nothing.
constexpr int kMaxConnections = 32;

// A volatile sig_atomic_t is a type a signal handler may write. The handler does nothing else; the
// accept loop and the request readers notice the flag.
volatile std::sig_atomic_t stopRequested = 0;
extern "C" void onStopSignal(int) {
  stopRequested = 1;
}

// The extension is matched exactly, case included; whatever is not in the table goes out as plain
// bytes.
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

// The characters RFC 3986 lets stand unescaped in a URL. The parameter is unsigned because isalnum
// is undefined for negative values other than EOF.
bool unreserved(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

std::string percentEncode(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Iterating as unsigned char keeps c >> 4 within 0 to 15, a valid index into the hex digits, for
  // bytes above 127 too. The UTF-8 bytes C3 A9 become %C3%A9.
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
    // Both digits must exist and be hexadecimal, so "%2" at the end or "%zz" is rejected before
    // stoi could throw or accept half of it.
    if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
      return std::nullopt;
    // "%20" gives stoi("20", 16) = 32, a space. The index then skips the two digits, and the
    // loop's own increment skips the percent sign.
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
    // The iteration is not recursive: only regular files directly in the viewer folder get a
    // route. The list is fixed here, while the contents are opened per request.
    for (const fs::directory_entry& e : fs::directory_iterator(viewerDir))
      if (e.is_regular_file()) files_["/" + e.path().filename().string()] = e.path();
    files_["/"] = viewerDir / "index.html";
    // The URL to print is encoded, but the key stored below is not, because lookups use the
    // decoded path. For "a b.ifc" the URL ends in "a%20b.ifc" and the key in "a b.ifc".
    modelUrl_ = std::string(kModelPrefix) + percentEncode(model.filename().string());
    files_[std::string(kModelPrefix) + model.filename().string()] = model;
  }
  // The pointer refers into the map, which is not changed after construction, so it stays valid as
  // long as the Routes object does.
  const fs::path* find(const std::string& path) const {
    const auto it = files_.find(path);
    return it == files_.end() ? nullptr : &it->second;
  }
  const std::string& modelUrl() const { return modelUrl_; }

 private:
  std::map<std::string, fs::path> files_;
  std::string modelUrl_;
};

// send may take only part of the data, so the loop drops what was sent and goes on with the rest.
// False means the peer is gone or the send timed out.
bool sendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // would by default end the whole server.
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// With `head` set only the headers go out. `length` then announces a body that the caller sends
// itself or, for a HEAD request, leaves out; by default the size of `body` is announced.
void respond(int fd, int status, const char* reason, const std::string& type, std::string_view body,
             bool head = false, std::size_t length = std::string::npos) {
  std::string h = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
  h += "Content-Type: " + type + "\r\n";
  h += "Content-Length: " + std::to_string(length == std::string::npos ? body.size() : length) +
       "\r\n";
  // no-store makes a reload fetch the model again instead of showing a cached one. Connection:
  // close tells the client not to send a second request here.
  h += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n";
  // HTTP requires a 405 answer to list the methods that are allowed.
  if (status == 405) h += "Allow: GET, HEAD\r\n";
  h += "\r\n";
  if (sendAll(fd, h) && !head) sendAll(fd, body);
}

void error(int fd, int status, const char* reason) {
  respond(fd, status, reason, "text/plain; charset=utf-8", std::string(reason) + "\n");
}

// A ZIP archive (".ifczip") is served as the STEP text it holds: the viewer reads STEP.
bool serveIfZip(int fd, const fs::path& file, bool head) {
  // Zero-filled, so a file shorter than four bytes, or one that cannot be opened, is still
  // compared against defined contents.
  char magic[4] = {};
  std::ifstream(file, std::ios::binary).read(magic, sizeof magic);
  if (!ifc::looksLikeZip(std::string_view(magic, sizeof magic))) return false;
  std::string text;
  try {
    // The whole text is held in memory, since its unpacked length is needed for the header; plain
    // files are streamed instead.
    text = ifc::readZipEntry(file.string(), std::size_t{4} << 30);
  } catch (const std::exception& e) {
    respond(fd, 422, "Unprocessable Content", "text/plain; charset=utf-8",
            std::string(e.what()) + "\n");
    // True means that an answer has been sent, even an error, so the caller must not send another.
    return true;
  }
  respond(fd, 200, "OK", "application/x-step", text, head);
  return true;
}

void serveFile(int fd, const fs::path& file, bool head) {
  if (serveIfZip(fd, file, head)) return;
  std::ifstream in(file, std::ios::binary);
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  // The file was there at start-up but may have been removed since, so both the open and the size
  // are checked before any header goes out.
  if (!in || ec) {
    error(fd, 404, "Not Found");
    return;
  }
  // Sends the headers alone, with the file's size as the length; the loop below follows with the
  // body in pieces of 64 KiB, so a large model is never wholly in memory.
  respond(fd, 200, "OK", contentType(file), {}, true, static_cast<std::size_t>(size));
  if (head) return;
  char buf[1 << 16];
  while (in) {
    in.read(buf, sizeof buf);
    // The last read usually sets the stream's failure state and still delivers bytes, so the count
    // decides whether there is something to send.
    if (in.gcount() > 0 &&
        !sendAll(fd, std::string_view(buf, static_cast<std::size_t>(in.gcount()))))
      return;
  }
}

/// Reads one request head and answers it; the connection is closed afterwards.
void handle(int fd, const Routes& routes) {
  // a client that stalls must not hold the server
  timeval timeout{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  std::string head;
  char buf[2048];
  // The whole buffer is searched each time, because the blank line ending the head may be split
  // between two reads.
  while (head.find("\r\n\r\n") == std::string::npos) {
    if (head.size() > kMaxRequestHead) return error(fd, 431, "Request Header Fields Too Large");
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // An interrupted read is repeated unless the server is stopping. A timeout, an error or a
    // closed connection ends the request without an answer.
    if (n < 0 && errno == EINTR && !stopRequested) continue;
    if (n <= 0) return;
    head.append(buf, static_cast<std::size_t>(n));
  }
  const std::string line = head.substr(0, head.find("\r\n"));
  const std::size_t sp1 = line.find(' ');
  // If the first space is missing, the search starts at npos and finds nothing, so one check
  // covers both. In "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, which makes the target the
  // six characters "/a?x=1".
  const std::size_t sp2 = line.find(' ', sp1 == std::string::npos ? sp1 : sp1 + 1);
  if (sp1 == std::string::npos || sp2 == std::string::npos) return error(fd, 400, "Bad Request");
  const std::string method = line.substr(0, sp1);
  std::string target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  if (method != "GET" && method != "HEAD") return error(fd, 405, "Method Not Allowed");
  // Cut before decoding, so an escaped %3F or %23 stays part of the file name. Without a query or
  // fragment the search returns npos and the target is kept whole.
  target = target.substr(0, target.find_first_of("?#"));
  const std::optional<std::string> path = percentDecode(target);
  if (!path) return error(fd, 400, "Bad Request");
  const fs::path* file = routes.find(*path);
  if (!file) return error(fd, 404, "Not Found");
  serveFile(fd, *file, method == "HEAD");
}

/// The built viewer next to the program: BUILD/src/app/structifc -> BUILD/viewer.
fs::path defaultViewerDir() {
  // The variable counts only when it is not empty.
  if (const char* env = std::getenv("STRUCTIFC_VIEWER_DIR"); env && *env) return env;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "viewer";
  // Three steps up: from the program to src/app, to src, to BUILD.
  return exe.parent_path().parent_path().parent_path() / "viewer";
}

// Returns the listening socket, or -1 with errno telling why. `boundPort` is set only on success.
int listenOn(int port, int& boundPort) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  // Binding to loopback keeps the server unreachable from other machines.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // getsockname overwrites addr with the actual address, which is how port 0 turns into the port
  // the system picked.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    // close may change errno, which the caller prints.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  boundPort = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

// Returns 2 when the arguments, the files or the socket keep the server from starting, and 0 after
// --help or once serving has ended.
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
      std::size_t used = 0;
      try {
        // stoi stops at the first character that is not a digit: "80x" gives 80 with `used` at 2,
        // which differs from the length 3 and is refused below.
        port = std::stoi(v, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used != v.size() || port < 0 || port > 65535) {
        std::cerr << "structifc view: --port " << v << ": expected a port number 0 to 65535\n";
        return 2;
      }
      continue;
    }
    // A lone "-" is not taken as an option but as a file name.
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
  // Checked up front, because the route for "/" is entered whether or not the file exists.
  if (!fs::is_regular_file(viewerDir / "index.html", ec)) {
    std::cerr << "structifc view: the viewer is not built in " << viewerDir.string()
              << " (make viewer, or --viewer DIR)\n";
    return 2;
  }
  // shared with the connection threads, which may outlive this call by a moment
  const auto routes = std::make_shared<const Routes>(viewerDir, fs::absolute(file));

  int boundPort = 0;
  // Opened before the address is printed, so the browser can connect at once and the port shown is
  // the real one.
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
  // The previous handlers are kept and put back after the loop, so the signals behave for the
  // caller as before.
  struct sigaction oldInt {
  }, oldTerm{};
  ::sigaction(SIGINT, &stop, &oldInt);
  ::sigaction(SIGTERM, &stop, &oldTerm);
  stopRequested = 0;

  // The route's leading slash is dropped, giving an address that ends like
  // /?file=models/a%20b.ifc. The flush in endl shows it before the loop blocks.
  std::cout << "Serving " << file << " at http://127.0.0.1:" << boundPort
            << "/?file=" << routes->modelUrl().substr(1) << "\n"
            << "Press Ctrl-C to stop." << std::endl;
  while (!stopRequested) {
    const int client = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      // A signal or a client that gave up while waiting is no reason to stop serving; the loop
      // condition decides whether the signal meant stop.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      std::cerr << "structifc view: accept: " << std::strerror(errno) << "\n";
      break;
    }
    static std::atomic<int> open{0};
    // Only this loop raises the counter, so testing first and incrementing later cannot exceed the
    // limit. With 32 connections open, the next one is answered 503 right here, without a thread.
    if (open.load() >= kMaxConnections) {
      error(client, 503, "Service Unavailable");
      ::close(client);
      continue;
    }
    ++open;
    // The socket and the shared pointer are captured by value: the thread owns the descriptor and
    // closes it, and the routes live until their last user is done.
    std::thread([client, routes] {
      handle(client, *routes);
      ::close(client);
      --open;
    }).detach();
  }
  ::close(server);
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGTERM, &oldTerm, nullptr);
  std::cout << "Stopped." << std::endl;
  return 0;
}

}  // namespace structifc
