// Malformed models are refused with the JSON path of the first bad value.

#include "app/model_reader.hpp"

#include <gtest/gtest.h>

#include <string>

namespace structifc {
namespace {

// A valid model with one member of each record kind the cases spoil.
const std::string kFloor =
    R"("id": 1, "record": [1, 3000], "slabThickness": 120,
    "beams": [[0, 1, 0, "J1", "J2", 0, 0, 6000, 0, "1,300,600", 6, 1, 0, 0, 0, 0, 0]],
    "columns": [[0, 11, 0, 0, 0, 0, 0, "1,500,500", 0, 0, 1, 6, 0]],
    "walls": [[0, 41, 0, 0, "J1", "J2", 0, 0, 6000, 0, 200, 1, 1, 0, 0, 0, 0, 0, 0]],
    "slabs": [{"record": [0, "0,6000,6000,0,", "0,0,6000,6000,", "0,0,0,0,", 120, 0, 51]}])";

std::string model(const std::string& floor = kFloor,
                  const std::string& storeys = R"([{"name": "F1", "standardFloor": 1}])") {
  return "{\"standardFloors\": [{" + floor + "}], \"storeys\": " + storeys + "}";
}

std::string replaced(std::string s, const std::string& from, const std::string& to) {
  const auto at = s.find(from);
  if (at == std::string::npos) throw std::logic_error("fixture lacks " + from);
  return s.replace(at, from.size(), to);
}

struct Case {
  const char* name;
  std::string json;
  std::string message;  // the whole message of the error
};

class MalformedModel : public ::testing::TestWithParam<Case> {};

TEST_P(MalformedModel, NamesThePathOfTheFirstBadValue) {
  try {
    readModel(GetParam().json);
    FAIL() << "read without error";
  } catch (const ModelError& e) {
    EXPECT_EQ(e.what(), GetParam().message);
  }
}

const Case kCases[] = {
    {"SectionStringAsNumber", model(replaced(kFloor, "\"1,300,600\"", "5")),
     "standardFloors[0].beams[0][9]: expected a section string, got integer 5"},
    {"TextForACoordinate",
     model(replaced(kFloor, "0, 0, 6000, 0, \"1,300,600\"", "0, \"x\", 6000, 0, \"1,300,600\"")),
     "standardFloors[0].beams[0][6]: expected a number, got text x"},
    {"ShortColumn", model(replaced(kFloor, "\"1,500,500\", 0, 0, 1, 6, 0]", "\"1,500,500\"]")),
     "standardFloors[0].columns[0]: expected at least 13 fields for a column, got 8"},
    {"BadNumberList", model(replaced(kFloor, "\"0,0,0,0,\"", "\"0,a,0,0,\"")),
     "standardFloors[0].slabs[0].record[3]: expected a number list such as \"0,6000,6000,0,\", got "
     "text 0,a,0,0,"},
    {"HolesOfAMissingWall", model(kFloor + R"(, "wallHoles": {"42": [[0, 0, 900, 2100]]})"),
     "standardFloors[0].wallHoles[\"42\"]: no wall with this identifier"},
    {"MissingStandardFloor", model(kFloor, R"([{"name": "F1", "standardFloor": 2}])"),
     "storeys[0].standardFloor: no standard floor with id 2"},
    {"UnknownKey", model(kFloor + R"(, "beam": [])"), "standardFloors[0].beam: unknown key"},
    {"NoStoreys", model(kFloor, "[]"), "storeys: expected at least one storey"},
    {"UnknownUnit", R"({"project": {"lengthUnit": "ft"}, "standardFloors": [], "storeys": []})",
     "project.lengthUnit: expected \"mm\" or \"m\", got \"ft\""},
    {"SlabsWithoutThickness", model(replaced(kFloor, "\"slabThickness\": 120,", "")),
     "standardFloors[0].slabThickness: missing (the floor has slabs)"},
    {"NotJson", "{\"standardFloors\": [",
     "not JSON: parse error at line 1, column 21: syntax error while parsing value - unexpected "
     "end of input; expected '[', '{', or a literal"},
};

INSTANTIATE_TEST_SUITE_P(, MalformedModel, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ModelReader, StackesStoreysWithoutElevationOnTheOneBelow) {
  const Model m = readModel(model(kFloor, R"([{"standardFloor": 1, "elevation": -3000},
      {"standardFloor": 1}, {"standardFloor": 1, "elevation": 10000}, {"standardFloor": 1}])"));
  ASSERT_EQ(m.storeys.size(), 4u);
  EXPECT_EQ(m.storeys[1].name, "F2");
  EXPECT_DOUBLE_EQ(m.storeys[1].elevation, 0);
  EXPECT_DOUBLE_EQ(m.storeys[2].elevation, 10000);
  EXPECT_DOUBLE_EQ(m.storeys[3].elevation, 13000);
}

}  // namespace
}  // namespace structifc
