#pragma once
// Models for the driver tests: the fixtures under tests/app/data, built as the export does.

#include <string>

#include "export/exporter.hpp"
#include "export/model.hpp"
#include "export/model_reader.hpp"
#include "ifc/guid.hpp"

namespace structifc::testing {

// The material a material association names: the usage's set's (first) material.
inline ifc::Entity materialOf(ifc::Entity m) {
  for (int depth = 0; m && depth < 8; ++depth) {
    if (m.is_a("IfcMaterial")) return m;
    if (m.is_a("IfcMaterialProfileSetUsage"))
      m = m.get("ForProfileSet").as_entity();
    else if (m.is_a("IfcMaterialLayerSetUsage"))
      m = m.get("ForLayerSet").as_entity();
    else if (m.is_a("IfcMaterialProfileSet"))
      m = m.get("MaterialProfiles").as_entities().at(0);
    else if (m.is_a("IfcMaterialLayerSet"))
      m = m.get("MaterialLayers").as_entities().at(0);
    else
      m = m.get("Material").as_entity();
  }
  return {};
}

inline std::string dataPath(const std::string& name) {
  return std::string(STRUCTIFC_SOURCE_DIR) + "/tests/app/data/" + name;
}

inline Model fixtureModel(const std::string& name) {
  return readModelFile(dataPath(name));
}

/// `m` with a beam without plan length inserted third on its first standard floor: the beam's
/// call fails after its section was made, on every storey of that floor.
inline Model withBadBeam(Model m) {
  auto& beams = m.standardFloors[0].beams;
  Record bad = beams[0];
  bad[1] = 99;
  bad[7] = bad[5];
  bad[8] = bad[6];
  beams.insert(beams.begin() + 2, bad);
  return m;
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
