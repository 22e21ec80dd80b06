#include "members/columns/brace.hpp"

#include <string>

#include "core/fields.hpp"
#include "core/messages.hpp"
#include "ifc/builders.hpp"
#include "ifc/material.hpp"
#include "members/columns/brace_frame.hpp"
#include "sections/sect.hpp"

namespace structifc {

Elements CreateBrace(ifc::File& ifcfile, const Record& brace, const Record& stdFlr) {
  const Fields f(brace, "brace");
  const std::string id = structifc::text(f.at(1, "identifier"));
  const std::string& shapeValue = f.text(15, "section string");
  f.at(16, "material");
  const double kind = f.number(17, "section type");
  const BraceEnds ends = braceEnds(brace, stdFlr);

  const std::vector<ifc::Entity> profiles = Sect::makeProfiles(ifcfile, kind, shapeValue);
  if (profiles.empty()) {
    message("Brace_" + id + ", 截面类型" + structifc::text(f.at(17, "section type")) + "未定义");
    return {};
  }

  const Vector axis = ends.end - ends.start;
  const double length = axis.Length();
  if (length == 0.0) return {};
  Vector vx = braceRefDirection(axis, ends.rotation);

  const std::string name = "Brace_" + id;
  // The main part stands at end 1 with global axes; its solid's own placement carries the
  // brace's axis and the section's turn.
  Vector start = ends.start;
  Vector up(0, 0, 1);
  Vector globalX(1, 0, 0);
  Vector solidAxis = axis;
  const ifc::Entity main = CreateStraightStructure(
      ifcfile, "Brace", name, profiles[0], length, start, up, globalX,
      {.solid_position = Vector(0, 0, 0), .solid_refDirection = vx, .solid_direction = solidAxis});
  if (profiles.size() < 2) return {main};

  main.set("Name", name + "_1");
  // The steel part carries the axis and the turn in the element placement instead, with the
  // shared solid placement: the same position and turn as the main part.
  Vector steelStart = ends.start;
  Vector steelAxis = axis;
  const ifc::Entity steel = CreateStraightStructure(ifcfile, "Brace", name + "_2", profiles[1],
                                                    length, steelStart, steelAxis, vx);
  return {CreateAssembly(ifcfile, name, {main, steel})};
}

}  // namespace structifc
