/*
 * Drives slab creation from panel records to finished elements and checks shape, type, name, log
 * messages and errors. Most tests go through one fixture helper that calls CreateSlab with a
 * standard floor; another calls buildSlab with decoded records to see the reason for a skip. A
 * panel can end as one element, two triangles, an empty list, no value or an exception, and the
 * tests keep these apart. Expected outlines are world coordinates, with the floor at 3000, and are
 * compared with the top face, so the thickness lies below them.
 */
#include "members/slabs/slab.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/floor_record.hpp"
#include "core/skip.hpp"
#include "members/slabs/panel_records.hpp"
#include "members/slabs/slab_outline.hpp"
#include "support/ifc_test_support.hpp"

namespace structifc {
namespace {

using testing::adjBeam;
using testing::foldRows;
using testing::IfcFileTest;
using testing::kStdFlr;
using testing::MessageLog;
using testing::panel;
using testing::sameRing;
using testing::straightPieces;
using testing::topFace;

using Outline = std::vector<Vector>;

/// The outline points raised by the floor height.
Outline atFloor(const Outline& outline, double level = 3000) {
  // Changes z alone. A negative level makes vertex offsets instead of world points: -50 gives a
  // panel lying 50 below its floor.
  Outline out;
  for (const Vector& p : outline) out.emplace_back(p.x, p.y, p.z + level);
  return out;
}

// Counter-clockwise from above with the first edge along +X, the plainest input; other outlines
// vary from it in one respect at a time.
const Outline kFlat{{0, 0, 0}, {6000, 0, 0}, {6000, 3000, 0}, {0, 3000, 0}};

class CreateSlabTest : public IfcFileTest {
 protected:
  // The floor's default thickness comes last here, unlike in CreateSlab, so that tests can leave
  // it out. The optional is passed on as it is, because no value and an empty list are different
  // results.
  std::optional<Elements> build(const Record& slab, const Value& cords = Value(),
                                const std::vector<Record>& beams = {},
                                const std::vector<Record>& props = {}, const Value& flr_tk = 120) {
    return CreateSlab(file, slab, kStdFlr, flr_tk, cords, beams, props);
  }
};

TEST_F(CreateSlabTest, PlanarPanelsAreOneElementWithTheOutlineInItsTopFace) {
  struct Case {
    const char* name;
    Outline outline;  // vertex x, y and z offset
    Value cords;      // grid nodes: the outline pieces
    Value code;
    const char* type;
    double depth;
  };
  const Outline sloped{{0, 0, 0}, {6000, 0, 0}, {6000, 3000, 600}, {0, 3000, 600}};
  // The code decides both depth and type: 9999 takes the floor's 120, 0 becomes 10, and a
  // thickness of 10 gives a virtual element whether it was derived or stated. In the collinear
  // case the points (0, 0), (3000, 0) and (6000, 0) have a zero cross product, so the first three
  // vertices alone cannot supply the plane.
  const Case cases[] = {
      {"flat", kFlat, Value(), 120, "IfcSlab", 120},
      {"flat below the floor", atFloor(kFlat, -50), Value(), 150, "IfcSlab", 150},
      {"flat, no thickness: a thin virtual element", atFloor(kFlat, -50), Value(), 0,
       "IfcVirtualElement", 10},
      {"flat, thickness 10 is virtual too", kFlat, Value(), 10, "IfcVirtualElement", 10},
      {"flat, floor default thickness", kFlat, Value(), 9999, "IfcSlab", 120},
      {"flat, clockwise", {kFlat[0], kFlat[3], kFlat[2], kFlat[1]}, Value(), 120, "IfcSlab", 120},
      {"flat, first three points collinear",
       {{0, 0, 0}, {3000, 0, 0}, {6000, 0, 0}, {6000, 3000, 0}, {0, 3000, 0}},
       Value(),
       120,
       "IfcSlab",
       120},
      {"flat, first edge not along X",
       {{6000, 0, 0}, {6000, 3000, 0}, {2000, 4000, 0}, {0, 0, 0}},
       Value(),
       120,
       "IfcSlab",
       120},
      {"sloped, vertex offsets agree with the grid", sloped, straightPieces(sloped), 120, "IfcSlab",
       120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log has to exist before the build to catch its messages; a panel built normally must
    // leave it empty.
    MessageLog log;
    const std::optional<Elements> made = build(panel(c.outline, c.code), c.cords);
    ASSERT_TRUE(made.has_value());
    // Stops the test on a wrong count, since front() on an empty vector is undefined.
    ASSERT_EQ(made->size(), 1u);
    const ifc::Entity slab = made->front();
    EXPECT_EQ(slab.type(), c.type);
    EXPECT_EQ(slab.get("Name").as_text(), "Slab_12");
    EXPECT_TRUE(slab.get("Description").is_unset());
    const ifc::Entity solid = testing::bodyItem(slab);
    EXPECT_EQ(solid.type(), "IfcExtrudedAreaSolid");
    EXPECT_EQ(solid.get("Depth").as_real(), c.depth);
    // The slope is part of this check: the sloped panel's far edge must come out at 3600 and its
    // near edge at 3000.
    EXPECT_TRUE(sameRing(topFace(slab), atFloor(c.outline), 1e-6));
    // Extruded upward, away from the underside.
    EXPECT_GT(testing::elementFrame(slab).z.z, 0.0);
    EXPECT_TRUE(log.lines.empty());
  }
}

TEST_F(CreateSlabTest, AVertexUpToTenOffThePlaneIsProjectedFartherSplitsTheQuadrilateral) {
  // The first three vertices lie at 0 and the fourth at 5, within the tolerance of 10.
  const Outline five{{0, 0, 0}, {6000, 0, 0}, {6000, 3000, 0}, {0, 3000, 5}};
  {
    SCOPED_TRACE("5 units off: projected");
    MessageLog log;
    const std::optional<Elements> made = build(panel(five), straightPieces(five));
    ASSERT_TRUE(made.has_value());
    ASSERT_EQ(made->size(), 1u);
    // The expected ring is the flat one, so the fourth corner must come out at 3000 and not at
    // 3005.
    EXPECT_TRUE(sameRing(topFace(made->front()), atFloor(kFlat), 1e-6));
    EXPECT_TRUE(log.lines.empty());
  }
  struct Case {
    const char* name;
    Outline outline;
  };
  // An offset of 20 is beyond the tolerance. Both directions of travel are tried because the
  // clockwise triangles, taken in the given order, would face down.
  const Case cases[] = {
      {"counter-clockwise", {{0, 0, 0}, {6000, 0, 0}, {6000, 3000, 0}, {0, 3000, 20}}},
      {"clockwise", {{0, 0, 0}, {0, 3000, 0}, {6000, 3000, 0}, {6000, 0, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageLog log;
    const Outline& o = c.outline;
    const std::optional<Elements> made = build(panel(o), straightPieces(o));
    ASSERT_TRUE(made.has_value());
    ASSERT_EQ(made->size(), 2u);
    const Outline world = atFloor(o);
    EXPECT_EQ((*made)[0].get("Name").as_text(), "Slab_12_1");
    EXPECT_EQ((*made)[1].get("Name").as_text(), "Slab_12_2");
    // The split runs along the diagonal from vertex 0 to vertex 2, so both triangles share those
    // two corners and the raised vertex belongs to the second alone.
    EXPECT_TRUE(sameRing(topFace((*made)[0]), {world[0], world[1], world[2]}, 1e-6));
    EXPECT_TRUE(sameRing(topFace((*made)[1]), {world[0], world[2], world[3]}, 1e-6));
    for (const ifc::Entity triangle : *made) EXPECT_GT(testing::elementFrame(triangle).z.z, 0.0);
    // The three messages say that slab 12 was not generated, list its points, and say that it is
    // generated as triangles. The first one appears even though two elements result. The raised
    // corner is printed in world height, 3000 + 20.
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(log.lines[0], "楼板12未生成");
    EXPECT_NE(log.lines[1].find("3020.0"), std::string::npos) << log.lines[1];
    EXPECT_EQ(log.lines[2], "按三角形生成");
  }
}

// Splitting into triangles is for four points. With five, an offset of 20 gives no value at all
// and leaves the file as it was.
TEST_F(CreateSlabTest, AWarpedPanelOfFivePointsIsNotBuilt) {
  const Outline o{{0, 0, 0}, {6000, 0, 0}, {6000, 3000, 0}, {3000, 4000, 5}, {0, 3000, 20}};
  MessageLog log;
  const std::size_t before = file.size();
  EXPECT_FALSE(build(panel(o), straightPieces(o)).has_value());
  EXPECT_EQ(file.size(), before);
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0], "楼板12未生成");
  // The fourth point is listed at 3000.0 although its offset was 5: being within 10 it is already
  // projected. The fifth keeps its 20 and shows as 3020.0, which marks it as the one that failed.
  EXPECT_EQ(log.lines[1],
            "[(0.0, 0.0, 3000.0), (6000.0, 0.0, 3000.0), (6000.0, 3000.0, 3000.0), "
            "(3000.0, 4000.0, 3000.0), (0.0, 3000.0, 3020.0)]");
}

TEST_F(CreateSlabTest, GridNodesAtOneLevelBuildThePanelFlatThereOrAtTheBeams) {
  // The vertex offsets differ, but every grid node lies at the floor.
  const Outline vertices{{0, 0, 0}, {6000, 0, 0}, {6000, 3000, -300}, {0, 3000, -300}};
  // The grid pieces are all at 0 and take precedence over the vertex offsets of -300, so the panel
  // is flat.
  const Value cords = straightPieces(kFlat);
  struct Case {
    const char* name;
    std::vector<Record> beams;
    double top;
  };
  // The beam offset is added to the floor height: -300 gives 2700 and 200 gives 3200. An offset
  // below the floor beats one above it, and among several below the lowest counts. An offset of 0
  // or an empty one leaves the panel at 3000.
  const Case cases[] = {
      {"no beams: the grid level", {}, 3000},
      {"a beam below", {adjBeam(-300)}, 2700},
      {"a beam above", {adjBeam(200)}, 3200},
      {"beams above and below: the lower wins", {adjBeam(200), adjBeam(-300)}, 2700},
      {"the lowest of several below", {adjBeam(-100), adjBeam(-300), adjBeam(-200)}, 2700},
      {"offsets 0 and none are no offset", {adjBeam(0), adjBeam(Value())}, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Elements> made = build(panel(vertices), cords, c.beams);
    ASSERT_TRUE(made.has_value());
    ASSERT_EQ(made->size(), 1u);
    EXPECT_TRUE(sameRing(topFace(made->front()), atFloor(kFlat, c.top), 1e-6));
  }
}

// Two kinds of nothing are told apart: a panel without a usable outline gives an empty list and no
// message, while a conflict with the grid gives no value and one message.
TEST_F(CreateSlabTest, PanelsThatAreNotBuilt) {
  const Outline sloped{{0, 0, 0}, {6000, 0, 0}, {6000, 3000, 300}, {0, 3000, 300}};
  // Three grid nodes off the floor against two vertices.
  const Value conflicting =
      straightPieces({{0, 0, 0}, {6000, 0, 100}, {6000, 3000, 300}, {0, 3000, 300}});
  struct Case {
    const char* name;
    Record slab;
    Value cords;
    bool absent;  // else an empty sequence
    std::vector<std::string> messages;
  };
  // An unset value and an empty list of pieces count the same for a sloped panel. The one message
  // says that the outline vertices of slab 12 conflict with the grid coordinates.
  const Case cases[] = {
      {"no vertex lists", {0, "", "", "", 120, 0, 12}, Value(), false, {}},
      {"sloped without outline pieces", panel(sloped), Value(), false, {}},
      {"sloped with an empty list of pieces", panel(sloped), Value(Value::List{}), false, {}},
      {"grid offsets that conflict with the vertex offsets",
       panel(sloped),
       conflicting,
       true,
       {"楼板12轮廓线顶点坐标与网格坐标冲突！"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageLog log;
    const std::size_t before = file.size();
    const std::optional<Elements> made = build(c.slab, c.cords);
    EXPECT_EQ(made.has_value(), !c.absent);
    if (made) {
      EXPECT_TRUE(made->empty());
    }
    // A skipped panel must leave no stray entities behind, whichever way it is reported.
    EXPECT_EQ(file.size(), before);
    EXPECT_EQ(log.lines, c.messages);
  }
}

// The panels CreateSlab answers with an empty list both carry NoOutline here. Those it answers
// with no value are told apart as OutlineConflict and OutlineNotPlanar.
TEST_F(CreateSlabTest, TheTypedOperationSaysWhyAPanelIsNotBuilt) {
  const Outline sloped{{0, 0, 0}, {6000, 0, 0}, {6000, 3000, 300}, {0, 3000, 300}};
  const Value conflicting =
      straightPieces({{0, 0, 0}, {6000, 0, 100}, {6000, 3000, 300}, {0, 3000, 300}});
  const Outline warped{{0, 0, 0}, {6000, 0, 0}, {6000, 3000, 0}, {3000, 4000, 5}, {0, 3000, 20}};
  struct Case {
    const char* name;
    Record slab;
    Value cords;
    SkipReason reason;
  };
  const Case cases[] = {
      {"no vertex lists", {0, "", "", "", 120, 0, 12}, Value(), SkipReason::NoOutline},
      {"sloped without outline pieces", panel(sloped), Value(), SkipReason::NoOutline},
      {"offsets that conflict with the grid", panel(sloped), conflicting,
       SkipReason::OutlineConflict},
      {"warped with five points", panel(warped), straightPieces(warped),
       SkipReason::OutlineNotPlanar},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MessageLog log;
    const std::size_t before = file.size();
    // Takes records that are already decoded, so this call shows the geometric decisions apart
    // from the reading of fields.
    const MemberOutcome out =
        buildSlab(file, decodeSlab(c.slab), decodeFloor(kStdFlr), 120, c.cords, {}, {});
    EXPECT_EQ(out.skipped, std::optional<SkipReason>(c.reason));
    EXPECT_TRUE(out.elements.empty());
    EXPECT_EQ(file.size(), before);
  }
}

TEST_F(CreateSlabTest, AMalformedRecordFailsBeforeAnythingIsMade) {
  // An arc outline reads no vertex x, but a bad list is refused all the same.
  Record curved = panel(kFlat);
  // Overwrites the list of vertex x values, so that piece 1, counted from 0, is not a number.
  curved[1] = "0,x,";
  const Value arc(Value::List{
      Value::List{Value::List{0.0, 0.0}, Value::List{1000.0, 0.0}, Value::List{0.0, 1000.0}},
      testing::straightPiece({0, 1000, 0}, {0, 0, 0})});
  const Value pieces = straightPieces({{0, 0, 0}, {6000, 0, 0}, {6000, 3000, 0}, {0, 3000, 0}});
  const Outline sloped{{0, 0, 0}, {6000, 0, 0}, {6000, 3000, 300}, {0, 3000, 300}};
  struct Case {
    const char* name;
    Record slab;
    Value cords;
    std::vector<Record> beams;
    std::string message;
  };
  // Each message gives the panel, then the field by index and name. The text "120" is refused
  // although it reads as a number, and a faulty beam is named by its place in the list of beams.
  const Case cases[] = {
      {"a vertex list of a curved panel",
       curved,
       arc,
       {},
       "slab 12: field 1 (vx): \"0,x,\": piece 1 \"x\" is not a number"},
      {"a text thickness code",
       panel(kFlat, "120"),
       Value(),
       {},
       "slab 12: field 4 (thicknessCode): expected a number, got text 120"},
      {"an adjoining beam's offset",
       panel(sloped),
       pieces,
       {adjBeam("x")},
       "slab 12: adjoining beam 0: field 3 (offset): expected a number, got text x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = file.size();
    try {
      build(c.slab, c.cords, c.beams);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // The size must be unchanged after the exception, which shows that the records are checked
    // before the first entity is written.
    EXPECT_EQ(file.size(), before);
  }
}

TEST_F(CreateSlabTest, AFoldedPanelIsTheBodyWithTheExtensionLessThePocket) {
  // The first edge runs along +Y, so the slab's local x is global Y.
  const Outline outline{{6000, 0, 0}, {6000, 3000, 0}, {0, 3000, 0}, {0, 0, 0}};
  // A square of 1000 with every edge offset by 200, sunk by 50, with a sunk floor 100 thick. Under
  // a slab of 120 that puts the sunk floor's underside at 3000 - 50 - 100 = 2850, which is 30
  // below the slab's own underside.
  const std::vector<Record> props =
      foldRows("4,4",
               "2000,1000,3000,1000,3000,2000,2000,2000,"
               "2000,1000,3000,1000,200,3000,1000,3000,2000,200,"
               "3000,2000,2000,2000,200,2000,2000,2000,1000,200,50,100");
  const std::optional<Elements> made = build(panel(outline), Value(), {}, props);
  ASSERT_TRUE(made.has_value());
  ASSERT_EQ(made->size(), 1u);
  const ifc::Entity slab = made->front();
  EXPECT_EQ(slab.get("Description").as_text(), "折板");
  const ifc::Entity item = testing::bodyItem(slab);
  // The chain is listed from the outside in, so the extension is added first and the pocket cut
  // last. The order matters for deep drops: where the pocket reaches below the slab, the two
  // solids overlap, and adding the extension afterwards would fill the pocket again.
  EXPECT_EQ(testing::booleanChain(item), (std::vector<std::string>{"DIFFERENCE", "UNION"}));
  EXPECT_TRUE(sameRing(topFace(slab), atFloor(outline), 1e-6));

  // Both operands land on the drop region in the world: the pocket from 50 below the top
  // face up to it, the extension (grown by 200) from the sunk floor's underside to the
  // slab's underside.
  const testing::Frame frame = testing::elementFrame(slab);
  // Takes the solid's outline at a height measured from its base and carries it through the
  // solid's own placement to world coordinates. Height 0 is the base and Depth the far end.
  const auto world = [&](ifc::Entity solid, double at) {
    const testing::Frame f = testing::solidFrame(slab, solid);
    Outline out;
    for (const Vector& p : testing::profilePoints(solid.get("SweptArea").as_entity()))
      out.push_back(f.toWorld(p + Vector(0, 0, at)));
    return out;
  };
  // The outer difference has the pocket as its second operand; its first operand is the union,
  // whose second operand is the extension.
  const ifc::Entity pocket = item.get("SecondOperand").as_entity();
  const ifc::Entity extension =
      item.get("FirstOperand").as_entity().get("SecondOperand").as_entity();
  EXPECT_TRUE(sameRing(
      world(pocket, 0),
      {{2000, 1000, 2950}, {3000, 1000, 2950}, {3000, 2000, 2950}, {2000, 2000, 2950}}, 1e-6));
  EXPECT_TRUE(sameRing(
      world(pocket, pocket.get("Depth").as_real()),
      {{2000, 1000, 3000}, {3000, 1000, 3000}, {3000, 2000, 3000}, {2000, 2000, 3000}}, 1e-6));
  EXPECT_TRUE(sameRing(
      world(extension, 0),
      {{1800, 800, 2850}, {3200, 800, 2850}, {3200, 2200, 2850}, {1800, 2200, 2850}}, 1e-6));
  // The element's origin lies in the underside, at 3000 - 120.
  EXPECT_NEAR(frame.toWorld(Vector()).z, 2880, 1e-9);
  expectValid();
}

TEST_F(CreateSlabTest, FaultsNameThePanel) {
  struct Case {
    const char* name;
    Record slab;
    Value flr_tk;
    std::vector<Record> props;
    std::string message;
  };
  Record badPiece = panel(kFlat);
  badPiece[1] = "0,x,6000,0,";
  Record shortY = panel(kFlat);
  shortY[2] = "0,0,3000,";
  // A default of 0 is reported together with the code 9999 that led to it, and a default given as
  // text is refused once it is used. Two points fail on their number, three collinear ones on
  // having no plane. The folded case has the coordinates row but lacks the row of counts needed to
  // split it.
  const Case cases[] = {
      {"floor default thickness of 0",
       panel(kFlat, 9999),
       0,
       {},
       "slab 12: field 4 (thicknessCode): 9999 gives the thickness 0, which is not positive"},
      {"negative thickness",
       panel(kFlat, -120),
       120,
       {},
       "slab 12: field 4 (thicknessCode): -120 is out of range: expected 0, or 0.0001 to 1e5"},
      {"a floor default that is not a number",
       panel(kFlat, 9999),
       "120",
       {},
       "slab 12: thickness 120 (the floor's default slab thickness) is not a number"},
      {"a vertex list piece that is not a number",
       badPiece,
       120,
       {},
       "slab 12: field 1 (vx): \"0,x,6000,0,\": piece 1 \"x\" is not a number"},
      {"a short vertex list", shortY, 120, {}, "slab 12: field 2 (vy): 3 values for 4 vertices"},
      {"two points",
       panel({{0, 0, 0}, {6000, 0, 0}}),
       120,
       {},
       "slab 12: an outline of 2 points has no plane"},
      {"collinear points",
       panel({{0, 0, 0}, {3000, 0, 0}, {6000, 0, 0}}),
       120,
       {},
       "slab 12: the outline has no plane (its points repeat or lie on one line)"},
      {"a folded slab without its counts",
       panel(kFlat),
       120,
       {{1, "FoldedSlab_PosWid", "0,0,1000,0,0,1000,50,100"}},
       "slab 12: no property row \"FoldedSlab_nPt\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      build(c.slab, Value(), {}, c.props, c.flr_tk);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // The record stops after the vertex lists, so it holds neither a thickness code nor a panel
  // number; the check is therefore on the type of error alone.
  EXPECT_THROW(build({0, "0,", "0,", "0,"}), IndexError);
}

TEST(AdjustPoints, TurnsATriangleToFaceUp) {
  const Vector a(0, 0, 0), b(1000, 0, 0), c(0, 1000, 0), extra(5, 5, 5);
  struct Case {
    const char* name;
    std::vector<Vector> points;
    Vector normal;
    std::vector<Vector> ordered;
  };
  // The normal is the plain cross product, not a unit vector: edges of 1000 give 1e6. Clockwise
  // points have -1e6, so they are reversed and the normal of the new order is returned. A vertical
  // triangle, with z = 0, counts as not facing up and is reversed too. Reversing keeps the first
  // three points and drops the rest.
  const Case cases[] = {
      {"counter-clockwise: as given, extra points kept",
       {a, b, c, extra},
       {0, 0, 1e6},
       {a, b, c, extra}},
      {"clockwise: reversed, three points", {a, c, b, extra}, {0, 0, 1e6}, {b, c, a}},
      {"vertical: reversed", {a, b, Vector(0, 0, 1000)}, {0, 1e6, 0}, {Vector(0, 0, 1000), b, a}},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name);
    const OrientedPoints r = adjustPoints(cs.points);
    EXPECT_EQ(r.v, cs.normal);
    EXPECT_EQ(r.points, cs.ordered);
  }
  // Two points span no triangle, so there is no third one to read.
  EXPECT_THROW(adjustPoints({a, b}), IndexError);
}

}  // namespace
}  // namespace structifc
