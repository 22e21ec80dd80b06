#pragma once
// Measures of an element's body read back from the entities the builders wrote: the swept
// solid's length, its cross-section, and its volume where the geometry gives it exactly.
// Base quantities are taken from here, so they describe the solid that was written.

#include <optional>

#include "ifc/entity.hpp"

namespace structifc::ifc {

struct ProfileMeasures {
  double area = 0.0;
  double width = 0.0;         // extent along the profile's x axis
  double depth = 0.0;         // extent along the profile's y axis
  double cx = 0.0, cy = 0.0;  // centroid, in the coordinates of the solid's position
  double perimeter = 0.0;     // length of the outer boundary
};

struct BodyMeasures {
  /// Extrusion depth, or the arc length of the centroid for a revolved solid.
  double length = 0.0;
  ProfileMeasures section;   // the start profile
  double grossVolume = 0.0;  // the swept solid itself, before clips and cuts
  /// The solid as written, when it differs from the gross solid and its volume can be
  /// worked out (see solidVolume).
  std::optional<double> netVolume;
  bool modified = false;  // clipped, cut or joined
  bool revolved = false;  // swept about an axis rather than along a direction
  bool tapered = false;   // its cross-section changes along the extrusion
  /// Extrusions: the height gained along the solid position's z axis.
  double rise = 0.0;
};

/// Measures of a profile definition; SchemaError for a profile kind it does not know.
ProfileMeasures measureProfile(const Entity& profile);

/// Measures of a solid item (extruded, tapered, revolved, or a boolean result whose first
/// operands lead down to one); nullopt for anything else.
std::optional<BodyMeasures> measureSolid(const Entity& item);

/// Measures of the first item of the element's "Body" representation; nullopt when the
/// element has no such body or its item cannot be measured.
std::optional<BodyMeasures> measureBody(const Entity& element);

}  // namespace structifc::ifc
