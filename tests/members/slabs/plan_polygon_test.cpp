/*
 * Pins the plan geometry used for slabs: PlanPolygon answers whether a point lies strictly inside
 * a ring and whether the ring crosses itself, while surelyConvex is a cautious test on the bare
 * points. The cases run from plain squares through degenerate and self-crossing rings to numbers
 * that doubles cannot settle. The two are then compared with each other, and polygons are built
 * and queried on several threads at once.
 */
#include "members/slabs/plan_polygon.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace structifc {
namespace {

// Counter-clockwise, with the closing point left out.
const std::vector<PlanPoint> kSquare = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};

TEST(PlanPolygon, ContainsOnlyTheStrictInterior) {
  const PlanPolygon square(kSquare);
  struct Case {
    const char* name;
    PlanPoint p;
    bool inside;
  };
  const Case cases[] = {
      {"centre", {500, 500}, true},    {"just inside an edge", {500, 1e-9}, true},
      {"on an edge", {500, 0}, false}, {"on a corner", {1000, 1000}, false},
      {"outside", {1500, 500}, false}, {"on an edge's line, beyond it", {-100, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(square.containsStrictly(c.p), c.inside);
  }
}

TEST(PlanPolygon, ClockwiseRingsAndConcaveOnes) {
  const PlanPolygon clockwise({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}});
  EXPECT_TRUE(clockwise.containsStrictly({500, 500}));

  const PlanPolygon ell({{0, 0}, {2000, 0}, {2000, 1000}, {1000, 1000}, {1000, 2000}, {0, 2000}});
  EXPECT_TRUE(ell.containsStrictly({500, 1500}));
  EXPECT_FALSE(ell.containsStrictly({1500, 1500}));  // the notch
}

TEST(PlanPolygon, DegenerateRings) {
  EXPECT_FALSE(PlanPolygon({}).containsStrictly({0, 0}));
  EXPECT_FALSE(PlanPolygon({{0, 0}, {1000, 0}}).containsStrictly({500, 0}));
  // Rings without area have no interior, so even a point lying on the line is outside, and none of
  // these rings throws.
  EXPECT_FALSE(PlanPolygon({{0, 0}, {1000, 0}, {2000, 0}}).containsStrictly({500, 0}));
  // A ring crossing itself (a bow tie) encloses its two lobes.
  const PlanPolygon bowTie({{0, 0}, {1000, 1000}, {1000, 0}, {0, 1000}});
  // The edges cross at (500, 500), leaving a left and a right lobe that wind in opposite
  // directions. Their signed areas cancel to 0, so a test relying on the ring's total area would
  // miss both.
  EXPECT_TRUE(bowTie.containsStrictly({100, 500}));
  EXPECT_TRUE(bowTie.containsStrictly({900, 500}));
  EXPECT_FALSE(bowTie.containsStrictly({500, 100}));
}

TEST(PlanPolygon, SurelyConvexOnlyForRingsThatCannotCrossThemselves) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<PlanPoint> ring;
    bool convex;
  };
  // False means "not sure", not "concave". In the sliver the turn is worth about 44, while doubles
  // near 1e17 lie 16 apart, so rounding could decide it. In the underflow case 1e-160 times 1e-160
  // is 1e-320, below the normal range of doubles, where precision is lost.
  const Case cases[] = {
      {"square", kSquare, true},
      {"clockwise square", {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}, true},
      {"triangle", {{0, 0}, {1000, 0}, {0, 1000}}, true},
      {"hexagon", {{2, 0}, {1, 2}, {-1, 2}, {-2, 0}, {-1, -2}, {1, -2}}, true},
      {"far from the origin", {{8e7, 7.2e7}, {8.8e7, 7.2e7}, {8.8e7, 7.92e7}, {8e7, 7.92e7}}, true},
      {"bow tie", {{0, 0}, {1000, 1000}, {1000, 0}, {0, 1000}}, false},
      // Every turn is to the left, but the ring goes round twice.
      {"pentagram", {{0, 100}, {59, -81}, {-95, 31}, {95, 31}, {-59, -81}}, false},
      {"ell", {{0, 0}, {2000, 0}, {2000, 1000}, {1000, 1000}, {1000, 2000}, {0, 2000}}, false},
      {"repeated point", {{0, 0}, {1000, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, false},
      {"point on an edge", {{0, 0}, {500, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, false},
      {"on one line", {{0, 0}, {1000, 0}, {2000, 0}}, false},
      {"two points", {{0, 0}, {1000, 0}}, false},
      // A turn too slight for doubles to be sure of.
      {"sliver", {{0, 0}, {1e17, 1}, {2e17, 2.0000000000000004}}, false},
      {"products underflow", {{0, 0}, {1e-160, 0}, {0, 1e-160}}, false},
      {"not a number", {{0, 0}, {1000, 0}, {kNaN, 1000}}, false},
      {"infinite", {{0, 0}, {kInf, 0}, {0, 1000}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(surelyConvex(c.ring), c.convex);
    // What it is sure of, the geometry library finds too.
    if (c.convex) {
      // This holds in one direction only: the ell does not cross itself either, yet surelyConvex
      // refuses it.
      EXPECT_FALSE(PlanPolygon(c.ring).selfIntersection());
    }
  }
}

TEST(PlanPolygon, PolygonsOnSeveralThreads) {
  std::vector<std::thread> threads;
  // Sized before the threads start and not resized while they run, so each thread writes only its
  // own element and no lock is needed.
  std::vector<int> found(8, 0);
  for (std::size_t t = 0; t < found.size(); ++t)
    threads.emplace_back([&found, t] {
      for (int i = 0; i < 200; ++i) {
        const PlanPolygon square(kSquare);
        // Adds 1 only when both answers are right, the second point being on an edge, so a thread
        // without errors reaches 200.
        found[t] += square.containsStrictly({500, 500}) && !square.containsStrictly({0, 500});
      }
    });
  for (std::thread& t : threads) t.join();
  for (int n : found) EXPECT_EQ(n, 200);
}

}  // namespace
}  // namespace structifc
