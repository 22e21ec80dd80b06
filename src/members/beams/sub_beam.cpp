#include <string>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "members/beams/beam.hpp"
#include "members/beams/beam_parts.hpp"
#include "members/beams/context.hpp"

namespace structifc {

Elements CreateSubBeam(ifc::File& ifcfile, const Record& beam, const Record& stdFlr) {
  const Fields f(beam, "secondary beam");
  try {
    const Fields floor(stdFlr, "standard floor", 0);
    const double flr_height = floor.number(1, "storey height");

    detail::BeamShape s{.fields = f, .sectionIndex = 10};
    s.id = text(f.at(1, "identifier"));
    s.name = "SubBeam_" + s.id;
    s.x1 = f.number(2, "x1");
    s.y1 = f.number(3, "y1");
    s.z1 = flr_height + f.number(4, "offset 1");
    s.x2 = f.number(5, "x2");
    s.y2 = f.number(6, "y2");
    s.z2 = flr_height + f.number(7, "offset 2");
    s.shapeValue = f.text(10, "section string");
    f.at(11, "material code");
    s.kindValue = f.at(12, "section type");
    s.kind = f.number(12, "section type");
    s.paras = splitSection(s.shapeValue);
    return detail::buildStraightBeam(ifcfile, s);
  } catch (const Error&) {
    detail::rethrowIn(f.label());
  }
}

}  // namespace structifc
