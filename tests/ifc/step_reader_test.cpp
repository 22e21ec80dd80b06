// The STEP reader: round trips, real files written elsewhere, and one located error for
// every kind of malformed input.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ifc/file.hpp"
#include "ifc/guid.hpp"
#include "ifc/material.hpp"
#include "ifc/project_setup.hpp"
#include "ifc/validate.hpp"

namespace structifc::ifc {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF pairs as the file has them, where text mode would translate them on some
// platforms. A path that cannot be opened gives an empty string and no error here; File::read then
// throws on it, as the "empty" case further down expects, so a caller still fails.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A file of every kind of value the writer knows.
File everyKindOfValue() {
  // The result has to stay a valid model as well as a varied one: the round trip test also expects
  // validate to find nothing in what is read back. A new kind of value therefore has to go into an
  // entity whose rules it satisfies.
  File f;
  const ProjectEntities p =
      setupProject(f, {.projectName = "Tower \"A\" 's", .creationDate = 1700000000});
  // Reals whose shortest spelling needs an exponent, and 0.1, which no double holds exactly. The
  // digits written must read back as the same double, or the second writing would differ from the
  // first. Nothing refers to this point; creating it is enough to put it in the file, so q is only
  // voided at the end.
  const Entity q = f.create("IfcCartesianPoint", {List{1e16, -1e-05, 0.1}});
  const Entity circle = f.create(
      "IfcCircle",
      {f.create("IfcAxis2Placement2D", {f.create("IfcCartesianPoint", {List{0.0, 0.0}})}), 500.0});
  // A trim may be a point or a parameter, so a bare number would not say which is meant. The typed
  // value keeps the name IfcParameterValue with the number, and the reader has to bring both back.
  f.create("IfcTrimmedCurve", {circle, List{f.typed("IfcParameterValue", 0.0)},
                               List{f.typed("IfcParameterValue", 90.0)}, false, "PARAMETER"});
  // The description holds the characters that need care inside a STEP string: the backslash starts
  // an escape, the apostrophe ends the string unless doubled, and the two Chinese characters lie
  // outside ASCII.
  const Entity beam = f.create("IfcBeam", {create_guid(), p.ownerHistory, "Beam_7", "折板 \\ 'x'",
                                           nullptr, nullptr, nullptr, nullptr, "BEAM"});
  AddMaterial(f, beam, 1);
  // A logical has a third state beside true and false. It must stay apart from the unset value,
  // which the attribute before it holds.
  f.create("IfcPropertySingleValue",
           {"LoadBearing", nullptr, f.typed("IfcLogical", Attr::unknown())});
  // A STEP binary begins with a digit that counts its unused bits, so 0FF means eight bits, all
  // set. The leading zero carries meaning, and reading the value as a number would lose it.
  f.create("IfcPixelTexture", {true, false, nullptr, nullptr, nullptr, 1, 1, 8,
                               List{Attr::typed("IfcBinary", "0FF")}});
  (void)q;
  return f;
}

// The text is taken once and everything is compared with it, so a GlobalId that differs from run
// to run does no harm. Equal bytes cover order, instance names and the spelling of numbers in one
// comparison.
TEST(StepReader, ReadingWhatWasWrittenWritesTheSameBytes) {
  const File f = everyKindOfValue();
  const std::string text = f.to_string();
  const File back = File::read(text);
  EXPECT_EQ(back.to_string(), text);
  EXPECT_EQ(back.size(), f.size());
  // Equal bytes only show that reading and writing undo each other. The getters show that the
  // value held in between is the decoded text, without doubled apostrophes or escapes.
  EXPECT_EQ(back.by_type("IfcBeam")[0].get("Description").as_text(), "折板 \\ 'x'");
  EXPECT_EQ(back.header().name, f.header().name);
  EXPECT_EQ(back.first("IfcProject").get("Name").as_text(), "Tower \"A\" 's");
  EXPECT_TRUE(validate(back).empty());
}

TEST(StepReader, ReadsFilesWrittenElsewhere) {
  std::vector<fs::path> files{fs::path(STRUCTIFC_SOURCE_DIR) /
                              "tests/ifc/data/foreign_features.ifc"};
  // Real IFC4 files from other programs, when the shared sample folder is at hand.
  const fs::path samples = fs::path(STRUCTIFC_SOURCE_DIR) / "../shared/samples";
  // A missing folder makes is_directory false instead of throwing, so the test then runs on the
  // bundled file alone. The folder is not searched recursively, and the extension must match in
  // case: a file ending in .IFC is passed over.
  if (fs::is_directory(samples))
    for (const auto& e : fs::directory_iterator(samples))
      if (e.path().extension() == ".ifc") files.push_back(e.path());
  for (const fs::path& p : files) {
    // Directory order is unspecified and varies between machines, so a failure has to name its
    // file.
    SCOPED_TRACE(p.filename().string());
    File f = File::read(slurp(p));
    EXPECT_GT(f.size(), 10u);
    // IfcProduct is abstract, so a result can only come from its subtypes: this also checks that
    // by_type looks down the inheritance tree.
    EXPECT_FALSE(f.by_type("IfcProduct").empty());
    // Another program may space its text or spell its numbers differently, so the original bytes
    // are no measure here. What must hold is that the first text written is stable: read and
    // written again, it does not change.
    const std::string once = f.to_string();
    EXPECT_EQ(File::read(once).to_string(), once);
  }
}

TEST(StepReader, KeepsTheValuesOfAForeignFile) {
  const File f = File::read_file(STRUCTIFC_SOURCE_DIR "/tests/ifc/data/foreign_features.ifc");
  EXPECT_EQ(f.header().description, (std::vector<std::string>{"ViewDefinition [DesignTransferView]",
                                                              "Comment [hand made]"}));
  EXPECT_EQ(f.header().author, (std::vector<std::string>{"Someone"}));
  // The instance found is an IfcBeamStandardCase, a subtype of IfcBeam. Asking for the supertype
  // must find it, and type() must still give the exact type.
  const Entity beam = f.first("IfcBeam");
  EXPECT_EQ(beam.type(), "IfcBeamStandardCase");
  EXPECT_EQ(beam.id(), 30u);
  EXPECT_EQ(beam.get("Description").as_text(), "A 'quoted' 折板 beam");
  EXPECT_TRUE(beam.get("OwnerHistory").is_unset());
  EXPECT_EQ(beam.get("PredefinedType").as_text(), "BEAM");
  const Attr segments = f.first("IfcIndexedPolyCurve").get("Segments");
  // Fatal on purpose: the lines below index element 1, which a shorter list would not have.
  ASSERT_EQ(segments.as_list().size(), 3u);
  EXPECT_EQ(segments.as_list()[1].typed_name(), "IfcArcIndex");
  EXPECT_EQ(segments.as_list()[1].typed_value().as_list().size(), 3u);
  // RefLatitude is a list of integers in degrees, minutes and seconds, so element 1 is the
  // minutes.
  EXPECT_EQ(f.by_id(81).get("RefLatitude").as_list()[1].as_int(), 30);
  EXPECT_EQ(f.by_id(71).get("NominalValue").typed_value().as_bool(), true);
  // Ids are kept; references resolve to them.
  EXPECT_EQ(f.by_id(1).get("UnitsInContext").as_entity().id(), 9u);
  // No instance of the file is named #2. Looking it up gives an entity that tests false, not an
  // exception, so callers can probe for gaps in the numbering.
  EXPECT_FALSE(f.by_id(2));
  const std::string text = f.to_string();
  EXPECT_NE(text.find("#30=IFCBEAMSTANDARDCASE('3mKOAt9Fr5IwG$7JPqbuZj',$,'Beam 1','A ''quoted'' "
                      "\\X2\\6298677F\\X0\\ beam',$,#31,#40,$,.BEAM.);"),
            std::string::npos);
  // The four '*' stand for attributes that the subcontext derives from its parent. They must be
  // told apart from unset ones, which are written $, as the second to last '$' of the line shows
  // by contrast.
  EXPECT_NE(
      text.find(
          "#24=IFCGEOMETRICREPRESENTATIONSUBCONTEXT('Axis','Model',*,*,*,*,#20,$,.GRAPH_VIEW.,$);"),
      std::string::npos);
}

constexpr const char* kHead =
    "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
    "FILE_NAME('','',(''),(''),'','','');\nFILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n";  // 7 lines

// One bad text per row, each read on its own. The reader must stop at one problem, say what it is
// and give the line it stands on, which for a reference can be later than the line where its
// instance begins.
TEST(StepReader, MalformedInputGivesOneErrorWithItsLine) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t line;
    // Only a part of the message has to match, so wording around it may change without touching
    // the table.
    const char* message;
  };
  const std::string head = kHead;
  const std::string point = "#1=IFCCARTESIANPOINT((0.,0.,0.));\n";  // line 8
  const std::string tail = "ENDSEC;\nEND-ISO-10303-21;\n";
  const Case cases[] = {
      {"empty", "", 1, "expected a keyword"},
      {"not STEP", "hello world", 1, "not an ISO 10303-21 file"},
      {"truncated in the header", head.substr(0, 60), 4, "unexpected end of file"},
      {"truncated inside an instance", head + point + "#2=IFCDIRECTION((0.,0.", 9,
       "unbalanced parentheses"},
      {"truncated after the data", head + point, 9, "unexpected end of file"},
      {"no end marker", head + point + "ENDSEC;\n", 10, "unexpected end of file"},
      {"unbalanced: one ')' too many", head + point + "#2=IFCDIRECTION((0.,0.,1.)));\n" + tail, 9,
       "expected ';'"},
      {"unbalanced: one '(' too many", head + point + "#2=IFCDIRECTION(((0.,0.,1.));\n" + tail, 9,
       "unbalanced parentheses"},
      {"unknown entity", head + point + "\n#2=IFCBEEM($);\n" + tail, 10,
       "unknown IFC4 entity IFCBEEM"},
      {"abstract entity", head + "#1=IFCROOT('x',$,$,$);\n" + tail, 8, "abstract"},
      {"bad string escape", head + point + "#2=IFCMATERIAL('a\\Qb',$,$);\n" + tail, 9,
       "bad string escape"},
      {"unterminated \\X2\\ group", head + point + "#2=IFCMATERIAL('\\X2\\62',$,$);\n" + tail, 9,
       "bad string escape"},
      {"unterminated string", head + point + "#2=IFCMATERIAL('abc,$,$);\n" + tail, 9,
       "unterminated string"},
      {"reference to a missing id", head + point + "#2=IFCAXIS2PLACEMENT3D(#1,\n#7,$);\n" + tail,
       10, "#2 refers to #7, which is not in the file"},
      {"instance defined twice", head + point + point + tail, 9, "instance #1 defined twice"},
      {"too few attributes", head + "#1=IFCDIRECTION();\n" + tail, 8,
       "has 1 attributes, the file gives 0"},
      {"too many attributes", head + "#1=IFCDIRECTION((1.,0.),$);\n" + tail, 8,
       "has 1 attributes, the file gives 2"},
      {"wrong value type", head + point + "#2=IFCAXIS2PLACEMENT3D(#1,#1,$);\n" + tail, 9,
       "IfcAxis2Placement3D.Axis: expected IfcDirection"},
      {"wrong type of an instance further on",
       head + "#2=IFCAXIS2PLACEMENT3D(#1,#1,$);\n" + point + tail, 8,
       "IfcAxis2Placement3D.Axis: expected IfcDirection"},
      {"wrong type of an instance further on, in a list",
       head + "#2=IFCPOLYLINE((#1,#3));\n" + point + "#3=IFCDIRECTION((1.,0.,0.));\n" + tail, 8,
       "IfcPolyline.Points: expected"},
      {"a wrong value before an instance that cannot be found: the instance is said",
       head + "#2=IFCAXIS2PLACEMENT3D(#1,#1,$);\n" + point + "#3=IFCBEEM($);\n" + tail, 10,
       "unknown IFC4 entity IFCBEEM"},
      {"a reference to a missing id before unbalanced parentheses",
       head + "#2=IFCAXIS2PLACEMENT3D(#9,$,$);\n" + point + "#3=IFCDIRECTION(((1.,0.));\n" + tail,
       10, "unbalanced parentheses"},
      {"'*' for an attribute that is not derived",
       head + "#1=IFCSIUNIT(*,.LENGTHUNIT.,*,.METRE.);\n" + tail, 8,
       "IfcSIUnit.Prefix: '*' is only for derived attributes"},
      {"bad real", head + "#1=IFCCARTESIANPOINT((1.2.3,0.));\n" + tail, 8, "bad real number"},
      {"real too large", head + "#1=IFCCARTESIANPOINT((1.E999,0.));\n" + tail, 8,
       "bad real number"},
      {"unknown enumeration word", head + "#1=IFCBEAM('x',$,$,$,$,$,$,$,.GIRDER.);\n" + tail, 8,
       "has no word"},
      {"unknown typed value", head + "#1=IFCPROPERTYSINGLEVALUE('a',$,IFCFOO(1.),$);\n" + tail, 8,
       "unknown defined type IFCFOO"},
      {"unterminated comment", head + "/* no end\n" + point + tail, 8, "unterminated comment"},
      {"schema other than IFC4",
       "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('','',(''),(''),'','','');"
       "\n"
       "FILE_SCHEMA(('IFC2X3'));\nENDSEC;\nDATA;\n" +
           tail,
       5, "not IFC4"},
      {"header without FILE_SCHEMA",
       "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('','',(''),(''),'','','');"
       "\nENDSEC;\nDATA;\n" +
           tail,
       5, "no FILE_SCHEMA"},
      {"text after the end", head + point + tail + "\n#2=IFCDIRECTION((1.,0.));\n", 12,
       "text after END-ISO-10303-21;"},
      {"lone CR line ends",
       [] {
         std::string text = kHead + std::string("#1=IFCCARTESIANPOINT((0.,0.));\n") +
                            "#2=IFCBEEM($);\n" + "ENDSEC;\nEND-ISO-10303-21;\n";
         for (char& c : text)
           if (c == '\n') c = '\r';
         return text;
       }(),
       9, "unknown IFC4 entity IFCBEEM"},
      {"CR LF line ends",
       [] {
         std::string text;
         for (const char c : kHead + std::string("#1=IFCBEEM($);\nENDSEC;\nEND-ISO-10303-21;\n"))
           text += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return text;
       }(),
       8, "unknown IFC4 entity IFCBEEM"},
      {"complex instance", head + "#1=(IFCA()IFCB());\n" + tail, 8, "complex instances"},
      {"instance name too large", head + point + "#4294967295=IFCCARTESIANPOINT((0.,0.));\n" + tail,
       9, "instance name too large"},
      {"name longer than a keyword may be",
       head + point + "#2=IFC" + std::string(300, 'A') + "($);\n" + tail, 9,
       "a name longer than 256 characters"},
      {"an unknown entity after a known one of its length and ending",
       head + point + "#2=IFCCARTESIANPOINT((0.,0.));\n#3=IFCCARTESIANPOINS((0.,0.));\n" + tail, 10,
       "unknown IFC4 entity IFCCARTESIANPOINS"},
      {"an unknown typed value after a known one",
       head + "#1=IFCPROPERTYSINGLEVALUE('a',$,IFCLABEL('x'),$);\n" +
           "#2=IFCPROPERTYSINGLEVALUE('b',$,IFCLABEX('x'),$);\n" + tail,
       9, "unknown defined type IFCLABEX"},
      {"nesting too deep",
       head + "#1=IFCCARTESIANPOINT(" + std::string(100, '(') + std::string(100, ')') + ");\n" +
           tail,
       8, "nested too deeply"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only StepError is caught. An exception of another type leaves the loop and fails the test,
    // so the remaining rows are then not run.
    try {
      (void)File::read(c.text);
      ADD_FAILURE() << "read without an error";
    } catch (const StepError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // rfind with position 0 can match only at the start, so this requires the message to begin
      // with the same line number that line() gives.
      EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(e.line()) + ": ", 0), 0u);
    }
  }
}

// The names used here do not follow the order of use: #1 points ahead three times, and the list of
// #5 mixes a point before it with two after it. A reader that resolved references too early, or
// filled them in as the instances turn up, would give other ids or another order.
TEST(StepReader, ReferencesToInstancesFurtherOnMeanThoseInstances) {
  const std::string text = std::string(kHead) +
                           "#1=IFCAXIS2PLACEMENT3D(#4,#3,#2);\n"
                           "#2=IFCDIRECTION((1.,0.,0.));\n"
                           "#3=IFCDIRECTION((0.,0.,1.));\n"
                           "#4=IFCCARTESIANPOINT((1.,2.,3.));\n"
                           "#5=IFCPOLYLINE((#7,#4,#6));\n"
                           "#6=IFCCARTESIANPOINT((4.,5.,6.));\n"
                           "#7=IFCCARTESIANPOINT((7.,8.,9.));\n"
                           "ENDSEC;\nEND-ISO-10303-21;\n";
  const File f = File::read(text);
  const Entity placement = f.by_id(1);
  EXPECT_EQ(placement.get("Location").as_entity().id(), 4u);
  EXPECT_EQ(placement.get("Axis").as_entity().id(), 3u);
  EXPECT_EQ(placement.get("RefDirection").as_entity().id(), 2u);
  std::vector<std::uint32_t> points;
  for (const Entity p : f.by_id(5).get("Points").as_entities()) points.push_back(p.id());
  // The order of the list is the order of the polyline's points, so 7, 4, 6 must not come back
  // sorted.
  EXPECT_EQ(points, (std::vector<std::uint32_t>{7, 4, 6}));
  EXPECT_TRUE(validate(f).empty());
  EXPECT_EQ(File::read(f.to_string()).to_string(), f.to_string());
}

TEST(StepReader, AcceptsBlanksAndCommentsAfterTheEnd) {
  // Counterpart of the "text after the end" row above: blanks and a comment may follow the end
  // marker, an instance may not. A DATA section without instances is accepted too and gives size
  // 0.
  EXPECT_EQ(
      File::read(std::string(kHead) + "ENDSEC;\nEND-ISO-10303-21;\n \t\r\n/* done */\n").size(),
      0u);
}

TEST(StepReader, AcceptsAByteOrderMarkAndLowerCaseNames) {
  // The mark is three bytes in front of ISO-10303-21;, so it has to be skipped before the check
  // that the text is a STEP file. Names are then matched whatever their case.
  const File f = File::read(std::string("\xEF\xBB\xBF") + kHead +
                            "#1=ifcCartesianPoint((1.,2.));\n#2=IfcAxis2Placement2D(#1,$);\n"
                            "ENDSEC;\nEND-ISO-10303-21;\n");
  EXPECT_EQ(f.by_id(2).get("Location").as_entity().type(), "IfcCartesianPoint");
  // The spelling read is not kept: the writer gives type names in upper case.
  EXPECT_NE(f.to_string().find("#1=IFCCARTESIANPOINT((1.,2.));"), std::string::npos);
}

TEST(StepReader, EachSpellingOfANameReadsAsItsType) {
  // The same names in upper, lower and the schema's case, each more than once.
  std::string text = kHead;
  const char* const points[] = {"IFCCARTESIANPOINT", "ifccartesianpoint", "IfcCartesianPoint"};
  const char* const labels[] = {"IFCLABEL", "ifclabel", "IfcLabel"};
  // i % 3 walks through the spellings twice, so each one is met again after the others. For i = 4
  // the text gains #5=ifccartesianpoint and #15 with ifclabel('v4'). Points and labels alternate,
  // so entity names and defined type names are looked up in turn.
  for (int i = 0; i < 6; ++i)
    text += "#" + std::to_string(i + 1) + "=" + points[i % 3] + "((1.,2.));\n#" +
            std::to_string(i + 11) + "=IFCPROPERTYSINGLEVALUE('p',$," + labels[i % 3] + "('v" +
            std::to_string(i) + "'),$);\n";
  text += "ENDSEC;\nEND-ISO-10303-21;\n";
  const File f = File::read(text);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f.by_id(static_cast<std::uint32_t>(i + 1)).type(), "IfcCartesianPoint");
    const Attr value = f.by_id(static_cast<std::uint32_t>(i + 11)).get("NominalValue");
    EXPECT_EQ(value.typed_name(), "IfcLabel");
    EXPECT_EQ(value.typed_value().as_text(), "v" + std::to_string(i));
  }
}

TEST(StepReader, AnEndlessDeviceIsRefusedByItsFirstBytes) {
  // Read whole, /dev/zero would take all memory before the first check.
  try {
    (void)File::read_file("/dev/zero");
    ADD_FAILURE() << "read without an error";
  } catch (const StepError& e) {
    EXPECT_NE(std::string(e.what()).find("not an ISO 10303-21 file"), std::string::npos)
        << e.what();
  }
}

TEST(StepReader, AMissingFileIsAnError) {
  // EXPECT_THROW also accepts types derived from Error, so this does not fix which one is thrown.
  EXPECT_THROW(File::read_file("no/such/file.ifc"), Error);
}

}  // namespace
}  // namespace structifc::ifc

namespace structifc::ifc {
namespace {

// A file of many instances of every kind the readers meet: shared points, lists of lists,
// text with escapes, typed values, enumerations, derived values, optional values.
std::string manyInstances(std::size_t points) {
  std::string t = kHead;
  t += "#1=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);\n";
  for (std::size_t i = 0; i < points; ++i) {
    const std::string id = std::to_string(10 + 4 * i);
    const auto ref = [&](int k) { return "#" + std::to_string(10 + 4 * i + k); };
    t += "#" + id + "=IFCCARTESIANPOINT((" + std::to_string(i) + ".,2.5,-3.E-2));\n";
    // The polyline joins this round's point to that of the round before: for i = 1, #14 and 6 + 4
    // = #10. The first round has none before it and uses its own point twice. References therefore
    // cross from each round to the last, wherever the text may be divided among threads.
    t += ref(1) + "=IFCPOLYLINE((#" + id + "," + (i ? "#" + std::to_string(6 + 4 * i) : "#" + id) +
         "));\n";
    t += ref(2) + "=IFCPROPERTYSINGLEVALUE('P" + std::to_string(i) +
         "','caf\\X2\\00E9\\X0\\ ''x''',IFCLABEL('v'),$);\n";
    t += ref(3) + "=IFCCARTESIANPOINTLIST2D(((0.,1.),(2.,3.)," + "(" + std::to_string(i) +
         ".,4.)));\n";
  }
  return t + "ENDSEC;\nEND-ISO-10303-21;\n";
}

TEST(StepReader, ReadingOnSeveralThreadsGivesTheSameFile) {
  const std::string text = manyInstances(12000);
  // One job is the yardstick. Comparing the written text covers values, order and instance names
  // at once.
  const std::string once = File::read(text, 1).to_string();
  for (unsigned jobs : {2u, 3u, 8u}) EXPECT_EQ(File::read(text, jobs).to_string(), once) << jobs;
}

TEST(StepReader, ReadingOnSeveralThreadsSaysTheSameFirstProblem) {
  const std::string good = manyInstances(12000);
  struct Case {
    const char* name;
    // The damages use ids chosen to fail: 9999999 lies beyond the last name, and #1 is a unit
    // where a polyline needs points. The fourth gives a point three attributes where its type has
    // one, and the fifth closes the outer list early, leaving one ')' too many at the end.
    std::string from, to;  // the first `from` after the middle of the file becomes `to`
  };
  const std::vector<Case> cases{
      {"missing reference", "=IFCPOLYLINE((#", "=IFCPOLYLINE((#9999999,#"},
      {"wrong entity", "=IFCPOLYLINE((#", "=IFCPOLYLINE((#1,#"},
      {"wrong kind", "IFCLABEL('v')", "IFCLABEL(3)"},
      {"too few", "-3.E-2));", "-3.E-2),$,$);"},
      {"bad syntax", "(0.,1.),", "(0.,1.)),"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = good;
    // Two damages, one late and one in the middle: the earlier is the one said.
    for (const std::size_t at : {text.size() * 3 / 4, text.size() / 2}) {
      // The damage at three quarters is made before the one in the middle, so the longer text does
      // not shift the place of the second search.
      const std::size_t p = text.find(c.from, at);
      ASSERT_NE(p, std::string::npos);
      text.replace(p, c.from.size(), c.to);
    }
    // Both stay empty if nothing is thrown, and two empty strings are equal. That is why one must
    // also be shown not to be empty below.
    std::string one, many;
    try {
      (void)File::read(text, 1);
    } catch (const StepError& e) {
      one = e.what();
    }
    try {
      (void)File::read(text, 4);
    } catch (const StepError& e) {
      many = e.what();
    }
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(many, one);
  }
}

}  // namespace
}  // namespace structifc::ifc
