/*
 * Turns a model's site object into range-checked numbers, then writes those onto an IFC site and,
 * where a map system is given, links the model context to it. Reading stops with a ModelError at
 * the first bad value. Writing checks nothing again: it relies on latitude and longitude being
 * both set or both empty. Lengths stay in metres between the two steps and meet the project's unit
 * only on writing.
 */
#include "export/georeference.hpp"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "export/label_fit.hpp"
#include "export/model_reader.hpp"
#include "ifc/attr.hpp"

namespace structifc {

namespace {

using json = nlohmann::json;

// Both bounds belong to the range: a latitude of 90 passes, 90.5 throws with the path of the
// value.
double finite(const json& j, const std::string& path, double lo, double hi) {
  if (!j.is_number()) throw ModelError(path, "expected a number, got " + j.dump());
  const double d = j.get<double>();
  if (!std::isfinite(d) || d < lo || d > hi)
    throw ModelError(path, "expected a number from " + json(lo).dump() + " to " + json(hi).dump() +
                               ", got " + j.dump());
  return d;
}

// An unknown key is an error, so a misspelt optional key is reported instead of leaving its value
// silently unset.
void onlyKeys(const json& obj, const std::string& path, std::initializer_list<const char*> keys) {
  for (const auto& [k, v] : obj.items()) {
    bool known = false;
    for (const char* allowed : keys) known = known || k == allowed;
    if (!known) throw ModelError(path + "." + k, "unknown key");
  }
}

// Decimal degrees as IFC's compound angle: degrees, minutes, seconds and millionths of a
// second, every part carrying the sign.
ifc::Attr compoundAngle(double degrees) {
  const double sign = degrees < 0 ? -1.0 : 1.0;
  // Rounded once, as a whole count of millionths of a second, so that a carry reaches the minutes
  // and degrees and no part comes out as 60. For -33.5125 the count is 120645000000, which splits
  // into 33, 30, 45 and 0 and is written as -33, -30, -45, 0.
  auto micro = static_cast<std::int64_t>(std::llround(std::abs(degrees) * 3600e6));
  const std::int64_t d = micro / 3600000000LL;
  micro %= 3600000000LL;
  const std::int64_t m = micro / 60000000LL;
  micro %= 60000000LL;
  const std::int64_t s = micro / 1000000LL;
  micro %= 1000000LL;
  const auto signedPart = [&](std::int64_t v) { return static_cast<std::int64_t>(sign) * v; };
  return std::vector<ifc::Attr>{signedPart(d), signedPart(m), signedPart(s), signedPart(micro)};
}

}  // namespace

Georeference readGeoreference(const json& site, const std::string& path) {
  if (!site.is_object()) throw ModelError(path, "expected an object, got " + site.dump());
  onlyKeys(site, path, {"latitude", "longitude", "elevation", "crs"});
  Georeference g;
  if (site.contains("latitude")) g.latitude = finite(site["latitude"], path + ".latitude", -90, 90);
  if (site.contains("longitude"))
    g.longitude = finite(site["longitude"], path + ".longitude", -180, 180);
  // applyGeoreference tests only the latitude before it reads both, so half a pair must not get
  // past here.
  if (g.latitude.has_value() != g.longitude.has_value())
    throw ModelError(path, "latitude and longitude go together");
  if (site.contains("elevation"))
    g.elevation = finite(site["elevation"], path + ".elevation", -1e5, 1e5);
  if (site.contains("crs")) {
    const json& c = site["crs"];
    const std::string p = path + ".crs";
    if (!c.is_object()) throw ModelError(p, "expected an object, got " + c.dump());
    onlyKeys(c, p, {"name", "eastings", "northings", "orthogonalHeight", "xAxisRotation"});
    MapConversion m;
    // The presence test comes first because operator[] on a const nlohmann object requires the key
    // to exist.
    if (!c.contains("name") || !c["name"].is_string() || c["name"].get<std::string>().empty())
      throw ModelError(p + ".name", "expected the name of the map system, such as \"EPSG:25833\"");
    m.crsName = c["name"].get<std::string>();
    // A map system's name cut short names another system, or none: refused, not shortened.
    if (const std::size_t n = characterCount(m.crsName); n > kLabelCharacters)
      throw ModelError(p + ".name", std::to_string(n) + " characters, more than the " +
                                        std::to_string(kLabelCharacters) + " an IfcLabel holds");
    const double big = 1e9;
    // Offsets, height and rotation are optional; an absent one keeps its default of 0.
    if (c.contains("eastings")) m.eastings = finite(c["eastings"], p + ".eastings", -big, big);
    if (c.contains("northings")) m.northings = finite(c["northings"], p + ".northings", -big, big);
    if (c.contains("orthogonalHeight"))
      m.orthogonalHeight = finite(c["orthogonalHeight"], p + ".orthogonalHeight", -1e5, 1e5);
    if (c.contains("xAxisRotation"))
      m.xAxisRotation = finite(c["xAxisRotation"], p + ".xAxisRotation", -360, 360);
    g.map = m;
  }
  return g;
}

void applyGeoreference(ifc::File& file, const Georeference& geo, const ifc::Entity& site,
                       const ifc::Entity& modelContext, const std::string& lengthUnit) {
  // Project units per metre: an elevation of 12.5 is written as 12500 for "mm" and as 12.5
  // otherwise.
  const double perMetre = lengthUnit == "mm" ? 1000.0 : 1.0;
  if (geo.latitude) {
    site.set("RefLatitude", compoundAngle(*geo.latitude));
    site.set("RefLongitude", compoundAngle(*geo.longitude));
  }
  if (geo.elevation) site.set("RefElevation", *geo.elevation * perMetre);
  if (!geo.map) return;
  const MapConversion& m = *geo.map;
  // The map system gets a metre unit of its own, since its offsets are in metres even when the
  // project is in millimetres.
  const ifc::Entity metre =
      file.create("IfcSIUnit", {ifc::Attr::derived(), "LENGTHUNIT", nullptr, "METRE"});
  const ifc::Entity crs = file.create(
      "IfcProjectedCRS", {m.crsName, nullptr, nullptr, nullptr, nullptr, nullptr, metre});
  const double a = m.xAxisRotation * M_PI / 180.0;
  // The rotation is given as the direction of the model's x axis, cosine then sine: 0 degrees
  // gives (1, 0). The last value scales project lengths to metres: with "mm" it is 0.001, so 6000
  // becomes 6.
  file.create("IfcMapConversion", {modelContext, crs, m.eastings, m.northings, m.orthogonalHeight,
                                   std::cos(a), std::sin(a), 1.0 / perMetre});
}

}  // namespace structifc
