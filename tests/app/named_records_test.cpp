// A model written with named records exports byte for byte as its positional form does:
// every field named, or only the fields that are read and differ from their defaults.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "core/record_tables.hpp"
#include "export_fixture.hpp"

namespace structifc::testing {
namespace {

using json = nlohmann::ordered_json;

// EveryField writes each value of the positional record under its name. ReadFieldsOnly drops a
// value that the table marks as not read or that equals its fallback, so the export then depends
// on the reader filling the gap itself.
enum class Naming { EveryField, ReadFieldsOnly };

// The match is strict on type: 0 counts as Zero, but 0.0 and "0" do not and stay in the named
// record. A Required field never counts as default, so it is written out whatever it holds.
bool isDefault(const json& v, FieldDefault d) {
  switch (d) {
    case FieldDefault::Zero: return v.is_number_integer() && v.get<long long>() == 0;
    case FieldDefault::One: return v.is_number_integer() && v.get<long long>() == 1;
    case FieldDefault::EmptyText: return v == "";
    case FieldDefault::Null: return v.is_null();
    case FieldDefault::Required: return false;
  }
  return false;
}

// Values and names are paired by position: record[i] takes the name in t.fields[i]. A record
// shorter than the table leaves the trailing fields unnamed; one longer than the table would index
// past its fields.
json named(const json& record, const RecordTable& t, Naming naming) {
  // Starting from an object makes a record whose fields are all dropped come out as {} and not as
  // null.
  json out = json::object();
  for (std::size_t i = 0; i < record.size(); ++i) {
    const FieldSpec& f = t.fields[i];
    if (naming == Naming::ReadFieldsOnly && (!f.read || isDefault(record[i], f.fallback))) continue;
    out[std::string(f.name)] = record[i];
  }
  return out;
}

// The key is looked up first because operator[] on a non-const json would insert a null under a
// missing key and so change the model.
void nameList(json& floor, const char* key, const RecordTable& t, Naming naming) {
  if (!floor.contains(key)) return;
  for (json& r : floor[key]) r = named(r, t, naming);
}

// The model is taken by value, so the caller's positional original stays as it was for the
// comparison. Wall holes are grouped by wall, one list under each key, and a slab keeps its own
// record beside lists of its own; hence the two nested loops.
json namedModel(json m, Naming naming) {
  for (json& f : m["standardFloors"]) {
    f["record"] = named(f["record"], tables::floor, naming);
    nameList(f, "beams", tables::beam, naming);
    nameList(f, "subBeams", tables::subBeam, naming);
    nameList(f, "columns", tables::column, naming);
    nameList(f, "braces", tables::brace, naming);
    nameList(f, "walls", tables::wall, naming);
    nameList(f, "cantiSlabs", tables::cantiSlab, naming);
    if (f.contains("wallHoles"))
      for (auto& [wall, holes] : f["wallHoles"].items())
        for (json& h : holes) h = named(h, tables::wallHole, naming);
    if (f.contains("slabs"))
      for (json& s : f["slabs"]) {
        s["record"] = named(s["record"], tables::slab, naming);
        nameList(s, "holes", tables::slabHole, naming);
        nameList(s, "props", tables::slabProp, naming);
        nameList(s, "adjBeams", tables::adjBeam, naming);
      }
  }
  return m;
}

std::string exported(const std::string& modelText) {
  const ExportResult r = fixedExport(readModel(modelText));
  std::ostringstream out;
  r.file->write(out);
  return out.str();
}

struct Case {
  const char* name;
  const char* path;  // from the source folder
};

class NamedRecords : public ::testing::TestWithParam<std::tuple<Case, Naming>> {};

TEST_P(NamedRecords, ExportTheSameFileAsPositionalOnes) {
  const auto& [c, naming] = GetParam();
  // A path that cannot be opened gives json::parse empty input, which throws and fails the test.
  std::ifstream in(std::string(STRUCTIFC_SOURCE_DIR) + "/" + c.path);
  const json positional = json::parse(in);
  const json byName = namedModel(positional, naming);
  // Had the renaming changed nothing, both exports would come from the same text and the last
  // check would prove nothing.
  ASSERT_NE(byName.dump(), positional.dump());
  const std::string expected = exported(positional.dump());
  ASSERT_GT(expected.size(), 2000u);  // a real file, not an empty one
  EXPECT_TRUE(exported(byName.dump()) == expected);
}

const Case kModels[] = {
    {"Tower", "examples/tower.json"},
    {"Georeferenced", "examples/georeferenced.json"},
    {"Frame", "tests/app/data/frame.json"},
    {"WarpedPanel", "tests/app/data/warped_panel.json"},
};

// Four models under two namings make eight tests, with names such as TowerEveryField. GoogleTest
// needs these names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(, NamedRecords,
                         ::testing::Combine(::testing::ValuesIn(kModels),
                                            ::testing::Values(Naming::EveryField,
                                                              Naming::ReadFieldsOnly)),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).name) +
                                  (std::get<1>(p.param) == Naming::EveryField ? "EveryField"
                                                                              : "ReadFieldsOnly");
                         });

// The named fixtures beside the positional ones, as a user would write them.
TEST(NamedFixtures, ExportAsTheirPositionalTwins) {
  for (const char* name : {"frame", "warped_panel"}) {
    std::ifstream a(dataPath(std::string(name) + ".json")),
        b(dataPath(std::string(name) + "_named.json"));
    std::stringstream pa, pb;
    pa << a.rdbuf();
    pb << b.rdbuf();
    EXPECT_TRUE(exported(pb.str()) == exported(pa.str())) << name;
  }
}

}  // namespace
}  // namespace structifc::testing
