#pragma once
// Why a member operation built nothing for a member it did not refuse: a value the caller
// reports, beside the library's own one-line message where there is one.

#include <string_view>

namespace structifc {

enum class SkipReason {
  UndefinedSection,    // the catalogue has no section of the type code
  SkippedMaterial,     // a beam of material code 10: not exported
  PlaceholderSection,  // a beam whose first two dimensions are written "100" and "100"
  EndsCoincide,        // a brace of zero length
  OutlineConflict,     // a slab panel whose outline offsets conflict with the grid
  OutlineNotPlanar,    // a slab panel that is neither planar nor a warped quadrilateral
  NoOutline,           // a slab panel without vertices
  WallNotBuilt,        // openings of a wall that was not built
  SlabNotBuilt,        // openings of a slab panel that was not built
};

/// The reason in English: "undefined section type", "material code 10", ...
std::string_view describe(SkipReason reason);
/// The reason for programs: "undefinedSection", "materialCode10", ...
std::string_view skipKey(SkipReason reason);

}  // namespace structifc
