// Writing through a temporary: the target is replaced whole or not at all.

#include "app/atomic_output.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace structifc {
namespace {

namespace fs = std::filesystem;

class AtomicOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("structifc_atomic_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static void put(std::FILE* f, const std::string& s) { std::fwrite(s.data(), 1, s.size(), f); }

  fs::path dir;
};

TEST_F(AtomicOutput, ReplacesTheTargetWholeWithTheUsualPermissions) {
  const fs::path target = dir / "out.ifc";
  std::ofstream(target) << "old";
  EXPECT_EQ(writeFileAtomically(target.string(), [](std::FILE* f) { put(f, "new text"); }), 8u);
  EXPECT_EQ(slurp(target), "new text");
  EXPECT_EQ(names(), std::vector<std::string>{"out.ifc"});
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
  const auto check = [&](bool pass) {
    return [&, pass] {
      for (const std::string& n : names())
        if (n != "out.ifc") seen = slurp(dir / n);
      if (!pass) throw std::runtime_error("invalid");
    };
  };
  const auto write = [](std::FILE* f) { put(f, std::string(100000, 'x') + "end"); };
  EXPECT_THROW(writeFileAtomically(target.string(), write, check(false)), std::runtime_error);
  EXPECT_EQ(seen, std::string(100000, 'x') + "end");
  EXPECT_EQ(slurp(target), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"out.ifc"});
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
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(slurp(target), "new");
}

TEST_F(AtomicOutput, RefusesWhatCannotBeAFile) {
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
  for (const std::string& name :
       {std::string(247, 'a'), std::string(248, 'b'), std::string(255, 'c'), accented + "d"}) {
    SCOPED_TRACE(name.size());
    const fs::path target = dir / name;
    std::size_t longest = 0;
    EXPECT_EQ(writeFileAtomically(
                  target.string(), [](std::FILE* f) { put(f, "text"); },
                  [&] {
                    for (const std::string& n : names()) longest = std::max(longest, n.size());
                  }),
              4u);
    EXPECT_EQ(slurp(target), "text");
    EXPECT_LE(longest, 255u);
    EXPECT_EQ(names(), std::vector<std::string>{name});
    fs::remove(target);
  }
}

}  // namespace
}  // namespace structifc
