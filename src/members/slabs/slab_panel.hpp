#pragma once
// What every branch of slab creation reads of the panel being built.

#include <span>
#include <string>
#include <string_view>

#include "core/value.hpp"

namespace structifc {

struct SlabPanel {
  Value id;                       // the panel's identifier, in element names and messages
  double thickness = 0.0;         // resolved by getSlabThick
  std::string_view slabType;      // "Slab", or "VirtualElement" for a thickness of 10
  double floorHeight = 0.0;       // the storey height, the elevation base of every vertex
  std::span<const double> vz;     // z offsets of the outline vertices (the record's list)
  std::span<const Record> props;  // folded-slab property rows; empty for a plain slab

  /// "Slab_12".
  std::string name() const { return "Slab_" + text(id); }
  bool folded() const { return !props.empty(); }
};

/// The Description of a folded slab's element.
inline constexpr const char* kFoldedSlabDescription = "折板";

}  // namespace structifc
