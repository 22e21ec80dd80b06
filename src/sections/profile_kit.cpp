/*
 * Turns the fields of a section string into checked numbers and writes the IFC profile entities
 * that the catalogue's makers assemble. A maker wraps its fields in a Dims, reads them through
 * positive or whole, checks how they relate through require or requireI, and then passes the
 * numbers to the profile functions. Those functions do not check dimensions, so the checks have to
 * come first.
 */
#include "sections/profile_kit.hpp"

#include <cmath>

#include "core/errors.hpp"
#include "core/record_table.hpp"
#include "core/value.hpp"
#include "ifc/attr.hpp"

namespace structifc::Sect {

// Keeps references, not copies: both arguments must outlive the Dims, as a maker's parameters
// outlive its local one.
Dims::Dims(const std::vector<std::string>& paras, const std::string& shapeValue)
    : paras_(paras), shapeValue_(shapeValue) {}

// An empty field list leaves the code blank, so that building an error message does not itself
// read past the end.
std::string Dims::where() const {
  return "section " + (paras_.empty() ? std::string() : paras_[0]) + " \"" + shapeValue_ + "\"";
}

double Dims::positive(std::size_t i, std::string_view name) const {
  const std::string field = "field " + std::to_string(i) + " (" + std::string(name) + ")";
  if (i >= paras_.size()) throw IndexError(where() + ": missing " + field);
  double d = 0;
  // The error is thrown anew so that its message names the section and the field along with the
  // text.
  try {
    d = parseNumber(paras_[i]);
  } catch (const ValueError&) {
    throw ValueError(where() + ": " + field + " \"" + paras_[i] + "\" is not a number");
  }
  // Written as a negated comparison so that NaN is refused along with zero and negative numbers; d
  // <= 0.0 would let it through.
  if (!(d > 0.0)) throw ValueError(where() + ": " + field + " " + num(d) + " is not positive");
  if (!kSectionDimension.holds(d))
    throw ValueError(where() + ": " + field + " " + paras_[i] + " is out of range: expected " +
                     rangeText(kSectionDimension));
  return d;
}

int Dims::whole(std::size_t i, std::string_view name, int least, int most) const {
  const double d = positive(i, name);
  require(d == std::floor(d) && d >= least && d <= most,
          std::string(name) + " " + num(d) + " is not a whole number from " +
              std::to_string(least) + " to " + std::to_string(most));
  // The cast drops nothing and cannot overflow, because d is already known to be whole and between
  // two int bounds.
  return static_cast<int>(d);
}

void Dims::require(bool ok, const std::string& why) const {
  if (!ok) throw ValueError(where() + ": " + why);
}

std::string num(double d) {
  // The size limit comes before the cast because a double beyond the range of long long, infinity
  // included, has no defined conversion. So 300.0 gives "300", while 12.5 goes to formatReal.
  if (d == std::floor(d) && std::abs(d) < 1e15) return std::to_string(static_cast<long long>(d));
  return formatReal(d);
}

ifc::Entity rectangle(ifc::File& f, const std::string& name, double x, double y) {
  return f.create("IfcRectangleProfileDef", {"AREA", name, nullptr, x, y});
}

ifc::Entity rectangleHollow(ifc::File& f, const std::string& name, double x, double y, double t) {
  return f.create("IfcRectangleHollowProfileDef", {"AREA", name, nullptr, x, y, t});
}

ifc::Entity ishape(ifc::File& f, const std::string& name, double b, double h, double tw,
                   double tf) {
  return f.create("IfcIShapeProfileDef", {"AREA", name, nullptr, b, h, tw, tf});
}

ifc::Entity circle(ifc::File& f, const std::string& name, double radius) {
  return f.create("IfcCircleProfileDef", {"AREA", name, nullptr, radius});
}

ifc::Entity circleHollow(ifc::File& f, const std::string& name, double radius, double t) {
  return f.create("IfcCircleHollowProfileDef", {"AREA", name, nullptr, radius, t});
}

ifc::Entity polyline(ifc::File& f, const std::vector<Point2>& points) {
  // Every slab panel's outline comes through here: the types are looked up once.
  static const ifc::EntityType point("IfcCartesianPoint"), line("IfcPolyline");
  // The buffer keeps its capacity between calls on a thread; clearing it keeps the previous
  // outline's points out of this one.
  thread_local std::vector<ifc::Entity> refs;  // reused: the polyline copies its points
  refs.clear();
  refs.reserve(points.size() + 1);
  for (const Point2& p : points) refs.push_back(f.create(point, {p}));
  // Closes the line with the first point's own entity, not a second one at the same place: a
  // triangle writes three points and four references. At least one point is needed, since front
  // has no meaning on an empty list.
  refs.push_back(refs.front());
  return f.create(line, {refs});
}

ifc::Entity circleCurve(ifc::File& f, double radius) {
  const ifc::Entity centre = f.create("IfcCartesianPoint", {Point2{0.0, 0.0}});
  const ifc::Entity position = f.create("IfcAxis2Placement2D", {centre});
  return f.create("IfcCircle", {position, radius});
}

// z is the height of the flanges' inner faces: h = 400 and tf = 20 give y = 200 and z = 180. The
// twelve points start at the bottom left and are left open, because polyline closes them.
std::vector<Point2> ishapeOutline(double b, double h, double tw, double tf) {
  const double x = b / 2, y = h / 2, w = tw / 2, z = y - tf;
  return {{-x, -y}, {x, -y}, {x, -z}, {w, -z}, {w, z},   {x, z},
          {x, y},   {-x, y}, {-x, z}, {-w, z}, {-w, -z}, {-x, -z}};
}

ifc::Entity arbitrary(ifc::File& f, const std::string& name, ifc::Entity outer) {
  return f.create("IfcArbitraryClosedProfileDef", {"AREA", name, outer});
}

// The inner curves must lie within the outer one; callers make sure of that by comparing
// dimensions beforehand.
ifc::Entity withVoids(ifc::File& f, const std::string& name, ifc::Entity outer,
                      const std::vector<ifc::Entity>& inner) {
  return f.create("IfcArbitraryProfileDefWithVoids", {"AREA", name, outer, inner});
}

// Both comparisons are strict: flanges of 100 in a depth of 200 are refused, as they would meet
// and leave no web.
void requireI(const Dims& d, double b, double h, double tw, double tf) {
  d.require(tw < b, "web thickness " + num(tw) + " must be less than the width " + num(b));
  d.require(2 * tf < h, "two flanges of " + num(tf) + " must be thinner than the depth " + num(h));
}

}  // namespace structifc::Sect
