// Writing through a temporary: the target is replaced whole or not at all.

#include "cli/atomic_output.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace structifc {
namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh directory of its own, named by process id and test name so that
// parallel runs stay apart. names() lists that directory, and many tests end by comparing it with
// an exact list: one comparison shows both that the target is there and that no temporary stayed
// beside it.
class AtomicOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("structifc_atomic_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Emptied before use: a run that was killed skips TearDown, and a leftover under a reused
    // process id would turn up in names().
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Sorted because directory_iterator gives no set order, while the tests compare with literal
  // lists.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The result of fwrite is not looked at; the tests judge by the size writeFileAtomically returns
  // and by the text read back.
  static void put(std::FILE* f, const std::string& s) { std::fwrite(s.data(), 1, s.size(), f); }

  fs::path dir;
};

TEST_F(AtomicOutput, ReplacesTheTargetWholeWithTheUsualPermissions) {
  const fs::path target = dir / "out.ifc";
  // The unnamed stream is closed at the end of the statement, so "old" is in the file before the
  // replacement starts.
  std::ofstream(target) << "old";
  // The return value is the number of bytes written: "new text" is 8.
  EXPECT_EQ(writeFileAtomically(target.string(), [](std::FILE* f) { put(f, "new text"); }), 8u);
  EXPECT_EQ(slurp(target), "new text");
  EXPECT_EQ(names(), std::vector<std::string>{"out.ifc"});
  // The umask can only be read by setting it, so it is set to 0 and put back at once. With a mask
  // of 022 the mode expected below is 0666 & ~022 = 0644, what an ordinary newly created file
  // gets, not the narrower 0600 of mkstemp.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(AtomicOutput, AWriterThatThrowsLeavesTheTargetAndNoTemporary) {
  const fs::path target = dir / "out.ifc";
  std::ofstream(target) << "old";
  EXPECT_THROW(writeFileAtomically(target.string(),
                                   [](std::FILE* f) {
                                     // Some text is handed over before the throw, so there is a
                                     // partial output to abandon.
                                     put(f, "half");
                                     throw std::runtime_error("stop");
                                   }),
               std::runtime_error);
  EXPECT_EQ(slurp(target), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"out.ifc"});
}

// The check before the rename (validation, in an export) sees the whole text in the
// temporary; when it throws, nothing of it is left and the target keeps its old text.
TEST_F(AtomicOutput, ACheckBeforeCommittingSeesTheWholeTextAndCanAbandonIt) {
  const fs::path target = dir / "out.ifc";
  std::ofstream(target) << "old";
  std::string seen;
  // Makes the callback for one run. pass is captured by value because it is a parameter and is
  // gone by the time the callback runs; seen and the fixture outlive the call and are used by
  // reference. Any name other than the target's must be the temporary, which therefore has to lie
  // in the target's own directory for seen to be filled.
  const auto check = [&](bool pass) {
    return [&, pass] {
      for (const std::string& n : names())
        if (n != "out.ifc") seen = slurp(dir / n);
      if (!pass) throw std::runtime_error("invalid");
    };
  };
  // 100000 + 3 = 100003 bytes, with the marker last: if the check ran before the stdio buffer was
  // flushed, the tail would be missing from what it reads.
  const auto write = [](std::FILE* f) { put(f, std::string(100000, 'x') + "end"); };
  EXPECT_THROW(writeFileAtomically(target.string(), write, check(false)), std::runtime_error);
  EXPECT_EQ(seen, std::string(100000, 'x') + "end");
  EXPECT_EQ(slurp(target), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"out.ifc"});
  // The first call left the same text in seen; without clearing it the comparison below would pass
  // even if the second check never ran.
  seen.clear();
  EXPECT_EQ(writeFileAtomically(target.string(), write, check(true)), 100003u);
  EXPECT_EQ(seen, std::string(100000, 'x') + "end");
  EXPECT_EQ(slurp(target), std::string(100000, 'x') + "end");
  EXPECT_EQ(names(), std::vector<std::string>{"out.ifc"});
}

TEST_F(AtomicOutput, ALinkAtTheTargetIsReplacedNotFollowed) {
  const fs::path elsewhere = dir / "elsewhere.txt", target = dir / "out.ifc";
  std::ofstream(elsewhere) << "keep";
  fs::create_symlink(elsewhere, target);
  writeFileAtomically(target.string(), [](std::FILE* f) { put(f, "new"); });
  EXPECT_EQ(slurp(elsewhere), "keep");
  // is_symlink looks at the name itself, not at what a link there leads to, so this shows that the
  // link gave way to a plain file.
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(slurp(target), "new");
}

TEST_F(AtomicOutput, RefusesWhatCannotBeAFile) {
  // In turn: an existing directory, a file in a directory that does not exist, a path ending in a
  // slash, and an empty path. The empty listing at the end also shows that the missing directory
  // is not created on the way.
  for (const std::string& path :
       {dir.string(), (dir / "missing" / "out.ifc").string(), dir.string() + "/", std::string()}) {
    SCOPED_TRACE(path);
    EXPECT_THROW(writeFileAtomically(path, [](std::FILE* f) { put(f, "x"); }), OutputError);
  }
  EXPECT_TRUE(names().empty());
}

// The temporary's name must stay a legal name too, or the longest legal targets fail.
TEST_F(AtomicOutput, NamesUpToTheLimitAreWritten) {
  std::string accented;
  for (int k = 0; k < 127; ++k) accented += "\xC3\xA9";  // 254 bytes of two-byte characters
  // The limit is 255 bytes, not characters: the last name is 254 + 1 = 255 bytes but only 128
  // characters. A temporary named by simply adding to a target of 255 bytes would be over the
  // limit.
  for (const std::string& name :
       {std::string(247, 'a'), std::string(248, 'b'), std::string(255, 'c'), accented + "d"}) {
    SCOPED_TRACE(name.size());
    const fs::path target = dir / name;
    std::size_t longest = 0;
    EXPECT_EQ(writeFileAtomically(
                  target.string(), [](std::FILE* f) { put(f, "text"); },
                  [&] {
                    // Runs while the temporary exists and the target does not yet, so the longest
                    // name seen here is the temporary's.
                    for (const std::string& n : names()) longest = std::max(longest, n.size());
                  }),
              4u);
    EXPECT_EQ(slurp(target), "text");
    EXPECT_LE(longest, 255u);
    EXPECT_EQ(names(), std::vector<std::string>{name});
    // Removed so that the next round again finds a single name in the directory.
    fs::remove(target);
  }
}

// What is not a regular file is written through and stays what it was: replacing /dev/null
// or a pipe a reader waits on by a file of that name loses it.
TEST_F(AtomicOutput, ANamedPipeIsWrittenThroughNotReplaced) {
  const fs::path fifo = dir / "out.ifc";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::string received;
  // The reader needs its own thread: opening a pipe for reading blocks until a writer opens it,
  // and 200003 bytes are more than a Linux pipe holds by default, so the writer has to be drained
  // while it writes.
  std::thread reader([&] { received = slurp(fifo); });
  std::vector<std::string> order;
  EXPECT_EQ(writeFileAtomically(
                fifo.string(),
                [&](std::FILE* f) {
                  order.push_back("write");
                  put(f, std::string(200000, 'p') + "end");
                },
                [&] { order.push_back("check"); }),
            200003u);
  // slurp returns only at end of file, once the writing end is closed. received is read after the
  // join, so it needs no lock.
  reader.join();
  EXPECT_EQ(received, std::string(200000, 'p') + "end");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(names(), std::vector<std::string>{"out.ifc"});
  // Nothing written through can be taken back, so the check comes first.
  EXPECT_EQ(order, (std::vector<std::string>{"check", "write"}));
  EXPECT_TRUE(outputTarget(fifo.string()).inPlace);
}

TEST_F(AtomicOutput, ADeviceNodeIsWrittenThroughNotReplaced) {
  const fs::path node = dir / "null";
  // Making a device node takes privileges that an ordinary user lacks, hence the skip.
  if (::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
    GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
  // The count is of the bytes handed over, 12 here, and cannot come from the size of the target,
  // since the device keeps nothing.
  EXPECT_EQ(writeFileAtomically(node.string(), [](std::FILE* f) { put(f, "into nothing"); }), 12u);
  struct stat st {};
  ASSERT_EQ(::stat(node.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(st.st_rdev, ::makedev(1, 3));
  EXPECT_EQ(names(), std::vector<std::string>{"null"});
}

// /dev/stdout and its kin name an open descriptor: the text goes to it where it stands (a
// file opened for appending keeps what it had), and a link to it stays a link.
TEST_F(AtomicOutput, ANameOfAnOpenDescriptorWritesToIt) {
  const fs::path log = dir / "log.txt";
  std::ofstream(log) << "kept\n";
  // Opening the /proc path anew would give a descriptor without O_APPEND, and the text would land
  // over "kept". The result expected below needs the write to go through this very descriptor.
  const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  const std::string byNumber = "/proc/self/fd/" + std::to_string(fd);
  fs::create_symlink(byNumber, dir / "link");
  EXPECT_EQ(outputTarget(byNumber).descriptor, fd);
  writeFileAtomically(byNumber, [](std::FILE* f) { put(f, "one\n"); });
  // The second write uses the same descriptor through a link, so the first call must have left it
  // open.
  writeFileAtomically((dir / "link").string(), [](std::FILE* f) { put(f, "two\n"); });
  ::close(fd);
  EXPECT_EQ(slurp(log), "kept\none\ntwo\n");
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(names(), (std::vector<std::string>{"link", "log.txt"}));
  EXPECT_EQ(outputTarget("/dev/stdout").descriptor, STDOUT_FILENO);
}

TEST_F(AtomicOutput, RefusesASocketAndABlockDevice) {
  const fs::path sock = dir / "sock";
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // addr starts zeroed and one byte less than the array is copied, so the path stays terminated.
  std::strncpy(addr.sun_path, sock.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  std::vector<fs::path> targets{sock};
  const fs::path disk = dir / "disk";
  // Tried only where the system allows making the node, so targets holds one or two paths and the
  // count at the end is compared with its size.
  if (::mknod(disk.c_str(), S_IFBLK | 0600, ::makedev(7, 0)) == 0) targets.push_back(disk);
  for (const fs::path& t : targets) {
    SCOPED_TRACE(t);
    EXPECT_THROW(writeFileAtomically(t.string(), [](std::FILE* f) { put(f, "x"); }), OutputError);
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(t)));
  }
  ::close(s);
  EXPECT_EQ(names().size(), targets.size());
}

TEST_F(AtomicOutput, ANameTooLongForTheFileSystemIsSaidToBe) {
  // The first target's own name is one byte over the limit; in the second the file name is short
  // and the directory's is too long.
  for (const fs::path& target :
       {dir / std::string(256, 'n'), dir / std::string(300, 'd') / "out.ifc"}) {
    SCOPED_TRACE(target.filename());
    try {
      writeFileAtomically(target.string(), [](std::FILE* f) { put(f, "x"); });
      // Reached only when nothing was thrown. An exception of another type is not caught here and
      // fails the test through the framework.
      ADD_FAILURE() << "written";
    } catch (const OutputError& e) {
      EXPECT_NE(std::string(e.what()).find("too long for the file system"), std::string::npos)
          << e.what();
    }
  }
  EXPECT_TRUE(names().empty());
}

// An interrupt while the text is written ends the run as the signal would, and leaves no
// temporary behind.
TEST_F(AtomicOutput, AnInterruptWhileWritingRemovesTheTemporary) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(sig);
    std::ofstream(dir / "out.ifc") << "old";
    // The signal has to end a whole process, so each one is raised in a child and the parent looks
    // at what is left.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // SIGQUIT dumps core by default; the limit of 0 keeps a core file from being written.
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      writeFileAtomically((dir / "out.ifc").string(), [&](std::FILE* f) {
        put(f, "half");
        // Flushed so that "half" has left the stdio buffer when the signal comes.
        std::fflush(f);
        std::raise(sig);
      });
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The child must die of the signal itself; an exit code such as 130 would not pass. If the
    // signal did not end it, the child would leave by _exit(0), without running the parent's test
    // code a second time, and fail here too.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(slurp(dir / "out.ifc"), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"out.ifc"});
  }
}

}  // namespace
}  // namespace structifc
