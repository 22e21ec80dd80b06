#include "members/columns/brace.hpp"

#include <string>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/messages.hpp"
#include "core/record_tables.hpp"
#include "ifc/builders.hpp"
#include "ifc/material.hpp"
#include "members/columns/brace_frame.hpp"
#include "sections/sect.hpp"

namespace structifc {
namespace {

MemberOutcome build(ifc::File& ifcfile, const BraceRecord& brace, const FloorRecord& floor) {
  const BraceEnds ends = braceEnds(brace, floor);
  const std::string id = text(brace.id);
  const std::vector<ifc::Entity> profiles = Sect::makeProfiles(ifcfile, brace.kind, brace.section);
  if (profiles.empty()) {
    message("Brace_" + id + ", 截面类型" + text(brace.kindText) + "未定义");
    return {.skipped = SkipReason::UndefinedSection};
  }

  const Vector axis = ends.end - ends.start;
  const double length = axis.Length();
  if (length == 0.0) return {.skipped = SkipReason::EndsCoincide};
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
  if (profiles.size() < 2) return {.elements = {main}};

  main.set("Name", name + "_1");
  // The steel part carries the axis and the turn in the element placement instead, with the
  // shared solid placement: the same position and turn as the main part.
  Vector steelStart = ends.start;
  Vector steelAxis = axis;
  const ifc::Entity steel = CreateStraightStructure(ifcfile, "Brace", name + "_2", profiles[1],
                                                    length, steelStart, steelAxis, vx);
  return {.elements = {CreateAssembly(ifcfile, name, {main, steel})}};
}

}  // namespace

MemberOutcome buildBrace(ifc::File& ifcfile, const BraceRecord& brace, const FloorRecord& floor) {
  try {
    return build(ifcfile, brace, floor);
  } catch (Error& e) {
    e.within(memberLabel(tables::brace, brace.id));
    throw;
  }
}

Elements CreateBrace(ifc::File& ifcfile, const Record& brace, const Record& stdFlr) {
  const BraceRecord b = decodeBrace(brace);
  FloorRecord floor;
  try {
    floor = decodeFloor(stdFlr);
  } catch (Error& e) {
    e.within(memberLabel(tables::brace, b.id));
    throw;
  }
  return buildBrace(ifcfile, b, floor).elements;
}

}  // namespace structifc
