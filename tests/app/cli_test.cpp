// The structifc command end to end: each exit code, what is written and what is not.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "export_fixture.hpp"

namespace structifc::testing {
namespace {

namespace fs = std::filesystem;

// A code of -1 stands for no exit status at all: popen failed, or the process it started was ended
// by a signal. The tool itself is expected to give 0, 1 or 2, so -1 fails the comparisons made
// here.
struct Outcome {
  int code = -1;
  std::string out;  // standard output
};

// Single-quotes a string for the shell. A quote inside ends the quoted part, adds an escaped quote
// and opens a new part, so it's becomes 'it'\''s' and spaces or dollar signs in paths reach the
// tool unchanged.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the tool with `args` after the shell commands `prefix`; standard error goes to `err`
// when given, else is dropped.
Outcome run(const std::vector<std::string>& args, const fs::path& err = "/dev/null",
            const std::string& prefix = "") {
  // The prefix goes in unquoted and directly before the tool, so the caller supplies the
  // separator: "TZ=Asia/Tokyo " sets a variable for the tool, "ulimit -f 8; " runs a command
  // first. Either lasts only for this one shell.
  std::string cmd = prefix + quoted(STRUCTIFC_BINARY);
  for (const std::string& a : args) cmd += " " + quoted(a);
  // The redirection empties the file before each run, so err.txt holds the messages of the last
  // run only. When it lies in the test directory it also shows up in files().
  cmd += " 2>" + quoted(err.string());
  Outcome r;
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[65536];
  // Reads to the end of the output before pclose, since a tool that fills the pipe would otherwise
  // wait for a reader while the test waits for the tool. Appending by length keeps bytes that a C
  // string would cut off.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  const int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Reads in binary so that contents can be compared byte for byte. A file that is missing gives an
// empty string rather than an error, so where existence matters it needs a check of its own.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Cli : public ::testing::Test {
 protected:
  // The process id and test name keep tests that run at once in separate directories. A
  // parameterized test's name contains a slash, as in ExitsTwoAndWritesNothing/NoModel, so the
  // path gains a level and create_directories is needed to make both. Removing first clears what
  // an earlier process with the same id may have left.
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("structifc_cli_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path write(const std::string& name, const std::string& text) const {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the path is returned and a tool started next can read it.
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  }
  // A copy of the frame fixture with one beam that cannot be built.
  fs::path failingModel() const {
    nlohmann::json j = nlohmann::json::parse(slurp(dataPath("frame.json")));
    // A copy, not a reference: the original beam stays in the model and only the copy is spoiled.
    // It gets id 99 to be found by, and its second end (fields 7 and 8) is set to its first
    // (fields 5 and 6), which leaves a beam of zero length.
    auto bad = j["standardFloors"][0]["beams"][0];
    bad[1] = 99;
    bad[7] = bad[5];
    bad[8] = bad[6];
    j["standardFloors"][0]["beams"].push_back(bad);
    return write("failing.json", j.dump());
  }
  // Names in the test directory, without descending into subfolders. They are sorted because
  // directory_iterator promises no order, and the tests compare whole lists to catch any file left
  // over.
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path dir;
};

TEST_F(Cli, ExportsAValidFileAndSaysWhatItBuilt) {
  const fs::path out = dir / "frame.ifc";
  const Outcome r = run({"export", dataPath("frame.json"), "-o", out.string()});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("IfcBeam 30"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("bytes written to"), std::string::npos) << r.out;
  // Comparing the full listing, not just the existence of the output, also shows that no temporary
  // file stays behind.
  EXPECT_EQ(files(), std::vector<std::string>{"frame.ifc"});
  const Outcome v = run({"validate", out.string()});
  EXPECT_EQ(v.code, 0) << v.out;
  const Outcome info = run({"info", out.string()});
  EXPECT_EQ(info.code, 0);
  EXPECT_NE(info.out.find("F5  elevation 12000.0  13 elements"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("IfcBuildingStorey 6"), std::string::npos) << info.out;
}

// Without --strict a member that fails does not stop the export: the file is written and
// validates, and exit code 1 tells the caller that something is absent from it. The same model
// with --strict exits with 2 and writes nothing.
TEST_F(Cli, AFailingMemberIsLeftOutReportedAndExitsOne) {
  const fs::path out = dir / "out.ifc", report = dir / "report.json";
  const Outcome r = run({"export", failingModel().string(), "-o", out.string(), "--quiet",
                         "--report", report.string()},
                        dir / "err.txt");
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(fs::exists(out));
  EXPECT_EQ(r.out, "");  // --quiet
  EXPECT_NE(slurp(dir / "err.txt").find("F1: beam 99: "), std::string::npos);
  const nlohmann::json j = nlohmann::json::parse(slurp(report));
  EXPECT_EQ(j["exitCode"], 1);
  // ASSERT rather than EXPECT, because j is const and indexing a const json array past its end is
  // undefined behaviour; the test has to stop here if the list is short. The one bad beam counts
  // six times, while the good beams stay at 30, as in the unaltered frame.
  ASSERT_EQ(j["failures"].size(), 6u);
  EXPECT_EQ(j["failures"][0]["storey"], "F1");
  EXPECT_EQ(j["failures"][0]["kind"], "beams");
  EXPECT_EQ(j["failures"][0]["id"], "99");
  EXPECT_EQ(j["elements"]["IfcBeam"], 30);
  EXPECT_EQ(run({"validate", out.string()}).code, 0);
}

TEST_F(Cli, ASkippedMemberIsReportedWithItsReasonAndFailsOnlyWhenAsked) {
  nlohmann::json j = nlohmann::json::parse(slurp(dataPath("frame.json")));
  j["standardFloors"][0]["beams"][0][9] = "9999,300,600";  // an undefined section type
  // Field 11 holds the section type that also leads the text in field 9, so both are changed to
  // the same undefined number.
  j["standardFloors"][0]["beams"][0][11] = 9999;
  j["standardFloors"][0]["beams"][1][10] = 10;  // material code 10
  const fs::path model = write("skips.json", j.dump());
  const fs::path out = dir / "out.ifc", report = dir / "report.json";
  const Outcome plain = run({"export", model.string(), "-o", out.string()}, dir / "err.txt");
  EXPECT_EQ(plain.code, 0);
  EXPECT_NE(plain.out.find("F1: beam 1: undefined section type (Beam_1, 截面类型9999未定义)"),
            std::string::npos)
      << plain.out;
  EXPECT_NE(plain.out.find("F1: beam 2: material code 10\n"), std::string::npos) << plain.out;

  // The same model and output again, now with --fail-on-skip: the exit code goes from 0 to 1, yet
  // the file is still written. Under --quiet the skips are read from standard error, and err.txt
  // no longer holds anything from the first run.
  const Outcome strict = run({"export", model.string(), "-o", out.string(), "--quiet",
                              "--fail-on-skip", "--report", report.string()},
                             dir / "err.txt");
  EXPECT_EQ(strict.code, 1);
  EXPECT_TRUE(fs::exists(out));
  EXPECT_NE(slurp(dir / "err.txt").find("F1: beam 1 skipped: undefined section type"),
            std::string::npos);
  const nlohmann::json r = nlohmann::json::parse(slurp(report));
  EXPECT_EQ(r["exitCode"], 1);
  ASSERT_FALSE(r["skipped"].empty());
  EXPECT_EQ(r["skipped"][0]["storey"], "F1");
  EXPECT_EQ(r["skipped"][0]["kind"], "beams");
  EXPECT_EQ(r["skipped"][0]["id"], "1");
  EXPECT_EQ(r["skipped"][0]["reason"], "undefined section type");
  // The report gives each skip twice over, as a sentence in "reason" and as a fixed word in
  // "reasonCode", with the library's own message kept apart in "message".
  EXPECT_EQ(r["skipped"][0]["reasonCode"], "undefinedSection");
  EXPECT_EQ(r["skipped"][0]["message"], "Beam_1, 截面类型9999未定义");
  EXPECT_EQ(r["skipped"][1]["reasonCode"], "materialCode10");
}

// One command line that must be refused. The paths are placeholders because these values are built
// when the tests are registered, before SetUp has chosen a directory. The name becomes part of the
// test's name, so it must be unique and made of letters, digits or underscores.
struct NothingWritten {
  const char* name;
  std::vector<std::string> args;  // "MODEL", "BAD", "FAILING", "OUT" stand for paths
};

// Cli brings the test base class and the directory helpers, WithParamInterface brings GetParam;
// together they let TEST_P use both.
class CliRefuses : public Cli, public ::testing::WithParamInterface<NothingWritten> {};

TEST_P(CliRefuses, ExitsTwoAndWritesNothing) {
  // Well-formed JSON with a record of a single value, so the case that uses it is refused for its
  // content and not for its syntax.
  write("bad.json", R"({"standardFloors": [{"id": 1, "record": [1]}], "storeys": []})");
  const fs::path failing = failingModel();
  std::vector<std::string> args;
  for (const std::string& a : GetParam().args)
    args.push_back(a == "MODEL"     ? dataPath("frame.json")
                   : a == "BAD"     ? (dir / "bad.json").string()
                   : a == "FAILING" ? failing.string()
                   : a == "OUT"     ? (dir / "out.ifc").string()
                   : a == "MISSING" ? (dir / "no" / "such" / "out.ifc").string()
                   : a == "OUTXML"  ? (dir / "out.ifcXML").string()
                   : a == "OUTJSON" ? (dir / "out.ifcjson").string()
                                    : a);
  // Taken after both models are written, so the listing already holds bad.json and failing.json,
  // and any difference after the run comes from the tool.
  const auto before = files();
  // When the output or the report is aimed at the model itself, the listing would look the same
  // even if the model were overwritten. Only its text can show that it was left alone.
  const std::string model = slurp(failing);
  const Outcome r = run(args);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(files(), before);  // no output, no temporary left behind
  EXPECT_EQ(slurp(failing), model);
}

// The two cases that write over the model use FAILING because it is a copy in the test directory;
// with MODEL a regression would destroy the shared fixture. That model exits with 1 in an ordinary
// export, so the 2 expected here can only come from a refusal. In the validate and info cases OUT
// is a file that was never made.
INSTANTIATE_TEST_SUITE_P(
    , CliRefuses,
    ::testing::Values(
        NothingWritten{"UnknownOption", {"export", "MODEL", "-o", "OUT", "--fast"}},
        NothingWritten{"NoOutput", {"export", "MODEL"}},
        NothingWritten{"NoModel", {"export", "-o", "OUT"}},
        NothingWritten{"MissingModel", {"export", "nowhere.json", "-o", "OUT"}},
        NothingWritten{"UnreadableModel", {"export", "BAD", "-o", "OUT"}},
        NothingWritten{"StrictFailure", {"export", "FAILING", "-o", "OUT", "--strict"}},
        NothingWritten{"OutputInAMissingFolder", {"export", "MODEL", "-o", "MISSING"}},
        NothingWritten{"UnknownCommand", {"convert", "MODEL"}},
        NothingWritten{"OutputOverTheModel", {"export", "FAILING", "-o", "FAILING"}},
        NothingWritten{"ReportOverTheModel",
                       {"export", "FAILING", "-o", "OUT", "--report", "FAILING"}},
        NothingWritten{"ValidateMissingFile", {"validate", "OUT"}},
        NothingWritten{"InfoMissingFile", {"info", "OUT"}},
        NothingWritten{"InfoOfAModel", {"info", "FAILING"}},
        NothingWritten{"XmlOutputName", {"export", "MODEL", "-o", "OUTXML"}},
        NothingWritten{"JsonOutputName", {"export", "MODEL", "-o", "OUTJSON"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Cli, AnOutputNamedForAnotherIfcFormIsRefusedSayingSo) {
  // One name in lower case and one in upper case, to show that the ending is recognized whatever
  // its case.
  for (const char* name : {"m.ifcxml", "m.IFCJSON"}) {
    const Outcome r =
        run({"export", dataPath("frame.json"), "-o", (dir / name).string()}, dir / "err.txt");
    EXPECT_EQ(r.code, 2) << name;
    const std::string err = slurp(dir / "err.txt");
    EXPECT_NE(err.find(" is not written here; name the output .ifc"), std::string::npos) << err;
  }
}

// The entries of a ZIP archive: name and text.
std::vector<std::pair<std::string, std::string>> zipEntries(const fs::path& archive) {
  std::vector<std::pair<std::string, std::string>> out;
  int code = 0;
  // ZIP_CHECKCONS asks libzip for stricter consistency checks on opening. An archive that fails
  // them gives an empty list, which the caller sees as a wrong number of entries.
  zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!z) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
    std::string text(st.size, '\0');
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    // A failed open counts as -1 and a short read as fewer bytes than the entry's stated size;
    // both put "(unreadable)" in place of the text, so a comparison fails instead of passing on
    // partial data.
    const zip_int64_t n = f ? zip_fread(f, text.data(), text.size()) : -1;
    if (f) zip_fclose(f);
    out.emplace_back(st.name, n == static_cast<zip_int64_t>(text.size()) ? text : "(unreadable)");
  }
  // The archive was only read, so it is discarded and nothing is written back. The names were
  // copied into strings above, because st.name belongs to the archive and is gone after this call.
  zip_discard(z);
  return out;
}

// Writes an archive of the given entries.
void writeZip(const fs::path& archive,
              const std::vector<std::pair<std::string, std::string>>& entries) {
  int code = 0;
  zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(z, nullptr);
  // The source refers to the caller's text without copying or owning it (the last 0), and libzip
  // reads it only in zip_close. The entries must therefore stay alive until then, which they do as
  // the function's argument.
  for (const auto& [name, text] : entries)
    zip_file_add(z, name.c_str(), zip_source_buffer(z, text.data(), text.size(), 0), 0);
  ASSERT_EQ(zip_close(z), 0);
}

TEST_F(Cli, AnIfcZipHoldsTheSameTextAsThePlainFileAndEveryReaderTakesIt) {
  const fs::path plain = dir / "frame.ifc", zipped = dir / "frame.ifczip";
  // The plain file and the archive come from two separate runs. --deterministic fixes the time
  // stamps, without which their texts could differ by the moment of export.
  for (const fs::path& out : {plain, zipped})
    ASSERT_EQ(run({"export", dataPath("frame.json"), "-o", out.string(), "--deterministic", "1",
                   "--quiet"})
                  .code,
              0);
  EXPECT_EQ(files(), (std::vector<std::string>{"frame.ifc", "frame.ifczip"}));  // no temporary
  const auto entries = zipEntries(zipped);
  ASSERT_EQ(entries.size(), 1u);
  // The entry takes the archive's name with the ending .ifc, so frame.ifczip holds frame.ifc.
  EXPECT_EQ(entries[0].first, "frame.ifc");
  EXPECT_EQ(entries[0].second, slurp(plain));
  // Less than half the plain size shows that the entry is compressed and not merely stored.
  EXPECT_LT(fs::file_size(zipped), fs::file_size(plain) / 2);

  // Known by its first bytes, not its name.
  fs::copy_file(zipped, dir / "renamed.ifc");
  for (const fs::path& f : {zipped, dir / "renamed.ifc"}) {
    const Outcome v = run({"validate", f.string()});
    EXPECT_EQ(v.code, 0) << v.out;
    EXPECT_NE(v.out.find("valid IFC4"), std::string::npos) << v.out;
    const Outcome info = run({"info", f.string()});
    EXPECT_EQ(info.code, 0);
    EXPECT_NE(info.out.find("F5  elevation 12000.0  13 elements"), std::string::npos) << info.out;
    EXPECT_EQ(run({"takeoff", f.string()}).code, 0);
    const Outcome d = run({"diff", plain.string(), f.string()});
    EXPECT_EQ(d.code, 0);
    EXPECT_EQ(d.out, "no differences\n");
  }
  // The same export in another time zone gives the same archive: ZIP keeps a local time.
  fs::create_directories(dir / "tokyo");
  // The file name stays frame.ifczip and only the folder differs, since the entry inside is named
  // after the archive and another name would change the bytes compared below.
  ASSERT_EQ(run({"export", dataPath("frame.json"), "-o", (dir / "tokyo" / "frame.ifczip").string(),
                 "--deterministic", "1", "--quiet"},
                "/dev/null", "TZ=Asia/Tokyo ")
                .code,
            0);
  EXPECT_EQ(slurp(dir / "tokyo" / "frame.ifczip"), slurp(zipped));
}

TEST_F(Cli, AnArchiveThatHoldsNoSingleIfcFileIsRefusedNamingWhy) {
  const std::string step = slurp(STRUCTIFC_SOURCE_DIR "/tests/ifc/data/foreign_features.ifc");
  writeZip(dir / "none.ifczip", {{"readme.txt", "hello"}});
  writeZip(dir / "two.ifczip", {{"a.ifc", step}, {"b.ifc", step}});
  // The accepted archive has a text file beside the model, and the model sits in a folder with its
  // ending in capitals: only .ifc entries are counted, at any depth and in either case.
  writeZip(dir / "one.ifczip", {{"readme.txt", "hello"}, {"dir/model.IFC", step}});
  std::string cut = slurp(dir / "one.ifczip");
  // A ZIP archive keeps its directory at the end, so dropping the second half takes away what a
  // reader needs to find the entries.
  cut.resize(cut.size() / 2);
  write("cut.ifczip", cut);
  struct Case {
    const char* file;
    int code;
    const char* message;  // in standard error
  };
  for (const Case& c : std::vector<Case>{{"none.ifczip", 2, "holds no .ifc file"},
                                         {"two.ifczip", 2, "holds 2 .ifc files, expected one"},
                                         {"cut.ifczip", 2, "not a readable ZIP archive"},
                                         {"one.ifczip", 0, ""}}) {
    const Outcome r = run({"validate", (dir / c.file).string()}, dir / "err.txt");
    EXPECT_EQ(r.code, c.code) << c.file << ": " << r.out;
    EXPECT_NE(slurp(dir / "err.txt").find(c.message), std::string::npos) << slurp(dir / "err.txt");
  }
}

TEST_F(Cli, AFailedExportLeavesThePreviousFileUntouched) {
  // The old content stands in for an earlier export. Finding it whole after exit code 2 shows that
  // a failed run does not open the output for writing until it has something complete to put
  // there.
  const fs::path out = write("out.ifc", "previous");
  EXPECT_EQ(run({"export", failingModel().string(), "-o", out.string(), "--strict"}).code, 2);
  EXPECT_EQ(slurp(out), "previous");
  EXPECT_EQ(files(), (std::vector<std::string>{"failing.json", "out.ifc"}));
}

TEST_F(Cli, AnOutputBeyondTheFileSizeLimitFailsAndLeavesNoTemporary) {
  const fs::path out = dir / "frame.ifc";
  // 8 blocks of 512 bytes: far less than the file.
  const Outcome r =
      run({"export", dataPath("frame.json"), "-o", out.string()}, dir / "err.txt", "ulimit -f 8; ");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(files(), std::vector<std::string>{"err.txt"});
  EXPECT_NE(slurp(dir / "err.txt").find(out.string() + ": "), std::string::npos)
      << slurp(dir / "err.txt");
}

TEST_F(Cli, WritesToStandardOutput) {
  const Outcome r = run({"export", dataPath("frame.json"), "-o", "-"}, dir / "err.txt");
  EXPECT_EQ(r.code, 0);
  // Checking both the first and the last characters shows that nothing is printed before or after
  // the file, which would spoil it for a program reading the pipe.
  EXPECT_TRUE(r.out.starts_with("ISO-10303-21;")) << r.out.substr(0, 80);
  EXPECT_TRUE(r.out.ends_with("END-ISO-10303-21;\n"));
  // The summary goes to standard error, out of the file's way.
  EXPECT_NE(slurp(dir / "err.txt").find("bytes written to -"), std::string::npos);
}

TEST_F(Cli, TheLibrarysMessagesStayOutOfAFileOnStandardOutput) {
  nlohmann::json j = nlohmann::json::parse(slurp(dataPath("frame.json")));
  j["standardFloors"][0]["beams"][0][9] = "9999,300,600";  // an undefined section type: a message
  j["standardFloors"][0]["beams"][0][11] = 9999;
  const fs::path model = write("message.json", j.dump());
  // With the file on standard output, any message printed there would end up inside it. The
  // message must be absent from r.out and present in err.txt, followed by a count by reason: the
  // one altered beam is counted 6 times.
  const Outcome r = run({"export", model.string(), "-o", "-"}, dir / "err.txt");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out.find("截面类型"), std::string::npos);
  EXPECT_TRUE(r.out.starts_with("ISO-10303-21;"));
  const std::string err = slurp(dir / "err.txt");
  EXPECT_NE(err.find("F1: Beam_1, 截面类型9999未定义"), std::string::npos) << err;
  EXPECT_NE(err.find("beam: undefined section type: 6"), std::string::npos) << err;
}

TEST_F(Cli, TheReportOfAStrictFailureSaysNothingWasWritten) {
  const fs::path report = dir / "report.json";
  const Outcome r = run({"export", failingModel().string(), "-o", (dir / "out.ifc").string(),
                         "--strict", "--report", report.string()});
  EXPECT_EQ(r.code, 2);
  EXPECT_FALSE(fs::exists(dir / "out.ifc"));
  const nlohmann::json j = nlohmann::json::parse(slurp(report));
  EXPECT_EQ(j["exitCode"], 2);
  EXPECT_EQ(j["written"], false);
  // Under --strict the list holds one failure, where the same model without it gives six. The
  // report itself is still written, and "written": false refers to the model file.
  ASSERT_EQ(j["failures"].size(), 1u);
  EXPECT_EQ(j["failures"][0]["id"], "99");
}

TEST_F(Cli, ValidateListsTheProblemsOfABrokenFile) {
  const fs::path out = dir / "frame.ifc";
  ASSERT_EQ(run({"export", dataPath("frame.json"), "-o", out.string()}).code, 0);
  std::string text = slurp(out);
  // A beam whose placement is gone.
  const auto at = text.find("IFCBEAM(");
  ASSERT_NE(at, std::string::npos);
  // The search starts at the beam's name and stops at the first reference after it. Replacing that
  // comma turns ,#12 into ,#999999,#12, so the values from there on move along by one place.
  const auto hash = text.find(",#", text.find(",'Beam_", at) + 1);
  text.replace(hash, 1, ",#999999,");
  write("broken.ifc", text);
  const Outcome r = run({"validate", (dir / "broken.ifc").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("problem"), std::string::npos) << r.out;
  write("garbage.ifc", "not a step file");
  // Text that is no STEP file is a finding for validate and exits with 1, whereas a file that does
  // not exist exits with 2.
  EXPECT_EQ(run({"validate", (dir / "garbage.ifc").string()}).code, 1);
}

// The fixed time of --deterministic is SOURCE_DATE_EPOCH when set, 0 (1970) included.
TEST_F(Cli, DeterministicTimeStampsTakeSourceDateEpochZeroIncluded) {
  struct Case {
    const char* epoch;
    std::string ownerHistory, header;
  };
  for (const Case& c :
       {Case{"0", ".ADDED.,0,$,$,0);", "'1970-01-01T00:00:00'"},
        Case{"1700000000", ".ADDED.,1700000000,$,$,1700000000);", "'2023-11-14T22:13:20'"},
        Case{"", ".ADDED.,946684800,$,$,946684800);", "'2000-01-01T00:00:00'"}}) {
    SCOPED_TRACE(c.epoch);
    const fs::path out = dir / "fixed.ifc";
    // The variable is unset explicitly for the default row, because the shell would otherwise pass
    // on a value from the environment the tests run in.
    const std::string prefix =
        *c.epoch ? "SOURCE_DATE_EPOCH=" + std::string(c.epoch) + " " : "unset SOURCE_DATE_EPOCH; ";
    ASSERT_EQ(run({"export", dataPath("frame.json"), "-o", out.string(), "--deterministic", "1",
                   "--quiet"},
                  "/dev/null", prefix)
                  .code,
              0);
    const std::string text = slurp(out);
    EXPECT_NE(text.find(c.ownerHistory), std::string::npos);
    EXPECT_NE(text.find(c.header), std::string::npos);
  }
}

// info reads what validate reads: a list IFC++ writes () for, or a relation left unset, is a
// problem counted, not a file refused.
TEST_F(Cli, InfoDescribesAFileValidateReadsAndCountsItsProblems) {
  const fs::path a = dir / "a.ifc";
  ASSERT_EQ(run({"export", dataPath("frame.json"), "-o", a.string(), "--quiet"}).code, 0);
  const std::string text = slurp(a);
  std::string empty = text;
  const std::size_t agg = empty.find(",'Assembly',$,");
  ASSERT_NE(agg, std::string::npos);
  const std::size_t list = empty.find(",(", agg);
  // Covers the list from its opening to its closing bracket: in ,(#5,#6) the comma is at 0 and the
  // closing bracket at 7, so 7 characters from position 1 are replaced and the comma stays.
  empty.replace(list + 1, empty.find(')', list) - list, "()");
  std::string unset = text;
  const std::size_t rel = unset.find("IFCRELCONTAINEDINSPATIALSTRUCTURE(");
  const std::size_t end = unset.find(");", rel);
  // Searching backwards from the closing bracket finds the record's last reference, which becomes
  // $, the STEP sign for an unset value.
  const std::size_t last = unset.rfind(",#", end);
  unset.replace(last, end - last, ",$");
  // Cuts the record's number out of the text before its type name. In #12=IFCREL... the hash is at
  // 0 and the name at 4, so 4 - 0 - 2 = 2 characters are taken: 12. The edit above lies after rel,
  // so the positions still hold.
  const std::string relId =
      unset.substr(unset.rfind('#', rel) + 1, rel - unset.rfind('#', rel) - 2);
  struct Case {
    std::string name, text, problem, said;
  };
  for (const Case& c :
       {Case{"empty.ifc", empty, "RelatedObjects: expected SET [1:?] OF IfcObjectDefinition, got 0",
             ""},
        Case{"unset.ifc", unset, "RelatingStructure is required but unset",
             "#" + relId +
                 "=IfcRelContainedInSpatialStructure.RelatingStructure: expected an "
                 "instance, got $"}}) {
    SCOPED_TRACE(c.name);
    const fs::path f = write(c.name, c.text);
    const Outcome v = run({"validate", f.string()});
    EXPECT_EQ(v.code, 1);
    EXPECT_NE(v.out.find(c.problem), std::string::npos) << v.out;
    const Outcome i = run({"info", f.string()}, dir / "err.txt");
    EXPECT_EQ(i.code, 0);
    // The leading line break ties the count to the start of a line, so 11 problems would not pass
    // for 1. Info exits with 0 on the file for which validate gives 1, and still lists all six
    // storeys.
    EXPECT_NE(i.out.find("\n1 problem (structifc validate"), std::string::npos) << i.out;
    EXPECT_NE(i.out.find("\nstoreys: 6\n"), std::string::npos) << i.out;
    if (!c.said.empty()) {
      EXPECT_NE(slurp(dir / "err.txt").find(c.said), std::string::npos);
    }
  }
  EXPECT_NE(run({"info", a.string()}).out.find("\nvalid IFC4\n"), std::string::npos);
}

TEST_F(Cli, DiffSaysWhatChangedAndExitsOneOnlyWhenSomethingDid) {
  const fs::path a = dir / "a.ifc";
  ASSERT_EQ(
      run({"export", dataPath("frame.json"), "-o", a.string(), "--deterministic", "1", "--quiet"})
          .code,
      0);
  std::string text = slurp(a);
  // The quotes belong to the search, so 'Beam_20' is not taken for 'Beam_2'.
  const std::size_t name = text.find("'Beam_2'");
  ASSERT_NE(name, std::string::npos);
  // Steps back to the start of the same record and over the 9 characters of IFCBEAM(' to its
  // GlobalId, which is 22 characters long. Only the name is edited afterwards, so diff can pair
  // the two beams by that id and report a change, not a removal and an addition.
  const std::size_t id = text.rfind("IFCBEAM('", name) + 9;
  const std::string globalId = text.substr(id, 22);
  text.replace(name, 8, "'Beam_2x'");
  const fs::path b = write("b.ifc", text);

  const Outcome same = run({"diff", a.string(), a.string()});
  EXPECT_EQ(same.code, 0);
  EXPECT_EQ(same.out, "no differences\n");

  const Outcome changed = run({"diff", a.string(), b.string()});
  EXPECT_EQ(changed.code, 1);
  EXPECT_EQ(changed.out,
            "added 0, removed 0, changed 1\n"
            "  IfcBeam: added 0, removed 0, changed 1\n"
            "~ IfcBeam " +
                globalId + " Beam_2x: name\n");

  const Outcome json = run({"diff", "--json", a.string(), b.string()});
  EXPECT_EQ(json.code, 1);
  // Compared as raw text because the parsed object sorts its keys and would hide the order in
  // which they were written.
  EXPECT_TRUE(json.out.starts_with("{\"added\": [], \"removed\": [], \"changed\": [")) << json.out;
  const nlohmann::json j = nlohmann::json::parse(json.out);
  ASSERT_EQ(j["changed"].size(), 1u);
  EXPECT_EQ(j["changed"][0], (nlohmann::json{{"globalId", globalId},
                                             {"type", "IfcBeam"},
                                             {"name", "Beam_2x"},
                                             {"changes", {"name"}}}));
  EXPECT_EQ(run({"diff", "--json", a.string(), a.string()}).out,
            "{\"added\": [], \"removed\": [], \"changed\": []}\n");
}

TEST_F(Cli, DiffRefusesWhatItCannotCompareNamingTheFile) {
  const fs::path a = dir / "a.ifc";
  ASSERT_EQ(run({"export", dataPath("frame.json"), "-o", a.string(), "--quiet"}).code, 0);
  std::string text = slurp(a);
  const std::size_t first = text.find("IFCBEAM('") + 9;
  const std::size_t second = text.find("IFCBEAM('", first) + 9;
  const std::string globalId = text.substr(first, 22);
  // Gives the second beam the first one's GlobalId. Both have 22 characters, so the rest of the
  // text keeps its place.
  text.replace(second, 22, globalId);
  const fs::path twice = write("twice.ifc", text);
  const fs::path garbage = write("garbage.ifc", "not a step file");
  const fs::path err = dir / "err.txt";
  struct Case {
    std::vector<std::string> args;
    std::string message;  // in standard error
  };
  // For diff, exit code 1 already means that differences were found, so unreadable input and wrong
  // arguments must give 2. Where a file is at fault the message begins with its path, which tells
  // the user which of the two it was.
  for (const Case& c : std::vector<Case>{
           {{a.string(), (dir / "none.ifc").string()}, (dir / "none.ifc").string() + ": "},
           {{garbage.string(), a.string()}, garbage.string() + ": line 1: "},
           {{a.string(), twice.string()},
            twice.string() + ": GlobalId " + globalId + " occurs twice"},
           {{a.string()}, "two files needed"},
           {{a.string(), a.string(), a.string()}, "only two files"},
           {{a.string(), a.string(), "--fast"}, "unknown option --fast"}}) {
    std::vector<std::string> args{"diff"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome r = run(args, err);
    EXPECT_EQ(r.code, 2) << c.message;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(slurp(err).find(c.message), std::string::npos) << slurp(err);
  }
}

TEST_F(Cli, HelpAndVersion) {
  const Outcome v = run({"--version"});
  EXPECT_EQ(v.code, 0);
  EXPECT_TRUE(v.out.starts_with("structifc ")) << v.out;
  for (const char* command : {"export", "validate", "info", "diff", "schema"}) {
    SCOPED_TRACE(command);
    const Outcome h = run({command, "--help"});
    EXPECT_EQ(h.code, 0);
    EXPECT_NE(h.out.find(std::string("usage: structifc ") + command), std::string::npos);
  }
  // Calling the tool with no command is a usage error with code 2, unlike asking for help, which
  // succeeds with 0.
  EXPECT_EQ(run({}).code, 2);
  EXPECT_EQ(run({"schema", "--bogus"}).code, 2);
}

}  // namespace
}  // namespace structifc::testing
