#pragma once
// The steps the straight and the arc builder share: the file's frame entities, the element
// with its placement, and the body representation.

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

/// Creates the element of IFC type `ifcType` with GlobalId, OwnerHistory and Name only.
Entity createElement(File& file, const FileFrame& frame, std::string_view ifcType,
                     const std::string& name);

/// Places `element` absolutely by `axisPlacement` (a new IfcLocalPlacement).
void placeElement(File& file, Entity element, Entity axisPlacement);

/// Gives `element` one "Body" representation of `item`, of representation type `type`.
void representElement(File& file, const FileFrame& frame, Entity element, Entity item,
                      std::string_view type);

}  // namespace structifc::ifc::detail
