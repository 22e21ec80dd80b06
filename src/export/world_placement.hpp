#pragma once
// An object placement resolved to a world transform: the chain of IfcLocalPlacement walked
// to the root, each IfcAxis2Placement turned into axes and an origin.

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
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
  enum Kind : std::uint8_t { kLocal = 1, k3D = 2, k2D = 4 };
  std::uint8_t kindOf(const ifc::Entity& e);  // the schema asked once per type

  const ifc::File& file_;
  std::unordered_map<const char*, std::uint8_t> kinds_;
  std::vector<std::uint32_t> slot_;  // per instance: 0 unresolved, 1 unresolvable, else 2 + index
  std::vector<Transform> resolved_;
  std::vector<ifc::Entity> chain_;  // resolve's, kept for its room
};

}  // namespace structifc
