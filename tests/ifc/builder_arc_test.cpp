/*
 * Exercises CreateArcStructure, which turns a profile about an axis into an IfcBeam, IfcWall or
 * IfcSlab with its own placement and a revolved solid. The success tests build the inputs in a
 * file, call the builder and follow the returned element's attributes to its placement and body.
 * Several tests also note the file size just before the call: entities from that index on are the
 * builder's work, so the number serves to count them, to list them in order or to show that a
 * failed call added nothing.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "ifc/builders.hpp"
#include "ifc_test_support.hpp"

namespace structifc::testing {
namespace {

using Triple = std::array<double, 3>;
using Counts = std::map<std::string, int>;

// Both helpers add new entities to the fixture's file on every call. A test that counts what the
// builder creates must call them before it reads file.size(), or their entities would be counted
// too.
class ArcBuilderTest : public IfcFileTest {
 protected:
  ifc::Entity rectangle() {
    return file.create("IfcRectangleProfileDef", {"AREA", "1,300,600", nullptr, 300.0, 600.0});
  }
  /// The revolution axis of an arc of radius r whose centre lies at -r along the profile's
  /// x axis, turning about the profile's y axis.
  ifc::Entity axis(double r) {
    const ifc::Entity location = file.create("IfcCartesianPoint", {Triple{-r, 0.0, 0.0}});
    const ifc::Entity direction = file.create("IfcDirection", {Triple{0.0, 1.0, 0.0}});
    return file.create("IfcAxis1Placement", {location, direction});
  }
};

TEST_F(ArcBuilderTest, EachElementWordMakesItsEntity) {
  const std::pair<const char*, const char*> words[] = {
      {"Beam", "IfcBeam"}, {"Wall", "IfcWall"}, {"Slab", "IfcSlab"}};
  for (const auto& [word, type] : words) {
    SCOPED_TRACE(word);
    // The profile and axis are created afresh in each pass, so no two elements share them, and the
    // closing expectValid() checks all three elements in one file.
    const ifc::Entity e =
        CreateArcStructure(file, word, std::string(word) + "_1", rectangle(), axis(5000), 90.0,
                           Triple{0, 0, 0}, Triple{0, 0, 1}, Triple{1, 0, 0});
    EXPECT_EQ(e.type(), type);
    EXPECT_EQ(e.get("Name").as_text(), std::string(word) + "_1");
  }
  expectValid();
}

TEST_F(ArcBuilderTest, RevolvesTheProfileByTheAngleInDegreesFromTheSharedPlacement) {
  const ifc::Entity profile = rectangle();
  const ifc::Entity revolution = axis(5000);
  // Keeps the handle from before the call, so that the Position check below shows the solid sits
  // on that same entity and not on an equal copy.
  const ifc::Entity placementBefore = file.config().placement;
  const std::size_t before = file.size();

  const ifc::Entity beam =
      CreateArcStructure(file, "Beam", "Beam_3", profile, revolution, 45.0, Triple{5000, 0, 3000},
                         Triple{0, 1, 0}, Triple{-1, 0, 0});

  // The directions are always new, even for an axis.
  EXPECT_EQ(createdSince(file, before), (Counts{{"IfcBeam", 1},
                                                {"IfcCartesianPoint", 1},
                                                {"IfcDirection", 2},
                                                {"IfcAxis2Placement3D", 1},
                                                {"IfcLocalPlacement", 1},
                                                {"IfcRevolvedAreaSolid", 1},
                                                {"IfcShapeRepresentation", 1},
                                                {"IfcProductDefinitionShape", 1}}));
  const ifc::Entity placement = axisPlacementOf(beam);
  const ifc::Config& c = file.config();
  // The direction given equals the config's Y axis, so comparing entities, not values, is what
  // proves that nothing was shared. The zero tolerances below then require the components to be
  // stored unchanged.
  EXPECT_NE(placement.get("Axis").as_entity(), c.directionY);
  EXPECT_VEC_NEAR(directionOf(placement.get("Axis").as_entity()), Vector(0, 1, 0), 0.0);
  EXPECT_VEC_NEAR(directionOf(placement.get("RefDirection").as_entity()), Vector(-1, 0, 0), 0.0);
  EXPECT_TRUE(beam.get("ObjectPlacement").as_entity().get("PlacementRelTo").is_unset());
  EXPECT_VEC_NEAR(elementFrame(beam).origin, Vector(5000, 0, 3000), 0.0);

  const ifc::Entity solid = bodyItem(beam);
  ASSERT_EQ(solid.type(), "IfcRevolvedAreaSolid");
  EXPECT_EQ(solid.get("SweptArea").as_entity(), profile);
  EXPECT_EQ(solid.get("Axis").as_entity(), revolution);
  EXPECT_DOUBLE_EQ(solid.get("Angle").as_real(), 45.0);
  EXPECT_EQ(solid.get("Position").as_entity(), placementBefore);
  // The shared placement is read, never re-written.
  EXPECT_EQ(c.placement.get("Axis").as_entity(), c.directionZ);
  EXPECT_EQ(c.placement.get("RefDirection").as_entity(), c.directionX);

  const ifc::Entity rep = bodyRepresentation(beam);
  EXPECT_EQ(rep.get("RepresentationIdentifier").as_text(), "Body");
  EXPECT_EQ(rep.get("RepresentationType").as_text(), "SweptSolid");
  EXPECT_EQ(rep.get("ContextOfItems").as_entity(), project.context);
  EXPECT_EQ(beam.get("OwnerHistory").as_entity(), project.ownerHistory);
  expectValid();
}

TEST_F(ArcBuilderTest, WritesTheCallersVectorsAsTheyAreAndLeavesThemAlone) {
  // Neither direction has unit length: normalising would turn (0, 0, 5) into (0, 0, 1) and (3, 4,
  // 0) into (0.6, 0.8, 0). The checks look for the original numbers both in the caller's vectors
  // and in the file. The straight builder differs here, as it normalises a Vector argument in
  // place.
  Vector position(100, 200, 300);
  Vector direction(0, 0, 5);
  Vector refDirection(3, 4, 0);
  const ifc::Entity wall = CreateArcStructure(file, "Wall", "Wall_2", rectangle(), axis(4000),
                                              180.0, position, direction, refDirection);
  EXPECT_EQ(direction, Vector(0, 0, 5));
  EXPECT_EQ(refDirection, Vector(3, 4, 0));
  const ifc::Entity placement = axisPlacementOf(wall);
  EXPECT_VEC_NEAR(directionOf(placement.get("Axis").as_entity()), Vector(0, 0, 5), 0.0);
  EXPECT_VEC_NEAR(directionOf(placement.get("RefDirection").as_entity()), Vector(3, 4, 0), 0.0);
  expectValid();
}

TEST_F(ArcBuilderTest, CreatesItsEntitiesInOrder) {
  const ifc::Entity profile = rectangle();
  const ifc::Entity revolution = axis(5000);
  const std::size_t before = file.size();
  CreateArcStructure(file, "Slab", "Slab_1", profile, revolution, 30.0, Triple{0, 0, 0},
                     Triple{0, 0, 1}, Triple{1, 0, 0});
  std::vector<std::string> types;
  // Indices follow creation order, so walking from the old size to the new one lists the builder's
  // entities as they were made. The element comes first, and its axis placement comes before the
  // two directions that placement refers to.
  for (std::size_t i = before; i < file.size(); ++i) types.emplace_back(file.at(i).type());
  EXPECT_EQ(types, (std::vector<std::string>{"IfcSlab", "IfcCartesianPoint", "IfcAxis2Placement3D",
                                             "IfcDirection", "IfcDirection", "IfcLocalPlacement",
                                             "IfcRevolvedAreaSolid", "IfcShapeRepresentation",
                                             "IfcProductDefinitionShape"}));
}

struct FailureCase {
  const char* name;
  const char* word;
  Triple direction, refDirection;
  // True passes an empty entity handle in place of the revolution axis.
  bool noAxis;
  const char* message;
};

// Apart from the unknown word, the messages quote the element name X_1, which the test passes in.
// The parallel case uses opposite directions of different length, (0, 0, 1) and (0, 0, -3), so
// neither sign nor length may hide that they span no plane.
const FailureCase kFailures[] = {
    {"unknown word",
     "Column",
     {0, 0, 1},
     {1, 0, 0},
     false,
     "CreateArcStructure: unknown element word \"Column\" (Beam, Wall or Slab)"},
    {"no axis",
     "Beam",
     {0, 0, 1},
     {1, 0, 0},
     true,
     "CreateArcStructure \"X_1\": the revolution axis must be an IfcAxis1Placement"},
    {"zero refDirection",
     "Beam",
     {0, 0, 1},
     {0, 0, 0},
     false,
     "CreateArcStructure \"X_1\": refDirection (0.0, 0.0, 0.0) is the zero vector"},
    {"parallel directions",
     "Wall",
     {0, 0, 1},
     {0, 0, -3},
     false,
     "CreateArcStructure \"X_1\": direction (0.0, 0.0, 1.0) and refDirection (0.0, 0.0, -3.0) "
     "are parallel: they give no x axis"},
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from the fixture.
class ArcFailureTest : public ArcBuilderTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ArcFailureTest, FailsBeforeCreatingAnything) {
  const FailureCase& c = GetParam();
  const ifc::Entity profile = rectangle();
  const ifc::Entity revolution = c.noAxis ? ifc::Entity() : axis(5000);
  const std::size_t before = file.size();
  try {
    CreateArcStructure(file, c.word, "X_1", profile, revolution, 90.0, Triple{0, 0, 0}, c.direction,
                       c.refDirection);
    // FAIL() returns from the test, so when no error is thrown the size check below is not
    // reached.
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), c.message);
  }
  EXPECT_EQ(file.size(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArcFailureTest, ::testing::ValuesIn(kFailures), ByCaseName());

TEST(ArcBuilderFrame, AFileWithoutAnOwnerHistoryFailsBeforeCreatingAnything) {
  // A bare file is used because the fixture's file already holds an owner history. This one has a
  // context and the config entities, which leaves the owner history as the missing frame entity.
  // Only the exception type is checked here, not its text.
  ifc::File file;
  file.create("IfcGeometricRepresentationContext");
  ifc::add_config(file);
  const ifc::Entity profile =
      file.create("IfcRectangleProfileDef", {"AREA", nullptr, nullptr, 1.0, 1.0});
  const std::size_t before = file.size();
  EXPECT_THROW(CreateArcStructure(file, "Beam", "Beam_1", profile, ifc::Entity(), 90.0,
                                  Triple{0, 0, 0}, Triple{0, 0, 1}, Triple{1, 0, 0}),
               IndexError);
  EXPECT_EQ(file.size(), before);
}

}  // namespace
}  // namespace structifc::testing
