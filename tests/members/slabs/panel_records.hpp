#pragma once
// Slab panel records as the structural model writes them, and readers of the slab
// elements' top faces.

#include <cmath>
#include <string>
#include <vector>

#include "core/messages.hpp"
#include "core/value.hpp"
#include "geometry/vector.hpp"
#include "ifc_test_support.hpp"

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

/// An adjoining-beam entry: only field 3 (the beam's vertical offset) is read.
inline Record adjBeam(Value offset) { return {0, 0, 0, offset}; }

/// Folded-slab property rows: counts and the comma-separated fields.
inline std::vector<Record> foldRows(const std::string& counts, const std::string& fields) {
  return {{1, "FoldedSlab_nPt", counts}, {1, "FoldedSlab_PosWid", fields}};
}

inline const Record kStdFlr = {1, 3000};

/// Collects the one-line messages for the lifetime of the object.
class MessageLog {
 public:
  MessageLog() : sink_([this](const std::string& line) { lines.push_back(line); }) {}
  std::vector<std::string> lines;

 private:
  ScopedMessageSink sink_;
};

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
