#pragma once
// The differences between two IFC files, element by element, matched by GlobalId.

#include <string>
#include <vector>

#include "export/element_table.hpp"
#include "ifc/file.hpp"

namespace structifc {

struct DiffElement {
  std::string globalId;
  std::string type;  // "IfcBeam"
  std::string name;
};

struct ChangedElement {
  DiffElement element;  // as the new file has it
  /// In this order: "placement", "shape", "name", "description", "type", "material", then
  /// one "<SetName>.<PropertyName>" per property or quantity changed, added or removed,
  /// sorted.
  std::vector<std::string> changes;
};

/// Each list sorted by type, then name, then GlobalId.
struct DiffResult {
  std::vector<DiffElement> added;
  std::vector<DiffElement> removed;
  std::vector<ChangedElement> changed;
  bool empty() const { return added.empty() && removed.empty() && changed.empty(); }
};

/// Placements are equal within these, in the files' length unit and as direction cosines.
inline constexpr double kPlacementLengthTolerance = 1e-4;
inline constexpr double kPlacementDirectionTolerance = 1e-7;

/// The elements (IfcElement and its subtypes) only in `newer`, only in `older`, and in both
/// but different.
DiffResult diffTables(const ElementTable& older, const ElementTable& newer);

/// Tabulates both files, on two threads, and compares them. DuplicateGlobalId when a
/// GlobalId occurs twice in one file.
DiffResult diffFiles(const ifc::File& older, const ifc::File& newer);

}  // namespace structifc
