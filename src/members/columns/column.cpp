#include "members/columns/column.hpp"

#include <string>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/messages.hpp"
#include "ifc/builders.hpp"
#include "ifc/material.hpp"
#include "members/columns/column_frame.hpp"
#include "sections/sect.hpp"
#include "sections/section_helpers.hpp"

namespace structifc {

Elements CreateColumn(ifc::File& ifcfile, const Record& column, const Record& stdFlr) {
  const Fields f(column, "column");
  const std::string id = structifc::text(f.at(1, "identifier"));
  const std::string& shapeValue = f.text(7, "section string");
  const double kind = f.number(10, "section type");
  f.at(11, "material");
  const ColumnFrame frame = columnFrame(column, stdFlr);
  // A solid needs a positive depth (IfcPositiveLengthMeasure): refuse before anything is made.
  if (!(frame.length > 0.0)) {
    const double topDiff = f.number(12, "top height difference");
    const double storey = Fields(stdFlr, "standard floor", 0).number(1, "storey height");
    throw ValueError(f.label() + ": base height " + formatReal(frame.base.z) +
                     " is not below its top " + formatReal(storey + topDiff) + " (storey height " +
                     formatReal(storey) + " plus top height difference " + formatReal(topDiff) +
                     ")");
  }

  const std::vector<ifc::Entity> profiles = Sect::makeProfiles(ifcfile, kind, shapeValue);
  if (profiles.empty()) {
    message("Column_" + id + ", 截面类型" + structifc::text(f.at(10, "section type")) + "未定义");
    return {};
  }

  ifc::Entity profile2;
  if (IsTaper(kind)) {
    if (profiles.size() < 2)
      throw IndexError(f.where(10, "section type") + " " + structifc::text(column[10]) +
                       ": tapered section \"" + shapeValue + "\" gave no end profile");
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
  if (profile2 || profiles.size() < 2) return {main};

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
  return {CreateAssembly(ifcfile, name, {main, steel})};
}

}  // namespace structifc
