// Predefined types, property sets and base quantities of the test frame's elements.

#include "export/element_properties.hpp"

#include <gtest/gtest.h>

#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <string>

#include "cli/commands.hpp"
#include "export/exporter.hpp"
#include "export_fixture.hpp"
#include "ifc/attr.hpp"
#include "ifc/validate.hpp"

namespace structifc::testing {
namespace {

class FrameProperties : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    model_ = new Model(fixtureModel("frame.json"));
    result_ = new ExportResult(fixedExport(*model_));
    std::vector<BuiltElement> all;
    for (const StoreyResult& s : result_->storeys)
      all.insert(all.end(), s.elements.begin(), s.elements.end());
    // The export adds the properties itself.
    elements_ = new std::vector<BuiltElement>(all);
  }
  static void TearDownTestSuite() {
    delete elements_;
    delete result_;
    delete model_;
  }
  static ifc::File& file() { return *result_->file; }

  // Every set an element carries, by set name: property name -> value text.
  static std::map<std::string, std::map<std::string, std::string>> setsOf(const ifc::Entity& e) {
    std::map<std::string, std::map<std::string, std::string>> out;
    for (const ifc::Entity& rel : file().by_type("IfcRelDefinesByProperties")) {
      bool mine = false;
      for (const ifc::Entity& o : rel.get("RelatedObjects").as_entities()) mine = mine || o == e;
      if (!mine) continue;
      const ifc::Entity set = rel.get("RelatingPropertyDefinition").as_entity();
      auto& props = out[set.get("Name").as_text()];
      const bool quantities = set.is_a("IfcElementQuantity");
      for (const ifc::Entity& p :
           set.get(quantities ? "Quantities" : "HasProperties").as_entities()) {
        const ifc::Attr v = quantities ? p.get(3) : p.get("NominalValue").typed_value();
        props[p.get("Name").as_text()] = v.kind() == ifc::Attr::Kind::Text ? v.as_text()
                                         : v.kind() == ifc::Attr::Kind::Bool
                                             ? (v.as_bool() ? "T" : "F")
                                             : std::to_string(v.as_real());
      }
    }
    return out;
  }

  static Model* model_;
  static ExportResult* result_;
  static std::vector<BuiltElement>* elements_;
};
Model* FrameProperties::model_ = nullptr;
ExportResult* FrameProperties::result_ = nullptr;
std::vector<BuiltElement>* FrameProperties::elements_ = nullptr;

TEST_F(FrameProperties, TheFileStaysValid) {
  const std::vector<std::string> problems = ifc::validate(file());
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(FrameProperties, NoElementIsLeftWithoutItsSets) {
  const std::map<std::string, std::string> common{{"IfcBeam", "Pset_BeamCommon"},
                                                  {"IfcColumn", "Pset_ColumnCommon"},
                                                  {"IfcMember", "Pset_MemberCommon"},
                                                  {"IfcWall", "Pset_WallCommon"},
                                                  {"IfcSlab", "Pset_SlabCommon"}};
  std::size_t checked = 0;
  for (const auto& [type, pset] : common)
    for (const ifc::Entity& e : file().by_type(type)) {
      SCOPED_TRACE(e.get("Name").as_text());
      const auto sets = setsOf(e);
      ASSERT_TRUE(sets.count(pset));
      EXPECT_EQ(sets.at(pset).at("LoadBearing"), "T");
      EXPECT_TRUE(sets.at(pset).count("Reference"));
      EXPECT_FALSE(sets.at(pset).count("IsExternal"));
      EXPECT_TRUE(sets.count("structifc_Member"));
      ++checked;
    }
  EXPECT_GT(checked, 0u);
  for (const char* type : {"IfcElementAssembly", "IfcOpeningElement"})
    for (const ifc::Entity& e : file().by_type(type))
      EXPECT_TRUE(setsOf(e).count("structifc_Member"));
}

TEST_F(FrameProperties, PredefinedTypesFollowTheMemberKind) {
  std::map<std::string, std::set<std::string>> seen;
  for (const char* type : {"IfcBeam", "IfcColumn", "IfcMember", "IfcWall", "IfcSlab",
                           "IfcOpeningElement", "IfcElementAssembly"})
    for (const ifc::Entity& e : file().by_type(type))
      seen[type].insert(e.get("PredefinedType").as_text());
  EXPECT_EQ(seen["IfcBeam"], (std::set<std::string>{"BEAM", "JOIST"}));
  EXPECT_EQ(seen["IfcColumn"], std::set<std::string>{"COLUMN"});
  EXPECT_EQ(seen["IfcMember"], std::set<std::string>{"BRACE"});
  EXPECT_EQ(seen["IfcWall"], std::set<std::string>{"STANDARD"});
  EXPECT_EQ(seen["IfcSlab"], std::set<std::string>{"FLOOR"});
  EXPECT_EQ(seen["IfcOpeningElement"], std::set<std::string>{"OPENING"});
  for (const ifc::Entity& a : file().by_type("IfcElementAssembly")) {
    EXPECT_EQ(a.get("PredefinedType").as_text(), "USERDEFINED");
    EXPECT_EQ(a.get("ObjectType").as_text(), "Composite section");
  }
}

TEST_F(FrameProperties, TheOwnSetTracesTheElementBackToItsRecord) {
  for (const BuiltElement& b : *elements_) {
    if (b.kind != MemberKind::Column || b.role != ElementRole::Whole) continue;
    const auto own = setsOf(b.entity).at("structifc_Member");
    EXPECT_EQ(own.at("MemberId"), text((*b.record)[1]));
    EXPECT_EQ(own.at("Storey"), model_->storeys[b.storey].name);
    EXPECT_EQ(own.at("StandardFloor"), "1");
    EXPECT_EQ(own.at("SectionType"), std::to_string(1.0));
  }
}

TEST_F(FrameProperties, QuantitiesAreThoseOfTheSolidInSquareAndCubicMetres) {
  // Column 11: 500 x 500 over the 3000 storey.
  for (const BuiltElement& b : *elements_) {
    if (b.kind != MemberKind::Column || text((*b.record)[1]) != "11") continue;
    const auto q = setsOf(b.entity).at("Qto_ColumnBaseQuantities");
    EXPECT_NEAR(std::stod(q.at("CrossSectionArea")), 0.25, 1e-9);
    EXPECT_NEAR(std::stod(q.at("GrossVolume")), 0.25 * std::stod(q.at("Length")) / 1000, 1e-9);
    EXPECT_NEAR(std::stod(q.at("Length")), 3000, 1e-6);
  }
  // The wall with two openings loses their cross-sections through its 200 thickness.
  for (const BuiltElement& b : *elements_) {
    if (b.kind != MemberKind::Wall || b.storey != 0) continue;
    const auto q = setsOf(b.entity).at("Qto_WallBaseQuantities");
    EXPECT_NEAR(std::stod(q.at("Width")), 200, 1e-9);
    ASSERT_TRUE(q.count("NetVolume"));
    EXPECT_LT(std::stod(q.at("NetVolume")), std::stod(q.at("GrossVolume")));
  }
}

TEST_F(FrameProperties, IdenticalSetsAreWrittenOnceAndRelatedTogether) {
  // Six storeys of one standard floor: the columns' common sets are two (two sections).
  std::set<std::string> references;
  std::size_t columnCommonSets = 0;
  // The occurrences' sets only: a column type carries a common set of its own.
  for (const ifc::Entity& rel : file().by_type("IfcRelDefinesByProperties"))
    if (rel.get("RelatingPropertyDefinition").as_entity().get("Name").as_text() ==
        "Pset_ColumnCommon")
      ++columnCommonSets;
  for (const ifc::Entity& c : file().by_type("IfcColumn"))
    references.insert(setsOf(c).at("Pset_ColumnCommon").at("Reference"));
  EXPECT_EQ(columnCommonSets, references.size());
  // Every set is the definition of exactly one relation.
  std::map<std::uint32_t, int> uses;
  for (const ifc::Entity& rel : file().by_type("IfcRelDefinesByProperties"))
    ++uses[rel.get("RelatingPropertyDefinition").as_entity().id()];
  for (const auto& [id, n] : uses) EXPECT_EQ(n, 1) << "#" << id;
}

}  // namespace
}  // namespace structifc::testing

namespace structifc::testing {
namespace {

TEST(InfoElement, PrintsTheSetsOfTheElementsFoundByNameOrGlobalId) {
  const Model model = fixtureModel("frame.json");
  const ExportResult r = fixedExport(model);
  const std::string path = ::testing::TempDir() + "/info_element.ifc";
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    r.file->write(f);
    std::fclose(f);
  }
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(infoCommand({path, "--element", "Column_11"}), 0);
  const std::string byName = ::testing::internal::GetCapturedStdout();
  // One column per storey, each with its three sets.
  std::size_t columns = 0;
  for (std::size_t at = byName.find("IfcColumn #"); at != std::string::npos;
       at = byName.find("IfcColumn #", at + 1))
    ++columns;
  EXPECT_EQ(columns, model.storeys.size());
  for (const char* line :
       {"Pset_ColumnCommon", "Reference = \"1,500,500\"", "Qto_ColumnBaseQuantities",
        "CrossSectionArea = 0.25", "structifc_Member", "Storey = \"F3\""})
    EXPECT_NE(byName.find(line), std::string::npos) << line << "\n" << byName;

  const std::string id = r.file->by_type("IfcColumn")[0].get("GlobalId").as_text();
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(infoCommand({path, "--element", id}), 0);
  const std::string byId = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(byId.find(id), std::string::npos);
  EXPECT_EQ(byId.find("IfcColumn #", byId.find("IfcColumn #") + 1), std::string::npos);

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(infoCommand({path, "--element", "Column_999"}), 1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Column_999"), std::string::npos);
}

}  // namespace
}  // namespace structifc::testing

namespace structifc::testing {
namespace {

// The base quantities of the first element named `name` in `file`.
std::map<std::string, double> quantitiesOf(const ifc::File& file, const std::string& name) {
  std::map<std::string, double> out;
  for (const ifc::Entity& rel : file.by_type("IfcRelDefinesByProperties")) {
    const ifc::Entity set = rel.get("RelatingPropertyDefinition").as_entity();
    if (!set.is_a("IfcElementQuantity")) continue;
    const std::vector<ifc::Entity> objects = rel.get("RelatedObjects").as_entities();
    if (objects.empty() || objects.front().get("Name").as_text() != name) continue;
    for (const ifc::Entity& q : set.get("Quantities").as_entities())
      out[q.get("Name").as_text()] = q.get(3).as_real();
    return out;
  }
  return out;
}

// Elements' quantities worked out by hand: each named one is written, with its value.
struct QuantityCase {
  const char* element;
  std::map<std::string, double> expected;
};

template <std::size_t N>
void expectQuantities(const ifc::File& file, const QuantityCase (&cases)[N]) {
  for (const QuantityCase& c : cases) {
    SCOPED_TRACE(c.element);
    const auto q = quantitiesOf(file, c.element);
    for (const auto& [name, value] : c.expected) {
      ASSERT_TRUE(q.count(name)) << name;
      EXPECT_NEAR(q.at(name), value, 1e-9 * std::max(1.0, value)) << name;
    }
  }
}

TEST(Weights, AreTheVolumesTimesTheMaterialsDensityInKilograms) {
  // frame.json's members are of material 6, concrete of 2500 kg/m3 by default.
  const ExportResult r = fixedExport(fixtureModel("frame.json"));
  struct Case {
    const char* element;
    double gross;
    std::optional<double> net;
  };
  const Case cases[] = {
      // 500 x 500 over the 3000 storey: 0.75 m3.
      {"Column_11", 1875.0, std::nullopt},
      // 6300 x 200 x 3000 = 3.78 m3, less the openings 900 x 2100 and 600 x 1200 through
      // 200: 3.258 m3.
      {"Wall_41", 9450.0, 8145.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    const auto q = quantitiesOf(*r.file, c.element);
    ASSERT_TRUE(q.count("GrossWeight"));
    EXPECT_NEAR(q.at("GrossWeight"), c.gross, 1e-6);
    EXPECT_EQ(q.count("NetWeight"), c.net ? 1u : 0u);
    if (c.net) {
      EXPECT_NEAR(q.at("NetWeight"), *c.net, 1e-6);
    }
  }
  // The project says the weights are in kilograms.
  std::size_t kilograms = 0;
  for (const ifc::Entity& u : r.file->by_type("IfcSIUnit"))
    if (u.get("UnitType").as_text() == "MASSUNIT") {
      ++kilograms;
      EXPECT_EQ(u.get("Prefix").as_text(), "KILO");
      EXPECT_EQ(u.get("Name").as_text(), "GRAM");
    }
  EXPECT_EQ(kilograms, 1u);
}

// Quantities worked out by hand for the bodies whose measure is not the plain swept solid's.
TEST(Quantities, OfSideViewBeamsAndArcCantileversMatchTheirBodies) {
  const Model model = readModel(R"({"standardFloors": [{"id": 1, "record": {"height": 3000},
      "slabThickness": 150,
      "beams": [
        {"id": 1, "joint1": "A", "joint2": "B", "x1": 0, "y1": 0, "x2": 2100, "y2": 0,
         "sectionString": "21,300,600,400", "sectionType": 21, "materialCode": 1},
        {"id": 2, "joint1": "C", "joint2": "D", "x1": 0, "y1": 3000, "x2": 2100, "y2": 3000,
         "sectionString": "23,300,600,400,20,20", "sectionType": 23, "materialCode": 5},
        {"id": 3, "joint1": "E", "joint2": "F", "x1": 0, "y1": 6000, "x2": 2100, "y2": 6000,
         "sectionString": "30,300,600,200,400", "sectionType": 30, "materialCode": 1}],
      "cantiSlabs": [{"id": 1, "side": 1, "width": 1000, "thicknessCode": 150, "x1": 5000,
                      "y1": 0, "x2": 0, "y2": 5000, "grid": "G", "arcFlag": -1}]}],
      "storeys": [{"standardFloor": 1}]})");
  const ExportResult r = fixedExport(model);
  ASSERT_TRUE(r.storeys[0].failures.empty()) << r.storeys[0].failures[0].message;
  const double ring = std::numbers::pi / 4 * (36.0 - 25.0);  // m2: a quarter ring of 5 to 6 m
  struct Case {
    const char* element;
    std::map<std::string, double> expected;  // every quantity written, and only those
  };
  const Case cases[] = {
      // 2100 long, 300 wide, 600 to 400 deep: 0.315 m3; its section changes along it.
      {"Beam_1", {{"Length", 2100}, {"GrossVolume", 0.315}, {"GrossWeight", 787.5}}},
      // The same outside, hollowed 260 wide and 560 to 360 deep over its length:
      // 0.315 - 0.26 * 2.1 * 0.46 = 0.06384 m3.
      {"Beam_2",
       {{"Length", 2100},
        {"GrossVolume", 0.315},
        {"NetVolume", 0.06384},
        {"GrossWeight", 0.315 * 7850},
        {"NetWeight", 0.06384 * 7850}}},
      // Bounded by arcs of 5 and 6 m (a quarter turn) and two radial edges of 1 m.
      // Tapered from 300 x 600 to 200 x 400 along its 2100: 2.1 / 6 * (0.18 + 4 * 0.125 +
      // 0.08) = 0.266 m3, and no one cross-section.
      {"Beam_3", {{"Length", 2100}, {"GrossVolume", 0.266}, {"GrossWeight", 0.266 * 2500}}},
      {"CantiSlab_1",
       {{"Depth", 150},
        {"Perimeter", std::numbers::pi / 2 * 11000 + 2000},
        {"GrossArea", ring},
        {"NetArea", ring},
        {"GrossVolume", ring * 0.15},
        {"GrossWeight", ring * 0.15 * 2500}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    const auto q = quantitiesOf(*r.file, c.element);
    ASSERT_EQ(q.size(), c.expected.size());
    for (const auto& [name, value] : c.expected) {
      ASSERT_TRUE(q.count(name)) << name;
      EXPECT_NEAR(q.at(name), value, 1e-9 * std::max(1.0, value) + 1e-9) << name;
    }
  }
}

// A wall and a slab less their openings: side area and plan area, perimeter and volumes.
TEST(Quantities, OfOpenedWallsAndSlabsAreLessTheirOpenings) {
  const Model model = readModel(R"({"standardFloors": [{"id": 1, "record": [1, 3000],
      "slabThickness": 120,
      "walls": [[0, 1, 0, 0, 1, 2, 0, 0, 6000, 0, 200, 1, 1, 0, 0, 0, 0, 0, 0]],
      "wallHoles": {"1": [[0, 900, 1000, 2100]]},
      "slabs": [{"record": [0, "0,6000,6000,0,", "0,0,4000,4000,", "0,0,0,0,", 120, 0, 1],
                 "holes": [[1, 0, 0, 0, 0, 1, "1,1000,600", 0, 2000, 1000]]}]}],
      "storeys": [{"standardFloor": 1}]})");
  const ExportResult r = fixedExport(model);
  ASSERT_TRUE(r.storeys[0].failures.empty()) << r.storeys[0].failures[0].message;
  const QuantityCase cases[] = {
      // 6 m by 3 m of side less a door of 1 by 2.1 m, 200 thick.
      {"Wall_1",
       {{"Length", 6000},
        {"Height", 3000},
        {"GrossSideArea", 18},
        {"NetSideArea", 15.9},
        {"GrossVolume", 3.6},
        {"NetVolume", 3.18}}},
      // 6 by 4 m less a hole of 1 by 0.6 m, 120 thick.
      {"Slab_1",
       {{"Depth", 120},
        {"Perimeter", 20000},
        {"GrossArea", 24},
        {"NetArea", 23.4},
        {"GrossVolume", 2.88},
        {"NetVolume", 2.808}}},
  };
  expectQuantities(*r.file, cases);
}

// Openings outside their host, reaching out of it or overlapping one another: a hole wholly
// outside is left out, the net quantities take out only what lies within the host and an
// overlap once, and each case says so naming the host and the hole. The wall is 6 by 3 m of
// side and 200 thick (18 m2, 3.6 m3), the slab 6 by 4 m and 120 thick (24 m2, 2.88 m3).
TEST(Quantities, OfOpeningsOutsideOrOverlappingTakeOutOnlyWhatIsRemoved) {
  struct Case {
    const char* what;
    const char* wallHoles;        // [placement, bottom, width, height], ...
    const char* slabHoles;        // [id, .., eccX, eccY, rotation, .., section, .., x0, y0], ...
    double netSideArea, netArea;  // m2; the volumes follow from the thicknesses
    std::size_t openings;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"within",
       "[1, 0, 1000, 2000]",
       R"([5, 0, 0, 0, 0, 1, "1,1000,600", 0, 2000, 1000])",
       16,
       23.4,
       2,
       {}},
      {"wholly outside",
       "[8000, 0, 1000, 2000]",
       R"([5, 0, 0, 0, 0, 1, "1,1000,600", 0, 7000, 1000])",
       18,
       24,
       0,
       {"wall 1 hole 1 lies wholly outside wall 1 (from 8000.0 to 9000.0 along it, 0.0 to 2000.0 "
        "up): "
        "not cut",
        "slab 1 hole 5 lies wholly outside slab 1: not cut"}},
      // Half of each beyond the host's end: 0.5 by 2 m and 0.5 by 0.6 m within.
      {"partly outside",
       "[5500, 0, 1000, 2000]",
       R"([5, 0, 0, 0, 0, 1, "1,1000,600", 0, 5500, 1000])",
       17,
       23.7,
       2,
       {"wall 1 hole 1 reaches outside wall 1 (50.0% of it): cut as given, the wall's net "
        "quantities take out only the part within",
        "slab 1 hole 5 reaches outside slab 1 (50.0% of it)"}},
      // Larger than the host on every side: all of it is taken out, nothing more.
      {"larger than the host",
       "[0, -500, 7000, 4000]",
       R"([5, 0, -500, -500, 0, 1, "1,7000,5000", 0, 0, 0])",
       0,
       0,
       2,
       {"wall 1 hole 1 reaches outside wall 1", "slab 1 hole 5 reaches outside slab 1"}},
      // 1 by 2 m and 1 by 2 m sharing 0.5 by 1 m; 1 by 0.6 m twice, sharing 0.5 by 0.3 m.
      {"overlapping",
       "[1000, 0, 1000, 2000], [1500, 1000, 1000, 2000]",
       R"([5, 0, 0, 0, 0, 1, "1,1000,600", 0, 2000, 1000],
          [6, 0, 0, 0, 0, 1, "1,1000,600", 0, 2500, 1300])",
       14.5,
       22.95,
       4,
       {"wall 1 hole 2 overlaps wall 1 hole 1: the wall's net quantities take out the overlap once",
        "slab 1 hole 6 overlaps slab 1 hole 5: the slab's net quantities take out the overlap "
        "once"}},
      // The same hole twice takes out its area once; a third overlapping both, once more.
      {"repeated",
       "[1, 0, 1000, 2000], [1, 0, 1000, 2000], [500, 1000, 1000, 2000]",
       R"([5, 0, 0, 0, 0, 1, "1,1000,600", 0, 2000, 1000],
          [6, 0, 0, 0, 0, 1, "1,1000,600", 0, 2000, 1000])",
       18 - 2 - 1.5,
       23.4,
       5,
       {"wall 1 hole 2 overlaps wall 1 hole 1", "wall 1 hole 3 overlaps wall 1 hole 1",
        "slab 1 hole 6 overlaps slab 1 hole 5"}},
      // Turned 90 degrees about its reference point: 0.6 by 1 m to the left of it, half out.
      {"turned, partly outside",
       "[1, 0, 1000, 2000]",
       R"([5, 0, 0, 0, 90, 1, "1,1000,600", 0, 300, 1000])",
       16,
       23.7,
       2,
       {"slab 1 hole 5 reaches outside slab 1 (50.0% of it)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Model model = readModel(std::string(R"({"standardFloors": [{"id": 1, "record": [1, 3000],
      "slabThickness": 120,
      "walls": [[0, 1, 0, 0, 1, 2, 0, 0, 6000, 0, 200, 1, 1, 0, 0, 0, 0, 0, 0]],
      "wallHoles": {"1": [)") + c.wallHoles +
                                  R"(]},
      "slabs": [{"record": [0, "0,6000,6000,0,", "0,0,4000,4000,", "0,0,0,0,", 120, 0, 1],
                 "holes": [)" + c.slabHoles +
                                  R"(]}]}],
      "storeys": [{"standardFloor": 1}]})");
    const ExportResult r = fixedExport(model);
    ASSERT_TRUE(r.storeys[0].failures.empty()) << r.storeys[0].failures[0].message;
    EXPECT_EQ(r.file->by_type("IfcOpeningElement").size(), c.openings);
    const auto wall = quantitiesOf(*r.file, "Wall_1");
    const auto slab = quantitiesOf(*r.file, "Slab_1");
    ASSERT_TRUE(wall.count("NetSideArea") && wall.count("GrossVolume"));
    ASSERT_TRUE(slab.count("NetArea") && slab.count("GrossVolume"));
    // A host without openings gives no NetVolume: its GrossVolume is the net one.
    const auto net = [](const std::map<std::string, double>& q) {
      return q.count("NetVolume") ? q.at("NetVolume") : q.at("GrossVolume");
    };
    EXPECT_NEAR(wall.at("NetSideArea"), c.netSideArea, 1e-9);
    EXPECT_NEAR(net(wall), c.netSideArea * 0.2, 1e-9);
    EXPECT_NEAR(slab.at("NetArea"), c.netArea, 1e-9);
    EXPECT_NEAR(net(slab), c.netArea * 0.12, 1e-9);
    std::string said;
    for (const std::string& m : r.storeys[0].messages) said += m + "\n";
    for (const std::string& m : c.messages)
      EXPECT_NE(said.find(m), std::string::npos) << m << "\nin:\n" << said;
    if (c.messages.empty()) {
      EXPECT_EQ(said, "");
    }
  }
}

// Arcs measured along their centre line, and a straight cantilever's plan.
TEST(Quantities, OfArcMembersAndCantileversFollowTheirCentreLineAndPlan) {
  const Model model = readModel(R"({"standardFloors": [{"id": 1, "record": [1, 3000],
      "slabThickness": 120,
      "beams": [[0, 1, 0, "J1", "J2", 5000, 0, 0, 5000, "1,300,600", 6, 1, 0, 0, 0, 0, -1, 0, 0]],
      "walls": [[0, 1, 0, 0, 1, 2, 5000, 0, 0, 5000, 200, 1, 1, 0, 0, 0, 0, 0, -1, 0, 0]],
      "cantiSlabs": [[0, 1, 0, 0, 1, 0, 1500, 150, 0, 20000, 6000, 20000, "G1", 0, 0, 0, 0, 0]]}],
      "storeys": [{"standardFloor": 1}]})");
  const ExportResult r = fixedExport(model);
  ASSERT_TRUE(r.storeys[0].failures.empty()) << r.storeys[0].failures[0].message;
  const double quarter = std::numbers::pi / 2 * 5000;  // a quarter turn of radius 5 m
  const QuantityCase cases[] = {
      {"Beam_1",
       {{"Length", quarter}, {"CrossSectionArea", 0.18}, {"GrossVolume", 0.18 * quarter / 1000}}},
      {"Wall_1",
       {{"Length", quarter},
        {"Width", 200},
        {"Height", 3000},
        {"GrossSideArea", 3 * quarter / 1000},
        {"NetSideArea", 3 * quarter / 1000},
        {"GrossVolume", 0.6 * quarter / 1000}}},
      // 6 m along its edge, 1.5 m out, 150 thick.
      {"CantiSlab_1",
       {{"Depth", 150},
        {"Perimeter", 15000},
        {"GrossArea", 9},
        {"NetArea", 9},
        {"GrossVolume", 1.35}}},
  };
  expectQuantities(*r.file, cases);
}

TEST(Weights, AreLeftOutWithoutADensity) {
  Model model = fixtureModel("frame.json");
  model.materials = MaterialTable({{"1", {"C25/30", MaterialCategory::Concrete, std::nullopt}},
                                   {"6", {"C30/37", MaterialCategory::Concrete, std::nullopt}},
                                   {"101", {"S355", MaterialCategory::Steel, std::nullopt}}});
  const ExportResult r = fixedExport(model);
  const auto q = quantitiesOf(*r.file, "Wall_41");
  ASSERT_TRUE(q.count("GrossVolume"));
  EXPECT_EQ(q.count("GrossWeight"), 0u);
  EXPECT_EQ(q.count("NetWeight"), 0u);
}

}  // namespace
}  // namespace structifc::testing
