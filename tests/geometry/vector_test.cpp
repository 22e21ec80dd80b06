/*
 * Pins down the vector arithmetic, plane, rotation and angle functions, and the small vertex, edge
 * and face types built on vectors. Expected values are worked by hand and compared exactly where
 * doubles allow it, otherwise through EXPECT_VEC_NEAR or EXPECT_NEAR. The tests separate
 * operations that return a new vector, such as the operators and unit, from normalize and
 * multiply, which change their object and return a reference to it. They also fix which error type
 * a zero divisor, normal, axis or vector raises.
 */
#include "geometry/vector.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "core/errors.hpp"
#include "geometry/topology.hpp"

namespace structifc {
namespace {

constexpr double kPi = std::numbers::pi;

::testing::AssertionResult vectorNear(const char* aExpr, const char* bExpr, const char*,
                                      const Vector& a, const Vector& b, double tol) {
  // Each component is held to the tolerance on its own, not the length of the difference. A NaN
  // component makes its comparison false and so fails the check.
  if (std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol && std::abs(a.z - b.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << aExpr << " = (" << a.x << ", " << a.y << ", " << a.z << ") differs from " << bExpr
         << " = (" << b.x << ", " << b.y << ", " << b.z << ")";
}
// The macro hands vectorNear the source text of the arguments along with their values, which is
// why it takes three strings, the one for the tolerance unnamed.
#define EXPECT_VEC_NEAR(a, b, tol) EXPECT_PRED_FORMAT3(vectorNear, a, b, tol)

TEST(Vector, ArithmeticReturnsNewVectorsAndLeavesOperandsAlone) {
  const Vector a(1, 2, 3);
  const Vector b(-4, 0.5, 2);
  EXPECT_EQ(a + b, Vector(-3, 2.5, 5));
  EXPECT_EQ(a - b, Vector(5, 1.5, 1));
  EXPECT_EQ(-a, Vector(-1, -2, -3));
  EXPECT_EQ(a * 2.0, Vector(2, 4, 6));
  EXPECT_EQ(2.0 * a, Vector(2, 4, 6));
  EXPECT_EQ(a / 2.0, Vector(0.5, 1, 1.5));
  // Checked after all the operators have run, so one that wrote to its operand would show here.
  EXPECT_EQ(a, Vector(1, 2, 3));
  EXPECT_EQ(b, Vector(-4, 0.5, 2));
  // The second argument needs its outer parentheses: without them the preprocessor would split it
  // at the commas.
  EXPECT_EQ(Vector(std::array<double, 3>{7, 8, 9}).triple(), (std::array<double, 3>{7, 8, 9}));
  EXPECT_EQ(Vector(), Vector(0, 0, 0));
}

TEST(Vector, DivisionByZeroIsAnError) {
  EXPECT_THROW(Vector(1, 2, 3) / 0.0, ZeroDivisionError);
}

TEST(Vector, LengthDotCross) {
  EXPECT_EQ(Vector(3, 4, 12).Length(), 13.0);
  EXPECT_EQ(Vector().Length(), 0.0);
  // 1*4 + 2*(-5) + 3*6 = 12.
  EXPECT_EQ(Vector(1, 2, 3).dot(Vector(4, -5, 6)), 12.0);
  // Right-handed: x cross y = z, y cross x = -z.
  EXPECT_EQ(Vector(1, 0, 0).cross(Vector(0, 1, 0)), Vector(0, 0, 1));
  EXPECT_EQ(Vector(0, 1, 0).cross(Vector(1, 0, 0)), Vector(0, 0, -1));
  // (3*7 - 4*6, 4*5 - 2*7, 2*6 - 3*5) = (-3, 6, -3).
  EXPECT_EQ(Vector(2, 3, 4).cross(Vector(5, 6, 7)), Vector(-3, 6, -3));
}

TEST(Vector, GetAngleIsUnsignedFromZeroToPi) {
  struct Case {
    Vector a, b;
    double angle;
  };
  // The turn to (0, -1, 0) gives the same positive angle as the turn to (0, 1, 0), as no normal
  // sets a sign. Lengths as far apart as 1e-9 and 1e9 must not disturb the result, and a zero
  // vector gives 0 instead of an error.
  const Case cases[] = {
      {{1, 0, 0}, {1, 0, 0}, 0.0},      {{1, 0, 0}, {0, 1, 0}, kPi / 2},
      {{1, 0, 0}, {0, -1, 0}, kPi / 2}, {{1, 0, 0}, {-1, 0, 0}, kPi},
      {{1, 1, 0}, {5, 0, 0}, kPi / 4},  {{1e-9, 0, 0}, {1e9, 1e-9, 0}, 0.0},
      {{0, 0, 0}, {1, 0, 0}, 0.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.a.getAngle(c.b), c.angle, 1e-12);
  // Rounding may push the cosine past 1: the angle stays a number.
  const Vector u(0.1, 0.2, 0.3);
  EXPECT_FALSE(std::isnan(u.getAngle(u * 3.0)));
  // The opposite direction tries the other limit, a cosine rounded below -1.
  EXPECT_FALSE(std::isnan(u.getAngle(u * -7.0)));
}

TEST(Vector, DistanceAndProjectionToAPlane) {
  const Vector base(0, 0, 5);
  EXPECT_EQ(Vector(1, 2, 8).distanceToPlane(base, Vector(0, 0, 1)), 3.0);
  // The normal need not be a unit vector; the distance is signed.
  EXPECT_EQ(Vector(1, 2, 2).distanceToPlane(base, Vector(0, 0, 10)), -3.0);
  EXPECT_EQ(Vector(1, 2, 8).projectToPlane(base, Vector(0, 0, 4)), Vector(1, 2, 5));
  // The point lies sqrt(2) from the plane along the unit normal, so (1, 1, 0) is taken off. The
  // root is not exact, hence the tolerance.
  EXPECT_VEC_NEAR(Vector(2, 0, 0).projectToPlane(Vector(), Vector(1, 1, 0)), Vector(1, -1, 0),
                  1e-12);
  // The same zero normal gives two error types: the distance reports a division by zero, the
  // projection a GeometryError.
  EXPECT_THROW(Vector(1, 1, 1).distanceToPlane(base, Vector()), ZeroDivisionError);
  EXPECT_THROW(Vector(1, 1, 1).projectToPlane(base, Vector()), GeometryError);
}

TEST(Vector, NormalizeChangesTheVectorItselfAndReturnsIt) {
  Vector v(3, 0, 4);
  Vector& r = v.normalize();
  EXPECT_EQ(&r, &v);
  // Exact equality holds when each component is divided by the length 5. Multiplying by 1/5 would
  // turn 3 into 0.6000000000000001 and fail here.
  EXPECT_EQ(v, Vector(0.6, 0, 0.8));
  const Vector w(0, -2, 0);
  EXPECT_EQ(unit(w), Vector(0, -1, 0));
  EXPECT_EQ(w, Vector(0, -2, 0));
}

TEST(Vector, NormalizingAZeroOrNonFiniteVectorIsAGeometryError) {
  Vector zero;
  try {
    zero.normalize();
    // Reached only if normalize returns, since the test would otherwise pass without checking the
    // message.
    ADD_FAILURE() << "no exception";
  } catch (const GeometryError& e) {
    EXPECT_STREQ(e.what(), "cannot normalise the vector (0.0, 0.0, 0.0)");
  }
  // The failed call must leave the vector as it was.
  EXPECT_EQ(zero, Vector());
  Vector inf(INFINITY, 0, 0);
  EXPECT_THROW(inf.normalize(), GeometryError);
  EXPECT_THROW(unit(Vector()), GeometryError);
}

TEST(Vector, MultiplyChangesTheVectorItselfAndReturnsIt) {
  Vector v(1, -2, 3);
  Vector& r = v.multiply(-1);
  EXPECT_EQ(&r, &v);
  EXPECT_EQ(v, Vector(-1, 2, -3));
  // The chain works on v only because multiply returns a reference: (-1, 2, -3) becomes (-0.5, 1,
  // -1.5), then (-2, 4, -6). A returned copy would leave v at the halved values.
  v.multiply(0.5).multiply(4);
  EXPECT_EQ(v, Vector(-2, 4, -6));
}

TEST(DraftVecUtils, RotateByTheRightHandRule) {
  struct Case {
    const char* name;
    Vector v;
    double angle;
    Vector axis;
    Vector expected;
  };
  // Positive angles turn counter-clockwise seen from the tip of the axis. A turn of 120 degrees
  // about (1, 1, 1) moves the x axis onto y.
  const Case cases[] = {
      {"x by 90 deg about z", {1, 0, 0}, kPi / 2, {0, 0, 1}, {0, 1, 0}},
      {"x by -90 deg about z", {1, 0, 0}, -kPi / 2, {0, 0, 1}, {0, -1, 0}},
      {"y by 90 deg about x", {0, 1, 0}, kPi / 2, {1, 0, 0}, {0, 0, 1}},
      {"z by 90 deg about y", {0, 0, 1}, kPi / 2, {0, 1, 0}, {1, 0, 0}},
      {"axis need not be unit", {2, 0, 0}, kPi, {0, 0, 7}, {-2, 0, 0}},
      {"vector along the axis", {0, 0, 3}, 1.0, {0, 0, 1}, {0, 0, 3}},
      {"zero angle", {1, 2, 3}, 0.0, {1, 1, 1}, {1, 2, 3}},
      {"120 deg about the diagonal", {1, 0, 0}, 2 * kPi / 3, {1, 1, 1}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_VEC_NEAR(DraftVecUtils::rotate(c.v, c.angle, c.axis), c.expected, 1e-12);
  }
  const Vector v(1, 0, 0);
  // Without an axis the rotation is about z.
  EXPECT_VEC_NEAR(DraftVecUtils::rotate(v, kPi / 2), Vector(0, 1, 0), 1e-12);
  EXPECT_EQ(v, Vector(1, 0, 0));
  EXPECT_THROW(DraftVecUtils::rotate(v, 1.0, Vector()), GeometryError);
}

TEST(DraftVecUtils, AngleIsSignedByTheNormal) {
  struct Case {
    Vector u, v, normal;
    double angle;
  };
  // The sign follows the cross product of u and v against the normal: y to x gives (0, 0, -1),
  // opposed to z, hence -pi/2. Opposite vectors have a zero cross product and must give +pi, and a
  // zero vector on either side gives 0.
  const Case cases[] = {
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, -kPi / 2},  {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, kPi / 2},
      {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}, -kPi / 2}, {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, kPi},
      {{3, 3, 0}, {1, 0, 0}, {0, 0, 1}, -kPi / 4},  {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0.0},
      {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, 0.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(DraftVecUtils::angle(c.u, c.v, c.normal), c.angle, 1e-12);
  // Defaults: from u to the x axis about z.
  EXPECT_NEAR(DraftVecUtils::angle(Vector(0, 1, 0)), -kPi / 2, 1e-12);
  EXPECT_NEAR(DraftVecUtils::angle(Vector(0, -1, 0)), kPi / 2, 1e-12);
  // Parallel vectors with rounding in the cosine.
  const Vector u(0.1, 0.7, 0.3);
  // The limit is wider than elsewhere because an arc cosine near 1 magnifies rounding: a cosine
  // low by 1e-16 already gives an angle of about 1.5e-8.
  EXPECT_NEAR(DraftVecUtils::angle(u, u * 3.0), 0.0, 1e-7);
}

TEST(Topology, VerticesEdgesAndPlanarFaces) {
  const Vertex v{1, 2, 3};
  EXPECT_EQ(v.point(), Vector(1, 2, 3));
  const Edge e = Edge::line(Vector(0, 0, 0), Vector(5, 0, 1));
  // Fatal on failure, since the next lines index both vertices.
  ASSERT_EQ(e.Vertexes.size(), 2u);
  EXPECT_EQ(e.Vertexes[0].point(), Vector(0, 0, 0));
  EXPECT_EQ(e.Vertexes[1].point(), Vector(5, 0, 1));
  const PlanarFace f{Vector(0, 0, 5), Vector(0, 0, 2)};
  // The normal comes back with its stored length of 2, so callers that need a unit vector must
  // normalise it themselves.
  EXPECT_EQ(f.normalAt(0, 0), Vector(0, 0, 2));
  EXPECT_EQ(f.normalAt(0.3, 0.7), Vector(0, 0, 2));
  EXPECT_EQ(f.CenterOfMass, Vector(0, 0, 5));
}

}  // namespace
}  // namespace structifc
