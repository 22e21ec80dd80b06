#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "ifc_test_support.hpp"
#include "profile_measure.hpp"
#include "sections/sect.hpp"

namespace structifc::testing {
namespace {

constexpr double kTol = 1e-9;

class PolygonSectionTest : public IfcFileTest {};

// A 4000 x 4242.6 panel rising at 45 degrees towards +y.
const std::vector<Vector> kTilted{
    {1000, 0, 0}, {5000, 0, 0}, {5000, 3000, 3000}, {1000, 3000, 3000}};

struct PanelCase {
  const char* name;
  Vector normal;  // as the slab code passes it: not a unit vector
  std::vector<Vector> points;
  std::vector<std::size_t> run;  // the input points in the order the outline runs
};

const PanelCase kPanels[] = {
    {"tilted, counter-clockwise about its normal", {0, -2, 2}, kTilted, {0, 1, 2, 3}},
    // Seen from the other side the outline runs clockwise: it is reversed, first point kept.
    {"tilted, clockwise about its normal", {0, 2, -2}, kTilted, {0, 3, 2, 1}},
    {"closing point repeated",
     {0, 0, 1},
     {{0, 0, 0}, {3000, 0, 0}, {0, 2000, 0}, {0, 0, 0}},
     {0, 1, 2}},
};

class PanelTest : public PolygonSectionTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelTest, IsTheOutlineInThePanelsOwnSystem) {
  const PanelCase& c = GetParam();
  const ifc::Entity profile = Sect::Polygon_Section(file, c.normal, c.points);
  ASSERT_EQ(profile.type(), "IfcArbitraryClosedProfileDef");
  const ifc::Entity curve = profile.get("OuterCurve").as_entity();
  const std::vector<ifc::Entity> vertices = curve.get("Points").as_entities();
  // Closed, with 2-D points.
  ASSERT_EQ(vertices.size(), c.run.size() + 1);
  EXPECT_EQ(vertices.front(), vertices.back());
  for (const ifc::Entity v : vertices) EXPECT_EQ(v.get("Coordinates").as_reals().size(), 2u);

  // The panel's system: origin at the first point, x towards the second, z along the normal.
  const Vector z = unit(c.normal);
  const Vector x = unit(c.points[1] - c.points[0]);
  const Vector y = z.cross(x);
  const std::vector<Vector> local = profile_detail::polylinePoints(curve);
  double twiceArea = 0;
  for (std::size_t i = 0; i < local.size(); ++i) {
    SCOPED_TRACE("vertex " + std::to_string(i));
    const Vector& p = local[i];
    expectNear(c.points[0] + x * p.x + y * p.y, c.points[c.run[i]], kTol);
    const Vector& q = local[(i + 1) % local.size()];
    twiceArea += p.x * q.y - q.x * p.y;
  }
  EXPECT_GT(twiceArea, 0.0) << "an outer outline runs counter-clockwise";
  expectValid();
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelTest, ::testing::ValuesIn(kPanels), ByCaseName());

TEST_F(PolygonSectionTest, FailsWithoutAnOutlineOrAPlane) {
  struct Case {
    const char* name;
    Vector normal;
    std::vector<Vector> points;
    const char* message;
  };
  const Case cases[] = {
      {"two points",
       {0, 0, 1},
       {{0, 0, 0}, {1, 0, 0}},
       "Polygon_Section: an outline needs 3 points, got 2"},
      {"a triangle closed on itself",
       {0, 0, 1},
       {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}},
       "Polygon_Section: an outline needs 3 points, got 2"},
      {"first side along the normal",
       {0, 0, 1},
       {{0, 0, 0}, {0, 0, 5}, {1, 0, 0}},
       "Polygon_Section: the first side runs along the normal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Sect::Polygon_Section(file, c.normal, c.points);
      ADD_FAILURE() << "no error";
    } catch (const GeometryError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  EXPECT_THROW(Sect::Polygon_Section(file, Vector(), kTilted), GeometryError);
}

}  // namespace
}  // namespace structifc::testing
