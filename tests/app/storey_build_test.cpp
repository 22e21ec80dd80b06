// The export of the test frame: storeys stacked, elements on their storey, contained,
// openings voiding their hosts, materials shared, failing members rolled back.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "export/exporter.hpp"
#include "export_fixture.hpp"
#include "ifc/validate.hpp"
#include "ifc_test_support.hpp"
#include "sections/sect.hpp"

namespace structifc::testing {
namespace {

std::string nameOf(ifc::Entity e) {
  return e.get("Name").as_text();
}

class FrameExport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    model_ = new Model(fixtureModel("frame.json"));
    result_ = new ExportResult(fixedExport(*model_));
  }
  static void TearDownTestSuite() {
    delete result_;
    delete model_;
  }
  static const ExportResult& result() { return *result_; }
  static ifc::File& file() { return *result_->file; }

  // The element of storey `s` named `name` (a whole element, an assembly or a part).
  static ifc::Entity element(std::size_t s, const std::string& name) {
    for (const BuiltElement& e : result().storeys.at(s).elements)
      if (e.role != ElementRole::Opening && nameOf(e.entity) == name) return e.entity;
    ADD_FAILURE() << "no " << name << " on storey " << s;
    return {};
  }

  static Model* model_;
  static ExportResult* result_;
};
Model* FrameExport::model_ = nullptr;
ExportResult* FrameExport::result_ = nullptr;

TEST_F(FrameExport, BuildsEveryMemberOfEveryStoreyIntoAValidFile) {
  ASSERT_EQ(result().storeys.size(), 6u);
  for (const StoreyResult& s : result().storeys) {
    EXPECT_TRUE(s.failures.empty()) << s.failures.front().message;
    EXPECT_EQ(s.members, model_->standardFloors[0].memberCount());
  }
  const std::vector<std::string> problems = ifc::validate(file());
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(FrameExport, StoreysStackAndCarryTheirElevation) {
  const std::vector<ifc::Entity> storeys = file().by_type("IfcBuildingStorey");
  ASSERT_EQ(storeys.size(), 6u);
  // F2 to F5 sit on the storey below (3000 high); F6 gives its own elevation.
  const double elevations[] = {0, 3000, 6000, 9000, 12000, 20000};
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(nameOf(storeys[i]), "F" + std::to_string(i + 1));
    EXPECT_DOUBLE_EQ(storeys[i].get("Elevation").as_real(), elevations[i]);
    expectNear(elementFrame(storeys[i]).origin, Vector(0, 0, elevations[i]));
  }
}

TEST_F(FrameExport, AnElementOfStoreyFiveLiesAtThatStoreysElevation) {
  // Every element of storey 5 is the element of storey 1 lifted by 12000, placed through
  // the storey's placement.
  const ifc::Entity storey5 = file().by_type("IfcBuildingStorey")[4];
  for (const char* name : {"Beam_2", "SubBeam_21", "Column_11", "Column_12_2", "Brace_31",
                           "Wall_41", "Slab_51", "CantiSlab_61"}) {
    SCOPED_TRACE(name);
    const Frame f1 = elementFrame(element(0, name));
    const Frame f5 = elementFrame(element(4, name));
    expectNear(f5.origin, f1.origin + Vector(0, 0, 12000), 1e-6);
    expectNear(f5.z, f1.z);
    expectNear(f5.x, f1.x);
  }
  const ifc::Entity beam = element(4, "Beam_2");
  EXPECT_EQ(beam.get("ObjectPlacement").as_entity().get("PlacementRelTo").as_entity(),
            storey5.get("ObjectPlacement").as_entity());
  // The beam's top lies at the storey top: 12000 + 3000.
  EXPECT_NEAR(elementFrame(beam).origin.z, 15000 - 300, 1e-6);
}

TEST_F(FrameExport, AssemblyPartsArePlacedInTheirAssemblyAtTheirOwnWorldPosition) {
  const ifc::Entity assembly = element(2, "Column_12");
  const ifc::Entity local = assembly.get("ObjectPlacement").as_entity();
  EXPECT_EQ(local.get("PlacementRelTo").as_entity(),
            file().by_type("IfcBuildingStorey")[2].get("ObjectPlacement").as_entity());
  for (const char* part : {"Column_12_1", "Column_12_2"}) {
    SCOPED_TRACE(part);
    const ifc::Entity p = element(2, part);
    EXPECT_EQ(p.get("ObjectPlacement").as_entity().get("PlacementRelTo").as_entity(), local);
    // The column stands at (6000, 0) on the storey's floor.
    expectNear(elementFrame(p).origin, Vector(6000, 0, 6000), 1e-6);
  }
}

TEST_F(FrameExport, EachStoreyContainsItsElementsAndAssembliesButNoPartsOrOpenings) {
  const std::vector<ifc::Entity> storeys = file().by_type("IfcBuildingStorey");
  const std::vector<ifc::Entity> rels = file().by_type("IfcRelContainedInSpatialStructure");
  ASSERT_EQ(rels.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rels[i].get("RelatingStructure").as_entity(), storeys[i]);
    std::multiset<std::string> contained;
    for (const ifc::Entity e : rels[i].get("RelatedElements").as_entities())
      contained.insert(nameOf(e));
    const std::multiset<std::string> expected{
        "Beam_1",    "Beam_2",    "Beam_3",   "Beam_4",  "SubBeam_21", "Column_11",   "Column_12",
        "Column_13", "Column_14", "Brace_31", "Wall_41", "Slab_51",    "CantiSlab_61"};
    EXPECT_EQ(contained, expected);
  }
}

TEST_F(FrameExport, EveryOpeningVoidsItsHostOnce) {
  std::map<std::string, int> voidedHosts;
  std::set<std::uint32_t> openings;
  for (const ifc::Entity rel : file().by_type("IfcRelVoidsElement")) {
    ++voidedHosts[nameOf(rel.get("RelatingBuildingElement").as_entity())];
    EXPECT_TRUE(openings.insert(rel.get("RelatedOpeningElement").as_entity().id()).second);
  }
  EXPECT_EQ(openings.size(), file().by_type("IfcOpeningElement").size());
  // Two wall holes and one slab hole per storey.
  EXPECT_EQ(voidedHosts, (std::map<std::string, int>{{"Wall_41", 12}, {"Slab_51", 6}}));
  for (const BuiltElement& e : result().storeys[3].elements)
    if (e.role == ElementRole::Opening) {
      EXPECT_EQ(e.entity.get("ObjectPlacement").as_entity().get("PlacementRelTo").as_entity(),
                file().by_type("IfcBuildingStorey")[3].get("ObjectPlacement").as_entity());
    }
}

TEST_F(FrameExport, OneMaterialPerKindHoldsAllItsElements) {
  const std::vector<ifc::Entity> materials = file().by_type("IfcMaterial");
  ASSERT_EQ(materials.size(), 2u);
  std::map<std::string, std::multiset<std::string>> byMaterial;
  for (const ifc::Entity rel : file().by_type("IfcRelAssociatesMaterial")) {
    auto& names = byMaterial[nameOf(materialOf(rel.get("RelatingMaterial").as_entity()))];
    // Types hold the sets their occurrences use, analytical members share their elements'
    // material: the elements are what counts here.
    for (const ifc::Entity e : rel.get("RelatedObjects").as_entities())
      if (e.is_a("IfcElement")) names.insert(nameOf(e));
  }
  ASSERT_EQ(byMaterial.size(), 2u);
  const std::vector<std::string> steelParts(6, "Column_12_2");
  EXPECT_EQ(byMaterial["Steel"], std::multiset<std::string>(steelParts.begin(), steelParts.end()));
  const auto& concrete = byMaterial["Concrete"];
  // 13 elements per storey are of concrete, the assembly's concrete part among them.
  EXPECT_EQ(concrete.size(), 6u * 13);
  EXPECT_EQ(concrete.count("Column_12_1"), 6u);
  EXPECT_EQ(concrete.count("Column_12"), 0u);
  EXPECT_EQ(concrete.count("Wall_Hole") + concrete.count("Slab_Hole"), 0u);
}

TEST_F(FrameExport, TheElementListTracesEachElementToItsRecord) {
  const StoreyResult& s = result().storeys[1];
  std::map<std::string, const BuiltElement*> byName;
  for (const BuiltElement& e : s.elements) byName[nameOf(e.entity)] = &e;
  const BuiltElement& part = *byName.at("Column_12_2");
  EXPECT_EQ(part.kind, MemberKind::Column);
  EXPECT_EQ(part.role, ElementRole::Part);
  EXPECT_EQ(part.host, element(1, "Column_12"));
  ASSERT_NE(part.materialEntry, nullptr);
  EXPECT_EQ(part.materialEntry->name, "Steel");
  EXPECT_EQ(part.record, &model_->standardFloors[0].columns[1]);
  EXPECT_EQ(part.section, Value("101,600,600,300,300,12,20"));
  EXPECT_EQ(part.storey, 1u);
  EXPECT_EQ(part.floorId, Value(1));
  const BuiltElement& wall = *byName.at("Wall_41");
  EXPECT_EQ(wall.section, Value(200));
  EXPECT_EQ(byName.at("Slab_51")->section, Value(120));
  EXPECT_EQ(byName.at("Beam_1")->material, Value(6));
}

// ---------------------------------------------------------------- failing members

TEST(FailingMember, IsRolledBackWithoutATraceAndRecorded) {
  const Model good = fixtureModel("frame.json");
  const Model bad = withBadBeam(good);
  const ExportResult a = fixedExport(good);
  const ExportResult b = fixedExport(bad);
  ASSERT_EQ(b.failureCount(), 6u);
  const MemberFailure& f = b.storeys[2].failures.at(0);
  EXPECT_EQ(f.storeyName, "F3");
  EXPECT_EQ(f.kind, MemberKind::Beam);
  EXPECT_EQ(f.id, "99");
  EXPECT_NE(f.message.find("99"), std::string::npos) << f.message;
  // Not one entity of the failed calls is left: the files are the same, byte for byte.
  EXPECT_EQ(b.file->size(), a.file->size());
  EXPECT_EQ(b.file->to_string(), a.file->to_string());
  EXPECT_FALSE(b.stopped);
}

// A member whose entities break a rule of the schema is caught as it is built: it alone is
// missing, named with the rule, and the file stays valid.
TEST(FailingMember, OneWhoseEntitiesBreakARuleFailsAloneAndTheFileValidates) {
  const Model good = fixtureModel("frame.json");
  // Every section of the catalogue keeps to its rules within the dimensions' ranges: a
  // profile of the caller's own makes a hollow circle whose wall is as thick as its radius.
  Sect::registerProfile(
      777, [](ifc::File& f, const std::vector<std::string>&, const std::string& name) {
        return std::vector<ifc::Entity>{
            f.create("IfcCircleHollowProfileDef", {"AREA", name, nullptr, 300.0, 300.0})};
      });
  Model bad = good;
  bad.standardFloors[0].columns[0][7] = "777,600";
  bad.standardFloors[0].columns[0][10] = 777;
  const ExportResult a = fixedExport(good);
  const ExportResult b = fixedExport(bad);
  ASSERT_EQ(b.failureCount(), b.storeys.size());
  for (const StoreyResult& s : b.storeys) {
    ASSERT_EQ(s.failures.size(), 1u);
    EXPECT_EQ(s.failures[0].kind, MemberKind::Column);
    EXPECT_EQ(s.failures[0].id, "11");
    EXPECT_NE(s.failures[0].message.find("IfcCircleHollowProfileDef: WR1"), std::string::npos)
        << s.failures[0].message;
  }
  EXPECT_EQ(b.file->by_type("IfcColumn").size() + b.storeys.size(),
            a.file->by_type("IfcColumn").size());
  EXPECT_TRUE(ifc::validate(*b.file).empty());
}

TEST(FailingMember, StopsTheExportWhenAskedTo) {
  const Model m = withBadBeam(fixtureModel("frame.json"));
  const ExportResult r = fixedExport(m, true);
  EXPECT_TRUE(r.stopped);
  ASSERT_EQ(r.storeys.size(), 1u);
  EXPECT_EQ(r.storeys[0].failures.size(), 1u);
  // The storey stopped at the failing beam, the third of its members.
  EXPECT_EQ(r.storeys[0].members, 3u);
}

TEST(FailingMember, HolesOfAWallThatFailedAreSkipped) {
  Model m = fixtureModel("frame.json");
  m.storeys.resize(1);
  m.standardFloors[0].walls[0][10] = "thick";  // a thickness that is not a number
  const ExportResult r = fixedExport(m);
  ASSERT_EQ(r.storeys[0].failures.size(), 1u);
  EXPECT_EQ(r.storeys[0].failures[0].kind, MemberKind::Wall);
  ASSERT_EQ(r.storeys[0].skipped.size(), 1u);
  EXPECT_EQ(r.storeys[0].skipped[0].kind, MemberKind::WallHoles);
  EXPECT_EQ(r.storeys[0].skipped[0].reason, SkipReason::WallNotBuilt);
  EXPECT_EQ(r.file->by_type("IfcRelVoidsElement").size(), 1u);  // the slab's hole
  EXPECT_TRUE(ifc::validate(*r.file).empty());
}

TEST(FailingMember, APanelWhoseOutlineCannotBeReadFailsAloneWithItsHolesSkipped) {
  Model m = fixtureModel("frame.json");
  m.storeys.resize(1);
  m.standardFloors[0].slabs[0].record[1] = "0,x,6000,0,";
  const ExportResult r = fixedExport(m);
  ASSERT_EQ(r.storeys[0].failures.size(), 1u);
  EXPECT_EQ(r.storeys[0].failures[0].kind, MemberKind::Slab);
  EXPECT_EQ(r.storeys[0].failures[0].id, "51");
  ASSERT_EQ(r.storeys[0].skipped.size(), 1u);
  EXPECT_EQ(r.storeys[0].skipped[0].reason, SkipReason::SlabNotBuilt);
  EXPECT_EQ(r.file->by_type("IfcSlab").size(), 1u);  // the cantilever slab
  EXPECT_TRUE(ifc::validate(*r.file).empty());
}

// ---------------------------------------------------------------- slab pieces

TEST(WarpedPanel, EachHoleVoidsTheTriangleHoldingItsCentre) {
  const Model m = fixtureModel("warped_panel.json");
  const ExportResult r = fixedExport(m);
  ASSERT_EQ(r.failureCount(), 0u);
  std::map<std::string, std::string> hostOfHole;  // by the opening's plan centre x
  for (const BuiltElement& e : r.storeys[0].elements)
    if (e.role == ElementRole::Opening)
      hostOfHole[text((*e.record)[0])] = e.host.get("Name").as_text();
  // Hole 1 lies above the diagonal (0,0)-(6000,6000), hole 2 below it.
  EXPECT_EQ(hostOfHole,
            (std::map<std::string, std::string>{{"1", "Slab_52_2"}, {"2", "Slab_52_1"}}));
  EXPECT_TRUE(ifc::validate(*r.file).empty());
}

TEST(SkippedMembers, AreRecordedWithTheirReason) {
  Model m = fixtureModel("frame.json");
  m.storeys.resize(1);
  auto& f = m.standardFloors[0];
  f.beams[0][10] = 10;             // material code 10: not exported
  f.beams[1][9] = "9999,300,600";  // an undefined section type
  f.beams[1][11] = 9999;
  f.braces[0][13] = f.braces[0][11];  // a brace whose ends coincide
  f.braces[0][14] = f.braces[0][12];
  f.braces[0][9] = 0;
  const ExportResult r = fixedExport(m);
  std::map<std::string, std::pair<SkipReason, std::string>> reasons;
  for (const SkippedMember& s : r.storeys[0].skipped)
    reasons[std::string(memberKindName(s.kind)) + " " + s.id] = {s.reason, s.message};
  EXPECT_EQ(reasons, (std::map<std::string, std::pair<SkipReason, std::string>>{
                         {"beam 1", {SkipReason::SkippedMaterial, ""}},
                         {"beam 2", {SkipReason::UndefinedSection, "Beam_2, 截面类型9999未定义"}},
                         {"brace 31", {SkipReason::EndsCoincide, ""}}}));
  ASSERT_EQ(r.storeys[0].messages.size(), 1u);
  EXPECT_EQ(r.storeys[0].messages[0], "F1: Beam_2, 截面类型9999未定义");
}

}  // namespace
}  // namespace structifc::testing

namespace structifc::testing {
namespace {

// Where the slab named `name` is placed in its storey (the level a panel is put at).
std::vector<double> placedAt(const ifc::File& file, const std::string& name) {
  for (const ifc::Entity& e : file.by_type("IfcSlab"))
    if (e.get("Name").as_text() == name)
      return e.get("ObjectPlacement")
          .as_entity()
          .get("RelativePlacement")
          .as_entity()
          .get("Location")
          .as_entity()
          .get("Coordinates")
          .as_reals();
  return {};
}

// Beams set 300 low under both edges of a panel whose outline pieces lie on the grid's level
// (its own vertex levels differ): the panel sits on the beams at the same level whether they
// end at its corners or run 3 m past them (it used to float 300 above them).
TEST(SlabPanels, SitOnBeamsRunningPastTheirCornersAsOnBeamsEndingAtThem) {
  const auto withCords = [](std::string text) {
    const std::string cords = R"([[[0, 0, 0], [6000, 0, 0]], [[6000, 0, 0], [6000, 6000, 0]],
        [[6000, 6000, 0], [0, 6000, 0]], [[0, 6000, 0], [0, 0, 0]]])";
    return text.replace(text.find("CORDS"), 5, cords);
  };
  const auto model = [&](int past) {
    const std::string a = std::to_string(-past), b = std::to_string(6000 + past);
    return readModel(
        withCords(R"({"standardFloors": [{"id": 1, "record": [1, 3000], "slabThickness": 120,
      "beams": [[0, 1, 0, "A", "B", )" +
                  a + ", 0, " + b + R"(, 0, "1,300,600", 6, 1, -300, -300, 0, 0, 0],
                [0, 2, 0, "C", "D", )" +
                  a + ", 6000, " + b + R"(, 6000, "1,300,600", 6, 1, -300, -300, 0, 0, 0]],
      "slabs": [{"record": [0, "0,6000,6000,0,", "0,0,6000,6000,", "0,0,-300,-300,", 120, 0, 1], "cords": CORDS}]}],
      "storeys": [{"standardFloor": 1}]})"));
  };
  const ExportResult atCorners = fixedExport(model(0));
  const ExportResult past = fixedExport(model(3000));
  const std::vector<double> level = placedAt(*atCorners.file, "Slab_1");
  ASSERT_EQ(level.size(), 3u);
  EXPECT_EQ(placedAt(*past.file, "Slab_1"), level);
  // And that level is the beams' own, not the floor's: 300 below where it is without beams.
  const ExportResult alone = fixedExport(readModel(withCords(R"({"standardFloors": [{"id": 1,
      "record": [1, 3000], "slabThickness": 120,
      "slabs": [{"record": [0, "0,6000,6000,0,", "0,0,6000,6000,", "0,0,-300,-300,", 120, 0, 1], "cords": CORDS}]}],
      "storeys": [{"standardFloor": 1}]})")));
  const std::vector<double> floorLevel = placedAt(*alone.file, "Slab_1");
  ASSERT_EQ(floorLevel.size(), 3u);
  EXPECT_NEAR(level[2], floorLevel[2] - 300, 1e-9);
}

}  // namespace
}  // namespace structifc::testing
