/*
 * Builds a beam, wall or slab whose body is a profile revolved about an axis. The arguments are
 * checked first; then the element is created, placed by position and the two directions, and given
 * the revolved solid as its body. The element has to exist before the placing and representing
 * helpers can attach anything to it.
 */
#include <array>
#include <string>
#include <string_view>

#include "core/errors.hpp"
#include "ifc/builder_parts.hpp"
#include "ifc/builders.hpp"

namespace structifc {

namespace {

// The match is exact and case-sensitive; any other word throws rather than falling back to a
// default type.
std::string_view arcIfcType(std::string_view word) {
  if (word == "Beam") return "IfcBeam";
  if (word == "Wall") return "IfcWall";
  if (word == "Slab") return "IfcSlab";
  throw SchemaError("CreateArcStructure: unknown element word \"" + std::string(word) +
                    "\" (Beam, Wall or Slab)");
}

}  // namespace

ifc::Entity CreateArcStructure(ifc::File& ifcFile, std::string_view structureType,
                               const std::string& Name, ifc::Entity section, ifc::Entity axis,
                               double angle, VecArg position, VecArg direction,
                               VecArg refDirection) {
  constexpr std::string_view kBuilder = "CreateArcStructure";
  const ifc::detail::FileFrame frame = ifc::detail::requireFrame(ifcFile, kBuilder);
  const std::string_view ifcType = arcIfcType(structureType);
  // Refused before anything is created: each would make an invalid entity.
  ifc::detail::requireProfile(kBuilder, Name, "section", section);
  // The empty test comes first, so is_a is asked only of a real entity.
  if (!axis || !axis.is_a("IfcAxis1Placement"))
    throw SchemaError(std::string(kBuilder) + " \"" + Name +
                      "\": the revolution axis must be an IfcAxis1Placement");
  ifc::detail::requireDirection(kBuilder, Name, "direction", direction.triple());
  ifc::detail::requireDirection(kBuilder, Name, "refDirection", refDirection.triple());
  ifc::detail::requireFrameAxes(kBuilder, Name, "direction", direction.triple(), "refDirection",
                                refDirection.triple());

  const ifc::Entity element = ifc::detail::createElement(ifcFile, frame, ifcType, Name);
  const ifc::Entity location = ifcFile.create("IfcCartesianPoint", {position.triple()});
  // Starts with the location alone; the two axes are set by name below, before the placement is
  // handed to the element.
  const ifc::Entity placement = ifcFile.create("IfcAxis2Placement3D", {location});
  // Written as given: neither shared nor normalised, and the caller's vectors stay as they are.
  placement.set("Axis", ifcFile.create("IfcDirection", {direction.triple()}));
  placement.set("RefDirection", ifcFile.create("IfcDirection", {refDirection.triple()}));
  ifc::detail::placeElement(ifcFile, element, placement);

  // The solid sits at the file's configured placement, not at position, which moves the element as
  // a whole. The angle is passed on unchanged and unchecked here.
  const ifc::Entity solid =
      ifcFile.create("IfcRevolvedAreaSolid", {section, ifcFile.config().placement, axis, angle});
  ifc::detail::representElement(ifcFile, frame, element, solid, "SweptSolid");
  return element;
}

}  // namespace structifc
