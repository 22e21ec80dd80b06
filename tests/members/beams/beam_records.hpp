#pragma once
// Beam and secondary-beam records as the structural model hands them over, and readers of
// what the beam builders wrote, in model coordinates.

#include <cctype>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "core/messages.hpp"
#include "core/value.hpp"
#include "geometry/vector.hpp"
#include "ifc/validate.hpp"
#include "ifc_test_support.hpp"

namespace structifc::testing {

// The storey of every test: 3000 high.
inline const Record kStdFlr{1, 3000};

/// The fields of a beam record, defaulting to a level 10 m beam along +x from J1 to J2 with
/// a 300 x 600 rectangle.
struct BeamSpec {
  Value id = 1;
  Value ecc = 0;
  Value jt1 = "J1", jt2 = "J2";
  Value x1 = 0, y1 = 0, x2 = 10000, y2 = 0;
  Value section = "1,300,600";
  Value mat = 6;
  Value kind = 1;
  Value hdiff1 = 0, hdiff2 = 0, zdiff1 = 0, zdiff2 = 0;
  Value arc = 0;  // negative: an arc about (x0, y0)
  Value x0 = 0, y0 = 0;
};

inline Record beamRecord(const BeamSpec& s) {
  return {0,     s.id,   s.ecc,    s.jt1,    s.jt2,    s.x1,     s.y1,  s.x2, s.y2, s.section,
          s.mat, s.kind, s.hdiff1, s.hdiff2, s.zdiff1, s.zdiff2, s.arc, s.x0, s.y0};
}

/// A connected beam of width 400 from joint `jt` at (x1, y1) to (x2, y2).
inline Record connected(int id, Value jt, double x1, double y1, double x2, double y2,
                        double ecc = 0) {
  return beamRecord({.id = id,
                     .ecc = ecc,
                     .jt1 = jt,
                     .jt2 = "far",
                     .x1 = x1,
                     .y1 = y1,
                     .x2 = x2,
                     .y2 = y2,
                     .section = "1,400,600"});
}

/// A secondary-beam record: ends at 2, 3 and 5, 6, vertical offsets at 4 and 7.
inline Record subBeamRecord(Value id, double x1, double y1, double off1, double x2, double y2,
                            double off2, Value section = "1,250,500", Value kind = 1) {
  return {0, id, x1, y1, off1, x2, y2, off2, nullptr, nullptr, section, 6, kind};
}

/// The world end points of the element's swept solid: the placement of the solid and that
/// point moved by Depth along the sweep (the centres of the end sections of a centred
/// profile).
inline std::pair<Vector, Vector> sweptEnds(ifc::Entity element) {
  const ifc::Entity solid = sweptSolidOf(bodyItem(element));
  const Frame f = solidFrame(element, solid);
  const Vector sweep =
      unit(directionOf(solid.get("ExtrudedDirection").as_entity())) * solid.get("Depth").as_real();
  return {f.origin, f.toWorld(sweep)};
}

/// The clip planes of the element's body, outermost first, as world (point, normal).
inline std::vector<std::pair<Vector, Vector>> worldClipPlanes(ifc::Entity element) {
  std::vector<std::pair<Vector, Vector>> out;
  const Frame e = elementFrame(element);
  for (ifc::Entity item = bodyItem(element); item.is_a("IfcBooleanClippingResult");
       item = item.get("FirstOperand").as_entity()) {
    const ifc::Entity plane = item.get("SecondOperand").as_entity().get("BaseSurface").as_entity();
    const Frame p = frameOf(plane.get("Position").as_entity());
    out.emplace_back(e.toWorld(p.origin), e.directionToWorld(p.z));
  }
  return out;
}

/// The world points of an IfcArbitraryClosedProfileDef outline swept by the element's solid:
/// the outline at the start, then the same points at the end of the sweep.
inline std::vector<Vector> worldOutline(ifc::Entity element) {
  const ifc::Entity solid = sweptSolidOf(bodyItem(element));
  const Frame f = solidFrame(element, solid);
  const ifc::Entity curve = solid.get("SweptArea").as_entity().get("OuterCurve").as_entity();
  const Vector sweep =
      unit(directionOf(solid.get("ExtrudedDirection").as_entity())) * solid.get("Depth").as_real();
  std::vector<Vector> out;
  for (int end = 0; end < 2; ++end)
    for (const ifc::Entity point : curve.get("Points").as_entities())
      out.push_back(f.toWorld(pointOf(point) + (end ? sweep : Vector())));
  return out;
}

/// The revolution of an arc element in model coordinates: a point of its axis, the axis
/// direction and the angle in degrees.
struct Revolution {
  Vector axisPoint, axisDirection;
  double degrees = 0.0;
  /// A world point of the swept area carried through the whole revolution.
  Vector sweep(const Vector& p) const {
    const double a = degrees * std::numbers::pi / 180.0;
    const Vector k = unit(axisDirection);
    const Vector r = p - axisPoint;
    return axisPoint + r * std::cos(a) + k.cross(r) * std::sin(a) +
           k * (k.dot(r) * (1 - std::cos(a)));
  }
};

inline Revolution revolutionOf(ifc::Entity element) {
  const ifc::Entity solid = bodyItem(element);
  const Frame f = solidFrame(element, solid);
  const ifc::Entity axis = solid.get("Axis").as_entity();
  return {f.toWorld(pointOf(axis.get("Location").as_entity())),
          f.directionToWorld(directionOf(axis.get("Axis").as_entity())),
          solid.get("Angle").as_real()};
}

/// Collects the messages sent while it lives.
class MessageLog {
 public:
  MessageLog() : sink_([this](const std::string& line) { lines.push_back(line); }) {}
  std::vector<std::string> lines;

 private:
  ScopedMessageSink sink_;
};

/// The objects an assembly aggregates, in order.
inline std::vector<ifc::Entity> partsOf(const ifc::File& file, ifc::Entity assembly) {
  for (const ifc::Entity rel : file.by_type("IfcRelAggregates"))
    if (rel.get("RelatingObject").as_entity() == assembly)
      return rel.get("RelatedObjects").as_entities();
  return {};
}

/// Every validation problem of `file` and of the file read back from its STEP text.
inline std::vector<std::string> problemsWrittenAndRead(const ifc::File& file) {
  std::vector<std::string> problems = ifc::validate(file);
  for (const std::string& p : ifc::validate(ifc::File::read(file.to_string())))
    problems.push_back("read back: " + p);
  return problems;
}

/// Names a parameterised case after its `name` field.
struct ByName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
    std::string n = param.param.name;
    for (char& ch : n)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
  }
};

}  // namespace structifc::testing
