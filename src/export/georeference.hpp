#pragma once
// Where the model sits on earth: the site's latitude, longitude and elevation, and optionally
// the projected map system the model's coordinates convert to.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "ifc/file.hpp"

namespace structifc {

struct MapConversion {
  std::string crsName;  // "EPSG:25833"
  // In the map system's unit, metres: the map position of the model's origin.
  double eastings = 0.0, northings = 0.0, orthogonalHeight = 0.0;
  double xAxisRotation = 0.0;  // degrees, counter-clockwise from grid east to the model's x axis
};

struct Georeference {
  std::optional<double> latitude, longitude;  // decimal degrees, north and east positive
  std::optional<double> elevation;            // metres above the datum
  std::optional<MapConversion> map;
};

/// Reads the model's "site" object; ModelError with the JSON path of the first bad value.
Georeference readGeoreference(const nlohmann::json& site, const std::string& path);

/// Sets RefLatitude / RefLongitude / RefElevation on the site and, with a map conversion, an
/// IfcProjectedCRS and an IfcMapConversion from the model context. `lengthUnit` is the
/// project's ("mm" or "m"), for the conversion's scale and the elevation.
void applyGeoreference(ifc::File& file, const Georeference& geo, const ifc::Entity& site,
                       const ifc::Entity& modelContext, const std::string& lengthUnit);

}  // namespace structifc
