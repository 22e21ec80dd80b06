// Bad input, end to end through `structifc export`: what the user sees, the exit code, and
// that a refused export leaves no output and no temporary behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "tool_runner.hpp"

namespace structifc::testing {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Read from the source tree, whose path the build passes in as a macro, so the tests do not depend
// on the working directory.
fs::path fixture() {
  return fs::path(STRUCTIFC_SOURCE_DIR) / "tests/robustness/data/frame.json";
}

// Turns the fixture into the text of the model file under test.
using ModelText = std::function<std::string(const json&)>;

// Changes a copy of the parsed fixture, so cases cannot affect each other. The result is still
// well-formed JSON; damage to the syntax itself needs replaceText or rawText.
ModelText edit(std::function<void(json&)> change) {
  return [change](const json& base) {
    json m = base;
    change(m);
    return m.dump(1);
  };
}

// Replaces the first `from` in the fixture's text (for text that JSON cannot hold).
ModelText replaceText(std::string from, std::string to) {
  // The search runs on the text as dump(1) writes it, not as the fixture file is laid out: one
  // space after a colon, one space of indent per level. A fragment in `from` has to match that
  // form.
  return [from, to](const json& base) {
    std::string text = base.dump(1);
    const auto at = text.find(from);
    // If the fixture changes and the fragment disappears, the case fails here with a clear reason
    // instead of exporting an unmodified model.
    if (at == std::string::npos)
      ADD_FAILURE() << "fixture has no " << from;
    else
      text.replace(at, from.size(), to);
    return text;
  };
}

// Ignores the fixture, for text that need not be JSON at all.
ModelText rawText(std::string text) {
  return [text](const json&) { return text; };
}

// A depth of 3 gives "[[[]]]".
std::string nested(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// Returns a reference into the model, so assignments through it edit the model in place. On a
// non-const json, indexing a missing key creates it and writing past an array's end pads it with
// nulls, so a mistyped key or index changes the model instead of failing.
json& floor0(json& m) {
  return m["standardFloors"][0];
}

// One row of the case table. The rows are filled by position, so the order of the fields is part
// of the table: a new field belongs at the end, with a default.
struct BadInput {
  const char* name;
  ModelText model;
  // 0: the file is written, perhaps with messages. 1: it is written without the members that
  // failed. 2: the export is refused and nothing is written. The test derives from this value
  // which files must exist afterwards.
  int exitCode;
  // Each one must occur somewhere in the tool's output; their order is not checked.
  std::vector<std::string> shown;  // fragments of what the user sees
  // Relative to the test's own folder, where the tool runs; "-" stands for standard output. Cases
  // that expect a written file keep the default, since the test looks for out.ifc by name.
  std::string output = "out.ifc";
  std::optional<long> fileSizeLimit = {};
  bool fullStdout = false;  // standard output on /dev/full
  // What the command line names as the model. The model text is still written to model.json,
  // whatever stands here.
  std::string modelPath = "model.json";
  std::vector<std::string> inFile = {};  // fragments of the written file's STEP text
};

// gtest finds this through the type's namespace and prints the case name in messages; otherwise it
// would fall back on the raw bytes of the struct.
void PrintTo(const BadInput& c, std::ostream* os) {
  *os << c.name;
}

// A folded-slab drop of a square 1000..2000 with 4 edges, 300 deep and 120 thick.
constexpr const char* kPosWid =
    "1000,1000,2000,1000,2000,2000,1000,2000,1000,1000,2000,1000,0,2000,1000,2000,2000,0,"
    "2000,2000,1000,2000,0,1000,2000,1000,1000,0,300,120";

// Leaves joint J2 at (6000, 0) and runs back along beam 1, so the two beams are exactly parallel,
// unlike the one in BeamFoldingBack, which comes back at a slight angle.
const json kBeam5FoldingBack =
    json::parse(R"([0, 5, 100, "J2", "J9", 6000, 0, 3000, 0, "1,300,600", 6, 1, 0, 0, 0, 0, 0])");
// Both ends name J2 and lie at (0, 0), so the wall has no direction.
const json kWallAtOnePoint =
    json::parse(R"([0, 42, 0, 0, "J2", "J2", 0, 0, 0, 0, 200, 1, 1, 0, 0, 0, 0, 0, 0])");
// Carries the identifier 41 of a wall already in the fixture, at a different place.
const json kSecondWall41 =
    json::parse(R"([0, 41, 0, 0, "J2", "J3", 6000, 0, 6000, 6000, 200, 1, 1, 0, 0, 0, 0, 0, 0])");
// Four edges joined end to end, but the last stops at (0, 3000, 0) instead of returning to (0, 0,
// 0).
const json kSlopedOpenCords = json::parse(
    R"([[[0,0,0],[6000,0,0]], [[6000,0,0],[6000,6000,300]], [[6000,6000,300],[0,6000,300]],
        [[0,6000,300],[0,3000,0]]])");
// The first edge ends at (6000, 0, 0) and the second starts at (6000, 6000, 300): a gap in the
// middle, not at the closing point.
const json kSlopedBrokenCords =
    json::parse(R"([[[0,0,0],[6000,0,0]], [[6000,6000,300],[0,6000,300]]])");

// A project name of 5 MiB and a storey name of 300 accented characters: longer than a label.
const std::string kLongProjectName = "Tower " + std::string(5u << 20, 'x') + " end";
// 306 characters but 606 bytes, as each accent takes two bytes in UTF-8. This tells a limit
// counted in characters from one counted in bytes.
std::string longStoreyName() {
  std::string s = "Level ";
  for (int k = 0; k < 300; ++k) s += "\xC3\xA9";
  return s;
}
// `n` accents as STEP writes them, and what follows them in one run (an ellipsis: 2026).
std::string stepAccents(int n, const std::string& then = "") {
  std::string s = "\\X2\\";
  for (int k = 0; k < n; ++k) s += "00E9";
  return s + then + "\\X0\\";
}

// Grouped by outcome: models that cannot be read, files that cannot be written, members left out,
// and models accepted with or without a message. A few refusals stand among the member cases, next
// to the fields they resemble. The first field also becomes the gtest name, so it must be unique
// and hold only letters, digits and underscores.
const BadInput kCases[] = {
    // The model cannot be read: nothing is built, nothing written.
    {"TruncatedJson",
     [](const json& m) { return m.dump(1).substr(0, 300); },
     2,
     {"not JSON: parse error at line", "unexpected end of input"}},
    {"NotJsonAtAll", rawText("beams: 1, 2, 3\n"), 2, {"not JSON: parse error at line 1"}},
    {"RecordTooShort",
     edit([](json& m) {
       // Replaces the whole record with five fields. The length has to be checked before any field
       // is read, so the message names the record and not a field.
       floor0(m)["beams"][0] = {0, 1, 0, "J1", "J2"};
     }),
     2,
     {"standardFloors[0].beams[0]: expected at least 17 fields for a beam, got 5"}},
    {"ArcWallWithoutCentre",
     edit([](json& m) { floor0(m)["walls"][0][18] = -1; }),
     2,
     {"standardFloors[0].walls[0]: expected at least 21 fields for an arc wall, got 19"}},
    {"TextForANumber",
     edit([](json& m) { floor0(m)["beams"][0][5] = "abc"; }),
     2,
     {"standardFloors[0].beams[0][5] (x1): expected a number, got text \"abc\""}},
    {"NumberWithUnit",
     edit([](json& m) { floor0(m)["slabThickness"] = "120mm"; }),
     2,
     {"standardFloors[0].slabThickness: expected a number, got string \"120mm\""}},
    {"NaNTextInANumberField",
     edit([](json& m) { floor0(m)["beams"][0][7] = "NaN"; }),
     2,
     {"standardFloors[0].beams[0][7] (x2): expected a number, got text \"NaN\""}},
    {"InfinityTextInANumberField",
     edit([](json& m) { floor0(m)["columns"][1][5] = "Infinity"; }),
     2,
     {"standardFloors[0].columns[1][5] (x): expected a number, got text \"Infinity\""}},
    {"NaNInAWallHole",
     edit([](json& m) { floor0(m)["wallHoles"]["41"][1][2] = "nan"; }),
     2,
     {"standardFloors[0].wallHoles[\"41\"][1][2] (width): expected a number, got text \"nan\""}},
    {"BareNaNToken",
     replaceText("\"elevation\": 0", "\"elevation\": NaN"),
     2,
     {"not JSON: parse error at line", "invalid literal"}},
    {"NumberBeyondDouble",
     replaceText("\"elevation\": 0", "\"elevation\": 1e999"),
     2,
     {"not JSON: number overflow parsing '1e999'"}},
    {"NegativeNumberBeyondDouble",
     replaceText("6000,", "-1e999,"),
     2,
     {"not JSON: number overflow parsing '-1e999'"}},
    {"IntegerBeyondInt64",
     replaceText("\"id\": 1", "\"id\": 18446744073709551615"),
     2,
     {"standardFloors[0].id: integer out of range: 18446744073709551615"}},
    {"StackedElevationOverflows",
     edit([](json& m) {
       // Each floor is 6e6 high and the added storeys give no elevation of their own: F2 lands on
       // 6e6, still within 1e7, and F3 on 12e6. So the error has to name storeys[2], although no
       // number in the model is itself out of range.
       floor0(m)["record"][1] = 6e6;
       m["storeys"].push_back({{"name", "F2"}, {"standardFloor", 1}});
       m["storeys"].push_back({{"name", "F3"}, {"standardFloor", 1}});
     }),
     2,
     {"storeys[2].elevation: stacked on the storey below, 12000000.0 is out of range: expected "
      "-1e7 to 1e7"}},
    // A material's name is how elements and types name it: one too long is refused, naming it.
    {"MaterialNameLongerThanALabel",
     edit([](json& m) {
       // Refused, unlike an overlong project or storey name, which is shortened with a warning in
       // the cases near the end.
       m["materials"] = {{"1", {{"name", std::string(300, 'C')}, {"category", "concrete"}}}};
     }),
     2,
     {"materials[\"1\"].name: 300 characters, more than the 255 an IfcLabel holds"}},
    {"MapSystemNameLongerThanALabel",
     edit([](json& m) {
       // Another name that is refused rather than shortened.
       m["site"] = {{"crs", {{"name", std::string(300, 'E')}}}};
     }),
     2,
     {"site.crs.name: 300 characters, more than the 255 an IfcLabel holds"}},
    {"SectionStringAsNumber",
     edit([](json& m) { floor0(m)["beams"][2][9] = 1300; }),
     2,
     {"standardFloors[0].beams[2][9] (sectionString): expected a section string such as "
      "\"1,300,600\", got "
      "integer 1300"}},
    {"SlabVertexListWithText",
     edit([](json& m) { floor0(m)["slabs"][0]["record"][2] = "0,0,6000,six,"; }),
     2,
     {"standardFloors[0].slabs[0].record[2] (vy): expected a number list"}},
    {"StoreyNamesAMissingStandardFloor",
     edit([](json& m) { m["storeys"][0]["standardFloor"] = 7; }),
     2,
     {"storeys[0].standardFloor: no standard floor with id 7"}},
    {"HolesOfADuplicateWallIdentifier",
     edit([](json& m) { floor0(m)["walls"].push_back(kSecondWall41); }),
     2,
     {"standardFloors[0].wallHoles[\"41\"]: 2 walls have this identifier"}},
    {"HolesOfAMissingWall",
     edit([](json& m) { floor0(m)["wallHoles"]["77"] = json::parse("[[0, 0, 900, 2100]]"); }),
     2,
     {"standardFloors[0].wallHoles[\"77\"]: no wall with this identifier"}},
    {"TenThousandNestedArraysInAField",
     replaceText("\"record\": [", "\"record\": [" + nested(10000) + ","),
     2,
     {"nested deeper than 64"}},
    {"TenThousandNestedArrays", rawText(nested(10000)), 2, {"nested deeper than 64"}},
    {"MillionNestedArrays", rawText(nested(1000000)), 2, {"nested deeper than 64"}},

    // The model reads, but the file cannot be written.
    {"OutputInAMissingFolder",
     edit([](json&) {}),
     2,
     {"no/such/out.ifc: cannot create a file in"},
     "no/such/out.ifc"},
    {"OutputNameTooLongForTheFileSystem",
     edit([](json&) {}),
     2,
     {"the file name is too long for the file system (300 bytes, at most 255)"},
     std::string(296, 'n') + ".ifc"},
    {"OutputBeyondTheFileSizeLimit",
     edit([](json&) {}),
     2,
     {"out.ifc: writing the IFC file failed: File too large"},
     "out.ifc",
     4096},
    {"StandardOutputOnAFullDisk",
     edit([](json&) {}),
     2,
     {"-: writing the IFC file failed: No space left on device"},
     "-",
     {},
     true},

    {"ModelPathIsAFolder",
     edit([](json&) {}),
     2,
     {".: is a folder, not a model"},
     "out.ifc",
     {},
     false,
     "."},
    {"OutputOverTheModel",
     edit([](json&) {}),
     2,
     {"the output would overwrite the model"},
     "model.json"},
    {"OutputIsAFolder", edit([](json&) {}), 2, {".: not a file name"}, "."},

    // Members that cannot be built are left out and named; the rest is written (exit 1).
    {"SectionStringMissingAField",
     edit([](json& m) { floor0(m)["beams"][0][9] = "1,300"; }),
     1,
     {"beam 1: section 1 \"1,300\": missing field 2 (height)"}},
    {"SectionStringWithText",
     edit([](json& m) { floor0(m)["beams"][0][9] = "1,abc,600"; }),
     1,
     {"F1: beam 1: field 9 (sectionString): section \"1,abc,600\": field 1 \"abc\" is not a "
      "number"}},
    {"SectionOfSubnormalSize",  // a hollow circle 1e-300 thin would break WR1 of its profile
     edit([](json& m) {
       // The section code stands in the section string and in field 10. Both are set to 12, so
       // that the tiny size is what gets reported and not a disagreement between the two.
       floor0(m)["columns"][0][7] = "12,600,1e-300";
       floor0(m)["columns"][0][10] = 12;
     }),
     1,
     {"F1: column 11: field 7 (sectionString): \"12,600,1e-300\": field 2 1e-300 is out of "
      "range: expected 0.0001 to 1e5",
      "bytes written"}},
    {"SectionOfHugeSize",  // its area would overflow
     edit([](json& m) { floor0(m)["columns"][0][7] = "1,1e300,1e300"; }),
     1,
     {"F1: column 11: field 7 (sectionString): \"1,1e300,1e300\": field 1 1e300 is out of "
      "range: expected 0.0001 to 1e5",
      "bytes written"}},
    {"HugeCoordinate",
     edit([](json& m) { floor0(m)["beams"][0][7] = 1e200; }),
     1,
     {"F1: beam 1: field 7 (x2): 1e+200 is out of range: expected -1e7 to 1e7"}},
    // Out of range, one field of each kind: the member fails, named with the field, the
    // value and the range; the rest is written.
    {"EccentricityOfAHugeSize",
     edit([](json& m) { floor0(m)["beams"][0][2] = 1e300; }),
     1,
     {"F1: beam 1: field 2 (eccentricity): 1e+300 is out of range: expected -1e7 to 1e7"}},
    {"CoordinateBeyondTwoToThe53",
     edit([](json& m) { floor0(m)["beams"][0][7] = std::int64_t{4611686018427387904}; }),
     1,
     {"F1: beam 1: field 7 (x2): 4611686018427387904 is out of range: expected -1e7 to 1e7"}},
    {"WallOfSubnormalWidth",
     edit([](json& m) { floor0(m)["walls"][0][10] = 4.9e-324; }),
     1,
     {"F1: wall 41: field 10 (width): 5e-324 is out of range: expected 0.0001 to 1e5"}},
    {"WallOfNegativeWidth",
     edit([](json& m) { floor0(m)["walls"][0][10] = -200; }),
     1,
     {"F1: wall 41: field 10 (width): -200 is out of range: expected 0.0001 to 1e5"}},
    {"ColumnTurnedBeyondAFullTurn",
     edit([](json& m) { floor0(m)["columns"][0][8] = 1e300; }),
     1,
     {"F1: column 11: field 8 (rotation): 1e+300 is out of range: expected -360 to 360"}},
    {"MaterialCodeOfAHugeSize",  // a float-to-integer conversion without a value
     edit([](json& m) { floor0(m)["columns"][0][11] = 1e300; }),
     1,
     {"F1: column 11: field 11 (materialCode): 1e+300 is out of range: expected a whole "
      "number from 0 to 1e6"}},
    {"MaterialCodeBeyondOtherReadersIntegers",
     edit([](json& m) { floor0(m)["columns"][0][11] = std::int64_t{1000000000000}; }),
     1,
     {"F1: column 11: field 11 (materialCode): 1000000000000 is out of range: expected a "
      "whole number from 0 to 1e6"}},
    {"SectionTypeNotWhole",
     edit([](json& m) {
       // The same fraction in both places; the message is expected to point at field 10 rather
       // than at the string.
       floor0(m)["columns"][0][7] = "1.5,500,500";
       floor0(m)["columns"][0][10] = 1.5;
     }),
     1,
     {"F1: column 11: field 10 (sectionType): 1.5 is out of range: expected a whole number "
      "from 0 to 1e6"}},
    {"WallHoleOfZeroWidth",
     edit([](json& m) { floor0(m)["wallHoles"]["41"][0][2] = 0; }),
     1,
     {"F1: wall holes 41: wall 41 hole 1: field 2 (width): 0 is out of range: expected 0.0001 "
      "to 1e7"}},
    {"SlabVertexOfAHugeSize",
     edit([](json& m) { floor0(m)["slabs"][0]["record"][1] = "0,1e300,6000,0,"; }),
     1,
     {"F1: slab 51: field 1 (vx): \"0,1e300,6000,0,\": piece 1 1e300 is out of range: "
      "expected -1e7 to 1e7"}},
    {"SlabHoleOfSubnormalSize",
     edit([](json& m) { floor0(m)["slabs"][0]["holes"][0][6] = "1,1e-310,600"; }),
     1,
     {"F1: slab holes 51: slab 51 hole 1: field 6 (sectionString): \"1,1e-310,600\": field 1 "
      "1e-310 is out of range: expected 0.0001 to 1e5"}},
    {"MemberIdentifierTooLongForItsName",
     edit([](json& m) { floor0(m)["columns"][0][1] = std::string(300, '7'); }),
     1,
     {"its identifier has 300 characters, more than the 240 its element's name and MemberId "
      "hold"}},
    // Model-level numbers refuse the model.
    {"StoreyElevationOfAHugeSize",
     edit([](json& m) { m["storeys"][0]["elevation"] = 1e300; }),
     2,
     {"storeys[0].elevation: 1e+300 is out of range: expected -1e7 to 1e7"}},
    {"FloorHeightBeyondTwoToThe53",
     edit([](json& m) { floor0(m)["record"][1] = std::int64_t{9007199254740993}; }),
     2,
     {"standardFloors[0].record[1] (height): 9007199254740993 is out of range: expected -1e7 "
      "to 1e7"}},
    {"SlabThicknessOfZero",
     edit([](json& m) { floor0(m)["slabThickness"] = 0; }),
     2,
     {"standardFloors[0].slabThickness: 0 is out of range: expected 0.0001 to 1e5"}},
    {"SlabOutlinePointOfAHugeSize",
     edit([](json& m) { floor0(m)["slabs"][0]["cords"][0][1][0] = 1e300; }),
     2,
     {"standardFloors[0].slabs[0].cords[0][1][0]: 1e+300 is out of range: expected -1e7 to "
      "1e7"}},
    {"ZeroLengthBeam",
     edit([](json& m) { floor0(m)["beams"][0][7] = 0; }),
     1,
     {"beam 1: no plan length, both ends at (0.0, 0.0)"}},
    {"ZeroLengthSecondaryBeam",
     edit([](json& m) {
       // Puts this end on the beam's other end, at (3000, 0), so that no length is left.
       floor0(m)["subBeams"][0][5] = 3000;
       floor0(m)["subBeams"][0][6] = 0;
     }),
     1,
     {"secondary beam 21: no plan length, both ends at (3000.0, 0.0)"}},
    {"ZeroHeightColumn",
     edit([](json& m) { floor0(m)["columns"][0][9] = 3000; }),
     1,
     {"column 11: base height 3000.0 is not below its top 3000.0"}},
    {"CoincidentWallEnds",
     edit([](json& m) { floor0(m)["walls"].push_back(kWallAtOnePoint); }),
     1,
     {"wall 42: its adjusted ends coincide at (0.0, 0.0)"}},
    {"ParallelEccentricCentreLines",
     edit([](json& m) {
       // With an eccentricity the end is found where the two shifted centre lines meet, which
       // divides by the sine of the angle between them. Beam 5 folds back exactly, so that sine is
       // 0 and no such point exists; beam 1 has to fail with a message instead of getting an
       // infinite coordinate.
       floor0(m)["beams"][0][2] = -100;
       floor0(m)["beams"].push_back(kBeam5FoldingBack);
     }),
     1,
     {"beam 5 lies along this beam (angle 0), the end offset divides by sin(angle) = 0"}},
    {"SlabOutlineDoesNotClose",
     edit([](json& m) {
       // The heights in field 3 are set to match the z values of the sloped edges, so the open
       // outline is the one thing wrong. The slab's hole is reported too, since it has no slab
       // left to be cut from.
       floor0(m)["slabs"][0]["record"][3] = "0,0,300,300,";
       floor0(m)["slabs"][0]["cords"] = kSlopedOpenCords;
     }),
     1,
     {"slab 51: the outline does not close: it ends at (0.0, 3000.0), not at its start (0.0, 0.0)",
      "slab holes: slab not built: 1"}},
    {"SlabOutlineBroken",
     edit([](json& m) {
       // The same heights as in the case before, with edges that break off midway. The message
       // names the point where the chain stops, not the start of the outline.
       floor0(m)["slabs"][0]["record"][3] = "0,0,300,300,";
       floor0(m)["slabs"][0]["cords"] = kSlopedBrokenCords;
     }),
     1,
     {"slab 51: the outline breaks at (6000.0, 0.0): no piece left starts or ends there"}},
    {"FoldedSlabMissingRow",
     edit([](json& m) {
       // The counts are there, but the row with the coordinates they refer to is missing.
       floor0(m)["slabs"][0]["props"] = json::parse(R"([[51, "FoldedSlab_nPt", "4,4"]])");
     }),
     1,
     {"slab 51: no property row \"FoldedSlab_PosWid\""}},
    {"FoldedSlabRowTooShort",
     edit([](json& m) {
       // Four vertices are announced, and the row holds the coordinates of just two.
       floor0(m)["slabs"][0]["props"] = json::parse(
           R"([[51, "FoldedSlab_nPt", "4,4"], [51, "FoldedSlab_PosWid", "1000,1000,2000,1000"]])");
     }),
     1,
     {"property FoldedSlab_nPt \"4,4\": field 0 asks for 4.0 items, more than the fields hold"}},
    {"FoldedSlabHugeCount",
     edit([](json& m) {
       // The count must be checked against the row before it drives a loop or an allocation: 1e18
       // items would end in a timeout or a crash, and the test fails on both.
       floor0(m)["slabs"][0]["props"] = json::parse(
           R"([[51, "FoldedSlab_nPt", "1e18,4"], [51, "FoldedSlab_PosWid", "1000,1000"]])");
     }),
     1,
     {"field 0 asks for 1e+18 items, more than the fields hold"}},

    {"DropRegionOfTwoDistinctVertices",
     edit([](json& m) {
       // Four vertices are listed, as announced, but they are two points written twice, so the
       // region has no area. The rest of the row is that of a well-formed drop, with its four
       // edges and the closing 300 and 120.
       floor0(m)["slabs"][0]["props"] = json{
           {51, "FoldedSlab_nPt", "4,4"},
           {51, "FoldedSlab_PosWid",
            "1000,1000,1000,1000,2000,2000,2000,2000,1000,1000,2000,1000,0,2000,1000,2000,2000,"
            "0,2000,2000,1000,2000,0,1000,2000,1000,1000,0,300,120"}};
     }),
     1,
     {"slab 51: property FoldedSlab_nPt \"4,4\": the drop region has 2 distinct vertices, it "
      "needs at least 3"}},
    {"FoldedSlabInAnAbsurdlyThickSlab",
     edit([](json& m) {
       // The drop itself is well-formed; the slab's own thickness has to be caught first, and the
       // message names that field and not the property rows.
       floor0(m)["slabs"][0]["record"][4] = 1e20;
       floor0(m)["slabs"][0]["props"] =
           json{{51, "FoldedSlab_nPt", "4,4"}, {51, "FoldedSlab_PosWid", kPosWid}};
     }),
     1,
     {"F1: slab 51: field 4 (thicknessCode): 1e+20 is out of range: expected 0, or 0.0001 to "
      "1e5"}},

    {"SlabOutlineCrossesItself",
     edit([](json& m) { floor0(m)["slabs"][0]["record"][1] = "0,6000,0,6000,"; }),
     1,
     {"slab 51: field 1 (vx), field 2 (vy): the outline crosses itself at (3000.0, 3000.0)"}},
    {"WallTopBelowItsBaseAtOneEnd",
     edit([](json& m) { floor0(m)["walls"][0][14] = -4000; }),
     1,
     {"wall 41: its top lies 3000 above its base at end 1 and -1000 at end 2; a wall needs "
      "height at both ends"}},
    {"CantileverEdgeOfNoLength",
     edit([](json& m) { floor0(m)["cantiSlabs"][0][10] = 0; }),
     1,
     {"cantilever slab 61: its edge has no length, both ends at (0.0, 0.0)"}},
    {"CantileverOffsetBeyondItsEdge",
     edit([](json& m) { floor0(m)["cantiSlabs"][0][3] = 7000; }),
     1,
     {"cantilever slab 61: field 3 (offset): 7000.0 lies beyond the edge, which is 6000.0 long"}},
    {"PolygonSectionOfAMillionSides",
     edit([](json& m) {
       // Code 4 is set in both places again, so the number of sides, 1000, is what gets refused.
       floor0(m)["columns"][0][7] = "4,300,1000";
       floor0(m)["columns"][0][10] = 4;
     }),
     1,
     {"column 11", "number of sides 1000 is not a whole number from 3 to 360"}},
    {"JointIdentifierAtTwoPlaces",
     edit([](json& m) { floor0(m)["beams"][2][4] = "J1"; }),
     1,
     {"F1: beam 3: joint J1 at (0.0, 6000.0) lies 6000.0 from where beam 1 has it, at (0.0, "
      "0.0): one identifier for two places"}},

    // Accepted: a message, or nothing to say.
    {"UnknownSectionCode",
     edit([](json& m) {
       // An unknown code is no failure: the exit code stays 0 and the output counts it. Both
       // places carry 999, so they still agree.
       floor0(m)["beams"][0][9] = "999,300,600";
       floor0(m)["beams"][0][11] = 999;
     }),
     0,
     {"Beam_1, 截面类型999未定义", "beam: undefined section type: 1"}},
    // Members folding back onto each other: the end stays at the joint instead of running on.
    {"BeamFoldingBack",
     edit([](json& m) {
       // Beam 5 returns from (6000, 0) to (0, 10), about 0.1 degrees off beam 1. Both are 300
       // wide, so their outer faces would meet 150 / tan(0.05 degrees), or about 180000, beyond
       // the joint. The limit is 10 times 300 = 3000, so the end stays where it is and the beam is
       // still built.
       floor0(m)["beams"].push_back(json::parse(
           R"([0, 5, 0, "J2", "J9", 6000, 0, 0, 10, "1,300,600", 6, 1, 0, 0, 0, 0, 0])"));
     }),
     0,
     {"beam 1 at joint J2 with beam 5: the beams meet at 0.10 degrees, the end would move 180000, "
      "more than 10 "
      "times the wider beam's width 300",
      "that end is left at the joint"}},
    {"WallFoldingBack",
     edit([](json& m) {
       // The same angle between 200 wide walls: the end would move about 100 * 1200 = 120000
       // against a limit of 2000.
       floor0(m)["walls"].push_back(json::parse(
           R"([0, 42, 0, 0, "J2", "J9", 6000, 0, 0, 10, 200, 1, 1, 0, 0, 0, 0, 0, 0])"));
     }),
     0,
     {"wall 41 at joint J2 with wall 42: the walls meet at 0.10 degrees, the end would move "
      "120000, more than 10 "
      "times the wider wall's width 200",
      "that end is left at the joint"}},
    // Names longer than a label: shortened, the whole text kept in a property.
    {"ProjectNameOfFiveMegabytes",
     edit([](json& m) { m["project"]["name"] = kLongProjectName; }),
     0,
     {"structifc export: warning: project.name: 5242890 characters, more than the 255 an "
      "IfcLabel holds; written as its first 254 and \"\xE2\x80\xA6\", the whole name in the "
      "property FullName of structifc_Name on the project and the building"},
     "out.ifc",
     {},
     false,
     "model.json",
     {"#5,'Tower " + std::string(248, 'x') + "\\X2\\2026\\X0\\',",
      "IFCPROPERTYSINGLEVALUE('FullName',$,IFCTEXT('" + kLongProjectName + "'),$);"}},
    {"StoreyNameOfThreeHundredCharacters",
     edit([](json& m) {
       // The written name keeps 254 characters and an ellipsis, 255 in all: "Level " takes 6,
       // which leaves 248 accents, and the ellipsis joins their run. The property holds all 300
       // accents.
       m["storeys"].push_back({{"name", longStoreyName()}, {"standardFloor", 1}});
     }),
     0,
     {"structifc export: warning: storeys[1].name: 306 characters, more than the 255 an IfcLabel "
      "holds;",
      "on the storey"},
     "out.ifc",
     {},
     false,
     "model.json",
     {"IFCBUILDINGSTOREY('", "'Level " + stepAccents(248, "2026") + "'",
      "IFCPROPERTYSINGLEVALUE('FullName',$,IFCTEXT('Level " + stepAccents(300) + "'),$);"}},
    // Openings outside their host cut nothing and are left out; those reaching out of it or
    // overlapping are cut as given, and the host's net quantities count what is removed.
    {"WallHoleOutsideItsWall",
     edit([](json& m) {
       // The first value is a distance along the wall, and 8000 lies past the end of the 6000 long
       // wall. The count of openings therefore stays at 3 and does not rise to 4.
       floor0(m)["wallHoles"]["41"].push_back({8000, 0, 900, 2100});
     }),
     0,
     {"F1: wall 41 hole 3 lies wholly outside wall 41 (from 8000.0 to 8900.0 along it, 0.0 to "
      "2100.0 up): not cut",
      "IfcOpeningElement 3"}},
    {"WallHoleReachingOutsideItsWall",
     edit([](json& m) {
       // Runs from 5500 to 6500 on a wall that ends at 6000, so half of its 1000 width lies
       // outside. It still adds an opening, the fourth.
       floor0(m)["wallHoles"]["41"].push_back({5500, 0, 1000, 2100});
     }),
     0,
     {"F1: wall 41 hole 3 reaches outside wall 41 (50.0% of it): cut as given, the wall's net "
      "quantities take out only the part within",
      "IfcOpeningElement 4"}},
    {"WallHolesOverlapping",
     edit([](json& m) {
       // Covers 2600 to 3500 along the wall, part of which hole 1 already takes. The opening is
       // still written, and only the quantities allow for the overlap.
       floor0(m)["wallHoles"]["41"].push_back({2600, 0, 900, 2100});
     }),
     0,
     {"F1: wall 41 hole 3 overlaps wall 41 hole 1: the wall's net quantities take out the "
      "overlap once",
      "IfcOpeningElement 4"}},
    {"SlabHoleOutsideItsPanel",
     edit([](json& m) {
       // Placed beyond the panel's edge in x; like the wall hole outside its wall, it adds no
       // opening to the count.
       floor0(m)["slabs"][0]["holes"].push_back(
           json::parse(R"([2, 0, 0, 0, 0, 1, "1,900,600", 0, 7000, 2000])"));
     }),
     0,
     {"F1: slab 51 hole 2 lies wholly outside slab 51: not cut", "IfcOpeningElement 3"}},
    {"SlabHolesOverlapping",
     edit([](json& m) {
       // Placed partly over the slab's first hole. The expected count is one more than in the case
       // before, where the added hole is dropped.
       floor0(m)["slabs"][0]["holes"].push_back(
           json::parse(R"([2, 0, 0, 0, 0, 1, "1,900,600", 0, 2500, 2300])"));
     }),
     0,
     {"F1: slab 51 hole 2 overlaps slab 51 hole 1: the slab's net quantities take out the overlap "
      "once",
      "IfcOpeningElement 4"}},
    // Identifiers are labels from the source model: two beams called 1 are still two beams,
    // and GlobalIds tell them apart. Only wall holes, found by identifier, make it an error.
    {"DuplicateBeamIdentifiers",
     edit([](json& m) { floor0(m)["beams"][1][1] = 1; }),
     0,
     {"IfcBeam 5"}},
    {"FoldedSlabWithBothRows",
     edit([](json& m) {
       // The same rows as in the absurdly thick slab, here with the fixture's own thickness. This
       // shows that the drop data is accepted and that only the thickness was refused there.
       floor0(m)["slabs"][0]["props"] =
           json{{51, "FoldedSlab_nPt", "4,4"}, {51, "FoldedSlab_PosWid", kPosWid}};
     }),
     0,
     {"IfcSlab 2"}},
};

// Gives each case a folder of its own to run the tool in, so that its complete contents can be
// compared afterwards.
class BadInputExport : public ::testing::TestWithParam<BadInput> {
 protected:
  // The folder must start out empty, because the test compares the full list of files in it.
  void SetUp() override { dir = freshTestDir("bad_input"); }
  void TearDown() override {
    // After a failure the folder stays, so the model and any output can be examined.
    if (!HasFailure()) fs::remove_all(dir);
  }
  fs::path dir;
};

// Writes the model, runs the export as a separate process and checks the output, the exit code and
// the files left behind. If a file is expected, the tool's own `validate` has to accept it too, so
// leaving out a bad member must not leave a broken file.
TEST_P(BadInputExport, SaysWhatAndWhereWithTheExitCode) {
  const BadInput& c = GetParam();
  const std::string model = c.model(json::parse(readFile(fixture())));
  writeFile(dir / "model.json", model);
  // The tool runs inside the folder, so the relative paths of a case resolve there. The size limit
  // and the full device make the write fail for real.
  const RunResult r = runTool(STRUCTIFC_BINARY, {"export", c.modelPath, "-o", c.output}, dir,
                              {.fileSizeBytes = c.fileSizeLimit, .stdoutToDevFull = c.fullStdout});
  // These two are ASSERTs, as the exit code says nothing about a run that hung or was killed.
  ASSERT_FALSE(r.timedOut) << "hangs";
  // Going over a file size limit raises a signal that ends the process by default; the tool has to
  // survive it and report the failed write instead.
  ASSERT_EQ(r.signal, 0) << "killed by signal " << r.signal << "\n" << r.output;
  EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
  for (const std::string& s : c.shown)
    EXPECT_NE(r.output.find(s), std::string::npos) << s << "\nin:\n" << r.output;

  // The model must come through byte for byte, also when the output path names it.
  EXPECT_EQ(readFile(dir / "model.json"), model);
  const bool written = c.exitCode != 2;
  if (!written) {
    // Compares the whole listing, so a temporary file under any name is caught, not just a
    // leftover out.ifc.
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"model.json"}) << "output or temporary left";
    return;
  }
  // Equally strict after a successful write: the temporary must be gone by then.
  EXPECT_EQ(listDir(dir), (std::vector<std::string>{"model.json", "out.ifc"}));
  // Run without limits and with nothing but the written file to go by.
  const RunResult v = runTool(STRUCTIFC_BINARY, {"validate", "out.ifc"}, dir);
  EXPECT_EQ(v.exitCode, 0) << v.output;
  // Most cases make no claim about the STEP text, and the file is not read for them.
  if (c.inFile.empty()) return;
  const std::string file = readFile(dir / "out.ifc");
  // One fragment holds the 5 MiB project name, so a failure prints just its first 200 characters.
  for (const std::string& s : c.inFile)
    EXPECT_NE(file.find(s), std::string::npos) << s.substr(0, 200) << "... not in the file";
}

// The prefix is left empty, so a case runs as
// BadInputExport.SaysWhatAndWhereWithTheExitCode/TruncatedJson.
INSTANTIATE_TEST_SUITE_P(, BadInputExport, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace structifc::testing
