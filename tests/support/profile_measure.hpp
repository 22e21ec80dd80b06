/*
 * Computes the area and bounding box of an IFC profile directly from its attributes, without
 * meshing. profileArea and profileBox are independent entry points, each a chain of type tests
 * ending in a throw, so an unsupported profile raises an error instead of measuring as zero.
 * Arbitrary profiles are passed to curveArea or curveBox, which share polylinePoints, and
 * composites recurse into their parts. No state is kept between calls, and results stay in the
 * units of the stored attributes.
 */
#pragma once
// Area and extent of a profile definition, read from its entity graph: the parameterised
// profiles by their formulas, arbitrary profiles from their outline curves (polylines and
// full circles), voids subtracted, composite profiles summed.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "ifc/attr.hpp"
#include "ifc/entity.hpp"
#include "support/ifc_test_support.hpp"

namespace structifc::testing {

/// The axis-aligned extent of a profile in its own 2-D system.
struct ProfileBox {
  // The order minX, maxX, minY, maxY matters, because the brace initialisers below fill these
  // fields by position.
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  double width() const { return maxX - minX; }
  double height() const { return maxY - minY; }
};

namespace profile_detail {

inline double real(ifc::Entity e, const char* attr) { return e.get(attr).as_real(); }

/// The vertices of a closed polyline, the closing repeat of the first point left out.
inline std::vector<Vector> polylinePoints(ifc::Entity curve) {
  std::vector<Vector> pts;
  for (const ifc::Entity p : curve.get("Points").as_entities()) pts.push_back(pointOf(p));
  // The size check keeps a lone point, which equals itself, from being removed.
  if (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
  return pts;
}

// Polylines use the shoelace sum, circles the radius alone, since the centre has no effect on
// area.
inline double curveArea(ifc::Entity curve) {
  if (curve.is_a("IfcPolyline")) {
    const std::vector<Vector> pts = polylinePoints(curve);
    double twice = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const Vector& a = pts[i];
      // The modulo joins the last vertex back to the first, supplying the edge that closes the
      // outline.
      const Vector& b = pts[(i + 1) % pts.size()];
      twice += a.x * b.y - b.x * a.y;
    }
    // The sum is negative for clockwise outlines, so the sign is dropped. For (0,0), (2,0), (2,3),
    // (0,3) the terms are 0, 6, 6, 0, giving 12 / 2 = 6.
    return std::abs(twice) / 2;
  }
  if (curve.is_a("IfcCircle")) {
    const double r = real(curve, "Radius");
    return std::numbers::pi * r * r;
  }
  throw std::runtime_error("curveArea: no area for " + std::string(curve.type()));
}

inline ProfileBox curveBox(ifc::Entity curve) {
  if (curve.is_a("IfcPolyline")) {
    const std::array<Vector, 2> b = boxOf(polylinePoints(curve));
    // boxOf yields two corners, regrouped here by axis to suit ProfileBox.
    return {b[0].x, b[1].x, b[0].y, b[1].y};
  }
  if (curve.is_a("IfcCircle")) {
    const double r = real(curve, "Radius");
    const Vector c = pointOf(curve.get("Position").as_entity().get("Location").as_entity());
    return {c.x - r, c.x + r, c.y - r, c.y + r};
  }
  throw std::runtime_error("curveBox: no extent for " + std::string(curve.type()));
}

inline ProfileBox centred(double width, double height) {
  return {-width / 2, width / 2, -height / 2, height / 2};
}

}  // namespace profile_detail

/// The area of a profile.
inline double profileArea(ifc::Entity p) {
  using profile_detail::real;
  // The exact type name is compared, not is_a, because the hollow profiles are subtypes of the
  // solid ones and would otherwise match the solid formula.
  const std::string type(p.type());
  if (type == "IfcRectangleProfileDef") return real(p, "XDim") * real(p, "YDim");
  if (type == "IfcRectangleHollowProfileDef") {
    const double x = real(p, "XDim"), y = real(p, "YDim"), t = real(p, "WallThickness");
    // The wall is taken off both sides: 100 x 50 with t = 5 gives 5000 - 90 * 40 = 1400.
    return x * y - (x - 2 * t) * (y - 2 * t);
  }
  if (type == "IfcCircleProfileDef") return std::numbers::pi * std::pow(real(p, "Radius"), 2);
  if (type == "IfcCircleHollowProfileDef") {
    const double r = real(p, "Radius"), t = real(p, "WallThickness");
    return std::numbers::pi * (r * r - (r - t) * (r - t));
  }
  if (type == "IfcIShapeProfileDef") {
    const double w = real(p, "OverallWidth"), d = real(p, "OverallDepth");
    const double tw = real(p, "WebThickness"), tf = real(p, "FlangeThickness");
    // Two flanges plus the web between them; no fillet radius is read. With w = 100, d = 200, tw =
    // 6, tf = 10 this is 2000 + 180 * 6 = 3080.
    return 2 * w * tf + (d - 2 * tf) * tw;
  }
  if (type == "IfcAsymmetricIShapeProfileDef") {
    const double wb = real(p, "BottomFlangeWidth"), tb = real(p, "BottomFlangeThickness");
    const double wt = real(p, "TopFlangeWidth"), tt = real(p, "TopFlangeThickness");
    const double d = real(p, "OverallDepth"), tw = real(p, "WebThickness");
    return wb * tb + wt * tt + (d - tb - tt) * tw;
  }
  if (type == "IfcUShapeProfileDef") {
    const double w = real(p, "FlangeWidth"), d = real(p, "Depth");
    const double tw = real(p, "WebThickness"), tf = real(p, "FlangeThickness");
    return 2 * w * tf + (d - 2 * tf) * tw;
  }
  if (type == "IfcTShapeProfileDef") {
    const double w = real(p, "FlangeWidth"), d = real(p, "Depth");
    const double tw = real(p, "WebThickness"), tf = real(p, "FlangeThickness");
    return w * tf + (d - tf) * tw;
  }
  if (type == "IfcLShapeProfileDef") {
    const double d = real(p, "Depth"), t = real(p, "Thickness");
    // Width is optional; when unset, both legs have the length Depth.
    const double w = p.get("Width").is_unset() ? d : real(p, "Width");
    // Subtracting t counts the corner square shared by the legs only once.
    return t * (w + d - t);
  }
  if (type == "IfcArbitraryClosedProfileDef")
    return profile_detail::curveArea(p.get("OuterCurve").as_entity());
  if (type == "IfcArbitraryProfileDefWithVoids") {
    double a = profile_detail::curveArea(p.get("OuterCurve").as_entity());
    for (const ifc::Entity c : p.get("InnerCurves").as_entities())
      a -= profile_detail::curveArea(c);
    return a;
  }
  if (type == "IfcCompositeProfileDef") {
    double a = 0;
    // Parts are simply added, so any overlap between them counts twice.
    for (const ifc::Entity part : p.get("Profiles").as_entities()) a += profileArea(part);
    return a;
  }
  throw std::runtime_error("profileArea: no area for " + type);
}

/// The extent of a profile (parameterised profiles are centred on their bounding box).
inline ProfileBox profileBox(ifc::Entity p) {
  using profile_detail::centred;
  using profile_detail::real;
  // The boxes below are centred on the origin, which a Position could shift or rotate, so a placed
  // profile is rejected. Composite parts meet the same check through the recursion.
  if (p.is_a("IfcParameterizedProfileDef") && !p.get("Position").is_unset())
    throw std::runtime_error("profileBox: a placed parameterised profile");
  // Here is_a is wanted: hollow and voided subtypes have the same outer extent as their solid
  // parents.
  if (p.is_a("IfcRectangleProfileDef")) return centred(real(p, "XDim"), real(p, "YDim"));
  if (p.is_a("IfcCircleProfileDef"))
    return centred(2 * real(p, "Radius"), 2 * real(p, "Radius"));
  if (p.is_a("IfcIShapeProfileDef"))
    return centred(real(p, "OverallWidth"), real(p, "OverallDepth"));
  if (p.is_a("IfcAsymmetricIShapeProfileDef"))
    return centred(std::max(real(p, "BottomFlangeWidth"), real(p, "TopFlangeWidth")),
                   real(p, "OverallDepth"));
  if (p.is_a("IfcUShapeProfileDef") || p.is_a("IfcTShapeProfileDef"))
    return centred(real(p, "FlangeWidth"), real(p, "Depth"));
  if (p.is_a("IfcLShapeProfileDef"))
    return centred(p.get("Width").is_unset() ? real(p, "Depth") : real(p, "Width"),
                   real(p, "Depth"));
  if (p.is_a("IfcArbitraryClosedProfileDef"))
    return profile_detail::curveBox(p.get("OuterCurve").as_entity());
  if (p.is_a("IfcCompositeProfileDef")) {
    // Inverted seeds, so the first part's box replaces all four bounds.
    ProfileBox b{1e300, -1e300, 1e300, -1e300};
    for (const ifc::Entity part : p.get("Profiles").as_entities()) {
      const ProfileBox q = profileBox(part);
      b = {std::min(b.minX, q.minX), std::max(b.maxX, q.maxX), std::min(b.minY, q.minY),
           std::max(b.maxY, q.maxY)};
    }
    return b;
  }
  throw std::runtime_error("profileBox: no extent for " + std::string(p.type()));
}

}  // namespace structifc::testing
