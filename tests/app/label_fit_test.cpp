// Names longer than a label holds: shortened between characters, the whole text kept in a
// property of what they name, said in the export's messages.

#include "export/label_fit.hpp"

#include <gtest/gtest.h>

#include <string>

#include "export/exporter.hpp"
#include "export/model_reader.hpp"
#include "export/stable_ids.hpp"
#include "ifc/step_format.hpp"
#include "ifc/validate.hpp"

namespace structifc {
namespace {

// The count is of copies, not bytes: 256 copies of a three-byte character make 768 bytes.
std::string repeat(const std::string& s, std::size_t n) {
  std::string out;
  for (std::size_t k = 0; k < n; ++k) out += s;
  return out;
}

// One character, U+2026, in three bytes. A cut label is 254 kept characters and this one, 255 in
// all, however many bytes that comes to.
const std::string kEllipsis = "\xE2\x80\xA6";

// One character of every UTF-8 length: a cut inside one would leave invalid text.
TEST(ShortenedLabel, CutsBetweenCharactersToTheLabelsWidth) {
  // The four characters take one, two, three and four bytes, so a limit counted in bytes would
  // pass for "a" and fail for the other three.
  for (const std::string c : {"a", "\xC3\xA9", "\xE6\xA5\xBC", "\xF0\x9F\x8F\xA2"}) {
    SCOPED_TRACE(c);
    // An empty result means that the text fits and is to be used as it stands.
    EXPECT_FALSE(shortenedLabel(repeat(c, 255))) << "255 characters fit";
    const auto cut = shortenedLabel(repeat(c, 256));
    ASSERT_TRUE(cut);
    EXPECT_EQ(*cut, repeat(c, 254) + kEllipsis);
    EXPECT_EQ(characterCount(*cut), 255u);
    EXPECT_TRUE(ifc::step::validUtf8(*cut));
  }
  // Mixed widths: the cut falls after the 254th character, whatever the bytes before it.
  const std::string mixed = repeat("a\xC3\xA9\xF0\x9F\x8F\xA2", 100);
  // One group is 3 characters in 7 bytes, so 85 groups are 255 characters in 595 bytes. Taking off
  // the last character, which has 4 bytes, leaves 254 characters in 591 bytes.
  EXPECT_EQ(*shortenedLabel(mixed), mixed.substr(0, 85 * 7 - 4) + kEllipsis);
  EXPECT_EQ(characterCount(mixed.substr(0, 85 * 7 - 4)), 254u);
}

// The names are pasted into the JSON as they are, so they must not hold quotes or backslashes.
// Both storeys stand on floor 1; the caller names the second, and "F1" stays as a name that fits.
std::string model(const std::string& project, const std::string& storey) {
  return R"({"project": {"name": ")" + project +
         R"("}, "standardFloors": [{"id": 1, "record": [1, 3000], "slabThickness": 120,
      "columns": [[0, 11, 0, 0, 0, 0, 0, "1,500,500", 0, 0, 1, 6, 0]]}],
      "storeys": [{"name": "F1", "standardFloor": 1}, {"name": ")" +
         storey + R"(", "standardFloor": 1}]})";
}

TEST(ModelReader, ShortensNamesLongerThanALabelKeepingTheWholeText) {
  const std::string project = "Tower " + std::string(300, 'x');
  // 256 characters, one more than fits, in 768 bytes.
  const std::string storey = repeat("\xE6\xA5\xBC", 256);
  const Model m = readModel(model(project, storey));
  EXPECT_EQ(m.name, *shortenedLabel(project));
  EXPECT_EQ(m.fullName, project);
  EXPECT_EQ(m.storeys[0].name, "F1");
  EXPECT_FALSE(m.storeys[0].fullName);
  EXPECT_EQ(m.storeys[1].name, repeat("\xE6\xA5\xBC", 254) + kEllipsis);
  EXPECT_EQ(m.storeys[1].fullName, storey);
  // 255 characters fit as they are.
  const Model fits = readModel(model(std::string(255, 'p'), repeat("\xC3\xA9", 255)));
  EXPECT_EQ(fits.name, std::string(255, 'p'));
  EXPECT_FALSE(fits.fullName);
  EXPECT_FALSE(fits.storeys[1].fullName);
}

TEST(ModelReader, RefusesANameBeyondWhatOneStringOfTheFileHolds) {
  try {
    // One byte over the limit. Unlike the label's width this bound counts bytes, and a name beyond
    // it is refused, not shortened.
    readModel(model(std::string(ifc::kMostTextBytes + 1, 'x'), "F2"));
    FAIL() << "not refused";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "project.name: 16777217 bytes, more than the 16777216 a name may have");
  }
}

// The object's FullName property, through the relation that gives it its set.
std::string fullNameOf(ifc::File& file, const ifc::Entity& object) {
  // Stays empty when the object has no such property, which is how the caller tells that a name
  // was not shortened.
  std::string found;
  for (const ifc::Entity rel : file.by_type("IfcRelDefinesByProperties")) {
    const ifc::Entity set = rel.get("RelatingPropertyDefinition").as_entity();
    // Sets under other names hang on the same kind of relation and are passed over.
    if (set.get("Name").as_text() != "structifc_Name") continue;
    // Objects are matched by their index in the file. Names would not do: the project and the
    // building carry the same one.
    for (const ifc::Entity o : rel.get("RelatedObjects").as_entities())
      if (o.index() == object.index())
        for (const ifc::Entity p : set.get("HasProperties").as_entities())
          if (p.get("Name").as_text() == "FullName")
            found = p.get("NominalValue").typed_value().as_text();
  }
  return found;
}

TEST(Export, WritesShortenedNamesWithTheWholeTextInAPropertyAndSaysSo) {
  // 6 + 300 + 4 = 310 characters. The " end" lies past the cut, so finding it again shows that the
  // property holds the whole text.
  const std::string project = "Tower " + std::string(300, 'x') + " end";
  // 306 characters in 606 bytes; the message further down must give the 306.
  const std::string storey = "Level " + repeat("\xC3\xA9", 300);
  const Model m = readModel(model(project, storey));
  ExportResult r = buildExport(m);
  ifc::File& f = *r.file;
  const ifc::Entity p = f.at(r.frame.project), b = f.at(r.frame.building);
  const ifc::Entity s0 = f.at(r.frame.storeys[0].storey), s1 = f.at(r.frame.storeys[1].storey);
  EXPECT_EQ(p.get("Name").as_text(), m.name);
  EXPECT_EQ(b.get("Name").as_text(), m.name);
  EXPECT_EQ(s1.get("Name").as_text(), m.storeys[1].name);
  EXPECT_EQ(fullNameOf(f, p), project);
  EXPECT_EQ(fullNameOf(f, b), project);
  EXPECT_EQ(fullNameOf(f, s1), storey);
  EXPECT_EQ(fullNameOf(f, s0), "") << "a name that fits has no FullName";
  // The project's name is reported once although two objects carry it, the long storey name once,
  // and "F1" not at all.
  ASSERT_EQ(r.messages.size(), 2u);
  EXPECT_EQ(r.messages[0],
            "project.name: 310 characters, more than the 255 an IfcLabel holds; written as its "
            "first 254 and \"" +
                kEllipsis +
                "\", the whole name in the property FullName of structifc_Name on the project "
                "and the building");
  // The first 70 characters run up to the semicolon; the wording after it is left open here.
  EXPECT_EQ(r.messages[1].substr(0, 70),
            "storeys[1].name: 306 characters, more than the 255 an IfcLabel holds; ");
  // The streamed front() is evaluated only when the expectation fails, so it is not called on an
  // empty list.
  const auto problems = ifc::validate(f);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

// Stable ids come from the whole name: two projects whose names share the shortened label
// are still two.
TEST(Export, ProjectsWhoseLongNamesShareTheirLabelKeepApartIds) {
  // The two names first differ at character 301, well past the 254 that a label keeps.
  const std::string common(300, 'x');
  const Model a = readModel(model(common + "a", "F2")), b = readModel(model(common + "b", "F2"));
  // Without equal labels the next line would prove nothing about ids made from the whole name.
  ASSERT_EQ(a.name, b.name);
  EXPECT_NE(projectNamespace(a), projectNamespace(b));
}

}  // namespace
}  // namespace structifc
