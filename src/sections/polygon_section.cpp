#include <algorithm>
#include <cstddef>

#include "core/errors.hpp"
#include "sections/profile_kit.hpp"
#include "sections/sect.hpp"

namespace structifc::Sect {

ifc::Entity Polygon_Section(ifc::File& file, const Vector& v, const std::vector<Vector>& points) {
  // A closing point equal to the first is not a vertex of its own.
  std::size_t n = points.size();
  if (n > 1 && points[n - 1] == points[0]) --n;
  if (n < 3)
    throw GeometryError("Polygon_Section: an outline needs 3 points, got " + std::to_string(n));
  const Vector z = unit(v);
  const Vector toSecond = points[1] - points[0];
  const Vector along = toSecond - z * toSecond.dot(z);
  if (along.Length() == 0.0)
    throw GeometryError("Polygon_Section: the first side runs along the normal");
  const Vector x = unit(along);
  const Vector y = z.cross(x);

  thread_local std::vector<Point2> local;  // reused: the profile copies its points
  local.clear();
  local.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vector d = points[i] - points[0];
    local.push_back({d.dot(x), d.dot(y)});
  }
  // Outer outlines run counter-clockwise; keep the first point first.
  double twiceArea = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point2& a = local[i];
    const Point2& b = local[(i + 1) % n];
    twiceArea += a[0] * b[1] - b[0] * a[1];
  }
  if (twiceArea < 0.0) std::reverse(local.begin() + 1, local.end());
  // Every slab panel makes one: the type is looked up once.
  static const ifc::EntityType profile("IfcArbitraryClosedProfileDef");
  return file.create(profile, {"AREA", nullptr, polyline(file, local)});
}

}  // namespace structifc::Sect
