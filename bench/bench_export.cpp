// The phases of an export on a synthetic tower made in memory: building the entities
// (buildExport, one worker), validating them and writing them (to a scratch file, and to a
// sink that only counts, which is the formatter alone).
//
// Counters: entities/s and members/s; for writing, bytes/s too.
//   bench_export [--benchmark_filter=...]   (STRUCTIFC_BENCH_STOREYS: default 10)

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "bench_tower.hpp"
#include "counting_buffer.hpp"
#include "export/exporter.hpp"
#include "ifc/file.hpp"
#include "ifc/validate.hpp"

namespace structifc {
namespace {

ExportSettings settings(bool copyRepeated = true, unsigned jobs = 1) {
  ExportSettings s;
  s.jobs = jobs;
  s.deterministicSeed = 1;
  s.copyRepeatedStoreys = copyRepeated;
  return s;
}

// One export kept for the validate and write benchmarks.
const ExportResult& built() {
  static const ExportResult r = buildExport(benchTower(), settings());
  return r;
}

void rates(benchmark::State& state, double entities, double members) {
  const auto n = static_cast<double>(state.iterations());
  state.counters["entities/s"] = benchmark::Counter(entities * n, benchmark::Counter::kIsRate);
  if (members > 0)
    state.counters["members/s"] = benchmark::Counter(members * n, benchmark::Counter::kIsRate);
  state.counters["entities"] = entities;
}

void BM_Build(benchmark::State& state) {
  const Model& model = benchTower();
  const bool copy = state.range(0) != 0;
  double entities = 0;
  for (auto _ : state) {
    ExportResult r = buildExport(model, settings(copy));
    entities = static_cast<double>(r.file->size());
    benchmark::DoNotOptimize(r.file.get());
  }
  rates(state, entities, static_cast<double>(totalMemberSteps(model)));
  state.SetLabel(copy ? "repeated storeys copied" : "every storey built");
}
BENCHMARK(BM_Build)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Building on workers: (repeated storeys copied?, workers). Copies are made in storey order
// on one thread, so workers speed up the storeys that are built, which the second set shows.
void BM_BuildWorkers(benchmark::State& state) {
  const Model& model = benchTower();
  const bool copy = state.range(0) != 0;
  const auto jobs = static_cast<unsigned>(state.range(1));
  double entities = 0;
  for (auto _ : state) {
    ExportResult r = buildExport(model, settings(copy, jobs));
    entities = static_cast<double>(r.file->size());
    benchmark::DoNotOptimize(r.file.get());
  }
  rates(state, entities, static_cast<double>(totalMemberSteps(model)));
  state.SetLabel(copy ? "repeated storeys copied" : "every storey built");
}
BENCHMARK(BM_BuildWorkers)
    ->ArgsProduct({{1, 0}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Validate(benchmark::State& state) {
  const ifc::File& file = *built().file;
  for (auto _ : state) {
    const std::vector<std::string> problems = ifc::validate(file);
    if (!problems.empty()) state.SkipWithError(problems.front().c_str());
    benchmark::DoNotOptimize(problems.data());
  }
  rates(state, static_cast<double>(file.size()), 0);
}
BENCHMARK(BM_Validate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Format(benchmark::State& state) {
  const ifc::File& file = *built().file;
  std::size_t bytes = 0;
  for (auto _ : state) {
    bench::CountingBuffer buf;
    std::ostream out(&buf);
    file.write(out);
    bytes = buf.bytes;
  }
  rates(state, static_cast<double>(file.size()), 0);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_Format)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteFile(benchmark::State& state) {
  const ifc::File& file = *built().file;
  const std::string path = "bench_export_scratch.ifc";
  long bytes = 0;
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
      state.SkipWithError("cannot write bench_export_scratch.ifc");
      break;
    }
    file.write(f);
    bytes = std::ftell(f);
    std::fclose(f);
  }
  std::remove(path.c_str());
  rates(state, static_cast<double>(file.size()), 0);
  state.SetBytesProcessed(bytes * state.iterations());
}
BENCHMARK(BM_WriteFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace structifc

BENCHMARK_MAIN();
