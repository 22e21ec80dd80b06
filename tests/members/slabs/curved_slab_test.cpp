/*
 * Builds floor slabs with arcs in their outline through CreateSlab and checks the profile curve,
 * the placement, a folded pocket and the errors. The outline is a list of straight and arc pieces
 * in any order and direction, which must be chained into one closed composite curve. The record
 * still sets the height: its first z offset of -50 puts the top face at 2950, and the expected
 * levels below are counted from there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "members/slabs/panel_records.hpp"
#include "members/slabs/slab.hpp"
#include "support/ifc_test_support.hpp"

namespace structifc {
namespace {

using testing::arcPiece;
using testing::expectNear;
using testing::foldRows;
using testing::IfcFileTest;
using testing::kStdFlr;
using testing::OutlineSegment;
using testing::outlineSegments;
using testing::panel;
using testing::straightPiece;

// A quarter disc of radius 1000 about the origin whose arc runs from `s` to `e`, given first.
Value quarterDisc(Vector s, Vector e) {
  // The arc is listed first, and chaining keeps the direction of the first piece, so it becomes
  // segment 0 and runs from s to e. The trimming test depends on both.
  return Value(Value::List{arcPiece({0, 0, 0}, s, e), straightPiece(e, {0, 0, 0}),
                           straightPiece({0, 0, 0}, s)});
}

// Four straight pieces and one arc (centre (4000, 2000), from (6000, 2000) to (4000, 4000)),
// listed out of order and partly reversed.
const Value kFivePieces(Value::List{
    straightPiece({0, 4000, 0}, {4000, 4000, 0}),
    straightPiece({0, 0, 0}, {6000, 0, 0}),
    straightPiece({0, 4000, 0}, {0, 0, 0}),
    arcPiece({4000, 2000, 0}, {4000, 4000, 0}, {6000, 2000, 0}),
    straightPiece({6000, 0, 0}, {6000, 2000, 0}),
});

// The record's own vertex lists: only the first z offset matters for a curved panel.
const Record kRecord = panel({{0, 0, -50}, {6000, 0, 0}, {6000, 2000, 0}, {0, 4000, 0}});

class CurvedSlabTest : public IfcFileTest {
 protected:
  ifc::Entity build(const Value& cords, const Record& record = kRecord,
                    const std::vector<Record>& props = {}) {
    const std::optional<Elements> made = CreateSlab(file, record, kStdFlr, 120, cords, {}, props);
    // No result and several elements both fail the test here, so the callers can work with a
    // single entity.
    if (!made || made->size() != 1) throw std::runtime_error("expected one element");
    return made->front();
  }
};

TEST_F(CurvedSlabTest, TrimmingParametersAreCounterClockwiseDegreesWithTheTurningSense) {
  const double r = 1000;
  struct Case {
    const char* name;
    Vector s, e;
    double trim1, trim2;
    bool sense;
  };
  // Angles are counted counter-clockwise from +x within 0 to 360, so a start at (0, -1000) is 270
  // and not -90. The sense decides which part of the circle is meant: 270 to 0 counter-clockwise
  // and 0 to 270 clockwise are both quarters, though the numbers differ by 270.
  const Case cases[] = {
      {"0 to 90, counter-clockwise", {r, 0, 0}, {0, r, 0}, 0, 90, true},
      {"90 to 0, clockwise", {0, r, 0}, {r, 0, 0}, 90, 0, false},
      {"start below the centre", {0, -r, 0}, {r, 0, 0}, 270, 0, true},
      {"third quadrant", {-r, 0, 0}, {0, -r, 0}, 180, 270, true},
      {"across 0, clockwise", {r, 0, 0}, {0, -r, 0}, 0, 270, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ifc::Entity slab = build(quarterDisc(c.s, c.e));
    const ifc::Entity profile = testing::bodyItem(slab).get("SweptArea").as_entity();
    const ifc::Entity curve = profile.get("OuterCurve").as_entity();
    const ifc::Entity trimmed =
        curve.get("Segments").as_entities().at(0).get("ParentCurve").as_entity();
    ASSERT_EQ(trimmed.type(), "IfcTrimmedCurve");
    // Each trim must be a set of one parameter value with no point beside it, which agrees with
    // the PARAMETER master representation checked below.
    const auto trim = [&](const char* name) {
      // The attribute is held in a local so that it outlives the list reference taken from it.
      const ifc::Attr attr = trimmed.get(name);
      const std::vector<ifc::Attr>& set = attr.as_list();
      EXPECT_EQ(set.size(), 1u);
      EXPECT_EQ(set.at(0).typed_name(), "IfcParameterValue");
      return set.at(0).typed_value().as_real();
    };
    EXPECT_NEAR(trim("Trim1"), c.trim1, 1e-9);
    EXPECT_NEAR(trim("Trim2"), c.trim2, 1e-9);
    EXPECT_EQ(trimmed.get("SenseAgreement").as_bool(), c.sense);
    EXPECT_EQ(trimmed.get("MasterRepresentation").as_text(), "PARAMETER");
    const ifc::Entity circle = trimmed.get("BasisCurve").as_entity();
    EXPECT_EQ(circle.get("Radius").as_real(), r);
    const ifc::Entity centre = circle.get("Position").as_entity();
    EXPECT_EQ(centre.type(), "IfcAxis2Placement2D");
    EXPECT_EQ(centre.get("Location").as_entity().get("Coordinates").as_reals(),
              (std::vector<double>{0.0, 0.0}));
    expectValid();
  }
}

TEST_F(CurvedSlabTest, FivePiecesMakeFiveSegmentsInOutlineOrderInTheTopFace) {
  const ifc::Entity slab = build(kFivePieces);
  EXPECT_EQ(slab.type(), "IfcSlab");
  EXPECT_EQ(slab.get("Name").as_text(), "Slab_12");
  const ifc::Entity profile = testing::bodyItem(slab).get("SweptArea").as_entity();
  EXPECT_EQ(profile.type(), "IfcArbitraryClosedProfileDef");
  EXPECT_EQ(profile.get("ProfileType").as_text(), "AREA");
  const ifc::Entity curve = profile.get("OuterCurve").as_entity();
  EXPECT_EQ(curve.type(), "IfcCompositeCurve");
  EXPECT_FALSE(curve.get("SelfIntersect").as_bool());
  // A piece listed against the run of the outline gets its own curve turned round, so SameSense
  // stays true throughout.
  for (const ifc::Entity segment : curve.get("Segments").as_entities()) {
    EXPECT_EQ(segment.get("Transition").as_text(), "CONTINUOUS");
    EXPECT_TRUE(segment.get("SameSense").as_bool());
  }

  // Chained from the first piece given: its end (4000, 4000) leads on to the arc.
  const double top = 2950;
  // The last three segments run against the direction in which their pieces were listed. The arc's
  // middle lies at 45 degrees on the radius of 2000 about (4000, 2000), near (5414.2, 3414.2).
  const std::vector<OutlineSegment> expected{
      {false, {0, 4000, top}, {4000, 4000, top}, {}},
      {true,
       {4000, 4000, top},
       {6000, 2000, top},
       {4000 + 2000 * std::sqrt(0.5), 2000 + 2000 * std::sqrt(0.5), top}},
      {false, {6000, 2000, top}, {6000, 0, top}, {}},
      {false, {6000, 0, top}, {0, 0, top}, {}},
      {false, {0, 0, top}, {0, 4000, top}, {}},
  };
  const std::vector<OutlineSegment> segments = outlineSegments(slab);
  ASSERT_EQ(segments.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("segment " + std::to_string(i));
    EXPECT_EQ(segments[i].arc, expected[i].arc);
    expectNear(segments[i].start, expected[i].start, 1e-9);
    expectNear(segments[i].end, expected[i].end, 1e-9);
    // Straight segments have no expected middle point, so it is compared for arcs only.
    if (expected[i].arc) expectNear(segments[i].mid, expected[i].mid, 1e-9);
  }
  expectValid();
}

TEST_F(CurvedSlabTest, FlatAtTheFirstVertexWithTheGlobalAxes) {
  const ifc::Entity slab = build(kFivePieces);
  const ifc::Entity placement = testing::axisPlacementOf(slab);
  // The top at 2950 less the thickness 120 gives 2830. With the origin at plan (0, 0) and the
  // global axes, profile coordinates equal global plan coordinates, so the outline needs no
  // conversion.
  expectNear(testing::pointOf(placement.get("Location").as_entity()), Vector(0, 0, 2830));
  EXPECT_EQ(placement.get("Axis").as_entity(), file.config().directionZ);
  EXPECT_EQ(placement.get("RefDirection").as_entity(), file.config().directionX);
  const ifc::Entity solid = testing::bodyItem(slab);
  EXPECT_EQ(solid.get("Depth").as_real(), 120.0);
  EXPECT_EQ(solid.get("Position").as_entity(), file.config().placement);
  EXPECT_TRUE(slab.get("Description").is_unset());

  // No thickness: a thin virtual element, its top face still at the first vertex.
  const ifc::Entity thin =
      build(kFivePieces, panel({{0, 0, -50}, {6000, 0, 0}, {6000, 2000, 0}}, 0));
  EXPECT_EQ(thin.type(), "IfcVirtualElement");
  EXPECT_EQ(testing::bodyItem(thin).get("Depth").as_real(), 10.0);
  // The top stays at 2950 and the thin element is 10 deep, which puts its origin at 2940.
  expectNear(testing::elementFrame(thin).origin, Vector(0, 0, 2940));
}

TEST_F(CurvedSlabTest, AFoldedCurvedPanelTakesTheRegionInGlobalPlanCoordinates) {
  // The counts "3,0" announce three vertices and no edges. The fields are then three coordinate
  // pairs, the drop depth 50 and the thickness 100.
  const std::vector<Record> props = foldRows("3,0", "1000,1000,2000,1000,1000,2000,50,100");
  const ifc::Entity slab = build(kFivePieces, kRecord, props);
  EXPECT_EQ(slab.get("Description").as_text(), "折板");
  const ifc::Entity item = testing::bodyItem(slab);
  // The outermost operation is listed first, so the item itself is the DIFFERENCE, and its second
  // operand, read next, is the pocket that is cut away.
  EXPECT_EQ(testing::booleanChain(item), (std::vector<std::string>{"DIFFERENCE", "UNION"}));
  const ifc::Entity pocket = item.get("SecondOperand").as_entity();
  const std::vector<Vector> plan = testing::profilePoints(pocket.get("SweptArea").as_entity());
  ASSERT_EQ(plan.size(), 3u);
  expectNear(plan[0], Vector(1000, 1000, 0));
  expectNear(plan[1], Vector(2000, 1000, 0));
  expectNear(plan[2], Vector(1000, 2000, 0));
  // The pocket reaches down 50 from the top face.
  const testing::Frame pocketFrame = testing::solidFrame(slab, pocket);
  // The pocket's solid starts at 2950 - 50 = 2900 and is extruded upwards, so adding its depth
  // must lead back to the top face.
  EXPECT_NEAR(pocketFrame.origin.z, 2900, 1e-9);
  EXPECT_NEAR(pocketFrame.origin.z + pocket.get("Depth").as_real(), 2950, 1e-9);
  expectValid();
}

TEST_F(CurvedSlabTest, BrokenOutlinesFail) {
  // The arc leads to (0, 1000) and the straight piece on to the centre, but nothing returns to
  // (1000, 0), so the outline does not close.
  const Value open(Value::List{arcPiece({0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}),
                               straightPiece({0, 1000, 0}, {0, 0, 0})});
  EXPECT_THROW(build(open), GeometryError);
  // The arc's centre has a single coordinate, so its y cannot be read.
  const Value noY(
      Value::List{Value::List{Value::List{0.0}, Value::List{1.0, 0.0}, Value::List{0.0, 1.0}},
                  straightPiece({0, 1000, 0}, {0, 0, 0})});
  EXPECT_THROW(build(noY), Error);
  // The arc's start equals its centre. The message gives the piece by its index in the list,
  // counted from 0.
  const Value noRadius(Value::List{arcPiece({0, 0, 0}, {0, 0, 0}, {0, 1000, 0}),
                                   straightPiece({0, 1000, 0}, {0, 0, 0})});
  try {
    build(noRadius);
    ADD_FAILURE() << "an arc of no radius was built";
  } catch (const GeometryError& e) {
    EXPECT_EQ(std::string(e.what()),
              "slab 12: outline piece 0: the arc starts on its centre [0.0, 0.0], a circle of no "
              "radius");
  }
  // A complete outline does not replace the record: with field 3 emptied there is no z offset to
  // set the height by.
  Record noOffsets = kRecord;
  noOffsets[3] = "";
  EXPECT_THROW(build(quarterDisc({1000, 0, 0}, {0, 1000, 0}), noOffsets), ValueError);
}

}  // namespace
}  // namespace structifc
