// The view server as a browser and as a hostile page see it: it answers only for this
// machine's loopback names, a crowd of clients that send their request a byte at a time
// cannot keep a normal request out, and every answer is one whole version of the model.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tool_runner.hpp"

namespace structifc::testing {
namespace {

namespace fs = std::filesystem;

int connectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  timeval timeout{20, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  return fd;
}

struct Answer {
  int status = 0;
  long contentLength = -1;
  std::string body;
};

// Sends `request` whole and reads the answer until the server closes.
Answer ask(int port, const std::string& request) {
  Answer a;
  const int fd = connectTo(port);
  if (fd < 0) return a;
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string text;
  char buf[65536];
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  const std::size_t end = text.find("\r\n\r\n");
  if (end == std::string::npos || !text.starts_with("HTTP/1.1 ")) return a;
  a.status = std::stoi(text.substr(9, 3));
  const std::size_t length = text.find("Content-Length: ");
  if (length != std::string::npos && length < end)
    a.contentLength = std::stol(text.substr(length + 16));
  a.body = text.substr(end + 4);
  return a;
}

std::string get(const std::string& path, const std::string& host) {
  return "GET " + path + " HTTP/1.1\r\n" + (host.empty() ? "" : "Host: " + host + "\r\n") + "\r\n";
}

// A view server of its own on a free port, stopped at the end.
class ViewServer : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = freshTestDir("view");
    fs::create_directories(dir / "viewer");
    writeFile(dir / "viewer" / "index.html", "<!doctype html><title>viewer</title>\n");
    writeFile(dir / "model.ifc", std::string(1000, 'a'));
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    const std::string binary = STRUCTIFC_BINARY, viewerDir = (dir / "viewer").string(),
                      model = (dir / "model.ifc").string();
    pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::execl(binary.c_str(), binary.c_str(), "view", model.c_str(), "--viewer", viewerDir.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    // "Serving FILE at http://127.0.0.1:PORT/?file=..."
    std::string line;
    char c;
    while (line.find("/?") == std::string::npos && ::read(out[0], &c, 1) == 1) line += c;
    ::close(out[0]);
    const std::size_t at = line.find("127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << line;
    port = std::stoi(line.substr(at + 10));
  }
  void TearDown() override {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    fs::remove_all(dir);
  }
  std::string self() const { return "127.0.0.1:" + std::to_string(port); }

  fs::path dir;
  pid_t pid = -1;
  int port = 0;
};

// A page of another site whose name resolves to 127.0.0.1 sends its own name as the Host.
TEST_F(ViewServer, AnswersOnlyForLoopbackNamesWithItsPort) {
  const std::string p = std::to_string(port);
  const std::string other = std::to_string(port == 65535 ? 1 : port + 1);
  struct Case {
    std::string host;
    int status;
  };
  for (const Case& c :
       {Case{"127.0.0.1:" + p, 200}, Case{"localhost:" + p, 200}, Case{"LocalHost:" + p, 200},
        Case{"[::1]:" + p, 200}, Case{"attacker.example:" + p, 403},
        Case{"127.0.0.1.nip.example:" + p, 403}, Case{"localhost:" + other, 403},
        Case{"127.0.0.1", 403}, Case{"localhost:" + p + "x", 403}, Case{"", 403}}) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(ask(port, get("/models/model.ifc", c.host)).status, c.status);
  }
  // Two Host fields: which one a proxy used is unknown.
  EXPECT_EQ(
      ask(port, "GET / HTTP/1.1\r\nHost: " + self() + "\r\nHost: attacker.example\r\n\r\n").status,
      403);
}

TEST_F(ViewServer, ClientsDrippingTheirRequestDoNotKeepANormalOneOut) {
  // More than are answered at once, and more than are waited for: the oldest give way.
  std::vector<int> slow;
  for (int k = 0; k < 300; ++k) {
    const int fd = connectTo(port);
    ASSERT_GE(fd, 0);
    ::send(fd, "G", 1, MSG_NOSIGNAL);
    slow.push_back(fd);
  }
  const Answer a = ask(port, get("/", self()));
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, "<!doctype html><title>viewer</title>\n");
  for (const int fd : slow) ::close(fd);
}

// The model replaced by renaming, then rewritten in place, while it is served: every answer's
// Content-Length is its body's; a replaced model is always served as one version whole, a
// model rewritten in place as what the file held at one moment.
TEST_F(ViewServer, EveryAnswerIsOneSnapshotOfTheModel) {
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "rewritten in place" : "replaced");
    std::atomic<bool> done{false};
    std::thread writer([&] {
      for (int k = 0; !done; ++k) {
        const std::string text(k % 2 ? 3'000'000 : 1'000'000, k % 2 ? 'b' : 'a');
        writeFile(dir / (inPlace ? "model.ifc" : "next.ifc"), text);
        if (!inPlace) fs::rename(dir / "next.ifc", dir / "model.ifc");
      }
    });
    std::vector<Answer> answers;
    for (int k = 0; k < 30; ++k) answers.push_back(ask(port, get("/models/model.ifc", self())));
    done = true;
    writer.join();
    for (const Answer& a : answers) {
      ASSERT_EQ(a.status, 200);
      EXPECT_EQ(a.contentLength, static_cast<long>(a.body.size()));
      const char c = a.body.empty() ? 'a' : a.body.front();
      EXPECT_EQ(a.body.find_first_not_of(c), std::string::npos);
      if (!inPlace) {  // the first model, or one the writer renamed into place
        EXPECT_TRUE(a.body.size() == (c == 'a' ? 1'000'000u : 3'000'000u) ||
                    a.body == std::string(1000, 'a'))
            << a.body.size();
      }
    }
  }
}

TEST(ViewOptions, BadPortValuesAreRefused) {
  const fs::path dir = freshTestDir("view_options");
  writeFile(dir / "model.ifc", "x");
  for (const std::string port : {"", "http", "12x", "-1", "65536", "99999999999", " 80", "+80"}) {
    SCOPED_TRACE("--port '" + port + "'");
    const RunResult r = runTool(STRUCTIFC_BINARY, {"view", "model.ifc", "--port", port}, dir,
                                {.timeout = std::chrono::seconds(10)});
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("--port \"" + port + "\": expected a port number"), std::string::npos)
        << r.output;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace structifc::testing
