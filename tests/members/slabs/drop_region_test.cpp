/*
 * Checks how the drop region of a folded slab is read from two text property rows and how its
 * offset edges are pushed outward. readDropRegion takes the counts from one row and the vertices,
 * edges and depths from the other, thins out near-equal vertices and stores edges as vertex
 * indices. offsetEdges then moves such vertices in place, sliding each end along its neighbouring
 * edge. The helpers removeDupliate, findIndex and getPoint are also checked alone, since the order
 * and exactness of their matching affect the result.
 */
#include "members/slabs/drop_region.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.hpp"
#include "members/slabs/panel_records.hpp"

namespace structifc {
namespace {

using testing::foldRows;
using Points = std::vector<PlanPoint>;

std::string show(const Points& points) {
  std::string out;
  for (const PlanPoint& p : points) out += "(" + formatReal(p.x) + ", " + formatReal(p.y) + ") ";
  return out;
}

void expectPoints(const Points& actual, const Points& expected, double tol = 1e-9) {
  // The sizes must agree before the loop indexes both lists. A failure here leaves only this
  // helper, and the calling test goes on.
  ASSERT_EQ(actual.size(), expected.size()) << show(actual);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, tol) << "vertex " << i << " of " << show(actual);
    EXPECT_NEAR(actual[i].y, expected[i].y, tol) << "vertex " << i << " of " << show(actual);
  }
}

TEST(RemoveDupliate, DropsVerticesCloserThanOneUnitToAnyEarlierOne) {
  struct Case {
    const char* name;
    Points listed;
    Points kept;
  };
  // A vertex goes when its squared distance to an earlier one is below 1: 0.98 is dropped, exactly
  // 1.0 stays. In the chain the third vertex is 1.2 from the first but 0.6 from the second, and it
  // goes too, so the comparison covers all earlier listed vertices and not just the kept ones.
  const Case cases[] = {
      {"0.9 apart: the first stays", {{0, 0}, {0.9, 0}}, {{0, 0}}},
      {"1.0 apart: both stay", {{0, 0}, {1.0, 0}}, {{0, 0}, {1.0, 0}}},
      {"diagonal 0.7 by 0.7 (squared 0.98)", {{0, 0}, {0.7, 0.7}}, {{0, 0}}},
      {"a chain 0.6 apart: the third is near the dropped second",
       {{0, 0}, {0.6, 0}, {1.2, 0}},
       {{0, 0}}},
      {"a later copy of a kept vertex",
       {{0, 0}, {1000, 0}, {1000, 1000}, {0.5, 0.5}},
       {{0, 0}, {1000, 0}, {1000, 1000}}},
      {"nothing listed", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectPoints(removeDupliate(c.listed), c.kept);
  }
}

// There is no tolerance: 1000.0000001 does not match 1000. Of two equal vertices the lower index
// is returned, and -1 means no match, also for an empty list.
TEST(FindIndex, MatchesExactlyOnly) {
  const Points verts{{0, 0}, {1000, 0}, {1000, 0}};
  EXPECT_EQ(findIndex({1000, 0}, verts), 1);
  EXPECT_EQ(findIndex({0, 0}, verts), 0);
  EXPECT_EQ(findIndex({1000.0000001, 0}, verts), -1);
  EXPECT_EQ(findIndex({0, 0}, {}), -1);
}

TEST(ReadDropRegion, KeepsOnlyEdgesBetweenTwoKeptVertices) {
  // Vertex 4 (0.5, 0.5) is a near-copy of vertex 0 and is dropped.
  const std::string fields =
      "0,0,1000,0,1000,2000,0,2000,0.5,0.5,"
      "0,0,1000,0,200,"         // kept
      "0.5,0.5,1000,2000,100,"  // names the dropped vertex: left out
      "1000,0,1000,0,100,"      // one vertex at both ends: left out
      "5,5,0,2000,100,"         // no such vertex: left out
      "0,2000,0,0,0,"           // kept, without offset
      "50,100,999";             // z_diff, tk_fd, then ignored
  // Counts are cut to whole numbers, so "5.0,5.9" means five vertices and five edges. They take 5
  // x 2 + 5 x 5 = 35 fields, and the two depths follow at fields 35 and 36.
  const DropRegion region = readDropRegion(foldRows("5.0,5.9", fields), "slab 12");
  expectPoints(region.verts, {{0, 0}, {1000, 0}, {1000, 2000}, {0, 2000}});
  // The indices refer to the thinned vertex list. An edge with offset 0 is kept because it can
  // still serve as the neighbour of an offset edge.
  EXPECT_EQ(region.edges, (std::vector<DropEdge>{{0, 1, 200}, {3, 0, 0}}));
  EXPECT_EQ(region.z_diff, 50);
  EXPECT_EQ(region.tk_fd, 100);
}

TEST(ReadDropRegion, TheFirstRowOfEachNameCounts) {
  const std::vector<Record> rows{
      {1, "Other", "9,9"},
      {1, "FoldedSlab_nPt", "3,0"},
      {1, "FoldedSlab_PosWid", "0,0,1000,0,0,1000,50,100"},
      {1, "FoldedSlab_nPt", "4,0"},
      {1, "FoldedSlab_PosWid", "5,5"},
  };
  // The second pair of rows could not even be read, as "5,5" is too short for four vertices, so
  // the call succeeds only if those rows are ignored.
  const DropRegion region = readDropRegion(rows, "slab 12");
  expectPoints(region.verts, {{0, 0}, {1000, 0}, {0, 1000}});
  EXPECT_TRUE(region.edges.empty());
}

TEST(ReadDropRegion, FaultsNameThePanelAndTheField) {
  struct Case {
    const char* name;
    std::vector<Record> rows;
    std::string message;
  };
  // Fields are numbered from 0: three vertices fill fields 0 to 5, which leaves the drop depth in
  // field 6 and the thickness in field 7. Negative counts act as 0. In the case with two distinct
  // vertices, (0, 0.5) is within one unit of (0, 0) and is dropped before the vertices are
  // counted.
  const Case cases[] = {
      {"no counts row",
       {{1, "FoldedSlab_PosWid", "0,0,50,100"}},
       "slab 12: no property row \"FoldedSlab_nPt\""},
      {"no fields row",
       {{1, "FoldedSlab_nPt", "1,0"}},
       "slab 12: no property row \"FoldedSlab_PosWid\""},
      {"a field that is not a number", foldRows("3,0", "0,0,1000,x,0,1000,50,100"),
       "slab 12: property FoldedSlab_PosWid \"0,0,1000,x,0,1000,50,100\": field 3 \"x\" is not "
       "a number"},
      {"a count that is not a number", foldRows("three,0", "0,0,1000,0,0,1000,50,100"),
       "slab 12: property FoldedSlab_nPt \"three,0\": field 0 \"three\" is not a number"},
      {"too few fields for the depths", foldRows("3,0", "0,0,1000,0,0,1000,50"),
       "slab 12: property FoldedSlab_PosWid \"0,0,1000,0,0,1000,50\": missing field 7, it has 7"},
      {"no vertices", foldRows("-3,-1", "0,0,50,100"),
       "slab 12: property FoldedSlab_nPt \"-3,-1\": the drop region has 0 distinct vertices, it "
       "needs at least 3"},
      {"two distinct vertices", foldRows("3,0", "0,0,1000,0,0,0.5,50,100"),
       "slab 12: property FoldedSlab_nPt \"3,0\": the drop region has 2 distinct vertices, it "
       "needs at least 3"},
      {"a drop of no depth", foldRows("3,0", "0,0,1000,0,0,1000,0,100"),
       "slab 12: property FoldedSlab_PosWid \"0,0,1000,0,0,1000,0,100\": field 6 (drop depth) "
       "0.0 must be positive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      readDropRegion(c.rows, "slab 12");
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  EXPECT_THROW(readDropRegion(std::vector<Record>{{1, "FoldedSlab_nPt", 34}}, "slab 12"),
               TypeError);
  // With one vertex the drop depth is field 2, here "x", so the depths are checked for being
  // numbers as well.
  EXPECT_THROW(readDropRegion(foldRows("1,0", "0,0,x,100"), "slab 12"), ValueError);
  // Counts beyond what the fields can hold are refused before anything is read.
  EXPECT_THROW(readDropRegion(foldRows("1e12,0", "0,0,50,100"), "slab 12"), IndexError);
}

TEST(OffsetEdges, PushesOffsetEdgesOutward) {
  const Points rectangle{{0, 0}, {1000, 0}, {1000, 2000}, {0, 2000}};
  const std::vector<DropEdge> ring{{0, 1, 200}, {1, 2, 200}, {2, 3, 200}, {3, 0, 200}};
  // An L whose inner corner (vertex 3) is reflex.
  const Points ell{{0, 0}, {2000, 0}, {2000, 1000}, {1000, 1000}, {1000, 2000}, {0, 2000}};
  const std::vector<DropEdge> ellRing{{0, 1, 0}, {1, 2, 0}, {2, 3, 0},
                                      {3, 4, 0}, {4, 5, 0}, {5, 0, 0}};
  std::vector<DropEdge> ellInner = ellRing;
  // This edge runs from (2000, 1000) to the reflex corner (1000, 1000), and its outward side is
  // +y.
  ellInner[2].offset = 200;

  struct Case {
    const char* name;
    Points verts;
    std::vector<DropEdge> edges;
    Points moved;
  };
  // In the full ring, corner (0, 0) goes to (0, -200) with the first edge and to (-200, -200) with
  // the last. In the L, an end normally slides away from its neighbour's far end, which takes
  // (2000, 1000) up to y 1200. The same rule would take (1000, 1000) down to y 800, inside the
  // region, so that end is moved up instead.
  const Case cases[] = {
      {"every edge of a 1000 x 2000 rectangle by 200: each corner moves twice",
       rectangle,
       ring,
       {{-200, -200}, {1200, -200}, {1200, 2200}, {-200, 2200}}},
      {"one edge: its ends slide along the neighbours",
       rectangle,
       {{0, 1, 0}, {1, 2, 300}, {2, 3, 0}, {3, 0, 0}},
       {{0, 0}, {1300, 0}, {1300, 2000}, {0, 2000}}},
      {"no positive offset: nothing moves",
       rectangle,
       {{0, 1, 0}, {1, 2, -300}, {2, 3, 0}, {3, 0, 0}},
       rectangle},
      {"a reflex end whose slide would go inside slides the other way",
       ell,
       ellInner,
       {{0, 0}, {2000, 0}, {2000, 1200}, {1000, 1200}, {1000, 2000}, {0, 2000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Points verts = c.verts;
    Points& result = offsetEdges(c.edges, verts, "slab 12");
    // The vertices are moved in the caller's own vector and a reference to it is returned, which
    // is why each case is copied first.
    EXPECT_EQ(&result, &verts);
    expectPoints(verts, c.moved);
  }
}

TEST(OffsetEdges, AnOffsetEdgeWithoutNeighbourFailsNamingThePanel) {
  // The two edges do not close into a ring, so nothing else meets edge 0 at (0, 0) and there is no
  // line for that end to slide along.
  Points verts{{0, 0}, {1000, 0}, {1000, 2000}};
  try {
    offsetEdges({{0, 1, 200}, {1, 2, 0}}, verts, "slab 12");
    ADD_FAILURE() << "no error";
  } catch (const GeometryError& e) {
    EXPECT_EQ(std::string(e.what()),
              "slab 12: folded slab edge 0 (0.0, 0.0)-(1000.0, 0.0): end (0.0, 0.0) has no "
              "neighbouring edge");
  }
}

TEST(GetPoint, TheFarEndOfTheFirstOtherEdgeAtThePoint) {
  const Points verts{{0, 0}, {1000, 0}, {1000, 2000}, {0, 2000}};
  const std::vector<DropEdge> edges{{0, 1, 200}, {1, 2, 0}, {2, 3, 0}, {3, 0, 0}};
  EXPECT_EQ(getPoint({1000, 0}, edges[0], edges, verts), (PlanPoint{1000, 2000}));
  // The neighbour here is the edge {3, 0, 0}, which has the point as its second end, so both ends
  // of an edge are compared.
  EXPECT_EQ(getPoint({0, 0}, edges[0], edges, verts), (PlanPoint{0, 2000}));
  // Only an edge equal in all three values is skipped.
  const std::vector<DropEdge> twin{{0, 1, 200}, {0, 1, 100}};
  EXPECT_EQ(getPoint({0, 0}, twin[0], twin, verts), (PlanPoint{1000, 0}));
  // A point on no edge gives an empty result.
  EXPECT_FALSE(getPoint({5, 5}, edges[0], edges, verts).has_value());
}

}  // namespace
}  // namespace structifc
