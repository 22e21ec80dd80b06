/*
 * Checks braceRefDirection, which picks the direction that fixes how a brace's section is turned
 * about its axis. The result is the global x turned about the brace, or the global y where x is
 * too nearly parallel to the brace to serve.
 */
#include "members/columns/brace_frame.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "ifc_test_support.hpp"
#include "member_records.hpp"

namespace structifc::testing {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// Sine of the angle between two directions.
double sine(const Vector& a, const Vector& b) {
  return unit(a).cross(unit(b)).Length();
}

struct RefCase {
  const char* name;
  Vector axis;
  bool alongX;  // the turned global y serves instead of the turned global x
};

const RefCase kRefCases[] = {
    {"vertical", {0, 0, 3000}, false},
    {"diagonal", {4000, 0, 3000}, false},
    {"plan diagonal", {3000, -3000, 0}, false},
    {"along x", {4000, 0, 0}, true},
    {"along minus x", {-4000, 0, 0}, true},
    {"off x by rounding", {4000, 1e-9, -1e-9}, true},
    {"off x just below the tolerance", {1, 0.5 * kRefParallelSine, 0}, true},
    {"off x just above the tolerance", {1, 0, 2 * kRefParallelSine}, false},
};

class BraceRefDirectionTest : public ::testing::TestWithParam<RefCase> {};

TEST_P(BraceRefDirectionTest, IsTheTurnedAxisAndNeverAlongTheBrace) {
  const RefCase& c = GetParam();
  for (const double degrees : {0.0, 30.0, 90.0, 180.0, -120.0}) {
    SCOPED_TRACE(degrees);
    const double theta = degrees * kDeg;
    const Vector ref = braceRefDirection(c.axis, theta);
    // Turning about the brace keeps the angle to it, so the choice between x and y does not depend
    // on theta and one alongX flag serves all five angles.
    const Vector turned =
        DraftVecUtils::rotate(c.alongX ? Vector(0, 1, 0) : Vector(1, 0, 0), theta, c.axis);
    EXPECT_VEC_NEAR(ref, turned, 1e-15);
    EXPECT_GE(sine(ref, c.axis), kRefParallelSine);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BraceRefDirectionTest, ::testing::ValuesIn(kRefCases), ByName());

// A turned global x would stay on this axis at every angle, so the rotation would be lost;
// starting from y, 90 degrees leads to z.
TEST(BraceRefDirection, AlongXTheSectionTurnsWithTheRotation) {
  const Vector axis(4000, 0, 0);
  const Vector at0 = braceRefDirection(axis, 0.0);
  const Vector at90 = braceRefDirection(axis, 90 * kDeg);
  EXPECT_VEC_NEAR(at0, Vector(0, 1, 0), 1e-15);
  EXPECT_VEC_NEAR(at90, Vector(0, 0, 1), 1e-15);
  EXPECT_NEAR(at0.dot(at90), 0.0, 1e-15);
}

}  // namespace
}  // namespace structifc::testing
