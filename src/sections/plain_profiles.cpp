// Sections of constant shape: one profile each.

#include <cmath>
#include <numbers>

#include "sections/catalogue.hpp"
#include "sections/profile_kit.hpp"

namespace structifc::Sect::detail {

namespace {

using Profiles = std::vector<ifc::Entity>;
using Paras = std::vector<std::string>;

// As in the other makers, p holds the split fields with the code at index 0, and s is the whole
// string, which becomes the profile's name.
Profiles rect(ifc::File& f, const Paras& p, const std::string& s) {
  const Dims d(p, s);
  // Both reads are arguments of one call, whose order the language leaves open, so when both
  // fields are bad either one may be reported.
  return {rectangle(f, s, d.positive(1, "width"), d.positive(2, "height"))};
}

// "2,B,H,tw,tf" or "2,B,H,tw,tf,B2,tf2": B, tf the top flange, B2, tf2 the bottom one.
Profiles ishapeSection(ifc::File& f, const Paras& p, const std::string& s) {
  const Dims d(p, s);
  const double b = d.positive(1, "width"), h = d.positive(2, "height");
  const double tw = d.positive(3, "web thickness"), tf = d.positive(4, "flange thickness");
  // Without field 5 both flanges are alike, and the four dimensions describe a symmetric I.
  if (!d.has(5)) {
    requireI(d, b, h, tw, tf);
    return {ishape(f, s, b, h, tw, tf)};
  }
  // From here on field 6 is required too. The asymmetric entity takes the bottom flange's width
  // and thickness ahead of the top flange's, the reverse of the section string.
  const double b2 = d.positive(5, "bottom flange width");
  const double tf2 = d.positive(6, "bottom flange thickness");
  // A bottom flange that repeats the top one still gives the symmetric entity:
  // "2,200,400,8,12,200,12" differs from "2,200,400,8,12" only in the profile's name.
  if (b2 == b && tf2 == tf) {
    requireI(d, b, h, tw, tf);
    return {ishape(f, s, b, h, tw, tf)};
  }
  // requireI knows a single flange width, so the web is checked here against both.
  d.require(tw < b && tw < b2, "web thickness " + num(tw) +
                                   " must be less than both flange widths " + num(b) + " and " +
                                   num(b2));
  // The flanges may differ, so their sum is compared instead of twice one of them: 20 and 30 in a
  // depth of 50 fail, since no web would be left.
  d.require(tf + tf2 < h, "flanges of " + num(tf) + " and " + num(tf2) +
                              " must be thinner together than the depth " + num(h));
  // IFC4 puts an asymmetric I's bounding-box centre on the origin, as for the other codes.
  return {f.create("IfcAsymmetricIShapeProfileDef",
                   {"AREA", s, nullptr, b2, h, tw, tf2, nullptr, b, tf})};
}

Profiles round(ifc::File& f, const Paras& p, const std::string& s) {
  const Dims d(p, s);
  // The string gives a diameter and the entity wants a radius: "3,600" writes 300.
  return {circle(f, s, d.positive(1, "diameter") / 2)};
}

// Past this many sides a polygon column is a circle in all but its file size: a short model
// of a million-sided section would write gigabytes.
constexpr int kMaxPolygonSides = 360;

// A regular n-gon of circumradius R with a side at the top (its apothem above the centre).
Profiles polygon(ifc::File& f, const Paras& p, const std::string& s) {
  const Dims d(p, s);
  const double r = d.positive(1, "circumradius");
  // The lower bound of 3 also keeps n positive for the cast to an unsigned size and the divisions
  // by n below.
  const int n = d.whole(2, "number of sides", 3, kMaxPolygonSides);
  std::vector<Point2> points;
  points.reserve(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    // Starting half a step past the vertical puts the top side between the last vertex and the
    // first. For n = 4 the angles are 135, 225, 315 and 405 (45) degrees, so with R = 100 the top
    // side lies at y = 70.7. The angle grows with k, so the outline runs counter-clockwise.
    const double a = std::numbers::pi / 2 + std::numbers::pi / n + 2 * std::numbers::pi * k / n;
    points.push_back({r * std::cos(a), r * std::sin(a)});
  }
  // polyline repeats the first point itself, so the loop adds n points and not n + 1.
  return {arbitrary(f, s, polyline(f, points))};
}

Profiles box(ifc::File& f, const Paras& p, const std::string& s) {
  const Dims d(p, s);
  const double b = d.positive(1, "width"), h = d.positive(2, "height");
  const double t = d.positive(3, "wall thickness");
  // The comparison is strict so that a hollow remains: walls of 50 in a width of 100 are refused.
  d.require(2 * t < b && 2 * t < h, "two walls of " + num(t) + " must be thinner than the width " +
                                        num(b) + " and the height " + num(h));
  return {rectangleHollow(f, s, b, h, t)};
}

Profiles channel(ifc::File& f, const Paras& p, const std::string& s) {
  const Dims d(p, s);
  const double b = d.positive(1, "width"), h = d.positive(2, "height");
  const double tw = d.positive(3, "web thickness"), tf = d.positive(4, "flange thickness");
  d.require(tw < b, "web thickness " + num(tw) + " must be less than the width " + num(b));
  d.require(2 * tf < h, "two flanges of " + num(tf) + " must be thinner than the height " + num(h));
  // The entity takes the depth before the flange width, so h goes ahead of b, unlike in the
  // string. The null leaves the position unset.
  return {f.create("IfcUShapeProfileDef", {"AREA", s, nullptr, h, b, tw, tf})};
}

Profiles tee(ifc::File& f, const Paras& p, const std::string& s) {
  const Dims d(p, s);
  const double b = d.positive(1, "width"), h = d.positive(2, "height");
  const double tw = d.positive(3, "web thickness"), tf = d.positive(4, "flange thickness");
  d.require(tw < b, "web thickness " + num(tw) + " must be less than the width " + num(b));
  // A tee has one flange, so tf counts once: 120 in a height of 200 passes here but would fail in
  // channel, where two flanges need 240.
  d.require(tf < h, "flange thickness " + num(tf) + " must be less than the height " + num(h));
  return {f.create("IfcTShapeProfileDef", {"AREA", s, nullptr, h, b, tw, tf})};
}

Profiles tube(ifc::File& f, const Paras& p, const std::string& s) {
  const Dims d(p, s);
  const double dia = d.positive(1, "diameter"), t = d.positive(2, "wall thickness");
  d.require(2 * t < dia,
            "two walls of " + num(t) + " must be thinner than the diameter " + num(dia));
  // circleHollow takes the outer radius and the wall, so the diameter is halved but the wall is
  // not.
  return {circleHollow(f, s, dia / 2, t)};
}

Profiles angle(ifc::File& f, const Paras& p, const std::string& s) {
  const Dims d(p, s);
  const double b = d.positive(1, "width"), h = d.positive(2, "height");
  const double t = d.positive(3, "thickness");
  // Both legs share one thickness, so it has to be less than each leg's length.
  d.require(t < b && t < h, "thickness " + num(t) + " must be less than the width " + num(b) +
                                " and the height " + num(h));
  return {f.create("IfcLShapeProfileDef", {"AREA", s, nullptr, h, b, t})};
}

// A plus sign: a horizontal bar B x tf crossing a vertical bar tw x H.
Profiles cross(ifc::File& f, const Paras& p, const std::string& s) {
  const Dims d(p, s);
  const double b = d.positive(1, "width"), h = d.positive(2, "height");
  const double tw = d.positive(3, "web thickness"), tf = d.positive(4, "flange thickness");
  d.require(tw < b, "web thickness " + num(tw) + " must be less than the width " + num(b));
  d.require(tf < h, "flange thickness " + num(tf) + " must be less than the height " + num(h));
  // Half sizes about the origin: x and t bound the horizontal bar, w and y the vertical one.
  const double x = b / 2, y = h / 2, w = tw / 2, t = tf / 2;
  // Twelve corners, counter-clockwise from the lower right end of the horizontal bar. The points
  // at (±w, ±t) are the inner corners; the two checks above keep w < x and t < y, without which
  // neighbouring corners would coincide or the outline would fold over.
  const std::vector<Point2> points{{x, -t}, {x, t},   {w, t},   {w, y},   {-w, y}, {-w, t},
                                   {-x, t}, {-x, -t}, {-w, -t}, {-w, -y}, {w, -y}, {w, -t}};
  return {arbitrary(f, s, polyline(f, points))};
}

Profiles bored(ifc::File& f, const Paras& p, const std::string& s) {
  const Dims d(p, s);
  const double dia = d.positive(1, "diameter"), hole = d.positive(2, "hole diameter");
  d.require(hole < dia,
            "hole diameter " + num(hole) + " must be less than the diameter " + num(dia));
  // The hole is turned into a wall thickness: a diameter of 500 with a hole of 200 gives an outer
  // radius of 250 and a wall of 150.
  return {circleHollow(f, s, dia / 2, (dia - hole) / 2)};
}

}  // namespace

// Assigning through operator[] replaces a maker already stored under the same code, so codes must
// be unique across the families. Each code here also has its row in the table behind
// catalogueEntries.
void addPlainProfiles(Registry& r) {
  r[1] = rect;
  r[2] = ishapeSection;
  r[3] = round;
  r[4] = polygon;
  r[5] = box;
  r[6] = channel;
  r[7] = tee;
  r[8] = tube;
  r[9] = angle;
  r[10] = cross;
  r[12] = bored;
}

}  // namespace structifc::Sect::detail
