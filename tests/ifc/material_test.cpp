// AddMaterial, CreateAssembly, add_config and setupProject: each leaves a valid file.

#include "ifc/material.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.hpp"
#include "ifc/guid.hpp"
#include "ifc/project_setup.hpp"
#include "ifc/validate.hpp"
#include "ifc_test_support.hpp"

namespace structifc {
namespace {

using testing::IfcFileTest;

// The list sets just the leading attributes GlobalId, OwnerHistory and Name; the others are left
// out. The owner history is looked up in the file, so the project frame must exist before this is
// called.
ifc::Entity element(ifc::File& f, const char* type, const char* name) {
  const ifc::Entity history = f.first("IfcOwnerHistory");
  return f.create(type, {create_guid(), history, name});
}

class Materials : public IfcFileTest {};

// The third argument is an integer, a string and an empty Value in turn, and the name is
// "Concrete" each time. The column is passed twice and still gets a second material and relation,
// hence three of both.
TEST_F(Materials, AddMaterialCreatesANewConcreteMaterialAndItsRelationEveryCall) {
  const ifc::Entity beam = element(file, "IfcBeam", "Beam_1");
  const ifc::Entity column = element(file, "IfcColumn", "Column_2");
  AddMaterial(file, beam, 5);
  AddMaterial(file, column, "anything");
  AddMaterial(file, column, Value());
  const auto materials = file.by_type("IfcMaterial");
  const auto rels = file.by_type("IfcRelAssociatesMaterial");
  // Fatal checks, because the loop below indexes both lists up to 2. Pairing materials[i] with
  // rels[i] also relies on by_type listing instances in the order of the calls.
  ASSERT_EQ(materials.size(), 3u);
  ASSERT_EQ(rels.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(materials[i].get("Name").as_text(), "Concrete");
    EXPECT_TRUE(materials[i].get("Description").is_unset());
    EXPECT_EQ(rels[i].get("RelatingMaterial").as_entity(), materials[i]);
    EXPECT_EQ(rels[i].get("OwnerHistory").as_entity(), project.ownerHistory);
    EXPECT_TRUE(rels[i].get("Name").is_unset());
  }
  EXPECT_EQ(rels[0].get("RelatedObjects").as_entities(), std::vector<ifc::Entity>{beam});
  EXPECT_EQ(rels[1].get("RelatedObjects").as_entities(), std::vector<ifc::Entity>{column});
  EXPECT_NE(rels[0].get("GlobalId").as_text(), rels[1].get("GlobalId").as_text());
  expectValid();
}

TEST_F(Materials, CreateAssemblyGroupsTheElementsInTheirOrder) {
  const ifc::Entity steel = element(file, "IfcBeam", "Beam_9_1");
  const ifc::Entity concrete = element(file, "IfcBeam", "Beam_9_2");
  // Taken after both beams exist, so the map below counts what CreateAssembly alone adds. Taken
  // before them, it would also show two IfcBeam.
  const std::size_t before = file.size();
  const ifc::Entity assembly = CreateAssembly(file, "Beam_9", {steel, concrete});
  EXPECT_EQ(testing::createdSince(file, before),
            (std::map<std::string, int>{{"IfcElementAssembly", 1}, {"IfcRelAggregates", 1}}));
  EXPECT_EQ(assembly.get("Name").as_text(), "Beam_9");
  EXPECT_EQ(assembly.get("OwnerHistory").as_entity(), project.ownerHistory);
  for (const char* unset : {"Description", "ObjectType", "ObjectPlacement", "Representation", "Tag",
                            "AssemblyPlace", "PredefinedType"})
    EXPECT_TRUE(assembly.get(unset).is_unset()) << unset;
  const ifc::Entity rel = file.first("IfcRelAggregates");
  EXPECT_EQ(rel.get("Name").as_text(), "Assembly");
  EXPECT_TRUE(rel.get("Description").is_unset());
  EXPECT_EQ(rel.get("RelatingObject").as_entity(), assembly);
  // The vectors are compared in order: steel was passed first and must come first.
  EXPECT_EQ(rel.get("RelatedObjects").as_entities(), (std::vector<ifc::Entity>{steel, concrete}));
  expectValid();
}

// The same kind of error as the element builders raise for a file without its frame.
TEST(MaterialsWithoutOwnerHistory, FailBeforeCreatingAnything) {
  ifc::File f;
  // element() would look up the owner history that this file lacks, so the beam is created
  // directly with only its GlobalId.
  const ifc::Entity beam = f.create("IfcBeam", {create_guid()});
  EXPECT_THROW(AddMaterial(f, beam, 1), IndexError);
  EXPECT_THROW(CreateAssembly(f, "A", {beam}), IndexError);
  // The beam is still the only instance. Both functions must therefore find the owner history
  // before their first create; a material made ahead of that lookup would leave a size of 2.
  EXPECT_EQ(f.size(), 1u);
}

TEST(Config, AddConfigCreatesTheFourSharedEntities) {
  ifc::File f;
  ifc::add_config(f);
  const ifc::Config& c = f.config();
  EXPECT_EQ(c.directionX.get("DirectionRatios").as_reals(), (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(c.directionY.get("DirectionRatios").as_reals(), (std::vector<double>{0, 1, 0}));
  EXPECT_EQ(c.directionZ.get("DirectionRatios").as_reals(), (std::vector<double>{0, 0, 1}));
  EXPECT_EQ(c.placement.type(), "IfcAxis2Placement3D");
  // The placement refers to Z and X only. Its Y axis follows as their cross product, (0,0,1) x
  // (1,0,0) = (0,1,0), which agrees with directionY.
  EXPECT_EQ(c.placement.get("Axis").as_entity(), c.directionZ);
  EXPECT_EQ(c.placement.get("RefDirection").as_entity(), c.directionX);
  EXPECT_EQ(c.placement.get("Location").as_entity().get("Coordinates").as_reals(),
            (std::vector<double>{0, 0, 0}));
  EXPECT_TRUE(ifc::validate(f).empty());
}

TEST(ProjectSetup, MakesAValidFrameWithTheLengthUnit) {
  for (const char* unit : {"mm", "m"}) {
    SCOPED_TRACE(unit);
    ifc::File f;
    const ifc::ProjectEntities p = ifc::setupProject(
        f, {.projectName = "Tower A", .lengthUnit = unit, .creationDate = 1700000000});
    EXPECT_EQ(f.first("IfcOwnerHistory"), p.ownerHistory);
    EXPECT_EQ(f.first("IfcGeometricRepresentationContext"), p.context);
    EXPECT_EQ(p.bodyContext.get("ContextIdentifier").as_text(), "Body");
    EXPECT_EQ(p.bodyContext.get("ParentContext").as_entity(), p.context);
    EXPECT_EQ(p.project.get("Name").as_text(), "Tower A");
    EXPECT_EQ(p.ownerHistory.get("CreationDate").as_int(), 1700000000);
    // Index 0 relies on setupProject creating the length unit ahead of any other IfcSIUnit.
    const ifc::Entity length = f.by_type("IfcSIUnit")[0];
    EXPECT_EQ(length.get("UnitType").as_text(), "LENGTHUNIT");
    // The metre is the SI unit itself and takes no prefix, while millimetres need one. Both sides
    // are true for "m" and false for "mm".
    EXPECT_EQ(length.get("Prefix").is_unset(), std::string(unit) == "m");
    const ifc::Entity degree = f.first("IfcConversionBasedUnit");
    EXPECT_EQ(degree.get("Name").as_text(), "DEGREE");
    // The test never calls add_config, so setupProject has to fill the shared config itself.
    EXPECT_TRUE(f.config().placement);
    const auto problems = ifc::validate(f);
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    // It survives a round trip.
    EXPECT_EQ(ifc::File::read(f.to_string()).to_string(), f.to_string());
  }
  ifc::File f;
  EXPECT_THROW(ifc::setupProject(f, {.lengthUnit = "ft"}), ValueError);
}

}  // namespace
}  // namespace structifc
