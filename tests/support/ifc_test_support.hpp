#pragma once
// Checkers shared by the test programs: a ready file, vector comparison, and readers of the
// entity graph the builders write (placement frames, the body item, the swept solid below
// booleans, the world corners of an extruded rectangle).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.hpp"
#include "geometry/vector.hpp"
#include "ifc/attr.hpp"
#include "ifc/entity.hpp"
#include "ifc/file.hpp"
#include "ifc/project_setup.hpp"
#include "ifc/validate.hpp"

namespace structifc::testing {

// ---------------------------------------------------------------- errors

/// The message of the SchemaError `f` throws, or "no SchemaError".
inline std::string schemaErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const SchemaError& e) {
    return e.what();
  }
  return "no SchemaError";
}

// ---------------------------------------------------------------- vectors

inline std::string show(const Vector& v) {
  std::ostringstream s;
  s.precision(17);
  s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return s.str();
}

/// For EXPECT_PRED_FORMAT3: failures point at the caller's line.
inline ::testing::AssertionResult vectorNear(const char* aExpr, const char* bExpr, const char*,
                                             const Vector& a, const Vector& b, double tol) {
  if (std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol && std::abs(a.z - b.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << aExpr << " = " << show(a) << " differs from " << bExpr
                                       << " = " << show(b) << " by more than " << tol;
}

#define EXPECT_VEC_NEAR(a, b, tol) EXPECT_PRED_FORMAT3(::structifc::testing::vectorNear, a, b, tol)

/// The same check as a function (wrap the call in SCOPED_TRACE to locate a failure).
inline void expectNear(const Vector& actual, const Vector& expected, double tol = 1e-9) {
  EXPECT_PRED_FORMAT3(vectorNear, actual, expected, tol);
}

/// A Coordinates or DirectionRatios list (2 or 3 numbers; z = 0 for two).
inline Vector toVector(const ifc::Attr& list) {
  const std::vector<double> r = list.as_reals();
  if (r.size() < 2 || r.size() > 3)
    throw std::runtime_error("expected 2 or 3 numbers, got " + std::to_string(r.size()));
  return {r[0], r[1], r.size() == 3 ? r[2] : 0.0};
}

/// The coordinates of an IfcCartesianPoint, the ratios of an IfcDirection.
inline Vector pointOf(ifc::Entity point) {
  return toVector(point.get("Coordinates"));
}
inline Vector directionOf(ifc::Entity direction) {
  return toVector(direction.get("DirectionRatios"));
}

/// Names a parameterised case after its `name` field (other characters than letters and
/// digits become '_'): INSTANTIATE_TEST_SUITE_P(Cases, T, ValuesIn(kCases), ByCaseName()).
struct ByCaseName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
    std::string n = param.param.name;
    for (char& ch : n)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
  }
};

// ---------------------------------------------------------------- a ready file

/// A file with owner history, contexts, project and the shared config entities.
class IfcFileTest : public ::testing::Test {
 protected:
  IfcFileTest() : project(ifc::setupProject(file)) {}

  /// Every validation problem of the file as one failure.
  void expectValid() const {
    const std::vector<std::string> problems = ifc::validate(file);
    std::string all;
    for (const std::string& p : problems) all += "\n  " + p;
    EXPECT_TRUE(problems.empty()) << problems.size() << " problem(s):" << all;
  }

  ifc::File file;
  ifc::ProjectEntities project;
};

/// Instances of exactly `type` (subtypes not counted).
inline std::size_t countExact(const ifc::File& file, std::string_view type) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < file.size(); ++i)
    if (file.at(i).type() == type) ++n;
  return n;
}

/// The types of the instances created from position `from` on, with their counts: what
/// one call created (take `from = file.size()` before the call).
inline std::map<std::string, int> createdSince(const ifc::File& file, std::size_t from) {
  std::map<std::string, int> out;
  for (std::size_t i = from; i < file.size(); ++i) ++out[std::string(file.at(i).type())];
  return out;
}

// ---------------------------------------------------------------- placements

/// An axis placement read as a frame: origin, unit x (RefDirection made square to the
/// axis, as IFC does), unit y, unit z (Axis). Unset directions take their defaults.
struct Frame {
  Vector origin;
  Vector x{1, 0, 0};
  Vector y{0, 1, 0};
  Vector z{0, 0, 1};

  Vector toWorld(const Vector& local) const {
    return origin + x * local.x + y * local.y + z * local.z;
  }
  Vector directionToWorld(const Vector& local) const {
    return x * local.x + y * local.y + z * local.z;
  }
  /// This frame placed inside `outer` (this one's coordinates are in outer's system).
  Frame in(const Frame& outer) const {
    return {outer.toWorld(origin), outer.directionToWorld(x), outer.directionToWorld(y),
            outer.directionToWorld(z)};
  }
};

/// The frame of an IfcAxis2Placement3D or IfcAxis2Placement2D.
inline Frame frameOf(ifc::Entity placement) {
  Frame f;
  f.origin = pointOf(placement.get("Location").as_entity());
  const bool threeD = placement.is_a("IfcAxis2Placement3D");
  if (threeD) {
    const ifc::Attr axis = placement.get("Axis");
    if (!axis.is_unset()) f.z = unit(directionOf(axis.as_entity()));
  }
  const ifc::Attr ref = placement.get("RefDirection");
  // IFC's default x: (1, 0, 0), or (0, 1, 0) when the axis is (1, 0, 0) itself.
  const Vector x = !ref.is_unset()          ? directionOf(ref.as_entity())
                   : f.z == Vector(1, 0, 0) ? Vector(0, 1, 0)
                                            : Vector(1, 0, 0);
  f.x = unit(x - f.z * x.dot(f.z));
  f.y = f.z.cross(f.x);
  return f;
}

/// The IfcAxis2Placement3D of an element's IfcLocalPlacement.
inline ifc::Entity axisPlacementOf(ifc::Entity element) {
  const ifc::Entity local = element.get("ObjectPlacement").as_entity();
  return local.get("RelativePlacement").as_entity();
}

/// The element's placement in model coordinates (its IfcLocalPlacement, followed through
/// PlacementRelTo).
inline Frame elementFrame(ifc::Entity element) {
  ifc::Entity local = element.get("ObjectPlacement").as_entity();
  Frame f = frameOf(local.get("RelativePlacement").as_entity());
  for (ifc::Attr rel = local.get("PlacementRelTo"); !rel.is_unset();
       rel = local.get("PlacementRelTo")) {
    local = rel.as_entity();
    f = f.in(frameOf(local.get("RelativePlacement").as_entity()));
  }
  return f;
}

// ---------------------------------------------------------------- representation

/// The element's one shape representation ("Body").
inline ifc::Entity bodyRepresentation(ifc::Entity element) {
  const ifc::Entity shape = element.get("Representation").as_entity();
  return shape.get("Representations").as_entities().at(0);
}

/// The one item of the element's body representation.
inline ifc::Entity bodyItem(ifc::Entity element) {
  return bodyRepresentation(element).get("Items").as_entities().at(0);
}

/// Follows the first operands of boolean results down to the swept solid.
inline ifc::Entity sweptSolidOf(ifc::Entity item) {
  while (item.is_a("IfcBooleanResult")) item = item.get("FirstOperand").as_entity();
  return item;
}

/// The chain of boolean operators from the item down, outermost first: {"DIFFERENCE", ...};
/// a clipping is reported as "CLIP".
inline std::vector<std::string> booleanChain(ifc::Entity item) {
  std::vector<std::string> out;
  while (item.is_a("IfcBooleanResult")) {
    out.push_back(item.is_a("IfcBooleanClippingResult") ? "CLIP" : item.get("Operator").as_text());
    item = item.get("FirstOperand").as_entity();
  }
  return out;
}

/// The world frame of a swept solid of `element` (the solid's Position inside the element).
inline Frame solidFrame(ifc::Entity element, ifc::Entity solid) {
  return frameOf(solid.get("Position").as_entity()).in(elementFrame(element));
}

/// The 8 world corners of the element's extruded rectangle (IfcRectangleProfileDef swept by
/// an IfcExtrudedAreaSolid, under any booleans): the 4 corners of the start face
/// (-x-y, +x-y, +x+y, -x+y in the profile), then the same 4 at the end.
inline std::vector<Vector> worldCorners(ifc::Entity element) {
  const ifc::Entity solid = sweptSolidOf(bodyItem(element));
  const ifc::Entity profile = solid.get("SweptArea").as_entity();
  if (!profile.is_a("IfcRectangleProfileDef"))
    throw std::runtime_error("worldCorners: the profile is a " + std::string(profile.type()));
  const double hx = profile.get("XDim").as_real() / 2.0;
  const double hy = profile.get("YDim").as_real() / 2.0;
  Frame inProfile;
  if (const ifc::Attr pos = profile.get("Position"); !pos.is_unset())
    inProfile = frameOf(pos.as_entity());
  const Frame world = solidFrame(element, solid);
  const Vector sweep =
      unit(directionOf(solid.get("ExtrudedDirection").as_entity())) * solid.get("Depth").as_real();
  const std::array<Vector, 4> face{Vector(-hx, -hy, 0), Vector(hx, -hy, 0), Vector(hx, hy, 0),
                                   Vector(-hx, hy, 0)};
  std::vector<Vector> out;
  for (int end = 0; end < 2; ++end)
    for (const Vector& c : face)
      out.push_back(world.toWorld(inProfile.toWorld(c) + (end ? sweep : Vector())));
  return out;
}

/// The axis-aligned box of points: {min, max}.
inline std::array<Vector, 2> boxOf(const std::vector<Vector>& points) {
  std::array<Vector, 2> b{points.at(0), points.at(0)};
  for (const Vector& p : points) {
    b[0] = {std::min(b[0].x, p.x), std::min(b[0].y, p.y), std::min(b[0].z, p.z)};
    b[1] = {std::max(b[1].x, p.x), std::max(b[1].y, p.y), std::max(b[1].z, p.z)};
  }
  return b;
}

}  // namespace structifc::testing
