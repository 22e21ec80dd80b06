#pragma once
// An object placement resolved to a world transform: the chain of IfcLocalPlacement walked
// to the root, each IfcAxis2Placement turned into axes and an origin.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "ifc/file.hpp"

namespace structifc {

/// Columns x, y, z axes then the origin: m[0..2] x axis, m[3..5] y, m[6..8] z, m[9..11] origin.
using Transform = std::array<double, 12>;

/// Equal within `lengthTolerance` for the origins and `directionTolerance` for the axes.
bool nearlyEqual(const Transform& a, const Transform& b, double lengthTolerance,
                 double directionTolerance);

class PlacementResolver {
 public:
  explicit PlacementResolver(const ifc::File& file);

  /// The world transform of an IfcObjectPlacement; nullopt for a kind other than a chain of
  /// IfcLocalPlacement with axis placements (a grid placement, say). Memoised per
  /// placement, so storeys shared by thousands of elements are resolved once.
  std::optional<Transform> resolve(const ifc::Entity& placement);

 private:
  const ifc::File& file_;
  std::vector<std::uint32_t> slot_;  // per instance: 0 unresolved, 1 unresolvable, else 2 + index
  std::vector<Transform> resolved_;
};

}  // namespace structifc
