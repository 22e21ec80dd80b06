// What is at the output path is either the previous file or a complete new one: the export
// writes a temporary beside the target and renames it, so a refused, failed or killed run
// never leaves a partial file under the target's name.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "tool_runner.hpp"

namespace structifc::testing {
namespace {

namespace fs = std::filesystem;

const std::string kPrevious = "previous file\n";

class OutputIntegrity : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = freshTestDir("output");
    fs::copy_file(fs::path(STRUCTIFC_SOURCE_DIR) / "tests/robustness/data/frame.json",
                  dir / "model.json");
    writeFile(dir / "out.ifc", kPrevious);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  RunResult exportModel(const std::string& model, const RunLimits& limits = {}) const {
    return runTool(STRUCTIFC_BINARY, {"export", model, "-o", "out.ifc", "--quiet"}, dir, limits);
  }
  fs::path dir;
};

TEST_F(OutputIntegrity, ReplacesTheTargetByRenamingANewFile) {
  // A second name for the previous file: rewriting the target in place would change it too.
  fs::create_hard_link(dir / "out.ifc", dir / "kept.ifc");
  const RunResult r = exportModel("model.json");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(readFile(dir / "kept.ifc"), kPrevious);
  EXPECT_TRUE(readFile(dir / "out.ifc").starts_with("ISO-10303-21;"));
  EXPECT_EQ(fs::hard_link_count(dir / "out.ifc"), 1u);
  EXPECT_EQ(listDir(dir), (std::vector<std::string>{"kept.ifc", "model.json", "out.ifc"}));
}

TEST_F(OutputIntegrity, ARefusedExportLeavesThePreviousFile) {
  writeFile(dir / "broken.json", R"({"standardFloors": [{"id": 1, "record": [1, 3000]}],)");
  struct Refusal {
    const char* name;
    std::string model;
    RunLimits limits;
  };
  for (const Refusal& c : {Refusal{"unreadable model", "broken.json", {}},
                           Refusal{"file size limit", "model.json", {.fileSizeBytes = 4096}}}) {
    SCOPED_TRACE(c.name);
    const RunResult r = exportModel(c.model, c.limits);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_EQ(readFile(dir / "out.ifc"), kPrevious);
    EXPECT_EQ(listDir(dir), (std::vector<std::string>{"broken.json", "model.json", "out.ifc"}));
  }
}

// The temporaries of an export to out.ifc in `dir`, with their sizes.
std::vector<std::pair<std::string, std::uintmax_t>> temporaries(const fs::path& dir) {
  std::vector<std::pair<std::string, std::uintmax_t>> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(".out.ifc.")) out.emplace_back(name, e.file_size(ec));
  }
  return out;
}

TEST_F(OutputIntegrity, AnExportKilledWhileWritingLeavesThePreviousFile) {
  // A model whose file takes a while to write (tens of megabytes).
  ASSERT_EQ(runTool(STRUCTIFC_BINARY,
                    {"synth", "--storeys", "60", "--bays", "10,10", "-o", "tower.json"}, dir)
                .exitCode,
            0);
  const int pid =
      spawnTool(STRUCTIFC_BINARY, {"export", "tower.json", "-o", "out.ifc", "--quiet"}, dir);
  ASSERT_GT(pid, 0);

  // Kill it once the temporary holds a good part of the text.
  bool killedMidWrite = false;
  int status = 0;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (std::chrono::steady_clock::now() < giveUp) {
    if (::waitpid(pid, &status, WNOHANG) == pid) break;  // finished before we saw it
    const auto temps = temporaries(dir);
    if (!temps.empty() && temps.front().second > (4u << 20)) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      killedMidWrite = WIFSIGNALED(status);
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_TRUE(killedMidWrite) << "the export ended before it could be killed while writing";

  EXPECT_EQ(readFile(dir / "out.ifc"), kPrevious);
  // What the killed run leaves is its hidden temporary, never a file under the target's name.
  const auto temps = temporaries(dir);
  ASSERT_EQ(temps.size(), 1u);
  fs::remove(dir / temps.front().first);
  EXPECT_EQ(listDir(dir), (std::vector<std::string>{"model.json", "out.ifc", "tower.json"}));

  // The next run replaces the previous file with a complete one.
  const RunResult r = exportModel("tower.json");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(readFile(dir / "out.ifc").ends_with("END-ISO-10303-21;\n"));
  EXPECT_TRUE(temporaries(dir).empty());
}

// An output that is not a regular file is written through and keeps what it is.
TEST_F(OutputIntegrity, APipeOrADeviceAtTheOutputIsWrittenThroughNotReplaced) {
  fs::remove(dir / "out.ifc");
  ASSERT_EQ(::mkfifo((dir / "out.ifc").c_str(), 0644), 0);
  std::string received;
  std::thread reader([&] { received = readFile(dir / "out.ifc"); });
  const RunResult r = exportModel("model.json");
  // An export that failed before opening the pipe leaves the reader waiting for a writer:
  // open and close one so that it sees the end either way.
  if (const int fd = ::open((dir / "out.ifc").c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
  reader.join();
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(received.starts_with("ISO-10303-21;"));
  EXPECT_TRUE(received.ends_with("END-ISO-10303-21;\n"));
  EXPECT_TRUE(fs::is_fifo(dir / "out.ifc"));
  EXPECT_EQ(listDir(dir), (std::vector<std::string>{"model.json", "out.ifc"}));

  fs::remove(dir / "out.ifc");
  if (::mknod((dir / "out.ifc").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
    GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
  const RunResult d = exportModel("model.json");
  ASSERT_EQ(d.exitCode, 0) << d.output;
  struct stat st {};
  ASSERT_EQ(::stat((dir / "out.ifc").c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(st.st_rdev, ::makedev(1, 3));
  EXPECT_EQ(listDir(dir), (std::vector<std::string>{"model.json", "out.ifc"}));
}

// The report onto the output would leave a JSON summary where the IFC file was.
TEST_F(OutputIntegrity, AReportNamingTheOutputIsRefused) {
  fs::create_hard_link(dir / "out.ifc", dir / "same.ifc");
  for (const std::string report : {"out.ifc", "./out.ifc", "sub/../out.ifc", "same.ifc"}) {
    SCOPED_TRACE(report);
    fs::create_directories(dir / "sub");
    const RunResult r = runTool(STRUCTIFC_BINARY,
                                {"export", "model.json", "-o", "out.ifc", "--report", report}, dir);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("the report would overwrite it"), std::string::npos) << r.output;
    EXPECT_EQ(readFile(dir / "out.ifc"), kPrevious);
  }
  // A new output and a new report of one name, spelt two ways.
  const RunResult r =
      runTool(STRUCTIFC_BINARY,
              {"export", "model.json", "-o", "new.ifc", "--report", "sub/../new.ifc"}, dir);
  EXPECT_EQ(r.exitCode, 2) << r.output;
  EXPECT_FALSE(fs::exists(dir / "new.ifc"));
}

}  // namespace
}  // namespace structifc::testing
