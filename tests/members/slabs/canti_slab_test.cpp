/*
 * Builds cantilever slabs from records and reads the resulting IFC entities back to check shape,
 * placement, thickness, entity order and errors. The fixture's build turns a CantiInput into a
 * record and hands it to CreateCantiSlab with a storey of 3000 and a floor thickness of 120. A
 * straight edge must give an extruded box and an arc edge a revolved strip, so the two kinds have
 * their own tables of expected numbers.
 */
#include "members/slabs/canti_slab.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "members/slabs/canti_records.hpp"
#include "support/ifc_test_support.hpp"

namespace structifc {
namespace {

using testing::arcCanti;
using testing::canti;
using testing::CantiInput;
using testing::directionOf;
using testing::expectNear;
using testing::IfcFileTest;
using testing::kFloorThickness;
using testing::kStorey3000;
using testing::pointOf;

class CantiSlabTest : public IfcFileTest {
 protected:
  ifc::Entity build(const CantiInput& input, const std::vector<Record>& slabs = {}) {
    return CreateCantiSlab(file, canti(input), kStorey3000, kFloorThickness, slabs);
  }
};

// The underside corners of the extruded box, in any order.
void expectUnderside(ifc::Entity slab, const std::vector<Vector>& expected) {
  // Only the first four corners are compared, which relies on worldCorners listing the underside
  // ones first. An expected point may match any of the four, so their order is free.
  const std::vector<Vector> corners = testing::worldCorners(slab);
  for (const Vector& e : expected) {
    bool found = false;
    for (std::size_t i = 0; i < 4; ++i) found = found || (corners[i] - e).Length() < 1e-6;
    EXPECT_TRUE(found) << "no underside corner at " << testing::show(e);
  }
}

TEST_F(CantiSlabTest, StraightEdgeBoxOnEitherSide) {
  struct Case {
    const char* name;
    CantiInput input;
    std::vector<Vector> corners;  // underside, plan
    Vector origin;
  };
  // Storey top 3000 less the default thickness 150. On the edge from (0, 0) to (6000, 0), ec 1000,
  // length 2000 and width 1500 cover x 1000 to 3000 and y 0 to 1500, and the expected origin is
  // the middle of that rectangle at the underside.
  const double z = 2850;
  // Length 0 takes the edge's own 6000, so x runs from 1000 to 7000. An ec of -500 puts the far
  // end at 6000 + 500 = 6500 and the near one 2000 back at 4500. The oblique edge has direction
  // (0.6, 0.8): 1000 along it is (600, 800), and 1500 to its left adds (-1200, 900). The last case
  // gives 3000 - 100 + 30 - 150 = 2780.
  const Case cases[] = {
      {"left of the edge",
       {},
       {{1000, 0, z}, {1000, 1500, z}, {3000, 1500, z}, {3000, 0, z}},
       {2000, 750, z}},
      {"right of the edge",
       {.side = -3},
       {{1000, 0, z}, {1000, -1500, z}, {3000, -1500, z}, {3000, 0, z}},
       {2000, -750, z}},
      {"length 0 covers the edge from ec",
       {.length = 0},
       {{1000, 0, z}, {1000, 1500, z}, {7000, 1500, z}, {7000, 0, z}},
       {4000, 750, z}},
      {"negative ec measured back from end 2",
       {.ec = -500},
       {{4500, 0, z}, {4500, 1500, z}, {6500, 1500, z}, {6500, 0, z}},
       {5500, 750, z}},
      {"oblique edge",
       {.x2 = 3000, .y2 = 4000},
       {{600, 800, z}, {-600, 1700, z}, {600, 3300, z}, {1800, 2400, z}},
       {600, 2050, z}},
      {"top lowered by cs[2] and raised by ZDiff1",
       {.depth = 100, .zDiff1 = 30},
       {{1000, 0, 2780}, {1000, 1500, 2780}, {3000, 1500, 2780}, {3000, 0, 2780}},
       {2000, 750, 2780}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ifc::Entity slab = build(c.input);
    EXPECT_EQ(slab.type(), "IfcSlab");
    EXPECT_EQ(slab.get("Name").as_text(), "CantiSlab_7");
    expectUnderside(slab, c.corners);
    const testing::Frame frame = testing::elementFrame(slab);
    expectNear(frame.origin, c.origin, 1e-9);
    expectNear(frame.z, Vector(0, 0, 1));
    const ifc::Entity solid = testing::sweptSolidOf(testing::bodyItem(slab));
    EXPECT_EQ(solid.get("Depth").as_real(), 150.0);
  }
}

// The profile's x axis points out from the edge, as the RefDirection in the next test shows, so
// XDim holds the width and YDim the length.
TEST_F(CantiSlabTest, StraightProfileIsTheWidthOutByTheLengthAlong) {
  const ifc::Entity slab = build({});
  const ifc::Entity profile =
      testing::sweptSolidOf(testing::bodyItem(slab)).get("SweptArea").as_entity();
  EXPECT_EQ(profile.get("XDim").as_real(), 1500.0);
  EXPECT_EQ(profile.get("YDim").as_real(), 2000.0);
}

// For an edge along +x the left side lies towards +Y, which the file's shared direction already
// expresses. The right side needs (0, -1, 0), so it gets an entity of its own.
TEST_F(CantiSlabTest, LeftSideUsesTheSharedYDirectionRightSideANewOne) {
  const ifc::Entity left = build({});
  EXPECT_EQ(testing::axisPlacementOf(left).get("RefDirection").as_entity(),
            file.config().directionY);
  EXPECT_EQ(testing::axisPlacementOf(left).get("Axis").as_entity(), file.config().directionZ);

  const ifc::Entity right = build({.side = -3});
  const ifc::Entity ref = testing::axisPlacementOf(right).get("RefDirection").as_entity();
  EXPECT_NE(ref, file.config().directionY);
  expectNear(directionOf(ref), Vector(0, -1, 0));
}

TEST_F(CantiSlabTest, ThicknessComesFromTheCodeOrTheAdjacentSlab) {
  struct Case {
    const char* name;
    Value code;
    std::vector<Record> slabs;
    double depth;
  };
  const Case cases[] = {
      {"floor default", 9999, {}, 120},
      {"adjacent slab", 0, {testing::floorSlab(180, "G3")}, 180},
      {"no adjacent slab", 0, {}, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case without an adjacent slab sends a message. It is collected here, and its wording is
    // checked in the thickness tests.
    testing::MessageLog log;
    const ifc::Entity slab = build({.thickness = c.code}, c.slabs);
    const ifc::Entity solid = testing::sweptSolidOf(testing::bodyItem(slab));
    EXPECT_EQ(solid.get("Depth").as_real(), c.depth);
    // The top stays at the storey top whatever the thickness.
    EXPECT_NEAR(testing::elementFrame(slab).origin.z, 3000 - c.depth, 1e-9);
  }
}

TEST_F(CantiSlabTest, ArcEdgeRevolvesAboutTheCentreTheShortWay) {
  struct Case {
    const char* name;
    CantiInput input;
    double angle;
    Vector axisPoint;  // in the element's system
    Vector origin;
    Vector tangent;   // unit
    Vector toCentre;  // as written
  };
  // Storey top 3000 less half the thickness 150. The revolved profile is centred on its placement,
  // unlike the straight box, which is placed at its underside.
  const double mid = 2925;  // the slab's mid-height
  // The strip is 1000 wide, so its middle lies at radius 5500 outside an arc of 5000 and at 4500
  // inside it. The sign of side picks outer or inner whichever way the arc turns: both quarters
  // with side 5 start at 5500. Local x points to the centre, so the axis point is that middle
  // radius on local x.
  const Case cases[] = {
      {"counter-clockwise quarter",
       arcCanti(5000, 0, 0, 5000),
       90,
       {5500, 0, 0},
       {5500, 0, mid},
       {0, 1, 0},
       {-5000, 0, 0}},
      {"ends swapped: clockwise",
       arcCanti(0, 5000, 5000, 0),
       90,
       {5500, 0, 0},
       {0, 5500, mid},
       {1, 0, 0},
       {0, -5000, 0}},
      {"inner side",
       [] {
         // arcCanti leaves side at its default of 5, so the inner case changes it afterwards.
         CantiInput s = arcCanti(5000, 0, 0, 5000);
         s.side = -1;
         return s;
       }(),
       90,
       {4500, 0, 0},
       {4500, 0, mid},
       {0, 1, 0},
       {-5000, 0, 0}},
      {"three quarters given: the short quarter is built",
       arcCanti(5000, 0, 0, -5000),
       90,
       {5500, 0, 0},
       {5500, 0, mid},
       {0, -1, 0},
       {-5000, 0, 0}},
      {"a sixth",
       arcCanti(5000, 0, 2500, 4330.127018922193),
       60,
       {5500, 0, 0},
       {5500, 0, mid},
       {0, 1, 0},
       {-5000, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ifc::Entity slab = build(c.input);
    EXPECT_EQ(slab.type(), "IfcSlab");
    EXPECT_EQ(slab.get("Name").as_text(), "CantiSlab_7");
    const ifc::Entity solid = testing::bodyItem(slab);
    ASSERT_EQ(solid.type(), "IfcRevolvedAreaSolid");
    EXPECT_NEAR(solid.get("Angle").as_real(), c.angle, 1e-9);

    const ifc::Entity axis = solid.get("Axis").as_entity();
    expectNear(pointOf(axis.get("Location").as_entity()), c.axisPoint, 1e-9);
    const ifc::Entity axisDirection = axis.get("Axis").as_entity();
    // The axis has the same components as the shared Y direction but must be a separate entity, so
    // this compares identity and the next line compares values.
    EXPECT_NE(axisDirection, file.config().directionY);
    EXPECT_EQ(directionOf(axisDirection), Vector(0, 1, 0));

    const ifc::Entity placement = testing::axisPlacementOf(slab);
    expectNear(pointOf(placement.get("Location").as_entity()), c.origin, 1e-9);
    expectNear(unit(directionOf(placement.get("Axis").as_entity())), c.tangent, 1e-12);
    // RefDirection is compared at full length, as the vector of 5000 from end 1 to the centre. The
    // tangent above is normalised first, so its written length is left open.
    expectNear(directionOf(placement.get("RefDirection").as_entity()), c.toCentre, 1e-9);

    // In the world the axis is vertical through the arc's centre at mid-height.
    const testing::Frame frame = testing::elementFrame(slab);
    expectNear(frame.toWorld(c.axisPoint), Vector(0, 0, mid), 1e-9);
    const Vector worldAxis = frame.directionToWorld(Vector(0, 1, 0));
    // Local y is Axis cross RefDirection, which points up for the counter-clockwise quarter and
    // down for the clockwise one. Either sign is therefore accepted.
    EXPECT_NEAR(std::abs(worldAxis.z), 1.0, 1e-12);
  }
}

// An arc slab sweeps its upright cross-section about the axis, so the thickness is YDim here,
// whereas a straight slab has it as the extrusion depth.
TEST_F(CantiSlabTest, ArcProfileIsTheWidthAcrossByTheThicknessUp) {
  const ifc::Entity slab = build(arcCanti(5000, 0, 0, 5000));
  const ifc::Entity profile = testing::bodyItem(slab).get("SweptArea").as_entity();
  EXPECT_EQ(profile.get("XDim").as_real(), 1000.0);
  EXPECT_EQ(profile.get("YDim").as_real(), 150.0);
}

TEST_F(CantiSlabTest, ArcEntitiesComeAxisFirst) {
  // The size before the build is also the index of the first entity the build adds.
  const std::size_t before = file.size();
  build(arcCanti(5000, 0, 0, 5000));
  EXPECT_EQ(file.at(before).type(), "IfcCartesianPoint");
  EXPECT_EQ(file.at(before + 1).type(), "IfcDirection");
  EXPECT_EQ(file.at(before + 2).type(), "IfcAxis1Placement");
}

TEST_F(CantiSlabTest, RecordsThatCannotBeBuiltFail) {
  const std::size_t before = file.size();
  try {
    build({.side = 0});
    ADD_FAILURE() << "a slab without side was built";
  } catch (const ZeroDivisionError& e) {
    EXPECT_EQ(std::string(e.what()), "cantilever slab 7: field 4 (side): 0 gives no side");
  }
  // The side is refused before anything is created, so a failed record leaves no stray entities in
  // the file.
  EXPECT_EQ(file.size(), before);

  // canti writes a constant 0.0 as the last of its 18 fields, yet the field must be present.
  Record shortRecord = canti({});
  shortRecord.pop_back();
  EXPECT_THROW(CreateCantiSlab(file, shortRecord, kStorey3000, kFloorThickness, {}), IndexError);
  // A thickness that is no extrusion depth, whether its own or borrowed.
  try {
    build({.thickness = -150});
    ADD_FAILURE() << "a slab of negative thickness was built";
  } catch (const ValueError& e) {
    EXPECT_EQ(std::string(e.what()),
              "cantilever slab 7: field 7 (thicknessCode): -150 is out of range: expected 0, "
              "or 0.0001 to 1e5");
  }
  EXPECT_THROW(CreateCantiSlab(file, canti({.thickness = 9999}), kStorey3000, 0, {}), ValueError);
  // Both ends then lie at (0, 0) and the edge has no direction. In the next line the arc starts on
  // its own centre.
  EXPECT_THROW(build({.x2 = 0}), GeometryError);
  EXPECT_THROW(build(arcCanti(0, 0, 0, 5000)), GeometryError);
  // On the inner side the width must stay below the radius: 5000 would reach the centre, while
  // 4999 leaves an inner radius of 1 and builds.
  CantiInput pastCentre = arcCanti(5000, 0, 0, 5000);
  pastCentre.side = -1;
  pastCentre.width = 5000;
  try {
    build(pastCentre);
    ADD_FAILURE() << "a strip through the arc's centre was built";
  } catch (const GeometryError& e) {
    EXPECT_EQ(std::string(e.what()),
              "cantilever slab 7: field 6 (width): 5000 on the inner side reaches the arc's "
              "centre, the radius is 5000.0");
  }
  pastCentre.width = 4999;
  EXPECT_NO_THROW(build(pastCentre));
}

}  // namespace
}  // namespace structifc
