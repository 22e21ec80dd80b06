// Stable GlobalIds: a name-based UUID of one typical key, of one long enough for two SHA-1
// blocks, the 22 characters of an id, and the whole pass over a synthetic tower's file.
//
// Counters: ids/s; for the pass, entities/s too.
//   bench_ids [--benchmark_filter=...]   (STRUCTIFC_BENCH_STOREYS: default 10)

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_tower.hpp"
#include "export/exporter.hpp"
#include "export/name_uuid.hpp"
#include "export/stable_ids.hpp"
#include "ifc/guid.hpp"

namespace structifc {
namespace {

// Keys of the length the elements' ids take, and of the longest property sets'.
std::vector<std::string> keys(std::size_t length) {
  std::vector<std::string> out;
  for (int k = 0; k < 64; ++k) {
    std::string key = "storey/F" + std::to_string(k % 30) + "/beams/" + std::to_string(1000 + k);
    key.resize(length, '#');
    out.push_back(key);
  }
  return out;
}

void BM_NameUuid(benchmark::State& state) {
  const std::vector<std::string> names = keys(static_cast<std::size_t>(state.range(0)));
  Uuid ns{};
  for (std::size_t i = 0; i < ns.size(); ++i) ns[i] = static_cast<unsigned char>(37 * i);
  std::size_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(nameUuid(ns, names[k++ & 63]));
  state.counters["ids/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// 26 characters: one block with the namespace; 60: two.
BENCHMARK(BM_NameUuid)->Arg(26)->Arg(60);

void BM_EncodeGlobalId(benchmark::State& state) {
  Uuid u{};
  char text[22];
  for (auto _ : state) {
    ++u[15];
    ifc::guid::encode(u.data(), text);
    benchmark::DoNotOptimize(text);
  }
  state.counters["ids/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncodeGlobalId);

// The pass again on one export's file (without the analysis model): it gives every rooted
// instance the id it gave it the time before.
void BM_AssignStableIds(benchmark::State& state) {
  const Model& model = benchTower();
  static ExportResult built = [&] {
    ExportSettings s;
    s.jobs = 1;
    // The analysis model's ids derive from what built it, which the export alone holds.
    s.analysis = false;
    return buildExport(model, s);
  }();
  for (auto _ : state) assignStableIds(*built.file, built.frame, model, built.storeys);
  state.counters["entities/s"] = benchmark::Counter(
      static_cast<double>(built.file->size() * state.iterations()), benchmark::Counter::kIsRate);
  state.counters["entities"] = static_cast<double>(built.file->size());
}
BENCHMARK(BM_AssignStableIds)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace structifc

BENCHMARK_MAIN();
