/*
 * Checks the two solids that createBooleanSolids makes for a dropped region of a slab: the cut, a
 * pocket sunk from the top face, and the union_, an extension that hangs below the underside. The
 * tests turn one plan region into records, pass it with a slab thickness, then follow the returned
 * entities to their placement, outline and depth. Heights are in the slab's own frame, with the
 * underside at 0 and the top face at the thickness. Reference points, when given, move the plan
 * into that frame.
 */
#include "members/slabs/slab_solids.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "members/slabs/panel_records.hpp"
#include "support/ifc_test_support.hpp"

namespace structifc {
namespace {

using testing::expectNear;
using testing::foldRows;
using testing::IfcFileTest;
using testing::pointOf;
using testing::profilePoints;

// A 1000 x 2000 drop region at (2000, 1000) with every edge offset by 200.
const std::string kRegion =
    "2000,1000,3000,1000,3000,3000,2000,3000,"
    "2000,1000,3000,1000,200,3000,1000,3000,3000,200,"
    "3000,3000,2000,3000,200,2000,3000,2000,1000,200,";

// The counts "4,4" split the flat text into four vertices of 2 numbers and four edges of 5 (start,
// end, offset), so 8 + 20 numbers come before the two heights. The text ahead of them ends in a
// comma, which is what keeps z_diff apart from the last offset.
std::vector<Record> region(double z_diff, double tk_fd) {
  return foldRows("4,4", kRegion + formatReal(z_diff) + "," + formatReal(tk_fd));
}

class BooleanSolidsTest : public IfcFileTest {};

TEST_F(BooleanSolidsTest, PocketAndExtensionHeights) {
  struct Case {
    const char* name;
    double tk, z_diff, tk_fd;
    double pocketBase, pocketDepth;
    double extensionBase, extensionDepth;
  };
  // The pocket base is tk - z_diff and the extension reaches down to tk - z_diff - tk_fd. For the
  // shallow drop that is 120 - 50 = 70 and 70 - 100 = -30. A drop of 200 through 120 puts even the
  // pocket base below the underside, at -80.
  const Case cases[] = {
      {"shallow drop", 120, 50, 100, 70, 50, -30, 30},
      {"drop deeper than the slab", 120, 200, 150, -80, 200, -230, 230},
      {"thick slab", 250, 100, 200, 150, 100, -50, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The 3000 and -50 leave no trace in the expected heights, which depend on the thickness and
    // the region's two numbers alone.
    const BooleanSolids s = createBooleanSolids(file, region(c.z_diff, c.tk_fd), c.tk, 3000, -50);
    ASSERT_TRUE(s.cut);
    ASSERT_TRUE(s.union_);
    EXPECT_EQ(s.cut.type(), "IfcExtrudedAreaSolid");
    EXPECT_EQ(s.union_.type(), "IfcExtrudedAreaSolid");
    const auto base = [](ifc::Entity solid) {
      return pointOf(solid.get("Position").as_entity().get("Location").as_entity());
    };
    expectNear(base(s.cut), Vector(0, 0, c.pocketBase));
    EXPECT_DOUBLE_EQ(s.cut.get("Depth").as_real(), c.pocketDepth);
    expectNear(base(s.union_), Vector(0, 0, c.extensionBase));
    EXPECT_DOUBLE_EQ(s.union_.get("Depth").as_real(), c.extensionDepth);
    // The pocket ends at the top face, the extension at the underside.
    EXPECT_DOUBLE_EQ(c.pocketBase + c.pocketDepth, c.tk);
    EXPECT_DOUBLE_EQ(c.extensionBase + c.extensionDepth, 0.0);
  }
}

// Growing moves each edge outward by its own offset of 200, so the corner (2000, 1000) becomes
// (1800, 800) and (3000, 3000) becomes (3200, 3200).
TEST_F(BooleanSolidsTest, ThePocketCoversTheRegionTheExtensionTheGrownRegion) {
  const BooleanSolids s = createBooleanSolids(file, region(50, 100), 120, 3000, -50);
  const auto plan = [](ifc::Entity solid) {
    return profilePoints(solid.get("SweptArea").as_entity());
  };
  const std::vector<Vector> pocket = plan(s.cut);
  const std::vector<Vector> extension = plan(s.union_);
  // This local hides the function of the same name, so it has to stay below the call that uses the
  // function.
  const std::vector<Vector> region{
      {2000, 1000, 0}, {3000, 1000, 0}, {3000, 3000, 0}, {2000, 3000, 0}};
  const std::vector<Vector> grown{{1800, 800, 0}, {3200, 800, 0}, {3200, 3200, 0}, {1800, 3200, 0}};
  ASSERT_EQ(pocket.size(), 4u);
  ASSERT_EQ(extension.size(), 4u);
  // Comparing index by index also fixes the starting vertex and the direction of both outlines,
  // not just their shape.
  for (std::size_t i = 0; i < 4; ++i) {
    expectNear(pocket[i], region[i]);
    expectNear(extension[i], grown[i]);
  }
  // The outline is 2-D and not closed by a repeat of its first point.
  const ifc::Entity curve = s.cut.get("SweptArea").as_entity().get("OuterCurve").as_entity();
  const std::vector<ifc::Entity> points = curve.get("Points").as_entities();
  EXPECT_EQ(points.size(), 4u);
  EXPECT_EQ(points[0].get("Coordinates").as_reals().size(), 2u);
}

TEST_F(BooleanSolidsTest, PocketEntitiesPrecedeTheExtensionsAndUseTheSharedAxes) {
  // The size before the call is also the index of the first entity the call adds, which is how it
  // is used below.
  const std::size_t before = file.size();
  const BooleanSolids s = createBooleanSolids(file, region(50, 100), 120, 3000, -50);
  // Everything the pocket is made of lies before the extension's first entity.
  const ifc::Entity extensionOrigin =
      s.union_.get("Position").as_entity().get("Location").as_entity();
  EXPECT_LT(s.cut.id(), extensionOrigin.id());
  EXPECT_EQ(file.at(before).type(), "IfcCartesianPoint");
  EXPECT_EQ(file.at(file.size() - 1), s.union_);
  const ifc::Config& config = file.config();
  for (const ifc::Entity solid : {s.cut, s.union_}) {
    const ifc::Entity placement = solid.get("Position").as_entity();
    EXPECT_EQ(placement.get("Axis").as_entity(), config.directionZ);
    EXPECT_EQ(placement.get("RefDirection").as_entity(), config.directionX);
    EXPECT_EQ(solid.get("ExtrudedDirection").as_entity(), config.directionZ);
  }
  // Ten points are two solids times four outline vertices plus one origin. No direction is
  // counted, since the axes come from the file's configuration; a new IfcDirection would add an
  // entry and fail the comparison.
  EXPECT_EQ(testing::createdSince(file, before),
            (std::map<std::string, int>{{"IfcArbitraryClosedProfileDef", 2},
                                        {"IfcAxis2Placement3D", 2},
                                        {"IfcCartesianPoint", 10},
                                        {"IfcExtrudedAreaSolid", 2},
                                        {"IfcPolyline", 2}}));
}

// The limit itself counts as no extension: 70 makes the two undersides meet exactly, while 20
// leaves the sunk floor's underside at 120 - 50 - 20 = 50, inside the slab.
TEST_F(BooleanSolidsTest, NoExtensionWhenTheSunkFloorEndsWithinTheSlab) {
  // 50 + 70 = 120: the sunk floor's underside is the slab's underside.
  for (const double tk_fd : {70.0, 20.0}) {
    SCOPED_TRACE(tk_fd);
    // Both rounds write to the same file, so the solids are counted from here and not from the
    // start.
    const std::size_t before = file.size();
    const BooleanSolids s = createBooleanSolids(file, region(50, tk_fd), 120, 3000, -50);
    EXPECT_TRUE(s.cut);
    EXPECT_FALSE(s.union_);
    EXPECT_EQ(testing::createdSince(file, before)["IfcExtrudedAreaSolid"], 1);
    expectValid();
  }
}

// The slab's x axis runs from p0 towards p1 in plan and its y axis lies 90 degrees to the left.
// With p0 = (2000, 0) and x along +Y, the vertex (3000, 1000) is 1000 along x and 1000 to the
// right, hence (1000, -1000).
TEST_F(BooleanSolidsTest, ReferencePointsPutTheRegionInTheSlabsFrame) {
  struct Case {
    const char* name;
    Vector p0, p1;
    std::vector<Vector> expected;  // of the region's first two vertices
  };
  const Case cases[] = {
      {"global axes", {}, {}, {{2000, 1000, 0}, {3000, 1000, 0}}},
      {"x along +X from (1000, 500)",
       {1000, 500, 3000},
       {7000, 500, 3000},
       {{1000, 500, 0}, {2000, 500, 0}}},
      {"x along a first edge rising to +X: the rise does not turn the region",
       {1000, 500, 3000},
       {7000, 500, 3600},
       {{1000, 500, 0}, {2000, 500, 0}}},
      {"x along +Y from (2000, 0)",
       {2000, 0, 3000},
       {2000, 4000, 3000},
       {{1000, 0, 0}, {1000, -1000, 0}}},
      {"x along -Y from (2000, 0)",
       {2000, 0, 3000},
       {2000, -4000, 3000},
       {{-1000, 0, 0}, {-1000, 1000, 0}}},
      {"x along a rising diagonal",
       {2000, 1000, 3000},
       {3000, 2000, 3000},
       {{0, 0, 0}, {std::sqrt(0.5) * 1000, -std::sqrt(0.5) * 1000, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Vector> points;
    // Equal points stand for none at all, so the first case runs without reference points and
    // expects global coordinates back.
    if (c.p0 != c.p1) points = {c.p0, c.p1};
    const BooleanSolids s = createBooleanSolids(file, region(50, 100), 120, 3000, -50, points);
    const std::vector<Vector> plan = profilePoints(s.cut.get("SweptArea").as_entity());
    // Two vertices are enough to show both the shift of the origin and the turn of the axes.
    expectNear(plan[0], c.expected[0], 1e-9);
    expectNear(plan[1], c.expected[1], 1e-9);
  }
}

TEST_F(BooleanSolidsTest, FaultsNameThePanel) {
  EXPECT_THROW(createBooleanSolids(file, {}, 120, 3000, 0, {}, "slab 12"), IndexError);
  // Vertex 0 of an open chain of edges has no neighbour.
  const std::vector<Record> open =
      foldRows("3,2", "0,0,1000,0,1000,1000,0,0,1000,0,200,1000,0,1000,1000,0,50,100");
  try {
    // With 50 + 100 > 120 this region calls for an extension as well as a pocket.
    createBooleanSolids(file, open, 120, 3000, 0, {}, "slab 12");
    ADD_FAILURE() << "no error";
  } catch (const GeometryError& e) {
    // Searching from position 0 with rfind matches the start of the message alone, so the wording
    // after the edge number may change freely.
    EXPECT_EQ(std::string(e.what()).rfind("slab 12: folded slab edge 0", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace structifc
