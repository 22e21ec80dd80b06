#pragma once
// Slab panel records as the structural model writes them, and readers of the slab
// elements' top faces.

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/value.hpp"
#include "geometry/vector.hpp"
#include "ifc_test_support.hpp"
#include "members/slabs/slab_messages.hpp"

namespace structifc::testing {

/// "100.0,200.0,300.0," as the record keeps vertex lists (one terminator at the end).
inline std::string numbers(const std::vector<double>& values) {
  std::string out;
  for (double v : values) out += formatReal(v) + ",";
  return out;
}

/// A slab panel record with its outline vertices (x, y, z offset) and thickness code.
inline Record panel(const std::vector<Vector>& outline, Value thickness = 120, Value id = 12) {
  std::vector<double> xs, ys, zs;
  for (const Vector& p : outline) {
    xs.push_back(p.x);
    ys.push_back(p.y);
    zs.push_back(p.z);
  }
  return {0, numbers(xs), numbers(ys), numbers(zs), thickness, 0, id};
}

/// The straight outline pieces between consecutive grid nodes (x, y, offset), closed.
inline Value straightPieces(const std::vector<Vector>& nodes) {
  Value::List pieces;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Vector& a = nodes[i];
    const Vector& b = nodes[(i + 1) % nodes.size()];
    pieces.push_back(Value::List{Value::List{a.x, a.y, a.z}, Value::List{b.x, b.y, b.z}});
  }
  return Value(pieces);
}

/// A straight outline piece of a curved-outline panel: [[x, y, dz], [x, y, dz]].
inline Value straightPiece(const Vector& a, const Vector& b) {
  return Value(Value::List{Value::List{a.x, a.y, a.z}, Value::List{b.x, b.y, b.z}});
}

/// An arc outline piece: [[cx, cy], [sx, sy], [ex, ey]].
inline Value arcPiece(const Vector& centre, const Vector& start, const Vector& end) {
  return Value(Value::List{Value::List{centre.x, centre.y}, Value::List{start.x, start.y},
                           Value::List{end.x, end.y}});
}

/// An adjoining-beam entry: only field 3 (the beam's vertical offset) is read.
inline Record adjBeam(Value offset) {
  return {0, 0, 0, offset};
}

/// Folded-slab property rows: counts and the comma-separated fields.
inline std::vector<Record> foldRows(const std::string& counts, const std::string& fields) {
  return {{1, "FoldedSlab_nPt", counts}, {1, "FoldedSlab_PosWid", fields}};
}

inline const Record kStdFlr = {1, 3000};

/// The plan points of a solid's IfcArbitraryClosedProfileDef, closing repeat dropped.
inline std::vector<Vector> profilePoints(ifc::Entity profile) {
  const ifc::Entity curve = profile.get("OuterCurve").as_entity();
  std::vector<Vector> out;
  for (const ifc::Entity p : curve.get("Points").as_entities()) out.push_back(pointOf(p));
  if (out.size() > 1 && out.front() == out.back()) out.pop_back();
  return out;
}

/// The world corners of a slab element's top face: its profile carried to the end of the
/// extrusion of the swept solid under the body's booleans.
inline std::vector<Vector> topFace(ifc::Entity element) {
  const ifc::Entity solid = sweptSolidOf(bodyItem(element));
  const Frame world = solidFrame(element, solid);
  const Vector sweep =
      unit(directionOf(solid.get("ExtrudedDirection").as_entity())) * solid.get("Depth").as_real();
  std::vector<Vector> out;
  for (const Vector& p : profilePoints(solid.get("SweptArea").as_entity()))
    out.push_back(world.toWorld(p + sweep));
  return out;
}

/// One segment of a composite outline carried to the top face in the world: a straight
/// piece or an arc (with the point halfway along it, the way the trimmed circle runs).
struct OutlineSegment {
  bool arc = false;
  Vector start, end, mid;
};

/// The segments of a slab whose profile's outer curve is an IfcCompositeCurve of
/// two-point polylines and trimmed circles, in the top face of the swept solid.
inline std::vector<OutlineSegment> outlineSegments(ifc::Entity element) {
  const ifc::Entity solid = sweptSolidOf(bodyItem(element));
  const Frame world = solidFrame(element, solid);
  const Vector sweep =
      unit(directionOf(solid.get("ExtrudedDirection").as_entity())) * solid.get("Depth").as_real();
  const ifc::Entity curve = solid.get("SweptArea").as_entity().get("OuterCurve").as_entity();
  std::vector<OutlineSegment> out;
  for (const ifc::Entity segment : curve.get("Segments").as_entities()) {
    const ifc::Entity parent = segment.get("ParentCurve").as_entity();
    OutlineSegment s;
    if (parent.is_a("IfcPolyline")) {
      const std::vector<ifc::Entity> points = parent.get("Points").as_entities();
      s.start = world.toWorld(pointOf(points.at(0)) + sweep);
      s.end = world.toWorld(pointOf(points.at(points.size() - 1)) + sweep);
    } else {
      s.arc = true;
      const ifc::Entity circle = parent.get("BasisCurve").as_entity();
      const Frame centre = frameOf(circle.get("Position").as_entity());
      const double r = circle.get("Radius").as_real();
      const auto at = [&](double degrees) {
        const double a = degrees * std::numbers::pi / 180.0;
        return world.toWorld(centre.toWorld(Vector(r * std::cos(a), r * std::sin(a), 0)) + sweep);
      };
      const double a1 = parent.get("Trim1").as_list().at(0).typed_value().as_real();
      const double a2 = parent.get("Trim2").as_list().at(0).typed_value().as_real();
      const bool ccw = parent.get("SenseAgreement").as_bool();
      const double span = std::fmod((ccw ? a2 - a1 : a1 - a2) + 720.0, 360.0);
      s.start = at(a1);
      s.end = at(a2);
      s.mid = at(ccw ? a1 + span / 2 : a1 - span / 2);
    }
    out.push_back(s);
  }
  return out;
}

/// The same closed ring up to its starting point and direction.
inline ::testing::AssertionResult sameRing(const std::vector<Vector>& actual,
                                           const std::vector<Vector>& expected, double tol) {
  const auto near = [tol](const Vector& a, const Vector& b) {
    return std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol && std::abs(a.z - b.z) <= tol;
  };
  const std::size_t n = expected.size();
  if (actual.size() == n) {
    for (std::size_t start = 0; start < n; ++start)
      for (int dir : {1, -1}) {
        bool all = true;
        for (std::size_t i = 0; i < n && all; ++i) {
          const std::size_t k = dir > 0 ? (start + i) % n : (start + n - i) % n;
          all = near(actual[k], expected[i]);
        }
        if (all) return ::testing::AssertionSuccess();
      }
  }
  auto failure = ::testing::AssertionFailure() << "ring";
  for (const Vector& p : actual) failure << " " << show(p);
  failure << " is not";
  for (const Vector& p : expected) failure << " " << show(p);
  return failure;
}

}  // namespace structifc::testing
