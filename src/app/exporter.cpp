#include "app/exporter.hpp"

#include "app/floor_plan.hpp"
#include "app/materials.hpp"

namespace structifc {

std::size_t ExportResult::failureCount() const {
  std::size_t n = 0;
  for (const StoreyResult& s : storeys) n += s.failures.size();
  return n;
}

std::size_t totalMemberSteps(const Model& model) {
  std::size_t n = 0;
  for (const Storey& s : model.storeys) n += memberSteps(model.standardFloors.at(s.floor));
  return n;
}

ExportResult buildExport(const Model& model, const ExportSettings& settings) {
  ExportResult out;
  out.frame = buildSpatialFrame(*out.file, model, settings.frame);

  std::vector<FloorPlan> plans;
  plans.reserve(model.standardFloors.size());
  for (const StandardFloor& f : model.standardFloors) plans.push_back(planFloor(f));

  std::size_t done = 0;
  out.storeys.reserve(model.storeys.size());
  for (std::size_t i = 0; i < model.storeys.size(); ++i) {
    StoreyBuildOptions options{.stopAtFailure = settings.stopAtFailure};
    if (settings.progress)
      options.progress = [&, i](std::size_t members) { settings.progress(i, done + members); };
    out.storeys.push_back(
        buildStorey(*out.file, out.frame, model, i, plans[model.storeys[i].floor], options));
    done += out.storeys.back().members;
    if (settings.progress) settings.progress(i + 1, done);
    if (out.storeys.back().stopped) {
      out.stopped = true;
      return out;
    }
  }
  associateMaterials(*out.file, out.frame, out.storeys);
  return out;
}

}  // namespace structifc
