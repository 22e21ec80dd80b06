// Composite sections: [0] the concrete, [1] the steel. The concrete profile is the concrete
// alone (it leaves out the steel it surrounds), so the two parts never overlap.

#include <cmath>

#include "sections/catalogue.hpp"
#include "sections/profile_kit.hpp"

namespace structifc::Sect::detail {

namespace {

using Profiles = std::vector<ifc::Entity>;
using Paras = std::vector<std::string>;

struct SteelI {
  double b, h, tw, tf;
};

SteelI readSteelI(const Dims& d, std::size_t first) {
  const SteelI s{d.positive(first, "steel width"), d.positive(first + 1, "steel height"),
                 d.positive(first + 2, "steel web thickness"),
                 d.positive(first + 3, "steel flange thickness")};
  requireI(d, s.b, s.h, s.tw, s.tf);
  return s;
}

// "101,B,H,Bs,Hs,tw,tf": a concrete rectangle around a steel I.
Profiles encasedI(ifc::File& f, const Paras& p, const std::string& s) {
  const Dims d(p, s);
  const double b = d.positive(1, "width"), h = d.positive(2, "height");
  const SteelI i = readSteelI(d, 3);
  d.require(i.b < b && i.h < h, "steel I " + num(i.b) + " x " + num(i.h) +
                                    " must be smaller than the concrete " + num(b) + " x " +
                                    num(h));
  const ifc::Entity outer =
      polyline(f, {{-b / 2, -h / 2}, {b / 2, -h / 2}, {b / 2, h / 2}, {-b / 2, h / 2}});
  const ifc::Entity concrete =
      withVoids(f, s, outer, {polyline(f, ishapeOutline(i.b, i.h, i.tw, i.tf))});
  return {concrete, ishape(f, s, i.b, i.h, i.tw, i.tf)};
}

// "102,B,H,t": a steel box filled with concrete.
Profiles filledBox(ifc::File& f, const Paras& p, const std::string& s) {
  const Dims d(p, s);
  const double b = d.positive(1, "width"), h = d.positive(2, "height");
  const double t = d.positive(3, "steel thickness");
  d.require(2 * t < b && 2 * t < h, "two walls of " + num(t) + " must be thinner than the width " +
                                        num(b) + " and the height " + num(h));
  return {rectangle(f, s, b - 2 * t, h - 2 * t), rectangleHollow(f, s, b, h, t)};
}

// "103,D,t": a steel tube filled with concrete.
Profiles filledTube(ifc::File& f, const Paras& p, const std::string& s) {
  const Dims d(p, s);
  const double dia = d.positive(1, "diameter"), t = d.positive(2, "steel thickness");
  d.require(2 * t < dia,
            "two walls of " + num(t) + " must be thinner than the diameter " + num(dia));
  return {circle(f, s, dia / 2 - t), circleHollow(f, s, dia / 2, t)};
}

// "104,D,Ds,ts": round concrete around and inside a steel tube: the ring outside the tube
// and the core inside it, as one composite profile.
Profiles encasedTube(ifc::File& f, const Paras& p, const std::string& s) {
  const Dims d(p, s);
  const double dia = d.positive(1, "diameter"), ds = d.positive(2, "steel diameter");
  const double ts = d.positive(3, "steel thickness");
  d.require(ds < dia, "steel diameter " + num(ds) + " must be less than the diameter " + num(dia));
  d.require(2 * ts < ds,
            "two walls of " + num(ts) + " must be thinner than the steel diameter " + num(ds));
  const ifc::Entity ring = withVoids(f, s, circleCurve(f, dia / 2), {circleCurve(f, ds / 2)});
  const ifc::Entity core = circle(f, s, ds / 2 - ts);
  const ifc::Entity concrete =
      f.create("IfcCompositeProfileDef", {"AREA", s, std::vector<ifc::Entity>{ring, core}});
  return {concrete, circleHollow(f, s, ds / 2, ts)};
}

// "105,D,Bs,Hs,tw,tf": round concrete around a steel I.
Profiles roundEncasedI(ifc::File& f, const Paras& p, const std::string& s) {
  const Dims d(p, s);
  const double dia = d.positive(1, "diameter");
  const SteelI i = readSteelI(d, 2);
  d.require(std::hypot(i.b, i.h) < dia,
            "steel I " + num(i.b) + " x " + num(i.h) + " must fit inside the diameter " + num(dia));
  const ifc::Entity concrete =
      withVoids(f, s, circleCurve(f, dia / 2), {polyline(f, ishapeOutline(i.b, i.h, i.tw, i.tf))});
  return {concrete, ishape(f, s, i.b, i.h, i.tw, i.tf)};
}

}  // namespace

void addCompositeProfiles(Registry& r) {
  r[101] = encasedI;
  r[102] = filledBox;
  r[103] = filledTube;
  r[104] = encasedTube;
  r[105] = roundEncasedI;
}

}  // namespace structifc::Sect::detail
