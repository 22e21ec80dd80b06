// Stable GlobalIds: a re-export of an unchanged model gives every entity the id it had, and
// an edit changes only the ids of the members it touches.

#include "export/stable_ids.hpp"

#include <gtest/gtest.h>
#include <uuid/uuid.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "export/exporter.hpp"
#include "export/ifc_diff.hpp"
#include "export_fixture.hpp"
#include "ifc/guid.hpp"
#include "ifc/validate.hpp"

namespace structifc::testing {
namespace {

// "storey/element name#k" -> GlobalId, for every element of every storey.
using Ids = std::map<std::string, std::string>;

// Results and model storeys are paired by index. The ordinal counts equal names within one storey,
// since the map is fresh for each: two columns 77 on F1 become F1/Column_77#0 and F1/Column_77#1.
// Storeys need distinct names, or one would overwrite the keys of another.
Ids elementIds(const Model& model) {
  ExportSettings settings;
  settings.jobs = 1;
  const ExportResult r = buildExport(model, settings);
  // Every model passed here is also validated, so tests that only compare ids still fail when an
  // edit yields an invalid file.
  EXPECT_TRUE(ifc::validate(*r.file).empty());
  Ids out;
  for (std::size_t s = 0; s < r.storeys.size(); ++s) {
    std::map<std::string, int> seen;
    for (const BuiltElement& b : r.storeys[s].elements) {
      const std::string name = model.storeys[s].name + "/" + b.entity.get("Name").as_text();
      out[name + "#" + std::to_string(seen[name]++)] = b.entity.get("GlobalId").as_text();
    }
  }
  return out;
}

// The ids of `before` that `after` lacks or gives to another element.
std::set<std::string> moved(const Ids& before, const Ids& after) {
  std::set<std::string> out;
  // Only names in the earlier map are walked, so an element that the edit adds is not reported
  // here.
  for (const auto& [name, id] : before) {
    const auto it = after.find(name);
    if (it == after.end() || it->second != id) out.insert(name);
  }
  return out;
}

// Spells out the expected keys: Wall_41#0 becomes F1/Wall_41#0, F2/Wall_41#0 and so on, one for
// each storey of the model.
std::set<std::string> onEveryStorey(const Model& m, const std::vector<std::string>& names) {
  std::set<std::string> out;
  for (const Storey& s : m.storeys)
    for (const std::string& n : names) out.insert(s.name + "/" + n);
  return out;
}

struct Edit {
  const char* name;
  std::function<void(Model&)> apply;
  // Names only elements whose ids should vanish or change. It stays empty for an edit that adds a
  // member or reshapes one, because the existing ids must then hold.
  std::vector<std::string> touched;  // element names (with #k) on every storey
};

class StableIds : public ::testing::TestWithParam<Edit> {};

TEST_P(StableIds, AnEditMovesOnlyTheIdsOfWhatItTouches) {
  const Model original = fixtureModel("frame.json");
  Model edited = original;
  GetParam().apply(edited);
  const Ids before = elementIds(original), after = elementIds(edited);
  EXPECT_EQ(moved(before, after), onEveryStorey(original, GetParam().touched));
  // What the edit adds takes ids of its own.
  std::set<std::string> oldIds;
  // Collects the old ids whatever element had them, so an added element that took over the id of a
  // deleted one would be caught.
  for (const auto& [n, id] : before) oldIds.insert(id);
  for (const auto& [n, id] : after)
    if (!before.contains(n)) {
      EXPECT_FALSE(oldIds.contains(id)) << n;
    }
}

// The identifier stands at index 1 and x at index 5. All columns made here share the other values,
// so they differ in these two alone.
Record column(int id, double x) {
  return Record{0, id, 0, 0, 0, x, 3000, "1,400,400", 0, 0, 1, 6, 0};
}

const Edit kEdits[] = {
    {"Unchanged", [](Model&) {}, {}},
    {"ColumnInsertedFirst",
     [](Model& m) {
       // Inserting in front shifts the index of every existing column by one; ids built on list
       // positions would all move.
       auto& c = m.standardFloors[0].columns;
       c.insert(c.begin(), column(99, 1500));
     },
     {}},
    {"BeamAppended",
     [](Model& m) {
       // The copied beam gets identifier 98 at index 1. With the old one it would be a namesake of
       // the beam it was copied from.
       Record b = m.standardFloors[0].beams[0];
       b[1] = 98;
       b[3] = "J8";
       b[4] = "J9";
       b[6] = b[8] = 3000;
       m.standardFloors[0].beams.push_back(b);
     },
     {}},
    {"SectionOfOneBeamChanged",
     [](Model& m) { m.standardFloors[0].beams[0][9] = "1,300,700"; },
     {}},  // the same member: it keeps its id, its shape changes
    {"WallWithOpeningsDeleted",
     [](Model& m) {
       m.standardFloors[0].walls.clear();
       m.standardFloors[0].wallHoles.clear();
     },
     {"Wall_41#0", "Wall_Hole#0", "Wall_Hole#1"}},
    {"DuplicateIdentifierAppended",
     [](Model& m) {
       // The new column repeats the identifier of the first one but comes last, so the older
       // column keeps its ordinal and its id.
       auto& c = m.standardFloors[0].columns;
       c.push_back(column(static_cast<int>(c[0][1].as_int()), 1500));
     },
     {}},
};

INSTANTIATE_TEST_SUITE_P(, StableIds, ::testing::ValuesIn(kEdits),
                         [](const auto& p) { return std::string(p.param.name); });

// What `structifc diff` says of an edit: the touched elements only, with the right change.
struct DiffCase {
  const char* name;
  std::function<void(Model&)> apply;
  // Counts of elements, not of records edited: deleting the wall with its openings gives 3
  // removed, the wall and two holes.
  std::size_t added, removed;
  std::map<std::string, std::vector<std::string>> changed;  // element name -> its changes
};

class DiffOfAnEdit : public ::testing::TestWithParam<DiffCase> {};

// The first file must be built before the edit, as apply changes the same model in place.
TEST_P(DiffOfAnEdit, ReportsExactlyTheTouchedElements) {
  Model m = fixtureModel("frame.json");
  m.storeys.resize(1);  // one storey: every element once
  const ExportResult before = buildExport(m);
  GetParam().apply(m);
  const ExportResult after = buildExport(m);
  const DiffResult d = diffFiles(*before.file, *after.file);
  EXPECT_EQ(d.added.size(), GetParam().added);
  EXPECT_EQ(d.removed.size(), GetParam().removed);
  std::map<std::string, std::vector<std::string>> changed;
  // Keyed by name, a second changed element of the same name would replace the first, which is why
  // the model is cut to one storey. The lists of changes are compared in order.
  for (const ChangedElement& c : d.changed) changed[c.element.name] = c.changes;
  EXPECT_EQ(changed, GetParam().changed);
}

const DiffCase kDiffs[] = {
    {"Unchanged", [](Model&) {}, 0, 0, {}},
    {"ColumnInsertedFirst",
     [](Model& m) {
       // One added and nothing changed: the diff must not pair columns by their position in the
       // list.
       auto& c = m.standardFloors[0].columns;
       c.insert(c.begin(), column(99, 1500));
     },
     1,
     0,
     {}},
    {"SectionOfOneBeamChanged",
     [](Model& m) { m.standardFloors[0].beams[0][9] = "1,300,700"; },
     0,
     0,
     // A deeper section: the axis (the section's centre) lies lower under the same top.
     {{"Beam_1",
       {"placement", "shape", "Pset_BeamCommon.Reference",
        "Qto_BeamBaseQuantities.CrossSectionArea", "Qto_BeamBaseQuantities.GrossVolume",
        "Qto_BeamBaseQuantities.GrossWeight"}}}},
    {"WallWithOpeningsDeleted",
     [](Model& m) {
       m.standardFloors[0].walls.clear();
       m.standardFloors[0].wallHoles.clear();
     },
     0,
     3,
     {}},
};

INSTANTIATE_TEST_SUITE_P(, DiffOfAnEdit, ::testing::ValuesIn(kDiffs),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(StableGlobalIds, ARenamedStoreyRenamesTheIdsOfItsElementsOnly) {
  const Model original = fixtureModel("frame.json");
  Model edited = original;
  edited.storeys[1].name = "Level 2";
  const Ids before = elementIds(original), after = elementIds(edited);
  std::size_t f2 = 0;
  for (const auto& [name, id] : before) {
    // The prefix F2/ has three characters, so substr(3) leaves the element's part of the key:
    // F2/Column_11#0 is looked up as Level 2/Column_11#0. A missing key makes at() throw and fails
    // the test.
    if (name.starts_with("F2/")) {
      ++f2;
      EXPECT_EQ(after.at("Level 2/" + name.substr(3)).size(), 22u);
      EXPECT_NE(after.at("Level 2/" + name.substr(3)), id);
    } else {
      EXPECT_EQ(after.at(name), id) << name;
    }
  }
  // Without an element on F2 the branch for the renamed storey would never have run.
  EXPECT_GT(f2, 0u);
}

TEST(StableGlobalIds, NamesakesAreToldApartByTheirOrderAmongThemselves) {
  Model m = fixtureModel("frame.json");
  auto& c = m.standardFloors[0].columns;
  // The list ends in 77, 77 and later in 77, 78, 77. Ordinals count only columns with the same
  // identifier, so the two stay 0 and 1.
  c.push_back(column(77, 1000));
  c.push_back(column(77, 2000));
  const Ids two = elementIds(m);
  EXPECT_NE(two.at("F1/Column_77#0"), two.at("F1/Column_77#1"));
  // A column of another identifier between them moves neither.
  c.insert(c.end() - 1, column(78, 1500));
  const Ids three = elementIds(m);
  EXPECT_EQ(three.at("F1/Column_77#0"), two.at("F1/Column_77#0"));
  EXPECT_EQ(three.at("F1/Column_77#1"), two.at("F1/Column_77#1"));
}

TEST(StableGlobalIds, TheProjectsGuidIsItsIdAndTheNamespaceOfAllOthers) {
  Model m = fixtureModel("frame.json");
  // Taken before the guid is set, so the guid is the only difference between the two maps compared
  // at the end.
  const Ids byName = elementIds(m);
  m.projectGuid = "0123456789abcdef0123456789abcdef";
  const ExportResult r = buildExport(m);
  EXPECT_EQ(r.file->at(r.frame.project).get("GlobalId").as_text(),
            ifc::guid::compress("0123456789abcdef0123456789abcdef"));
  const Ids byGuid = elementIds(m);
  for (const auto& [name, id] : byGuid) EXPECT_NE(byName.at(name), id) << name;
}

TEST(StableGlobalIds, ARecordsOwnGuidWins) {
  std::ifstream in(dataPath("frame.json"));
  nlohmann::json j = nlohmann::json::parse(in);
  // The positional record is replaced by a named one, which can carry a guid. The floor serves
  // several storeys, yet the guid can stand only once in a file, so F1 has it unchanged and F2
  // must not.
  j["standardFloors"][0]["columns"][0] = {{"id", 11},
                                          {"x", 0},
                                          {"y", 0},
                                          {"sectionString", "1,500,500"},
                                          {"sectionType", 1},
                                          {"materialCode", 6},
                                          {"guid", "3vB2YO$MX4xv5uCqZZG05x"}};
  const Model m = readModel(j.dump());
  const Ids ids = elementIds(m);
  EXPECT_EQ(ids.at("F1/Column_11#0"), "3vB2YO$MX4xv5uCqZZG05x");
  // The storeys repeating the floor derive theirs from it: ids stay unique.
  EXPECT_NE(ids.at("F2/Column_11#0"), "3vB2YO$MX4xv5uCqZZG05x");
  EXPECT_EQ(ids.at("F2/Column_11#0").size(), 22u);

  // The same document is read again with a malformed guid. The message must name the exact path of
  // the field and quote the value.
  j["standardFloors"][0]["columns"][0]["guid"] = "not a guid";
  try {
    readModel(j.dump());
    FAIL() << "read without error";
  } catch (const ModelError& e) {
    EXPECT_EQ(std::string(e.what()),
              "standardFloors[0].columns[0].guid: expected a GlobalId (22 characters) or a "
              "UUID, got \"not a guid\"");
  }
}

TEST(StableGlobalIds, AGuidGivenTwiceIsKeptByTheFirstAndTheOtherTakesAnOrdinal) {
  std::ifstream in(dataPath("frame.json"));
  nlohmann::json j = nlohmann::json::parse(in);
  // The columns have identifiers 11 and 12 and lie at x 0 and 6000, so the guid is the one thing
  // they wrongly share.
  for (int c = 0; c < 2; ++c)
    j["standardFloors"][0]["columns"][c] = {{"id", 11 + c},
                                            {"x", 6000 * c},
                                            {"y", 0},
                                            {"sectionString", "1,500,500"},
                                            {"sectionType", 1},
                                            {"materialCode", 6},
                                            {"guid", "3vB2YO$MX4xv5uCqZZG05x"}};
  const Model m = readModel(j.dump());
  // elementIds checks that the file is valid: its GlobalIds unique.
  const Ids ids = elementIds(m);
  std::vector<std::string> given;
  for (const auto& [name, id] : ids)
    if (name.starts_with("F1/Column_")) given.push_back(id);
  ASSERT_GE(given.size(), 2u);
  // Exactly one column on F1 keeps the given guid, and all ids there differ. Building once more
  // shows that the replacement id is repeatable too.
  EXPECT_EQ(std::count(given.begin(), given.end(), "3vB2YO$MX4xv5uCqZZG05x"), 1);
  EXPECT_EQ(std::set<std::string>(given.begin(), given.end()).size(), given.size());
  EXPECT_EQ(elementIds(m), ids);
}

TEST(StableGlobalIds, EveryRootedEntityKeepsItsIdAcrossExportsAndBuilds) {
  const Model m = fixtureModel("frame.json");
  // Lists type and id of each rooted entity in the order of the file, so comparing two lists also
  // compares their order. This covers relations and property sets, which elementIds does not look
  // at.
  const auto ids = [&](unsigned jobs, bool copies) {
    ExportSettings s;
    s.jobs = jobs;
    s.copyRepeatedStoreys = copies;
    const ExportResult r = buildExport(m, s);
    std::vector<std::string> out;
    for (const ifc::Entity e : r.file->by_type("IfcRoot"))
      out.push_back(std::string(e.type()) + " " + e.get("GlobalId").as_text());
    return out;
  };
  const auto serial = ids(1, true);
  EXPECT_EQ(ids(1, true), serial);
  EXPECT_EQ(ids(4, true), serial);
  EXPECT_EQ(ids(1, false), serial);
  EXPECT_EQ(std::set<std::string>(serial.begin(), serial.end()).size(), serial.size());
}

// The ids a re-export must give again: the same bytes as libuuid's own version-5 UUIDs, for
// names of every length that fits one SHA-1 block or two and a few past them, and none, in
// namespaces with any bits set. With the 16 bytes of the namespace and the padding, 39
// characters are the most one block takes and 103 the most two do.
TEST(NameUuid, GivesTheBytesOfLibuuid) {
  Uuid ns{};
  // The cast keeps the low eight bits: the bytes start 200, 237, 18, since 274 - 256 = 18. Bytes
  // above 127 are among them, so a mix-up of signed and unsigned would show.
  for (std::size_t i = 0; i < ns.size(); ++i) ns[i] = static_cast<unsigned char>(37 * i + 200);
  // The length given for the last name keeps its zero bytes; built from the bare literal, the
  // string would end after "nul".
  std::vector<std::string> names = {"project", "storey/F1/beams/7#0/body#0", std::string(1000, 'z'),
                                    std::string("nul\0inside", 11)};
  // Lengths 0 to 130 cross both block limits: 16 + 39 + 1 + 8 = 64 bytes fill one block, and a
  // name of 40 needs a second.
  for (std::size_t n = 0; n <= 130; ++n) {
    std::string name(n, ' ');
    // The characters run from '!' to 'z', all printable. Adding n shifts the start with the
    // length: a name of two characters is "#*".
    for (std::size_t i = 0; i < n; ++i) name[i] = static_cast<char>('!' + (7 * i + n) % 90);
    names.push_back(name);
  }
  for (const Uuid& space : {ns, Uuid{}})
    for (const std::string& name : names) {
      Uuid theirs{};
      uuid_generate_sha1(theirs.data(), space.data(), name.data(), name.size());
      EXPECT_EQ(nameUuid(space, name), theirs) << name.size() << " characters";
    }
}

}  // namespace
}  // namespace structifc::testing
