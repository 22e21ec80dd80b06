#include "members/slabs/plan_polygon.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace structifc {
namespace {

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
  EXPECT_FALSE(PlanPolygon({{0, 0}, {1000, 0}, {2000, 0}}).containsStrictly({500, 0}));
  // A ring crossing itself (a bow tie) encloses its two lobes.
  const PlanPolygon bowTie({{0, 0}, {1000, 1000}, {1000, 0}, {0, 1000}});
  EXPECT_TRUE(bowTie.containsStrictly({100, 500}));
  EXPECT_TRUE(bowTie.containsStrictly({900, 500}));
  EXPECT_FALSE(bowTie.containsStrictly({500, 100}));
}

TEST(PlanPolygon, PolygonsOnSeveralThreads) {
  std::vector<std::thread> threads;
  std::vector<int> found(8, 0);
  for (std::size_t t = 0; t < found.size(); ++t)
    threads.emplace_back([&found, t] {
      for (int i = 0; i < 200; ++i) {
        const PlanPolygon square(kSquare);
        found[t] += square.containsStrictly({500, 500}) && !square.containsStrictly({0, 500});
      }
    });
  for (std::thread& t : threads) t.join();
  for (int n : found) EXPECT_EQ(n, 200);
}

}  // namespace
}  // namespace structifc
