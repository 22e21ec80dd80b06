// Tapered sections: the profile at the start, then the one at the end, of one profile type
// each (IFC4 IfcExtrudedAreaSolidTapered ConsistentProfile wants both of the same type).

#include "sections/catalogue.hpp"
#include "sections/profile_kit.hpp"

namespace structifc::Sect::detail {

namespace {

using Profiles = std::vector<ifc::Entity>;
using Paras = std::vector<std::string>;

// "21,B,H1,H2": a solid rectangle of constant width.
Profiles taperedRect(ifc::File& f, const Paras& p, const std::string& s) {
  const Dims d(p, s);
  const double b = d.positive(1, "width");
  const double h1 = d.positive(2, "start height"), h2 = d.positive(3, "end height");
  return {rectangle(f, s, b, h1), rectangle(f, s, b, h2)};
}

// "22,B,tf,H1,H2,tw": an I of constant width and plates, tapering in depth.
Profiles taperedI(ifc::File& f, const Paras& p, const std::string& s) {
  const Dims d(p, s);
  const double b = d.positive(1, "width"), tf = d.positive(2, "flange thickness");
  const double h1 = d.positive(3, "start height"), h2 = d.positive(4, "end height");
  const double tw = d.positive(5, "web thickness");
  requireI(d, b, h1, tw, tf);
  requireI(d, b, h2, tw, tf);
  return {ishape(f, s, b, h1, tw, tf), ishape(f, s, b, h2, tw, tf)};
}

// "23,B,H1,H2,t_web,t_flange": a box; t_web is the top and bottom plates, t_flange the
// sides. A hollow rectangle profile has one wall thickness, so the two must agree.
Profiles taperedBox(ifc::File& f, const Paras& p, const std::string& s) {
  const Dims d(p, s);
  const double b = d.positive(1, "width");
  const double h1 = d.positive(2, "start height"), h2 = d.positive(3, "end height");
  const double tWeb = d.positive(4, "top and bottom plate thickness");
  const double tFlange = d.positive(5, "side plate thickness");
  d.require(tWeb == tFlange, "plates of " + num(tWeb) + " and " + num(tFlange) +
                                 " differ; a tapered box profile has one wall thickness");
  const double t = tWeb;
  d.require(2 * t < b && 2 * t < h1 && 2 * t < h2,
            "two walls of " + num(t) + " must be thinner than the width " + num(b) +
                " and both heights " + num(h1) + " and " + num(h2));
  return {rectangleHollow(f, s, b, h1, t), rectangleHollow(f, s, b, h2, t)};
}

// "30,B1,H1,B2,H2".
Profiles centredRect(ifc::File& f, const Paras& p, const std::string& s) {
  const Dims d(p, s);
  const double b1 = d.positive(1, "start width"), h1 = d.positive(2, "start height");
  const double b2 = d.positive(3, "end width"), h2 = d.positive(4, "end height");
  return {rectangle(f, s, b1, h1), rectangle(f, s, b2, h2)};
}

// "50,B1,H1,B2,H2,tw,tf".
Profiles centredI(ifc::File& f, const Paras& p, const std::string& s) {
  const Dims d(p, s);
  const double b1 = d.positive(1, "start width"), h1 = d.positive(2, "start height");
  const double b2 = d.positive(3, "end width"), h2 = d.positive(4, "end height");
  const double tw = d.positive(5, "web thickness"), tf = d.positive(6, "flange thickness");
  requireI(d, b1, h1, tw, tf);
  requireI(d, b2, h2, tw, tf);
  return {ishape(f, s, b1, h1, tw, tf), ishape(f, s, b2, h2, tw, tf)};
}

// "51,B1,H1,B2,H2,t".
Profiles centredBox(ifc::File& f, const Paras& p, const std::string& s) {
  const Dims d(p, s);
  const double b1 = d.positive(1, "start width"), h1 = d.positive(2, "start height");
  const double b2 = d.positive(3, "end width"), h2 = d.positive(4, "end height");
  const double t = d.positive(5, "wall thickness");
  d.require(2 * t < b1 && 2 * t < h1 && 2 * t < b2 && 2 * t < h2,
            "two walls of " + num(t) + " must be thinner than both ends " + num(b1) + " x " +
                num(h1) + " and " + num(b2) + " x " + num(h2));
  return {rectangleHollow(f, s, b1, h1, t), rectangleHollow(f, s, b2, h2, t)};
}

}  // namespace

void addTaperedProfiles(Registry& r) {
  r[21] = taperedRect;
  r[22] = taperedI;
  r[23] = taperedBox;
  r[30] = centredRect;
  r[50] = centredI;
  r[51] = centredBox;
}

}  // namespace structifc::Sect::detail
