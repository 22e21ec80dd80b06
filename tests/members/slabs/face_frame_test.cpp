/*
 * Checks how getPositionAndDirection turns a loose list of edges into a frame: a base point at one
 * corner and two edge vectors leaving it. The tests build edges between fixed points and pin which
 * edge becomes X, which becomes Y, how close their ends must be, and which error type reports that
 * no frame can be formed.
 */
#include "members/slabs/face_frame.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/errors.hpp"
#include "support/ifc_test_support.hpp"

namespace structifc {
namespace {

using testing::expectNear;

Edge line(Vector a, Vector b) {
  return Edge::line(a, b);
}

const Vector A(0, 0, 0), B(6000, 0, 0), C(6000, 3000, 0), D(0, 3000, 0);

TEST(FaceFrame, RectangleCornerIsTheLowerLeftWhicheverWayTheEdgesRun) {
  struct Case {
    const char* name;
    std::vector<Edge> edges;
  };
  // In the first case AB and CD both run along X, and AB wins because it starts at Y 0 rather than
  // 3000. Of BC and DA the left-most, DA, gives Y, turned round so that it leaves the corner.
  const Case cases[] = {
      {"outline order, y edge ends at the corner",
       {line(A, B), line(B, C), line(C, D), line(D, A)}},
      {"x edge reversed, both end at the corner", {line(B, A), line(B, C), line(C, D), line(D, A)}},
      {"both edges start at the corner", {line(A, B), line(A, D)}},
      {"x edge ends, y edge starts at the corner", {line(B, A), line(A, D)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FaceFrame f = getPositionAndDirection(c.edges);
    expectNear(f.basePoint, A);
    expectNear(f.vx, B - A);
    expectNear(f.vy, D - A);
  }
}

// The first edge turns by `angle` from +X. Counted as running along X it is the frame's
// X edge (listed first, it wins the tie on start Y); otherwise it is the left-most other edge.
TEST(FaceFrame, EdgesWithinTwoTenthsOfARadianOfXRunAlongX) {
  struct Case {
    double angle;
    bool alongX;
  };
  const Case cases[] = {{0.19, true},
                        {-0.19, true},
                        {0.21, false},
                        {std::numbers::pi / 4, false},
                        {std::numbers::pi - 0.1, true},
                        {std::numbers::pi - 0.21, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    const Vector t(1000 * std::cos(c.angle), 1000 * std::sin(c.angle), 0);
    const std::vector<Edge> edges{line(A, t), line(A, Vector(-1000, 0, 0)),
                                  line(Vector(5, 1000, 0), Vector(5, 0, 0))};
    const FaceFrame f = getPositionAndDirection(edges);
    expectNear(f.basePoint, A);
    if (c.alongX) {
      expectNear(f.vx, t);
      expectNear(f.vy, Vector(0, 1000, 0));
    } else {
      // The frame is neither squared nor normalised: at 0.21 vy is the slanted edge itself, about
      // (978, 208, 0).
      expectNear(f.vx, Vector(-1000, 0, 0));
      expectNear(f.vy, t);
    }
  }
}

TEST(FaceFrame, EndsCloserThanTenMakeACornerAtTheXEdgesEnd) {
  // The Y edge ends 9.9 from A, so the corner holds and the base point stays on the X edge. vy is
  // the Y edge's own vector, not a line drawn from A to its far end.
  const std::vector<Edge> near{line(A, B), line(Vector(9.9, 3000, 0), Vector(9.9, 0, 0))};
  const FaceFrame f = getPositionAndDirection(near);
  expectNear(f.basePoint, A);
  expectNear(f.vx, B);
  expectNear(f.vy, Vector(0, 3000, 0));

  // A gap of exactly 10 already fails, so the limit is exclusive.
  const std::vector<Edge> apart{line(A, B), line(Vector(10, 3000, 0), Vector(10, 0, 0))};
  EXPECT_THROW(getPositionAndDirection(apart), GeometryError);
}

TEST(FaceFrame, OfTwoXEdgesWithTheSameStartYTheFirstListedWins) {
  const Edge shortX = line(A, Vector(3000, 0, 0));
  const Edge longX = line(A, B);
  const Edge y = line(A, D);
  EXPECT_EQ(getPositionAndDirection({shortX, longX, y}).vx, Vector(3000, 0, 0));
  EXPECT_EQ(getPositionAndDirection({longX, shortX, y}).vx, Vector(6000, 0, 0));
}

TEST(FaceFrame, InclinedFaceKeepsTheHeights) {
  const Vector a(0, 0, 100), b(6000, 0, 100), c(6000, 3000, 1600), d(0, 3000, 1600);
  const FaceFrame f = getPositionAndDirection({line(a, b), line(b, c), line(c, d), line(d, a)});
  expectNear(f.basePoint, a);
  expectNear(f.vx, Vector(6000, 0, 0));
  expectNear(f.vy, Vector(0, 3000, 1500));
}

TEST(FaceFrame, MissingEdgesAndVerticesFail) {
  // Two edges along Y leave no X edge, and two along X leave no Y edge.
  EXPECT_THROW(getPositionAndDirection({line(A, D), line(B, C)}), IndexError);
  EXPECT_THROW(getPositionAndDirection({line(A, B), line(D, C)}), IndexError);
  EXPECT_THROW(getPositionAndDirection({}), IndexError);
  // The other two edges would form a corner by themselves, yet an extra edge with a single vertex
  // still makes the call fail.
  const Edge stub{{Vertex{0, 0, 0}}};
  EXPECT_THROW(getPositionAndDirection({line(A, B), line(D, A), stub}), IndexError);
}

}  // namespace
}  // namespace structifc
