#include "members/columns/column.hpp"

#include <string>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/measure.hpp"
#include "core/messages.hpp"
#include "core/record_tables.hpp"
#include "ifc/builders.hpp"
#include "ifc/material.hpp"
#include "members/columns/column_frame.hpp"
#include "sections/sect.hpp"
#include "sections/section_helpers.hpp"

namespace structifc {
namespace {

MemberOutcome build(ifc::File& ifcfile, const ColumnRecord& column, const FloorRecord& floor) {
  const ColumnFrame frame = columnFrame(column, floor);
  // A solid needs a positive depth (IfcPositiveLengthMeasure): refuse before anything is made.
  if (!positiveMeasure(frame.length))
    throw ValueError("base height " + formatReal(frame.base.z) + " is not below its top " +
                     formatReal(floor.storeyHeight + column.hDiff) + " (storey height " +
                     formatReal(floor.storeyHeight) + " plus top height difference " +
                     formatReal(column.hDiff) + ")");

  const std::string id = text(column.id);
  thread_local std::vector<ifc::Entity> profiles;  // reused: every column reads its own
  Sect::makeProfiles(ifcfile, column.kind, column.section, profiles);
  if (profiles.empty()) {
    message("Column_" + id + ", 截面类型" + text(column.kindText) + "未定义");
    return {.skipped = SkipReason::UndefinedSection};
  }

  ifc::Entity profile2;
  if (IsTaper(column.kind)) {
    if (profiles.size() < 2)
      throw IndexError(Fields::where(tables::column["sectionType"]) + " " + text(column.kindText) +
                       ": tapered section \"" + column.section + "\" gave no end profile");
    profile2 = profiles[1];
  }

  const std::string name = "Column_" + id;
  // The main part carries the eccentricity and the turn in its own placement, so its
  // solid can use the shared default solid placement.
  Vector origin = frame.base + frame.offset;
  Vector up(0, 0, 1);
  Vector vx = frame.vx;
  const ifc::Entity main = CreateStraightStructure(
      ifcfile, "Column", name, profiles[0], frame.length, origin, up, vx, {.section2 = profile2});
  if (profile2 || profiles.size() < 2) return {.elements = {main}};

  main.set("Name", name + "_1");
  // The steel part stands on the plain node with global axes and carries the eccentricity
  // and the turn in its solid's placement instead: both parts end up in the same place.
  Vector base = frame.base;
  Vector steelUp(0, 0, 1);
  Vector globalX(1, 0, 0);
  Vector solidOrigin = frame.offset;
  Vector solidX = frame.vx;
  const ifc::Entity steel = CreateStraightStructure(
      ifcfile, "Column", name + "_2", profiles[1], frame.length, base, steelUp, globalX,
      {.solid_position = solidOrigin, .solid_refDirection = solidX});
  return {.elements = {CreateAssembly(ifcfile, name, {main, steel})}};
}

}  // namespace

MemberOutcome buildColumn(ifc::File& ifcfile, const ColumnRecord& column,
                          const FloorRecord& floor) {
  try {
    return build(ifcfile, column, floor);
  } catch (Error& e) {
    e.within(memberLabel(tables::column, column.id));
    throw;
  }
}

Elements CreateColumn(ifc::File& ifcfile, const Record& column, const Record& stdFlr) {
  const ColumnRecord c = decodeColumn(column);
  FloorRecord floor;
  try {
    floor = decodeFloor(stdFlr);
  } catch (Error& e) {
    e.within(memberLabel(tables::column, c.id));
    throw;
  }
  return buildColumn(ifcfile, c, floor).elements;
}

}  // namespace structifc
