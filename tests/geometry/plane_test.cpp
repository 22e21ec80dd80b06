#include "geometry/plane.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace structifc {
namespace {

TEST(Distance, MeasuresBetweenVertices) {
  const Vertex origin{0, 0, 0};
  EXPECT_EQ(distance(origin, origin), 0.0);
  EXPECT_EQ(distance(origin, Vertex{3, 4, 12}), 13.0);
  EXPECT_EQ(distance(Vertex{3, 4, 12}, origin), 13.0);
}

// The plane z = 5.
const PlanarFace kPlaneZ5{Vector(0, 0, 5), Vector(0, 0, 1)};

TEST(IntersecLinePlane, CrossingLinesGiveNewPoints) {
  struct Case {
    const char* name;
    PlanarFace plane;
    Vector a, b;
    Vector expected;
  };
  const Case cases[] = {
      {"between A and B", kPlaneZ5, {1, 2, 0}, {1, 2, 10}, {1, 2, 5}},
      {"beyond B", kPlaneZ5, {0, 0, 0}, {0, 0, 1}, {0, 0, 5}},
      {"before A", kPlaneZ5, {0, 0, 6}, {0, 0, 7}, {0, 0, 5}},
      {"oblique line", kPlaneZ5, {0, 0, 0}, {2, 4, 10}, {1, 2, 5}},
      // A normal that is not a unit vector measures the same plane.
      {"long normal, tilted plane",
       {Vector(1, 0, 0), Vector(3, 0, 3)},
       {0, 0, 0},
       {0, 0, 4},
       {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LinePlanePoint r = intersecLinePlane(c.a, c.b, c.plane);
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r.isArgument());
    EXPECT_NE(&*r, &c.a);
    EXPECT_NEAR(r->x, c.expected.x, 1e-12);
    EXPECT_NEAR(r->y, c.expected.y, 1e-12);
    EXPECT_NEAR(r->z, c.expected.z, 1e-12);
  }
}

TEST(IntersecLinePlane, LineInThePlaneGivesAItself) {
  const Vector A(0, 0, 5);
  const Vector B(1, 0, 5);
  const LinePlanePoint r = intersecLinePlane(A, B, kPlaneZ5);
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r.isArgument());
  EXPECT_EQ(&*r, &A);

  // A copy of the result still refers to A.
  const LinePlanePoint copy = r;
  EXPECT_EQ(&*copy, &A);
}

// The result may refer to A, so A cannot be a temporary.
template <class T>
constexpr bool acceptsA = requires(T a) {
  intersecLinePlane(static_cast<T>(a), Vector(), PlanarFace{});
};
static_assert(acceptsA<const Vector&>);
static_assert(!acceptsA<Vector&&>);

TEST(IntersecLinePlane, ParallelLineOffThePlaneGivesNothing) {
  const Vector A(0, 0, 4);
  const LinePlanePoint r = intersecLinePlane(A, Vector(1, 0, 4), kPlaneZ5);
  EXPECT_FALSE(r.has_value());
  EXPECT_FALSE(r);
}

TEST(IntersecLinePlane, EqualPointsAreAParallelLine) {
  const Vector onPlane(7, 8, 5);
  const LinePlanePoint in = intersecLinePlane(onPlane, onPlane, kPlaneZ5);
  ASSERT_TRUE(in.has_value());
  EXPECT_EQ(&*in, &onPlane);

  const Vector offPlane(7, 8, 6);
  EXPECT_FALSE(intersecLinePlane(offPlane, offPlane, kPlaneZ5).has_value());
}

TEST(IntersecLinePlane, TestsAreExact) {
  // Parallel only up to 1e-12: still a crossing, far away but finite.
  const Vector A(0, 0, 4);
  const LinePlanePoint nearlyParallel = intersecLinePlane(A, Vector(1, 0, 4 + 1e-12), kPlaneZ5);
  ASSERT_TRUE(nearlyParallel.has_value());
  EXPECT_FALSE(nearlyParallel.isArgument());
  EXPECT_NEAR(nearlyParallel->z, 5.0, 1e-3);
  EXPECT_GT(nearlyParallel->x, 1e11);

  // Off the plane by the last bit: nothing, no tolerance applied.
  const double justAbove = std::nextafter(5.0, 6.0);
  const Vector above(0, 0, justAbove);
  EXPECT_FALSE(intersecLinePlane(above, Vector(1, 0, justAbove), kPlaneZ5));
}

}  // namespace
}  // namespace structifc
