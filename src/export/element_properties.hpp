#pragma once
// What other IFC software reads besides the geometry: predefined types, the common property
// sets, the model's own identity of each element, and base quantities taken from the solids
// that were written.

#include <string>
#include <vector>

#include "export/model.hpp"
#include "export/storey_build.hpp"
#include "ifc/entity.hpp"

namespace structifc {

struct PropertyOptions {
  bool quantities = true;
  /// The project's length unit ("mm" or "m"); areas and volumes are written in square and
  /// cubic metres, the project's area and volume units.
  std::string lengthUnit = "mm";
};

/// The IFC4 predefined type of a built element (and ObjectType "Composite section" for the
/// assembly of a composite member, which needs USERDEFINED).
void setPredefinedType(const BuiltElement& element);

/// The part that is the element's own: its predefined type and its "structifc_Member" set.
/// Run per storey (on the storey's elements, in the file they were built in).
void addStoreyProperties(ifc::File& file, const Model& model,
                         const std::vector<BuiltElement>& elements);

/// The part shared across storeys: common sets and base quantity sets, each distinct one
/// written once and related to all its elements (those of every storey, in order; seen
/// through pointers, since a tower's elements are tens of megabytes).
void addSharedProperties(ifc::File& file, const std::vector<const BuiltElement*>& elements,
                         const PropertyOptions& options = {});

/// Both, for every built element: its predefined type, its common property set (LoadBearing, and
/// Reference = its section string or thickness), a "structifc_Member" set tracing it back to
/// its record, and (with options.quantities) its base quantities. Identical properties, sets
/// and quantity sets are written once and shared by one relation.
void addElementProperties(ifc::File& file, const Model& model,
                          const std::vector<BuiltElement>& elements,
                          const PropertyOptions& options = {});

}  // namespace structifc
