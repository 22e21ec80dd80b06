#pragma once
// The spatial frame of an export: project, site, building and one storey per model storey.
// Entities are held by their position in the file, so that a clone of the file taken after
// the frame was built (one per worker) resolves them in its own copy.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/model.hpp"
#include "ifc/file.hpp"
#include "sections/sect.hpp"
#include "structifc/version.hpp"

namespace structifc {

struct StoreyFrame {
  std::uint32_t storey = 0;     // IfcBuildingStorey
  std::uint32_t placement = 0;  // its IfcLocalPlacement, at the storey's elevation
};

/// A material's surface style, made before any storey so that every storey's styled items
/// refer to the one style.
struct MaterialStyle {
  const Material* material = nullptr;  // into the Model
  std::uint32_t style = 0;             // IfcSurfaceStyle
};

struct SpatialFrame {
  std::uint32_t ownerHistory = 0;
  std::uint32_t project = 0, site = 0, building = 0;
  std::vector<StoreyFrame> storeys;  // in model order
  std::uint32_t axisContext = 0;     // the 'Axis' sub-context; 0 until made
  std::vector<MaterialStyle> styles;
  // The profiles of the sections members share; none until made.
  std::shared_ptr<const Sect::ProfileLibrary> profiles;

  /// A frame entity in `file` (the file the frame was built in, or a clone of it).
  static ifc::Entity in(ifc::File& file, std::uint32_t position) { return file.at(position); }
};

/// The property set holding "FullName", the whole text of a name shortened to fit its label
/// (the project's, on the project and the building; a storey's, on the storey).
inline constexpr std::string_view kFullNameSet = "structifc_Name";

/// What the export says about a name it shortened: the field, its length, where the whole
/// text is. Empty when the model's names fit.
std::vector<std::string> shortenedNameMessages(const Model& model);

struct FrameSettings {
  std::string version{kVersion};
  std::optional<long> creationDate;  // seconds since the epoch (0 is one); none: now
};

/// Creates the whole frame in an empty file: owner history, "Model" context with its
/// "Body" sub-context, project (the model's length unit, angles in degrees), site, building
/// and storeys (Name, Elevation, a placement at the elevation), aggregated in that order.
SpatialFrame buildSpatialFrame(ifc::File& file, const Model& model,
                               const FrameSettings& settings = {});

}  // namespace structifc
