#pragma once
// The export of a whole model into one file: the spatial frame, every storey in model
// order, then the relations that gather across storeys. Validation and writing are the
// caller's (export_command).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "export/model.hpp"
#include "export/spatial_frame.hpp"
#include "export/storey_build.hpp"
#include "ifc/file.hpp"

namespace structifc {

enum class GlobalIds {
  Stable,  // derived from what each entity is: the same for an unchanged model
  Time,    // time-based UUIDs, new on every export
};

struct ExportSettings {
  bool stopAtFailure = false;  // --strict: the first failing member ends the export
  FrameSettings frame;
  /// Storeys built at once, each into its own part of the file; the parts are merged in
  /// storey order, so the file is the same whatever the number (0: one per core).
  unsigned jobs = 1;
  GlobalIds ids = GlobalIds::Stable;
  /// Time-based ids from this seed instead of the clock (each storey its own sequence), so
  /// that two exports of one model are byte for byte the same; stable ids are anyway.
  std::optional<std::uint64_t> deterministicSeed;
  /// Predefined types and property sets of the elements; base quantities too.
  bool properties = true;
  bool quantities = true;
  /// The structural analysis model beside the physical elements.
  bool analysis = true;
  /// A storey repeating the standard floor of an earlier one is a copy of that storey's
  /// instances (fresh GlobalIds, its own storey) instead of being built again; the file is
  /// the same either way. Off only to compare the two.
  bool copyRepeatedStoreys = true;
  /// Called as members are built: storeys finished, member steps done (all storeys).
  std::function<void(std::size_t, std::size_t)> progress;
};

struct ExportResult {
  // Held by pointer: entity handles (the built elements) point at the file, which must not
  // move while they live.
  std::unique_ptr<ifc::File> file = std::make_unique<ifc::File>();
  SpatialFrame frame;
  std::vector<std::string> messages;  // about the model as a whole (names shortened)
  std::vector<StoreyResult> storeys;  // one per model storey (fewer when stopped)
  bool stopped = false;               // stopAtFailure and a member failed

  std::size_t failureCount() const;
};

/// Builds the whole file for `model`. Member failures are recorded, not thrown.
ExportResult buildExport(const Model& model, const ExportSettings& settings = {});

/// Member steps of the whole model (for progress totals).
std::size_t totalMemberSteps(const Model& model);

}  // namespace structifc
