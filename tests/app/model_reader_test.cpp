// Malformed models are refused with the JSON path of the first bad value.

#include "export/model_reader.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "export/model_text.hpp"
#include "ifc/guid.hpp"

namespace structifc {
namespace {

// A valid model with one member of each record kind the cases spoil.
const std::string kFloor =
    R"("id": 1, "record": [1, 3000], "slabThickness": 120,
    "beams": [[0, 1, 0, "J1", "J2", 0, 0, 6000, 0, "1,300,600", 6, 1, 0, 0, 0, 0, 0]],
    "columns": [[0, 11, 0, 0, 0, 0, 0, "1,500,500", 0, 0, 1, 6, 0]],
    "walls": [[0, 41, 0, 0, "J1", "J2", 0, 0, 6000, 0, 200, 1, 1, 0, 0, 0, 0, 0, 0]],
    "slabs": [{"record": [0, "0,6000,6000,0,", "0,0,6000,6000,", "0,0,0,0,", 120, 0, 51]}])";

// Puts the floor's members into a model with a single floor. The text begins with its opening
// brace, so tests add a top-level key by inserting at position 1.
std::string model(const std::string& floor = kFloor,
                  const std::string& storeys = R"([{"name": "F1", "standardFloor": 1}])") {
  return "{\"standardFloors\": [{" + floor + "}], \"storeys\": " + storeys + "}";
}

// Changes the first occurrence only. A pattern that is not found throws, since the case would
// otherwise run on the unspoilt model and test something else.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
  const auto at = s.find(from);
  if (at == std::string::npos) throw std::logic_error("fixture lacks " + from);
  return s.replace(at, from.size(), to);
}

// The name becomes part of the test's name, so it must be made of letters, digits or underscores,
// and be unique within its table.
struct Case {
  const char* name;
  std::string json;
  std::string message;  // the whole message of the error
};

class MalformedModel : public ::testing::TestWithParam<Case> {};

// The message is compared whole, so a case also fails when the reader reports a second fault that
// the case does not list. Several faults are joined by line breaks.
TEST_P(MalformedModel, NamesThePathOfTheFirstBadValue) {
  try {
    readModel(GetParam().json);
    FAIL() << "read without error";
  } catch (const ModelError& e) {
    EXPECT_EQ(e.what(), GetParam().message);
  }
}

// The table is built from kFloor when the program starts, so kFloor must stay defined above it:
// globals of one source file are initialised in the order of their definitions. The number in
// brackets is the field's position counted from 0, so the beam's section string is [9] and its y1
// [6]. In TrueForAThickness one bad value gives two faults, because the storey then finds no floor
// with id 1.
const Case kCases[] = {
    {"SectionStringAsNumber", model(replaced(kFloor, "\"1,300,600\"", "5")),
     "standardFloors[0].beams[0][9] (sectionString): expected a section string such as "
     "\"1,300,600\", got integer 5"},
    {"TextForACoordinate",
     model(replaced(kFloor, "0, 0, 6000, 0, \"1,300,600\"", "0, \"x\", 6000, 0, \"1,300,600\"")),
     "standardFloors[0].beams[0][6] (y1): expected a number, got text \"x\""},
    {"ShortColumn", model(replaced(kFloor, "\"1,500,500\", 0, 0, 1, 6, 0]", "\"1,500,500\"]")),
     "standardFloors[0].columns[0]: expected at least 13 fields for a column, got 8"},
    {"BadNumberList", model(replaced(kFloor, "\"0,0,0,0,\"", "\"0,a,0,0,\"")),
     "standardFloors[0].slabs[0].record[3] (vz): expected a number list such as "
     "\"0,6000,6000,0,\", got text \"0,a,0,0,\""},
    // The last character closes the list unread: "0,0,0,0" would lose its last digit.
    {"NumberListWithoutItsTerminator", model(replaced(kFloor, "\"0,0,0,0,\"", "\"0,0,0,0\"")),
     "standardFloors[0].slabs[0].record[3] (vz): expected a number list such as "
     "\"0,6000,6000,0,\", got text \"0,0,0,0\""},
    {"HolesOfAMissingWall", model(kFloor + R"(, "wallHoles": {"42": [[0, 0, 900, 2100]]})"),
     "standardFloors[0].wallHoles[\"42\"]: no wall with this identifier"},
    {"MissingStandardFloor", model(kFloor, R"([{"name": "F1", "standardFloor": 2}])"),
     "storeys[0].standardFloor: no standard floor with id 2"},
    {"UnknownKey", model(kFloor + R"(, "beam": [])"), "standardFloors[0].beam: unknown key"},
    {"NoStoreys", model(kFloor, "[]"), "storeys: expected at least one storey"},
    {"UnknownUnit", R"({"project": {"lengthUnit": "ft"}, "standardFloors": [], "storeys": []})",
     "project.lengthUnit: expected \"mm\" or \"m\", got \"ft\"\nstoreys: expected at least one "
     "storey"},
    {"SlabsWithoutThickness", model(replaced(kFloor, "\"slabThickness\": 120,", "")),
     "standardFloors[0].slabThickness: missing (the floor has slabs)"},
    // null and true say what they are, not "None None" or "bool True".
    {"NullForACoordinate",
     model(replaced(kFloor, "0, 0, 6000, 0, \"1,300,600\"", "0, null, 6000, 0, \"1,300,600\"")),
     "standardFloors[0].beams[0][6] (y1): expected a number, got null"},
    {"TrueForAThickness",
     model(replaced(kFloor, "\"slabThickness\": 120", "\"slabThickness\": true")),
     "standardFloors[0].slabThickness: expected a number, got true\n"
     "storeys[0].standardFloor: no standard floor with id 1"},
    // Readers disagree on which of two equal keys counts: the model is refused.
    {"DuplicateKeyAtTheTop",
     "{\"standardFloors\": [{" + kFloor +
         "}], \"standardFloors\": [], "
         "\"storeys\": [{\"standardFloor\": 1}]}",
     "standardFloors: duplicate key \"standardFloors\" (the object gives it more than once)"},
    {"DuplicateKeyInAFloor", model(kFloor + R"(, "columns": [])"),
     "standardFloors[0].columns: duplicate key \"columns\" (the object gives it more than once)"},
    {"DuplicateFieldOfANamedRecord",
     model(R"("id": 1, "record": {"height": 3000, "height": 3300}, "columns": [])"),
     "standardFloors[0].record.height: duplicate key \"height\" (the object gives it more than "
     "once)"},
    {"DuplicateMaterialCode",
     "{\"materials\": {\"7\": {\"name\": \"A\", \"category\": \"steel\"}, \"7\": {\"name\": "
     "\"B\", \"category\": \"steel\"}}, \"standardFloors\": [{" +
         kFloor + "}], \"storeys\": [{\"standardFloor\": 1}]}",
     "materials[\"7\"]: duplicate key \"7\" (the object gives it more than once)"},
    {"DuplicateKeyInTheSite",
     "{\"site\": {\"latitude\": 1, \"latitude\": 2}, \"standardFloors\": [{" + kFloor +
         "}], \"storeys\": [{\"standardFloor\": 1}]}",
     "site.latitude: duplicate key \"latitude\" (the object gives it more than once)"},
    {"NotJson", "{\"standardFloors\": [",
     "not JSON: parse error at line 1, column 21: syntax error while parsing value - unexpected "
     "end of input; expected '[', '{', or a literal"},
};

// The prefix is left empty here, so a second instantiation of the same suite needs a prefix of its
// own.
INSTANTIATE_TEST_SUITE_P(, MalformedModel, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Named records: the same cases, written with the field names of their tables.
const Case kNamedCases[] = {
    {"UnknownFieldName",
     model(R"("id": 1, "record": {"height": 3000}, "columns": [{"id": 11, "x": 0, "y": 0,
         "sectionString": "1,500,500", "sectionType": 1, "materialCode": 6, "z": 4}])"),
     "standardFloors[0].columns[0].z: unknown field of a column (its fields: tag, id, "
     "eccentricityX, eccentricityY, reserved4, x, y, sectionString, rotation, hDiffB, "
     "sectionType, materialCode, hDiff)"},
    {"MissingRequiredField",
     model(R"("id": 1, "record": {"height": 3000}, "columns": [{"id": 11, "x": 0,
         "sectionString": "1,500,500", "sectionType": 1, "materialCode": 6}])"),
     "standardFloors[0].columns[0].y: missing"},
    {"WrongKindOfNamedField", model(R"("id": 1, "record": {"height": "tall"}, "columns": [])"),
     "standardFloors[0].record.height: expected a number, got text \"tall\""},
    {"ArcWithoutItsCentre",
     model(R"("id": 1, "record": [1, 3000], "beams": [{"id": 1, "joint1": 1, "joint2": 2,
         "x1": 0, "y1": 0, "x2": 6000, "y2": 0, "sectionString": "1,300,600",
         "materialCode": 6, "sectionType": 1, "arcFlag": -1, "x0": 3000}])"),
     "standardFloors[0].beams[0].y0: missing (an arc beam needs it)"},
};

// Runs the same test on the second table. The prefix Named keeps its test names apart from those
// of the first.
INSTANTIATE_TEST_SUITE_P(Named, MalformedModel, ::testing::ValuesIn(kNamedCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The record gives 6 of a column's 13 fields by name; the reader puts them in their positions and
// fills up the others.
TEST(ModelReader, ReadsNamedRecordsAsTheirPositionalFormWithDefaults) {
  const Model named = readModel(model(R"("id": 1, "record": {"height": 3000},
      "columns": [{"id": 11, "x": 100, "y": 200, "sectionString": "1,500,500",
                   "sectionType": 1, "materialCode": 6}],
      "wallHoles": {}, "walls": [])"));
  // A named record is stored just like a positional one, so code that reads fields by position
  // need not know which form the model used.
  const Record& c = named.standardFloors[0].columns[0];
  // Fields left out take their documented defaults; unread fields are null.
  const Record expected{Value(), 11, 0, 0, Value(), 100, 200, "1,500,500", 0, 0, 1, 6, 0};
  EXPECT_EQ(c, expected);
  // The height is field 1 of a floor's record. Field 0 was not given and is null.
  EXPECT_EQ(named.standardFloors[0].record, (Record{Value(), 3000}));
}

TEST(ModelReader, ListsEveryFaultOfTheModelAtOnce) {
  // Four faults in four places: a beam's section string, a column's rotation, a wall's width, and
  // a storey that asks for floor 9. A fault in one list must not keep the reader from going on to
  // the next.
  std::string floor = replaced(kFloor, "\"1,300,600\"", "5");
  floor = replaced(floor, "\"1,500,500\", 0, 0, 1, 6, 0]", "\"1,500,500\", \"r\", 0, 1, 6, 0]");
  floor = replaced(floor, "200, 1, 1, 0", "\"thick\", 1, 1, 0");
  try {
    readModel(model(floor, R"([{"name": "F1", "standardFloor": 9}])"));
    FAIL() << "read without error";
  } catch (const ModelError& e) {
    // The count is asserted first because the lines below index the list. The faults come in the
    // order beams, columns, walls, storeys.
    ASSERT_EQ(e.problems().size(), 4u) << e.what();
    EXPECT_EQ(e.problems()[0].path, "standardFloors[0].beams[0][9] (sectionString)");
    EXPECT_EQ(e.problems()[1].path, "standardFloors[0].columns[0][8] (rotation)");
    EXPECT_EQ(e.problems()[2].path, "standardFloors[0].walls[0][10] (width)");
    EXPECT_EQ(e.problems()[3].path, "storeys[0].standardFloor");
  }
}

TEST(ModelReader, StopsListingAfterFiftyFaults) {
  // Sixty beams with one fault each: text in field 5, where a number belongs.
  std::string beams;
  for (int i = 0; i < 60; ++i)
    beams += std::string(i ? "," : "") +
             R"([0, 1, 0, "J1", "J2", "a", 0, 6000, 0, "1,300,600", 6, 1, 0, 0, 0, 0, 0])";
  try {
    readModel(model(R"("id": 1, "record": [1, 3000], "beams": [)" + beams + "]"));
    FAIL() << "read without error";
  } catch (const ModelError& e) {
    // The list stops at its limit of 50 but the counting goes on: 50 listed and 10 more are the 60
    // faults. The storey adds none, so a floor with bad beams is still found by its id.
    EXPECT_EQ(e.problems().size(), kMaxModelProblems);
    EXPECT_EQ(e.more(), 10u);
    EXPECT_TRUE(std::string(e.what()).ends_with("\nand 10 more")) << e.what();
  }
}

TEST(ModelReader, ReadsTheMaterialsTable) {
  // The codes are given as 7, 12, 2. Sorted as text they would be 12, 2, 7, which would make S235
  // the first steel.
  const Model m = readModel(model(kFloor).insert(1, R"("materials": {
      "7": {"name": "S355", "category": "steel", "density": 7850},
      "12": {"name": "S235", "category": "steel"},
      "2": {"name": "C30/37", "category": "concrete"}}, )"));
  ASSERT_TRUE(m.materials.given());
  EXPECT_EQ(m.materials.of(Value(7)).name, "S355");
  EXPECT_EQ(m.materials.of(Value(7)).density, 7850.0);
  // A code given as text finds the same entry as the number.
  EXPECT_EQ(m.materials.of(Value("2")).category, MaterialCategory::Concrete);
  // The first code of the category, numerically: 7 before 12.
  EXPECT_EQ(m.materials.steel().name, "S355");
  EXPECT_EQ(m.materials.concrete().name, "C30/37");
  // The beam and the column of kFloor have code 6, which this table lacks. Reading the model does
  // not refuse that; the error comes when the material is asked for.
  EXPECT_THROW(m.materials.of(Value(6)), ValueError);
}

TEST(ModelReader, ReadsTheProjectsGuidInEitherForm) {
  // Puts the guid into a valid model and returns what the reader stored for it.
  const auto guid = [](const std::string& g) {
    return readModel(model().insert(1, R"("project": {"guid": ")" + g + R"("}, )")).projectGuid;
  };
  // The stored form is 32 hexadecimal digits in lower case without dashes. Capitals are lowered,
  // dashes dropped, and the 22-character form that IFC files use is expanded, so equal ids compare
  // equal however they were written.
  EXPECT_EQ(guid("0123456789abcdef0123456789ABCDEF"), "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(guid("01234567-89ab-cdef-0123-456789abcdef"), "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(guid("01ZaMUYQbDpm4ZHQbVkUxl"), ifc::guid::expand("01ZaMUYQbDpm4ZHQbVkUxl"));
  EXPECT_THROW(guid("0123"), ModelError);
}

// Without a table the codes still give materials: 5 is steel, 1 and 6 are concrete. The code may
// be an integer or a real, so 5 and 5.0 give the same.
TEST(ModelReader, AppliesTheDefaultMaterialsWithoutATable) {
  const Model m = readModel(model());
  EXPECT_FALSE(m.materials.given());
  EXPECT_EQ(m.materials.of(Value(5)).name, "Steel");
  EXPECT_EQ(m.materials.of(Value(5.0)).name, "Steel");
  EXPECT_EQ(m.materials.of(Value(1)).name, "Concrete");
  EXPECT_EQ(m.materials.of(Value(6)).name, "Concrete");
}

// Both entries are at fault, and both must be named: the reader goes on to code 8 after the empty
// name of code 7. A density has to lie above 0 and at most at 1e5, so -1 is refused.
TEST(ModelReader, RefusesAMalformedMaterial) {
  try {
    readModel(model().insert(1, R"("materials": {"7": {"name": "", "category": "stone"},
        "8": {"name": "Oak", "category": "timber", "density": -1}}, )"));
    FAIL() << "read without error";
  } catch (const ModelError& e) {
    EXPECT_EQ(std::string(e.what()),
              "materials[\"7\"].name: empty\n"
              "materials[\"8\"].density: expected a density above 0 (kg/m3) up to 1e5, got -1");
  }
}

// The floor is 3000 high, so the second storey stands at -3000 + 3000 = 0. The third gives its own
// 10000, which need not fit the storey below, and the fourth goes on from there to 13000.
TEST(ModelReader, StackesStoreysWithoutElevationOnTheOneBelow) {
  const Model m = readModel(model(kFloor, R"([{"standardFloor": 1, "elevation": -3000},
      {"standardFloor": 1}, {"standardFloor": 1, "elevation": 10000}, {"standardFloor": 1}])"));
  ASSERT_EQ(m.storeys.size(), 4u);
  // A storey without a name gets one from its position, counted from 1.
  EXPECT_EQ(m.storeys[1].name, "F2");
  EXPECT_DOUBLE_EQ(m.storeys[1].elevation, 0);
  EXPECT_DOUBLE_EQ(m.storeys[2].elevation, 10000);
  EXPECT_DOUBLE_EQ(m.storeys[3].elevation, 13000);
}

// A device that never ends is refused at its first bytes, not read until memory runs out.
TEST(ModelFile, RefusesADeviceOfZeroBytesEarly) {
  try {
    readModelFile("/dev/zero");
    FAIL() << "read without error";
  } catch (const ModelError& e) {
    EXPECT_EQ(
        std::string(e.what()),
        "/dev/zero: not JSON: a NUL byte at offset 0 (a binary file or a device, not a model)");
  }
}

TEST(ModelFile, RefusesAFileBeyondTheBoundAndReadsOneWithin) {
  const std::string path = ::testing::TempDir() + "model_text_bound.json";
  const std::string text = model();
  // The stream is a temporary that closes at the end of this statement. The text is therefore
  // written out before the file is read below.
  std::ofstream(path, std::ios::binary) << text;
  // A bound one byte short of the file refuses it; one of its size reads it, padded.
  EXPECT_THROW(
      {
        try {
          readModelText(path, text.size() - 1);
        } catch (const ModelError& e) {
          EXPECT_NE(std::string(e.what()).find(path + ": larger than"), std::string::npos);
          // Thrown again after the look at its message, so that EXPECT_THROW still sees the
          // exception and its type.
          throw;
        }
      },
      ModelError);
  // The bound is inclusive: a file of exactly that size is read.
  const ModelText read = readModelText(path, text.size());
  // Built from the size given, so the comparison does not depend on a terminating zero after the
  // text.
  EXPECT_EQ(std::string(read.data(), read.size()), text);
  // The buffer must reach at least 64 bytes past the text, as room for a parser that reads beyond
  // the end in blocks.
  EXPECT_GE(read.capacity(), read.size() + 64);
  // A file read whole in its first buffer: not grown to find its end.
  EXPECT_LT(read.capacity(), read.size() + 4096);
  std::remove(path.c_str());
}

// A stream without a size (a pipe) is bounded as it grows.
TEST(ModelFile, BoundsAStreamWithoutASize) {
  const std::string fifo = ::testing::TempDir() + "model_text_fifo";
  // A pipe left over from an earlier run would make mkfifo fail.
  std::remove(fifo.c_str());
  ASSERT_EQ(std::system(("mkfifo " + fifo).c_str()), 0);
  // The writer runs in the background because opening a pipe for writing waits for a reader;
  // without the "&" the call to system would not return. The zeros are turned into blanks, since a
  // NUL byte would be refused with a different message before the size mattered.
  const std::string writer = "head -c 300000 /dev/zero | tr '\\0' ' ' > " + fifo + " &";
  ASSERT_EQ(std::system(writer.c_str()), 0);
  try {
    // The writer offers 300000 bytes against a bound of 100000. No size is known beforehand, so
    // the excess can show only while reading.
    readModelText(fifo, 100000);
    FAIL() << "read without error";
  } catch (const ModelError& e) {
    EXPECT_NE(std::string(e.what()).find("larger than"), std::string::npos) << e.what();
  }
  std::remove(fifo.c_str());
}

}  // namespace
}  // namespace structifc
