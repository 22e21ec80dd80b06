#include "ifc/builder_parts.hpp"

#include <string>

#include "core/errors.hpp"
#include "ifc/guid.hpp"

namespace structifc::ifc::detail {

FileFrame requireFrame(const File& file, std::string_view builder) {
  const auto need = [&](Entity e, std::string_view what) {
    if (!e) throw IndexError(std::string(builder) + ": the file has no " + std::string(what));
    return e;
  };
  FileFrame frame{
      need(file.first("IfcOwnerHistory"), "IfcOwnerHistory"),
      need(file.first("IfcGeometricRepresentationContext"), "IfcGeometricRepresentationContext")};
  const Config& c = file.config();
  if (!c.directionX || !c.directionY || !c.directionZ || !c.placement)
    throw IndexError(std::string(builder) + ": the file has no shared config entities");
  return frame;
}

Entity createElement(File& file, const FileFrame& frame, std::string_view ifcType,
                     const std::string& name) {
  return file.create(ifcType, {create_guid(), frame.ownerHistory, name});
}

void placeElement(File& file, Entity element, Entity axisPlacement) {
  const Entity local = file.create("IfcLocalPlacement", {nullptr, axisPlacement});
  element.set("ObjectPlacement", local);
}

void representElement(File& file, const FileFrame& frame, Entity element, Entity item,
                      std::string_view type) {
  const Entity representation =
      file.create("IfcShapeRepresentation", {frame.context, "Body", std::string(type), List{item}});
  const Entity shape =
      file.create("IfcProductDefinitionShape", {nullptr, nullptr, List{representation}});
  element.set("Representation", shape);
}

}  // namespace structifc::ifc::detail
