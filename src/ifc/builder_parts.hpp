#pragma once
// The steps the straight and the arc builder share: the file's frame entities, the element
// with its placement, and the body representation.

#include <array>
#include <string>
#include <string_view>

#include "ifc/file.hpp"

namespace structifc::ifc::detail {

/// The first owner history and representation context of a file.
struct FileFrame {
  Entity ownerHistory;
  Entity context;
};

/// Reads the frame entities and the shared config entities; throws IndexError naming
/// `builder` and the missing entity before anything is created.
FileFrame requireFrame(const File& file, std::string_view builder);

/// GeometryError naming the builder, the element and the argument when `d` is the zero
/// vector (IFC4 IfcDirection MagnitudeGreaterZero).
void requireDirection(std::string_view builder, const std::string& name, std::string_view what,
                      const std::array<double, 3>& d);

/// GeometryError when `axis` and `ref` are parallel, so that they give no x axis (IFC4
/// IfcAxis2Placement3D AxisToRefDirPosition). Both must be non-zero.
void requireFrameAxes(std::string_view builder, const std::string& name, std::string_view axisWhat,
                      const std::array<double, 3>& axis, std::string_view refWhat,
                      const std::array<double, 3>& ref);

/// SchemaError unless `profile` is a profile definition.
void requireProfile(std::string_view builder, const std::string& name, std::string_view what,
                    Entity profile);

/// Creates the element of IFC type `ifcType` with GlobalId, OwnerHistory and Name only.
Entity createElement(File& file, const FileFrame& frame, std::string_view ifcType,
                     const std::string& name);
Entity createElement(File& file, const FileFrame& frame, const EntityType& ifcType,
                     const std::string& name);

/// Places `element` absolutely by `axisPlacement` (a new IfcLocalPlacement).
void placeElement(File& file, Entity element, Entity axisPlacement);

/// Gives `element` one "Body" representation of `item`, of representation type `type`.
void representElement(File& file, const FileFrame& frame, Entity element, Entity item,
                      std::string_view type);

}  // namespace structifc::ifc::detail
