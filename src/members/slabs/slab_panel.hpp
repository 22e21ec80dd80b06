#pragma once
// What every branch of slab creation reads of the panel being built.

#include <span>
#include <string>
#include <vector>

#include "core/value.hpp"

namespace structifc {

struct SlabPanel {
  Value id;                       // slab[6], in element names and messages
  std::string label;              // "slab 12", for error messages
  double thickness = 0.0;         // resolved by getSlabThick
  std::string slabType;           // "Slab", or "VirtualElement" for a thickness of 10
  double floorHeight = 0.0;       // stdFlr[1], the elevation base of every vertex
  std::vector<double> vz;         // z offsets of the outline vertices (slab[3])
  std::span<const Record> props;  // folded-slab property rows; empty for a plain slab

  /// "Slab_12".
  std::string name() const { return "Slab_" + text(id); }
  bool folded() const { return !props.empty(); }
};

/// The Description of a folded slab's element.
inline constexpr const char* kFoldedSlabDescription = "折板";

}  // namespace structifc
