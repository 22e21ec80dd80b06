// The STEP writer's text: header, instance lines, reals, unset and derived attributes,
// enumerations, booleans and the escaping of text.

#include "ifc/step_format.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "ifc/file.hpp"

namespace structifc::ifc {
namespace {

std::string real(double d) {
  std::string out;
  step::appendReal(out, d);
  return out;
}

std::string quoted(std::string_view s) {
  std::string out;
  step::appendString(out, s);
  return out;
}

TEST(StepFormat, RealsAreShortestRoundTripWithADecimalPoint) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {6000.0, "6000."},
      {-150.0, "-150."},
      {0.0, "0."},
      {-0.0, "-0."},
      {0.1, "0.1"},
      {1.5, "1.5"},
      {1e16, "1.E+16"},
      {1e-05, "1.E-05"},
      {-2.5e-07, "-2.5E-07"},
      {1e300, "1.E+300"},
      {123456789.125, "123456789.125"},
      {1.0 / 3.0, "0.3333333333333333"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(real(c.value), c.text);
    // Read back as C reads numbers, the text gives the same double.
    EXPECT_EQ(std::strtod(c.text, nullptr), c.value) << c.text;
  }
}

// The writer takes a quicker way for whole numbers, and copies the text of a real it wrote
// before: over whole numbers of every length, with and without trailing zeros, the numbers
// around them and the extremes, written once and again, it writes what appendReal does.
TEST(StepFormat, TheWriterWritesRealsAsAppendRealDoes) {
  std::vector<double> values = {0.0, -0.0, 1e15,  -1e15, 1e15 - 1, 1e16, 9007199254740992.0,
                                0.5, -0.5, 1e-300};
  for (double p = 1; p < 1e17; p *= 10)
    for (const double m : {1.0, 2.0, 12.0, 120.0, 1200.0, 123.0, 999.0, 1001.0})
      for (const double v : {m * p, m * p + 1, m * p - 1, m * p + 0.5, std::nextafter(m * p, 0.0)})
        values.insert(values.end(), {v, -v});
  std::srand(7);
  for (int k = 0; k < 20000; ++k)
    values.push_back(std::round((std::rand() % 2000001 - 1000000) * std::pow(10.0, k % 12)));
  const double most = std::numeric_limits<double>::max();
  const double least = std::numeric_limits<double>::min();
  for (const double v : {0.1, 1.0 / 3.0, 1e-5, 2.5e-7, 123456789.125, 1e300, most, least,
                         std::nextafter(least, 1.0), std::nextafter(1.0, 2.0), 1e21, 1e22})
    values.insert(values.end(), {v, -v});
  // Again, and reversed: reals the writer has written before, some still in its table of
  // texts and some pushed out of it by others.
  const std::vector<double> once = values;
  values.insert(values.end(), once.rbegin(), once.rend());
  values.insert(values.end(), once.begin(), once.end());
  while (values.size() % 3) values.push_back(1.0);
  File f;
  std::string expected;
  for (std::size_t k = 0; k < values.size(); k += 3) {
    List coords;
    expected += "=IFCCARTESIANPOINT((";
    for (std::size_t c = k; c < k + 3; ++c) {
      expected += real(values[c]) + (c < k + 2 ? "," : "));\n");
      coords.emplace_back(values[c]);
    }
    f.create("IfcCartesianPoint", {coords});
  }
  // The instance lines without their ids.
  std::string written;
  std::istringstream lines(f.to_string());
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("#")) written += line.substr(line.find('=')) + "\n";
  EXPECT_EQ(written, expected);
}

TEST(StepFormat, NonFiniteRealsAreAnError) {
  for (double d :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()})
    EXPECT_THROW(real(d), SchemaError);
}

TEST(StepFormat, TextIsEscaped) {
  struct Case {
    const char* utf8;
    const char* step;
  };
  const Case cases[] = {
      {"Beam_7", "'Beam_7'"},
      {"it's", "'it''s'"},
      {"a\\b", "'a\\\\b'"},
      {"折板", "'\\X2\\6298677F\\X0\\'"},
      {"Slab_3 折板 B", "'Slab_3 \\X2\\6298677F\\X0\\ B'"},
      {"é", "'\\X2\\00E9\\X0\\'"},
      {"line\nbreak", "'line\\X2\\000A\\X0\\break'"},
      {"\xF0\x9F\x8F\x97", "'\\X2\\D83CDFD7\\X0\\'"},  // outside the BMP: a surrogate pair
      {"", "''"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quoted(c.utf8), c.step);
    const std::string inner(c.step + 1, std::strlen(c.step) - 2);
    EXPECT_EQ(step::decodeString(inner), c.utf8) << c.step;
  }
}

TEST(StepFormat, DecodesTheOtherDirectives) {
  EXPECT_EQ(step::decodeString("\\X\\E9t\\X\\E9"), "été");
  EXPECT_EQ(step::decodeString("\\S\\i"), "é");  // 'i' + 0x80 = U+00E9
  EXPECT_EQ(step::decodeString("\\PA\\abc"), "abc");
  EXPECT_EQ(step::decodeString("\\X4\\0001F3D7\\X0\\"), "\xF0\x9F\x8F\x97");
  // Raw bytes outside ASCII: UTF-8 is kept, anything else is read as ISO 8859-1.
  EXPECT_EQ(step::decodeString("折"), "折");
  EXPECT_EQ(step::decodeString("caf\xE9"), "café");
}

TEST(StepFormat, BadEscapesAreValueErrors) {
  for (const char* bad :
       {"\\", "\\Q", "\\X2\\00E", "\\X2\\00G9\\X0\\", "\\X\\4", "\\X\\ZZ", "\\X2\\D83C\\X0\\",
        "\\X2\\DFD7\\X0\\", "\\X4\\00110000\\X0\\", "'", "\\S\\"})
    EXPECT_THROW(step::decodeString(bad), ValueError) << bad;
}

// The check reads whole words, the last one overlapping the one before: one byte past
// ASCII is found at every place of texts of every length around the word sizes, and the
// bytes around the text are not read as its own.
TEST(StepFormat, AsciiFindsAByteOutsideItAtEveryPlace) {
  const std::string around(48, '\xC3');
  for (std::size_t n = 0; n <= 33; ++n) {
    std::string padded = around;
    padded.replace(8, n, std::string(n, 'a'));
    const std::string_view text(padded.data() + 8, n);
    EXPECT_TRUE(step::ascii(text)) << n;
    EXPECT_TRUE(step::validUtf8(text)) << n;
    for (std::size_t at = 0; at < n; ++at) {
      std::string high = padded;
      high[8 + at] = '\x80';
      EXPECT_FALSE(step::ascii(std::string_view(high.data() + 8, n))) << n << " " << at;
      EXPECT_FALSE(step::validUtf8(std::string_view(high.data() + 8, n))) << n << " " << at;
    }
  }
}

TEST(StepWriter, WritesTheHeaderAndOneLinePerInstance) {
  File f;
  f.header().name = "tower.ifc";
  f.header().time_stamp = "2024-05-01T10:00:00";
  f.header().author = {"engineer"};
  const Entity p = f.create("IfcCartesianPoint", {List{0.0, 1.5, -2}});
  const Entity d = f.create("IfcDirection", {List{0.0, 0.0, 1.0}});
  f.create("IfcAxis2Placement3D", {p, d, nullptr});
  f.create("IfcSIUnit", {Attr::derived(), "LENGTHUNIT", "MILLI", "METRE"});
  f.create("IfcHalfSpaceSolid", {nullptr, false});
  f.create("IfcMaterial", {"Concrete 'C30'", "折板\\"});
  EXPECT_EQ(
      f.to_string(),
      "ISO-10303-21;\n"
      "HEADER;\n"
      "FILE_DESCRIPTION(('ViewDefinition [CoordinationView]'),'2;1');\n"
      "FILE_NAME('tower.ifc','2024-05-01T10:00:00',('engineer'),(''),'structifc','structifc','');\n"
      "FILE_SCHEMA(('IFC4'));\n"
      "ENDSEC;\n"
      "DATA;\n"
      "#1=IFCCARTESIANPOINT((0.,1.5,-2.));\n"
      "#2=IFCDIRECTION((0.,0.,1.));\n"
      "#3=IFCAXIS2PLACEMENT3D(#1,#2,$);\n"
      "#4=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);\n"
      "#5=IFCHALFSPACESOLID($,.F.);\n"
      "#6=IFCMATERIAL('Concrete ''C30''','\\X2\\6298677F\\X0\\\\\\',$);\n"
      "ENDSEC;\n"
      "END-ISO-10303-21;\n");
}

TEST(StepWriter, DerivedAttributesAreWrittenAsStar) {
  File f;
  const Entity ctx = f.create("IfcGeometricRepresentationContext", {nullptr, "Model", 3, 1e-5});
  f.create("IfcGeometricRepresentationSubContext",
           {"Body", "Model", Attr::derived(), Attr::derived(), Attr::derived(), Attr::derived(),
            ctx, nullptr, "MODEL_VIEW"});
  EXPECT_NE(
      f.to_string().find(
          "#2=IFCGEOMETRICREPRESENTATIONSUBCONTEXT('Body','Model',*,*,*,*,#1,$,.MODEL_VIEW.,$);"),
      std::string::npos)
      << f.to_string();
}

// The longest type names do not fit the head the writer copies whole for the others: they
// are written the slow way, with the values after them as usual.
TEST(StepWriter, TypeNamesPastTheCopiedHeadAreWrittenWhole) {
  File f;
  const Entity p = f.create("IfcCartesianPoint", {List{0.0, 0.0, 0.0}});
  f.create("IfcCartesianTransformationOperator3DnonUniform",
           {nullptr, nullptr, p, 1.0, nullptr, 2.0, 3.0});
  f.create("IfcCartesianPoint", {List{1.0, 2.0, 3.0}});
  EXPECT_NE(
      f.to_string().find("#1=IFCCARTESIANPOINT((0.,0.,0.));\n"
                         "#2=IFCCARTESIANTRANSFORMATIONOPERATOR3DNONUNIFORM($,$,#1,1.,$,2.,3.);\n"
                         "#3=IFCCARTESIANPOINT((1.,2.,3.));\n"),
      std::string::npos)
      << f.to_string();
}

TEST(StepWriter, TypedValuesCarryTheirTypeName) {
  File f;
  f.create("IfcPropertySingleValue", {"Length", nullptr, f.typed("IfcLengthMeasure", 90)});
  f.create("IfcMeasureWithUnit", {f.typed("IfcPlaneAngleMeasure", 0.017453292519943295)});
  const std::string text = f.to_string();
  EXPECT_NE(text.find("IFCPROPERTYSINGLEVALUE('Length',$,IFCLENGTHMEASURE(90.),$);"),
            std::string::npos);
  EXPECT_NE(text.find("IFCMEASUREWITHUNIT(IFCPLANEANGLEMEASURE(0.017453292519943295),$);"),
            std::string::npos);
}

TEST(StepWriter, StreamsToAFileAndAStreamAlike) {
  File f;
  for (int i = 0; i < 50000; ++i) f.create("IfcCartesianPoint", {List{i * 0.5, 1.0, 2.0}});
  const std::string text = f.to_string();
  std::ostringstream os;
  f.write(os);
  EXPECT_EQ(os.str(), text);
  std::FILE* tmp = std::tmpfile();
  ASSERT_NE(tmp, nullptr);
  f.write(tmp);
  std::rewind(tmp);
  std::string back(text.size(), '\0');
  EXPECT_EQ(std::fread(back.data(), 1, back.size() + 1, tmp), text.size());
  std::fclose(tmp);
  EXPECT_EQ(back, text);
}

// The writer copies text it finds plain, checking eight or sixteen bytes at a time: every
// class of character, at every place in a word and in the rest after the last whole one, in
// texts that fit the room of a value and in longer ones, gives the text appendString does.
TEST(StepWriter, TextOfEveryCharacterClassAtEveryPlaceIsEscapedAsAppendStringDoes) {
  const char* const classes[] = {
      " ", "~", "a", "'", "\\", "\x1F", "\x7F", "\t", "é", "折", "\xF0\x9F\x8F\x97"};
  File f;
  std::string expected;
  for (const std::size_t length :
       {0, 1, 2, 7, 8, 9, 15, 16, 17, 24, 29, 30, 31, 32, 33, 48, 49, 125, 126, 127, 200})
    for (const char* c : classes)
      for (std::size_t at = 0; at < length; ++at) {
        if (length > 49 && at > 33 && at + 33 < length) continue;  // the middle of long ones
        const std::string t = std::string(at, 'x') + c + std::string(length - at - 1, 'x');
        f.create("IfcMaterial", {t, nullptr, nullptr});
        expected += "=IFCMATERIAL(" + ifc::quoted(t) + ",$,$);\n";
      }
  std::string written;
  std::istringstream lines(f.to_string());
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("#")) written += line.substr(line.find('=')) + "\n";
  EXPECT_EQ(written, expected);
}

// Ids of every number of digits up to the largest a file may have, as a file read elsewhere
// keeps them, come back unchanged.
TEST(StepWriter, IdsOfEveryLengthAreWrittenAsTheyWereRead) {
  std::string data, refs;
  for (std::uint64_t ten = 1; ten <= 1000000000; ten *= 10)
    for (const std::uint64_t id :
         {ten, 2 * ten, std::min<std::uint64_t>(10 * ten - 1, 4294967294)}) {
      data += "#" + std::to_string(id) + "=IFCCARTESIANPOINT((1.,2.));\n";
      refs += (refs.empty() ? "#" : ",#") + std::to_string(id);
    }
  data += "#3000000000=IFCPOLYLINE((" + refs + "));\n";
  const std::string text =
      "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('','',(''),(''),'',"
      "'','');\nFILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n" +
      data + "ENDSEC;\nEND-ISO-10303-21;\n";
  const std::string back = File::read(text).to_string();
  EXPECT_EQ(back.substr(back.find("DATA;\n") + 6), data + "ENDSEC;\nEND-ISO-10303-21;\n");
}

// Ids that follow each other are counted up from the line before: past every carry, the
// id of each line is its number.
TEST(StepWriter, IdsCountUpLineByLine) {
  File f;
  for (int i = 0; i < 1200; ++i) f.create("IfcCartesianPoint", {List{1.0, 2.0}});
  std::istringstream lines(f.to_string());
  std::size_t id = 0;
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("#")) {
      EXPECT_TRUE(line.starts_with("#" + std::to_string(++id) + "=")) << line;
    }
  EXPECT_EQ(id, 1200u);
}

// Room is made once for a run of references and reals: lines of every length up to past
// such a run, long lists of lists, and escaped text between them, over several of the
// writer's chunks, all come out whole and in order.
TEST(StepWriter, LongListsAndTextsAcrossChunksComeOutWholeAndInOrder) {
  File f;
  std::string expected;
  std::vector<Entity> points;
  for (int i = 0; i < 300; ++i) {
    const double x = i * 0.1, y = -i * 1e-7;
    points.push_back(f.create("IfcCartesianPoint", {List{x, y}}));
    expected += "=IFCCARTESIANPOINT((" + real(x) + "," + real(y) + "));\n";
  }
  for (int k = 0; k < 3000; ++k) {
    const std::size_t n = 2 + static_cast<std::size_t>(k) % 199;
    List line;
    std::string refs;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t p = (static_cast<std::size_t>(k) * 7 + i * 13) % points.size();
      line.emplace_back(points[p]);
      refs += (i ? ",#" : "#") + std::to_string(p + 1);
    }
    f.create("IfcPolyline", {line});
    expected += "=IFCPOLYLINE((" + refs + "));\n";
    if (k % 10 == 0) {
      const std::string name = std::string(static_cast<std::size_t>(k) % 250, 'n') + "é'";
      f.create("IfcMaterial", {name, "plain", nullptr});
      expected += "=IFCMATERIAL(" + ifc::quoted(name) + ",'plain',$);\n";
    }
    if (k % 100 == 0) {
      List coords;
      std::string text;
      for (int i = 0; i < 70 + k / 100; ++i) {
        const double v = k + i / 8.0;
        coords.emplace_back(List{v, -v, 1e20 + v});
        text += (i ? ",(" : "(") + real(v) + "," + real(-v) + "," + real(1e20 + v) + ")";
      }
      f.create("IfcCartesianPointList3D", {coords});
      expected += "=IFCCARTESIANPOINTLIST3D((" + text + "));\n";
    }
  }
  std::string written;
  std::istringstream lines(f.to_string());
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("#")) written += line.substr(line.find('=')) + "\n";
  ASSERT_GT(written.size(), std::size_t{1} << 20);  // past a chunk of text and one of slots
  EXPECT_EQ(written, expected);
}

// The attributes of one instance may lie in two of the file's blocks of slots, which
// need not follow each other in memory (a clone maps all of its blocks at once, each below
// the one before): each line still comes out whole.
TEST(StepWriter, ListsAcrossBlocksOfSlotsComeOutWhole) {
  std::string expected;
  // A clone of a file that is gone: nothing else of the same content is left in memory.
  const File f = [&] {
    File a;
    const Entity p = a.create("IfcCartesianPoint", {List{1.0, 2.0}});
    expected += "=IFCCARTESIANPOINT((1.,2.));\n";
    for (int k = 0; k < 12000; ++k) {
      const std::size_t n = 2 + static_cast<std::size_t>(k) % 61;
      a.create("IfcPolyline", {List(n, p)});
      std::string refs = "#1";
      for (std::size_t i = 1; i < n; ++i) refs += ",#1";
      expected += "=IFCPOLYLINE((" + refs + "));\n";
      a.create("IfcMaterial", {"M", "Steel", nullptr});
      expected += "=IFCMATERIAL('M','Steel',$);\n";
    }
    return a.clone();
  }();
  std::string written;
  std::istringstream lines(f.to_string());
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("#")) written += line.substr(line.find('=')) + "\n";
  EXPECT_EQ(written, expected);
}

}  // namespace
}  // namespace structifc::ifc
