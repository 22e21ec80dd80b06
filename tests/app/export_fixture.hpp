#pragma once
// Models for the driver tests: the fixtures under tests/app/data, built as the export does.

#include <string>

#include "app/exporter.hpp"
#include "app/model.hpp"
#include "app/model_reader.hpp"
#include "ifc/guid.hpp"

namespace structifc::testing {

inline std::string dataPath(const std::string& name) {
  return std::string(STRUCTIFC_SOURCE_DIR) + "/tests/app/data/" + name;
}

inline Model fixtureModel(const std::string& name) {
  return readModelFile(dataPath(name));
}

/// The export of `model` with fixed GlobalIds and creation date, so that two builds of one
/// model can be compared byte for byte.
inline ExportResult fixedExport(const Model& model, bool stopAtFailure = false) {
  const ScopedDeterministicGuids guids(7, 0);
  ExportSettings settings{.stopAtFailure = stopAtFailure};
  settings.frame.creationDate = 1700000000;
  return buildExport(model, settings);
}

}  // namespace structifc::testing
