// Values at the edges of how the file stores them: texts, lists and integers on either side
// of what a value slot holds in itself, reals of every class, typed values of each kind.
// Each is read back from the file, from its STEP text (one pass, on four threads, and through
// the validator's dropping read), from copies and merged parts, and after rollbacks.

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "ifc/file.hpp"
#include "ifc/validate.hpp"

namespace structifc::ifc {
namespace {

constexpr std::int64_t k46 = std::int64_t{1} << 46;

std::string letters(std::size_t n) {
  std::string s(n, 'a');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

std::string hexBinary(std::size_t digits) {
  std::string s = "0";
  for (std::size_t i = 0; i < digits; ++i) s += "0123456789ABCDEF"[i % 16];
  return s;
}

// Enough instances around the ones tested that the reader splits the file between threads,
// with the tested ones away from the start of the text.
void pad(File& f, int points) {
  for (int i = 0; i < points; ++i) f.create("IfcCartesianPoint", {List{1.0 * i, 2.0}});
}

// The STEP text of `f` read back on one thread and on four (each giving the same text again),
// and by the validator's read that drops the values its rules do not need: each passes
// `check`, and the validator finds what it finds in the file read whole.
void expectReadBack(const File& f, const std::function<void(const File&)>& check) {
  const std::string text = f.to_string();
  for (const unsigned jobs : {1u, 4u}) {
    SCOPED_TRACE("read on " + std::to_string(jobs) + " threads");
    const File back = File::read(text, jobs);
    check(back);
    EXPECT_TRUE(back.to_string() == text);
  }
  SCOPED_TRACE("read by the validator");
  const auto path = std::filesystem::temp_directory_path() /
                    ("slot_forms_" + std::to_string(::getpid()) + ".ifc");
  std::ofstream(path, std::ios::binary) << text;
  File kept;
  const std::string_view keep[] = {"IfcRoot", "IfcPropertyAbstraction", "IfcRepresentationItem"};
  validateFile(path.string(), 1, keep, kept);
  check(kept);
  EXPECT_EQ(validateFile(path.string()).problems, validate(File::read(text)));
  std::filesystem::remove(path);
}

TEST(SlotForms, TextsAndBinariesOfEveryLengthReadBackWhole) {
  for (const std::size_t n :
       {std::size_t{0}, std::size_t{1}, std::size_t{2047}, std::size_t{2048}, std::size_t{70000}}) {
    SCOPED_TRACE("length " + std::to_string(n));
    File f;
    pad(f, 12000);
    const Entity beam = f.create("IfcBeam", {"2O2Fr$t4X7Zf8NOew3FLOH", nullptr, "B", letters(n)});
    const Entity blob = f.create("IfcBlobTexture");
    blob.set("RasterCode", hexBinary(n));
    pad(f, 12000);
    const auto check = [&](const File& g) {
      EXPECT_EQ(g.at(beam.index()).get("Description").as_text(), letters(n));
      EXPECT_EQ(g.at(beam.index()).get("Name").as_text(), "B");
      EXPECT_EQ(g.at(blob.index()).get("RasterCode").as_text(), hexBinary(n));
    };
    check(f);
    expectReadBack(f, check);
  }
}

TEST(SlotForms, IntegersOnEitherSideOfTheInlineRangeKeepTheirValue) {
  const std::int64_t cases[] = {0,
                                -1,
                                k46 - 1,
                                k46,
                                -k46,
                                -k46 - 1,
                                std::numeric_limits<std::int64_t>::max(),
                                std::numeric_limits<std::int64_t>::min()};
  File f;
  pad(f, 12000);
  std::vector<Entity> props;
  for (const std::int64_t v : cases)
    props.push_back(f.create("IfcPropertySingleValue", {"P", nullptr, f.typed("IfcInteger", v)}));
  // Integers as list elements, and as the number of a NUMBER attribute.
  List all;
  for (const std::int64_t v : cases) all.push_back(f.typed("IfcInteger", v));
  const Entity list = f.create("IfcPropertyListValue", {"L", nullptr, all});
  pad(f, 12000);
  const auto check = [&](const File& g) {
    for (std::size_t k = 0; k < props.size(); ++k) {
      SCOPED_TRACE(cases[k]);
      const Attr v = g.at(props[k].index()).get("NominalValue");
      EXPECT_EQ(v.typed_name(), "IfcInteger");
      EXPECT_EQ(v.typed_value().as_int(), cases[k]);
      EXPECT_EQ(g.at(list.index()).get("ListValues").as_list()[k].typed_value().as_int(), cases[k]);
    }
  };
  check(f);
  expectReadBack(f, check);
}

TEST(SlotForms, RealsKeepTheirBitsAndNonFiniteOnesAreRefused) {
  const double cases[] = {0.0,
                          -0.0,
                          std::numeric_limits<double>::max(),
                          -std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::min(),
                          std::numeric_limits<double>::denorm_min(),
                          -std::numeric_limits<double>::denorm_min(),
                          2.2250738585072009e-308,
                          0.1};
  // Written here: a built file stores a subnormal as zero.
  std::string text =
      "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('','',(''),(''),'','',"
      "'');\nFILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n";
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    char real[40];
    std::snprintf(real, sizeof real, "%.17G", cases[k]);
    std::string r = real;
    if (r.find('.') == std::string::npos) r.insert(std::min(r.find('E'), r.size()), ".");
    text += "#" + std::to_string(k + 1) + "=IFCCARTESIANPOINT((" + r + ",0.));\n";
  }
  text += "ENDSEC;\nEND-ISO-10303-21;\n";
  // A file read from elsewhere keeps its subnormals, for the validator to name.
  const File f = File::read(text);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k]);
    const double d = f.at(k).get("Coordinates").as_reals()[0];
    EXPECT_EQ(std::bit_cast<std::uint64_t>(d), std::bit_cast<std::uint64_t>(cases[k]));
  }
  EXPECT_EQ(File::read(f.to_string()).to_string(), f.to_string());
  for (const char* huge : {"1.E999", "-1.E999"}) {
    std::string bad = text;
    bad.replace(bad.find("#1=IFCCARTESIANPOINT((") + 22, 2, huge);
    EXPECT_THROW(File::read(bad), StepError) << huge;
  }
  // Built files refuse what is not finite.
  File built;
  for (const double d :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()})
    EXPECT_THROW(built.create("IfcCartesianPoint", {List{d, 0.0}}), SchemaError) << d;
}

TEST(SlotForms, ListsOnEitherSideOfTheInlineCountReadBackWhole) {
  for (const std::size_t n : {std::size_t{32767}, std::size_t{32768}, std::size_t{100000}}) {
    SCOPED_TRACE("items " + std::to_string(n));
    File f;
    const Entity point = f.create("IfcCartesianPoint", {List{0.0, 0.0}});
    pad(f, 12000);
    // Of references (read one by one), of lists (counted first) and of typed values.
    const Entity polyline = f.create("IfcPolyline", {std::vector<Entity>(n, point)});
    List coords, values;
    for (std::size_t i = 0; i < n; ++i) {
      coords.push_back(List{1.0 * i, 2.0, 3.0});
      values.push_back(f.typed("IfcInteger", static_cast<std::int64_t>(i) * k46));
    }
    const Entity cloud = f.create("IfcCartesianPointList3D", {coords});
    const Entity list = f.create("IfcPropertyListValue", {"L", nullptr, values});
    pad(f, 12000);
    const auto check = [&](const File& g) {
      const std::vector<Entity> points = g.at(polyline.index()).get("Points").as_entities();
      ASSERT_EQ(points.size(), n);
      EXPECT_EQ(points.back().index(), point.index());
      const Attr coordList = g.at(cloud.index()).get("CoordList");
      const List& c = coordList.as_list();
      ASSERT_EQ(c.size(), n);
      EXPECT_EQ(c.back().as_reals(), (std::vector<double>{n - 1.0, 2.0, 3.0}));
      const Attr listValues = g.at(list.index()).get("ListValues");
      const List& v = listValues.as_list();
      ASSERT_EQ(v.size(), n);
      EXPECT_EQ(v.back().typed_value().as_int(), static_cast<std::int64_t>(n - 1) * k46);
    };
    check(f);
    expectReadBack(f, check);
  }
}

TEST(SlotForms, TypedValuesOfEachKindReadBack) {
  File f;
  pad(f, 12000);
  const Attr cases[] = {
      f.typed("IfcReal", -0.5),
      f.typed("IfcInteger", std::numeric_limits<std::int64_t>::min()),
      f.typed("IfcBoolean", true),
      f.typed("IfcLogical", Attr::unknown()),
      f.typed("IfcText", letters(5000)),
      f.typed("IfcLabel", "short"),
      f.typed("IfcBinary", hexBinary(3000)),
      f.typed("IfcComplexNumber", List{1.5, -2.5}),
      f.typed("IfcCompoundPlaneAngleMeasure", List{10, 20, 30, 400000}),
  };
  std::vector<Entity> props;
  for (const Attr& v : cases)
    props.push_back(f.create("IfcPropertySingleValue", {"P", nullptr, v}));
  pad(f, 12000);
  const auto check = [&](const File& g) {
    for (std::size_t k = 0; k < props.size(); ++k)
      EXPECT_EQ(g.at(props[k].index()).get("NominalValue"), cases[k]) << describe(cases[k]);
  };
  check(f);
  expectReadBack(f, check);
}

// Instances holding each long form, the wide integer's first: its 8 bytes then start the
// text the instances add.
struct LongForms {
  Entity prop, beam, polyline;
};
LongForms addLongForms(File& f, const Entity& point, const std::string& text, std::int64_t wide,
                       std::size_t items) {
  LongForms l;
  l.prop = f.create("IfcPropertySingleValue", {nullptr, nullptr, f.typed("IfcInteger", wide)});
  l.beam = f.create("IfcBeam", {"2O2Fr$t4X7Zf8NOew3FLOH", nullptr, "B", text});
  l.polyline = f.create("IfcPolyline", {std::vector<Entity>(items, point)});
  return l;
}
void expectLongForms(const File& f, const LongForms& l, const std::string& text, std::int64_t wide,
                     std::size_t items) {
  EXPECT_EQ(f.at(l.beam.index()).get("Description").as_text(), text);
  EXPECT_EQ(f.at(l.prop.index()).get("NominalValue").typed_value().as_int(), wide);
  EXPECT_EQ(f.at(l.polyline.index()).get("Points").as_entities().size(), items);
}

TEST(SlotForms, CopiesOfLongFormsHoldTheSameValuesAndRollingBackDropsThem) {
  File f;
  const Entity point = f.create("IfcCartesianPoint", {List{0.0, 0.0}});
  const std::string text = letters(5000);
  const std::int64_t wide = std::numeric_limits<std::int64_t>::min() + 7;
  const LongForms original = addLongForms(f, point, text, wide, 40000);
  const std::size_t from = original.prop.index(), to = f.size();
  const File::Mark before = f.mark();
  const std::string written = f.to_string();
  f.append_copy(from, to, {}, std::string_view("3O2Fr$t4X7Zf8NOew3FLOH"));
  const LongForms copy{f.at(to), f.at(to + 1), f.at(to + 2)};
  expectLongForms(f, copy, text, wide, 40000);
  EXPECT_EQ(f.at(to + 1).get("GlobalId").as_text(), "3O2Fr$t4X7Zf8NOew3FLOH");
  // Long forms made after the copy, then the text set anew on the original.
  const LongForms later = addLongForms(f, point, letters(9000), k46 + 5, 33000);
  original.beam.set("Description", letters(3000));
  expectLongForms(f, later, letters(9000), k46 + 5, 33000);
  expectLongForms(f, copy, text, wide, 40000);
  expectReadBack(f, [&](const File& g) { expectLongForms(g, copy, text, wide, 40000); });

  f.rollback(before);
  EXPECT_EQ(f.size(), to);
  EXPECT_EQ(f.text_size(), before.chars);
  expectLongForms(f, original, text, wide, 40000);
  EXPECT_EQ(f.to_string(), written);
  // What is made after the rollback takes the room the dropped values had.
  const LongForms again = addLongForms(f, point, letters(2500), -k46 - 1, 32768);
  expectLongForms(f, again, letters(2500), -k46 - 1, 32768);
  expectLongForms(f, original, text, wide, 40000);
}

TEST(SlotForms, LongFormsOfPartsMergedIntoAFileKeepTheirValues) {
  File base;
  const Entity point = base.create("IfcCartesianPoint", {List{0.0, 0.0}});
  base.create("IfcBeam", {"1O2Fr$t4X7Zf8NOew3FLOH", nullptr, "Shared", letters(4000)});
  const std::size_t shared = base.size();
  File part = base.clone();
  File merged = base.clone();
  merged.create("IfcBeam", {"4O2Fr$t4X7Zf8NOew3FLOH", nullptr, "First", letters(6000)});
  addLongForms(part, part.at(point.index()), letters(7000), k46, 50000);
  const std::size_t at = merged.size();
  merged.append(part, shared);
  const LongForms moved{merged.at(at), merged.at(at + 1), merged.at(at + 2)};
  expectLongForms(merged, moved, letters(7000), k46, 50000);
  EXPECT_EQ(merged.at(shared).get("Description").as_text(), letters(6000));
  EXPECT_EQ(merged.at(1).get("Description").as_text(), letters(4000));

  // A part standing for the file's point, merged with append_mapped.
  File mapped;
  const Entity standIn = mapped.create("IfcCartesianPoint");
  addLongForms(mapped, standIn, letters(8000), -k46 - 9, 32768);
  const std::vector<std::uint32_t> into = {point.index(), File::kAppended, File::kAppended,
                                           File::kAppended};
  const std::vector<std::uint32_t> now = merged.append_mapped(mapped, into);
  const LongForms mappedForms{merged.at(now[1]), merged.at(now[2]), merged.at(now[3])};
  expectLongForms(merged, mappedForms, letters(8000), -k46 - 9, 32768);
  EXPECT_EQ(merged.at(now[3]).get("Points").as_entities().front().index(), point.index());
  expectLongForms(merged, moved, letters(7000), k46, 50000);
}

}  // namespace
}  // namespace structifc::ifc
