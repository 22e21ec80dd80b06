// The synthetic tower and the example model: they read as models, every member of them
// builds, and the files are valid IFC.

#include "export/synth.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/synth_command.hpp"
#include "core/errors.hpp"
#include "core/messages.hpp"
#include "export/connections.hpp"
#include "export/exporter.hpp"
#include "export/model_reader.hpp"
#include "ifc_test_support.hpp"
#include "members/beams/beam.hpp"
#include "members/columns/brace.hpp"
#include "members/columns/column.hpp"
#include "members/slabs/canti_slab.hpp"
#include "members/slabs/slab.hpp"
#include "members/slabs/slab_holes.hpp"
#include "members/walls/wall.hpp"
#include "members/walls/wall_holes.hpp"

namespace structifc {
namespace {

// The text comes from the same writer whose output the command test reads back from disk, so the
// file and this string can be compared byte for byte.
std::string jsonText(const SynthOptions& o) {
  std::ostringstream s;
  writeModelJson(s, synthModel(o));
  return s.str();
}

// Goes through JSON text instead of handing the generated value on, so a test that uses it also
// runs the writer and the reader.
Model synth(const SynthOptions& o) {
  return readModel(jsonText(o));
}

// Counts by storey, not by standard floor: a floor that three storeys share adds its members three
// times. Storey::floor is an index into standardFloors and is not range checked here.
std::size_t members(const Model& m) {
  std::size_t n = 0;
  for (const Storey& s : m.storeys) n += m.standardFloors[s.floor].memberCount();
  return n;
}

// STRUCTIFC_SOURCE_DIR has to be defined by the build. The path then does not depend on the
// directory the tests are started from.
std::string towerPath() {
  return std::string(STRUCTIFC_SOURCE_DIR) + "/examples/tower.json";
}

// What building the standard floors once each gave: member failures, library messages,
// entities per floor and the file.
struct Built {
  std::vector<std::string> failures;
  std::vector<std::string> messages;
  // Runs parallel to Model::standardFloors, so Storey::floor indexes it as well. The entities of
  // the project setup are in no count.
  std::vector<std::size_t> entitiesPerFloor;
  ifc::File file;
};

// Calls every member operation the way the exporter does, on one file, one floor after
// the other; a failure is recorded with its member and the building goes on.
Built buildFloors(const Model& m) {
  Built b;
  // Has to come before the first size is taken, or the project's own entities would be counted as
  // part of floor 0.
  ifc::setupProject(b.file);
  ScopedMessageSink sink([&](const std::string& line) { b.messages.push_back(line); });
  for (const StandardFloor& f : m.standardFloors) {
    // This loop rolls nothing back itself, so the difference taken at the end of the floor may
    // include what a failing member left behind. A caller that relies on the counts has to check
    // first that there were no failures.
    const std::size_t before = b.file.size();
    const Record& flr = f.record;
    // Only Error is recorded; another type of exception leaves buildFloors and fails the test. A
    // throw ends the whole call for that member, so a wall that fails does not get its holes
    // tried, while the next wall still does.
    const auto attempt = [&](const std::string& what, const Value& id, auto&& call) {
      try {
        call();
      } catch (const Error& e) {
        b.failures.push_back("floor " + text(f.id) + " " + what + " " + text(id) + ": " + e.what());
      }
    };
    // Derived once per floor from all its beams and walls. The results are looked up by position,
    // which is why the beam and wall loops below run over indices and must keep the order of the
    // records.
    const FloorConnections c = deriveConnections(f.beams, f.walls);
    for (std::size_t i = 0; i < f.beams.size(); ++i)
      attempt("beam", f.beams[i][1], [&] {
        // An empty result is turned into an Error, so a member that quietly yields nothing is
        // listed just like one that throws.
        if (CreateBeam(b.file, f.beams[i], flr, c.beamsAt(i)).empty()) throw Error("no element");
      });
    for (const Record& r : f.subBeams)
      attempt("secondary beam", r[1], [&] {
        if (CreateSubBeam(b.file, r, flr).empty()) throw Error("no element");
      });
    for (const Record& r : f.columns)
      attempt("column", r[1], [&] {
        if (CreateColumn(b.file, r, flr).empty()) throw Error("no element");
      });
    for (const Record& r : f.braces)
      attempt("brace", r[1], [&] {
        if (CreateBrace(b.file, r, flr).empty()) throw Error("no element");
      });
    for (std::size_t i = 0; i < f.walls.size(); ++i)
      attempt("wall", f.walls[i][1], [&] {
        CreateWall(b.file, f.walls[i], flr, c.wallsAt(i), c.wallBeamsAt(i));
        // Holes are keyed by the text of the wall's id, and a wall without an entry simply has
        // none. They are made after the wall, inside the same attempt, so a missing opening is
        // reported under the wall's id.
        const auto holes = f.wallHoles.find(text(f.walls[i][1]));
        if (holes != f.wallHoles.end() &&
            CreateHolesInWall(b.file, f.walls[i], holes->second).size() != holes->second.size())
          throw Error("an opening is missing");
      });
    // The cantilever slabs further down take the records of all the floor's slabs, so the list is
    // filled completely before they are built.
    std::vector<Record> slabRecords;
    for (const SlabEntry& s : f.slabs) slabRecords.push_back(s.record);
    for (const SlabEntry& s : f.slabs)
      attempt("slab", s.record[6], [&] {
        // Adjacent beams given with the slab win, even if that list is empty; only when none are
        // given are they worked out from the floor's beams.
        const std::vector<Record> adj =
            s.adjBeams ? *s.adjBeams : adjacentBeams(s.record, s.cords, f.beams);
        const auto built =
            CreateSlab(b.file, s.record, flr, f.slabThickness, s.cords, adj, s.props);
        // The result can be absent as well as empty, and both have to be ruled out before front()
        // is used for the holes.
        if (!built || built->empty()) throw Error("no element");
        // All the holes are offered with the first piece of the slab, and one opening is expected
        // for each: three holes with two openings returned count as a failure of the slab.
        if (!s.holes.empty() &&
            CreateHolesInSlab(b.file, built->front(), s.record, s.holes, f.slabThickness).size() !=
                s.holes.size())
          throw Error("an opening is missing");
      });
    // The result is not looked at here, so a cantilever slab counts as failed only if the call
    // throws.
    for (const Record& r : f.cantiSlabs)
      attempt("cantilever slab", r[1],
              [&] { CreateCantiSlab(b.file, r, flr, f.slabThickness, slabRecords); });
    // Pushed once per floor even when members failed, which keeps the list in step with
    // standardFloors.
    b.entitiesPerFloor.push_back(b.file.size() - before);
  }
  return b;
}

// Puts each entry on an indented line of its own below the assertion's message; an empty list
// gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += "\n  " + l;
  return all;
}

// The entity types that show each member kind and way of building was reached.
void expectEveryKind(const ifc::File& file) {
  // One entity of each type is enough. A type that is absent means the model no longer reaches
  // that way of building, even if all its members built without failure.
  for (const char* type : {"IfcBeam", "IfcColumn", "IfcMember", "IfcWall", "IfcSlab",
                           "IfcOpeningElement", "IfcElementAssembly", "IfcExtrudedAreaSolidTapered",
                           "IfcRevolvedAreaSolid", "IfcBooleanClippingResult", "IfcBooleanResult",
                           "IfcCompositeCurve", "IfcTrimmedCurve", "IfcRelVoidsElement"}) {
    EXPECT_FALSE(file.by_type(type).empty()) << "no " << type;
  }
  // The description is optional, so it is tested for being set before it is read as text. One beam
  // that carries a description satisfies the check.
  std::set<std::string> descriptions;
  for (const ifc::Entity& e : file.by_type("IfcBeam")) {
    const ifc::Attr d = e.get("Description");
    if (!d.is_unset()) descriptions.insert(d.as_text());
  }
  EXPECT_FALSE(descriptions.empty()) << "no sloping beam";
  bool folded = false;
  for (const ifc::Entity& e : file.by_type("IfcSlab")) {
    const ifc::Attr d = e.get("Description");
    folded = folded || (!d.is_unset() && d.as_text() == "折板");
  }
  EXPECT_TRUE(folded) << "no folded slab";
}

// Builds each standard floor once however many storeys use it, which keeps tall towers cheap to
// check. It also demands the full range of entity types, so it suits towers but not a model made
// of beams alone.
void expectBuildsClean(const Model& m) {
  const Built b = buildFloors(m);
  EXPECT_TRUE(b.failures.empty()) << b.failures.size() << " failure(s):" << joined(b.failures);
  EXPECT_TRUE(b.messages.empty()) << "messages:" << joined(b.messages);
  const std::vector<std::string> problems = ifc::validate(b.file);
  EXPECT_TRUE(problems.empty()) << problems.size() << " problem(s):" << joined(problems);
  expectEveryKind(b.file);
}

// The whole export: no member fails, is skipped or has a message, and the file is valid.
void expectExportsClean(const Model& m) {
  const ExportResult r = buildExport(m);
  // A failed ASSERT returns from this helper only; the calling test goes on. The storey counts
  // must agree before the per-storey results mean anything.
  ASSERT_EQ(r.storeys.size(), m.storeys.size());
  // The three lists are gathered over all storeys before anything is checked, so a single run
  // names every member concerned and not just the first.
  std::vector<std::string> failures, skipped, messages;
  for (const StoreyResult& s : r.storeys) {
    for (const MemberFailure& f : s.failures)
      failures.push_back(f.storeyName + " " + f.id + ": " + f.message);
    for (const SkippedMember& k : s.skipped)
      skipped.push_back(k.id + ": " + std::string(describe(k.reason)));
    messages.insert(messages.end(), s.messages.begin(), s.messages.end());
  }
  EXPECT_EQ(r.failureCount(), 0u) << joined(failures);
  EXPECT_TRUE(skipped.empty()) << joined(skipped);
  EXPECT_TRUE(messages.empty()) << joined(messages);
  const std::vector<std::string> problems = ifc::validate(*r.file);
  EXPECT_TRUE(problems.empty()) << problems.size() << " problem(s):" << joined(problems);
}

// ---------------------------------------------------------------- the synthetic tower

TEST(Synth, ReadsAsAModelOfStackedStoreys) {
  const Model m = synth({.storeys = 6, .baysX = 3, .baysY = 4});
  ASSERT_EQ(m.storeys.size(), 6u);
  ASSERT_EQ(m.standardFloors.size(), 3u);  // podium, typical, roof
  const std::vector<std::size_t> floors{0, 0, 1, 1, 1, 2};
  // Running sum of the heights below. It is compared before the storey's own height is added, so
  // the first storey must lie at 0 and the second at the height of floor 0.
  double elevation = 0;
  for (std::size_t s = 0; s < m.storeys.size(); ++s) {
    SCOPED_TRACE(m.storeys[s].name);
    EXPECT_EQ(m.storeys[s].floor, floors[s]);
    EXPECT_DOUBLE_EQ(m.storeys[s].elevation, elevation);
    elevation += m.standardFloors[m.storeys[s].floor].height();
  }
  // 4 x 5 grid nodes carry a column each.
  for (const StandardFloor& f : m.standardFloors) EXPECT_EQ(f.columns.size(), 20u);
}

TEST(Synth, TypicalStoreysShareAStandardFloorPerBand) {
  const Model m = synth({.storeys = 100, .baysX = 3, .baysY = 3});
  ASSERT_EQ(m.standardFloors.size(), 7u);  // podium, five bands, roof
  // Of 100 storeys, 2 are podium and 1 is roof, which leaves 97 for five bands: 97 / 5 = 19.4. The
  // tolerance of 1 admits bands of 19 or 20 storeys but not 18 or 21.
  std::map<std::size_t, int> storeysPerFloor;
  for (const Storey& s : m.storeys) ++storeysPerFloor[s.floor];
  EXPECT_EQ(storeysPerFloor[0], 2);
  EXPECT_EQ(storeysPerFloor[6], 1);
  for (std::size_t k = 1; k <= 5; ++k) EXPECT_NEAR(storeysPerFloor[k], 19.4, 1) << k;
}

TEST(Synth, DistinctGivesEveryStoreyItsOwnFloorOfTheSameKind) {
  const SynthOptions shared{.storeys = 6, .baysX = 3, .baysY = 4};
  // Copied from the shared options so that distinct is the only difference between the two models.
  SynthOptions own = shared;
  own.distinct = true;
  const Model a = synth(shared), b = synth(own);
  ASSERT_EQ(b.standardFloors.size(), 6u);
  for (std::size_t s = 0; s < b.storeys.size(); ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(b.storeys[s].floor, s);
    EXPECT_DOUBLE_EQ(b.storeys[s].elevation, a.storeys[s].elevation);
    // The same role as the shared floor of that storey (height, slabs), built anew.
    EXPECT_DOUBLE_EQ(b.standardFloors[s].height(), a.standardFloors[a.storeys[s].floor].height());
  }
  // Each typical storey's floor has its own seed: two of them differ beyond their ids.
  nlohmann::ordered_json floors = synthModel(own)["standardFloors"];
  // Both keys are dropped so that a differing id or record cannot make the floors unequal by
  // itself. Floors 2 and 3 belong to typical storeys, as floors 0 and 1 are podium and 5 is the
  // roof.
  for (auto& f : floors) f.erase("id"), f.erase("record");
  EXPECT_TRUE(floors[2] != floors[3]);
  // Separate seeds may shift the number of members a little, so the totals need to agree only
  // within 3 percent.
  EXPECT_NEAR(double(members(b)), double(members(a)), 0.03 * members(a));
  expectBuildsClean(b);
}

TEST(Synth, BeamGridHoldsExactlyTheBeamsAskedFor) {
  for (const int n : {1, 7, 12, 1000}) {
    SCOPED_TRACE(n);
    const Model m = synth({.gridBeams = n});
    ASSERT_EQ(m.storeys.size(), 1u);
    const StandardFloor& f = m.standardFloors.at(0);
    EXPECT_EQ(f.beams.size(), std::size_t(n));
    // With one storey, a member total equal to the number of beams also shows that the grid holds
    // no other kind of member.
    EXPECT_EQ(members(m), std::size_t(n));
    // No two beams on the same pair of joints.
    std::set<std::pair<std::int64_t, std::int64_t>> joints;
    // The pair keeps its order, so the set catches two beams running the same way between two
    // joints; one from 4 to 9 and one from 9 to 4 would count as different.
    for (const Record& r : f.beams) joints.emplace(r[3].as_int(), r[4].as_int());
    EXPECT_EQ(joints.size(), std::size_t(n));
  }
  // Uses the export check because the build check would look for columns, walls and slabs, which a
  // beam grid does not have.
  expectExportsClean(synth({.gridBeams = 40}));
  EXPECT_THROW(synthModel({.gridBeams = kSynthMaxGridBeams + 1}), ValueError);
}

TEST(Synth, OneSeedOneModel) {
  const SynthOptions o{.storeys = 5, .baysX = 4, .baysY = 3, .seed = 42};
  EXPECT_EQ(jsonText(o), jsonText(o));
  SynthOptions other = o;
  other.seed = 43;
  EXPECT_NE(jsonText(o), jsonText(other));
  // Another seed moves features; it does not change how much there is.
  EXPECT_NEAR(double(members(synth(other))), double(members(synth(o))), 0.03 * members(synth(o)));
}

TEST(Synth, GrowsLinearlyWithStoreysAndBays) {
  // Doubling the storeys should double the members, less a little because podium and roof do not
  // double. Going from 6 by 6 to 12 by 12 bays gives 144 / 36 = 4 times the bays, but the grid
  // nodes that carry columns only go from 49 to 169, about 3.4 times, hence the wider tolerance.
  const double base = double(members(synth({.storeys = 20, .baysX = 6, .baysY = 6})));
  const double taller = double(members(synth({.storeys = 40, .baysX = 6, .baysY = 6})));
  const double wider = double(members(synth({.storeys = 20, .baysX = 12, .baysY = 12})));
  EXPECT_NEAR(taller / base, 2.0, 0.1);
  EXPECT_NEAR(wider / base, 4.0, 0.4);
}

TEST(Synth, DefaultBaysMakeAHundredStoreysBigEnough) {
  const Model m = synth({.storeys = 100});
  // That is 3,000 members a storey on average, reached with the default bays.
  EXPECT_GE(members(m), 300'000u);
  // Entities of the members alone, each standard floor built once and counted per storey.
  const Built b = buildFloors(m);
  // Entities of a failed member would be missing or incomplete, and the total below would then say
  // nothing about the size of the tower.
  ASSERT_TRUE(b.failures.empty()) << joined(b.failures);
  std::size_t entities = 0;
  // Adds a floor's count once for each storey that uses it, so the size of the full tower is found
  // without building all 100 storeys.
  for (const Storey& s : m.storeys) entities += b.entitiesPerFloor[s.floor];
  EXPECT_GE(entities, 4'000'000u);
}

TEST(Synth, EveryMemberBuildsAndTheFileIsValid) {
  expectBuildsClean(synth({.storeys = 4, .baysX = 3, .baysY = 3}));
  expectBuildsClean(synth({.storeys = 3, .baysX = 5, .baysY = 4, .seed = 7}));
  // Even a tower of a single storey has to contain all the entity types the helper asks for.
  expectBuildsClean(synth({.storeys = 1, .baysX = 3, .baysY = 3}));
}

TEST(Synth, ExportsWithoutFailure) {
  expectExportsClean(synth({.storeys = 5, .baysX = 4, .baysY = 3, .seed = 3}));
}

TEST(Synth, RejectsOptionsOutOfRange) {
  struct Case {
    const char* name;
    SynthOptions options;
  };
  // Each case puts one option just outside its range and leaves the others valid or at their
  // defaults, so the throw can be put down to that option.
  const Case cases[] = {{"no storeys", {.storeys = 0}},
                        {"too many storeys", {.storeys = kSynthMaxStoreys + 1}},
                        {"too few bays", {.storeys = 3, .baysX = 2}},
                        {"too many bays", {.storeys = 3, .baysY = kSynthMaxBays + 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(synthModel(c.options), ValueError);
  }
}

// ---------------------------------------------------------------- the command

class SynthCommand : public ::testing::Test {
 protected:
  // The test's name keeps the directories of different tests apart. The tests count the entries in
  // it, so it has to start out empty.
  SynthCommand()
      : dir(std::filesystem::temp_directory_path() /
            ("synth_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::create_directories(dir);
  }
  // Runs after a failed assertion too, so files written by one run do not upset the entry counts
  // of the next.
  ~SynthCommand() override { std::filesystem::remove_all(dir); }

  // The arguments start with the first option, without a program or command name. Both streams are
  // captured around the call alone and replace the text of the previous run.
  int run(const std::vector<std::string>& args) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code = synthCommand(args);
    out = ::testing::internal::GetCapturedStdout();
    err = ::testing::internal::GetCapturedStderr();
    return code;
  }

  std::filesystem::path dir;
  std::string out, err;
};

TEST_F(SynthCommand, WritesTheModelAndNothingElse) {
  const std::string path = (dir / "tower.json").string();
  ASSERT_EQ(run({"--storeys", "3", "--bays", "3,4", "--seed", "9", "-o", path}), 0) << err;
  const Model m = readModelFile(path);
  EXPECT_EQ(m.storeys.size(), 3u);
  // The directory held nothing before the run, so a count of one means that only the model itself
  // remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1)
      << "a temporary file is left";
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // Besides the content, this pins the order of the bays: 3,4 on the command line means 3 along X
  // and 4 along Y.
  EXPECT_EQ(text.str(), jsonText({.storeys = 3, .baysX = 3, .baysY = 4, .seed = 9}));
  // The number reported is the total over storeys, with shared floors counted once per storey.
  EXPECT_NE(out.find(std::to_string(members(m)) + " members"), std::string::npos) << out;
}

TEST_F(SynthCommand, HelpExitsZero) {
  EXPECT_EQ(run({"--help"}), 0);
  EXPECT_NE(out.find("usage: structifc synth"), std::string::npos);
}

TEST_F(SynthCommand, BadOptionsExitTwoAndWriteNothing) {
  const std::string path = (dir / "m.json").string();
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The messages are matched as parts of the error output, so text around them may change. The
  // last case has valid options and fails only because its directory does not exist.
  const Case cases[] = {
      {{"--bays", "4,4", "-o", path}, "--storeys is required"},
      {{"--storeys", "10"}, "-o MODEL.json is required"},
      {{"--storeys", "ten", "-o", path}, "--storeys: expected a whole number, got \"ten\""},
      {{"--storeys", "0", "-o", path}, "--storeys: expected 1 to 1000, got 0"},
      {{"--storeys", "5", "--bays", "4", "-o", path}, "--bays: expected X,Y, got \"4\""},
      {{"--storeys", "5", "--bays", "4,2", "-o", path},
       "--bays: expected 3 to 200 each way, got 4,2"},
      {{"--storeys", "5", "--seed", "-1", "-o", path}, "--seed: expected a whole number"},
      {{"--storeys", "5", "--frobnicate", "-o", path}, "unknown option \"--frobnicate\""},
      {{"--storeys", "5", "-o"}, "-o: missing its value"},
      {{"--beam-grid", "0", "-o", path}, "--beam-grid: expected 1 to 2000000, got 0"},
      {{"--beam-grid", "10", "--storeys", "3", "-o", path}, "takes no --storeys or --distinct"},
      {{"--storeys", "5", "-o", (dir / "no" / "such" / "m.json").string()},
       "cannot create a file in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(run(c.args), 2);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // Says something only for the cases that name this path; the count after the loop covers the
    // rest.
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  // Also shows that no temporary file stays behind and that the missing directories of the last
  // case were not created.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 0);
}

// ---------------------------------------------------------------- the example

TEST(TowerExample, IsATwelveStoreyTowerOfThreeStandardFloors) {
  const Model m = readModelFile(towerPath());
  EXPECT_EQ(m.lengthUnit, "mm");
  EXPECT_EQ(m.storeys.size(), 12u);
  EXPECT_EQ(m.standardFloors.size(), 3u);
  for (const StandardFloor& f : m.standardFloors) {
    // Heights are in the model's length unit, which was checked to be mm above.
    EXPECT_GE(f.height(), 3000);
    EXPECT_LE(f.height(), 4500);
  }
}

// Works on the three standard floors, each built once, and also requires the example to show every
// entity type on the helper's list.
TEST(TowerExample, EveryMemberBuildsAndTheFileIsValid) {
  expectBuildsClean(readModelFile(towerPath()));
}

// Takes the example through the exporter with all twelve storeys, where skipped members would show
// up as well as failures.
TEST(TowerExample, ExportsWithoutFailure) {
  expectExportsClean(readModelFile(towerPath()));
}

}  // namespace
}  // namespace structifc
