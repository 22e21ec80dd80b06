// The analysis model's node table on the nodes of a tower: every member end looked up as the
// storeys are planned, storey by storey, most found again (a beam's end is a column's top and
// a panel's corner). A tower's tables are larger than the caches: what counts is how many
// cache lines a look-up reads.
//
// Counters: lookups/s.
//   bench_analysis [--benchmark_filter=...]   (STRUCTIFC_BENCH_STOREYS: default 30)

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "export/analysis_nodes.hpp"

namespace structifc {
namespace {

// The member ends of a tower of 44 x 44 half bays of 3 m (the nodes of the main and the
// secondary beams), storey by storey: beams along both axes, columns at every other point,
// four corners a panel.
std::vector<Vector> memberEnds() {
  const char* env = std::getenv("STRUCTIFC_BENCH_STOREYS");
  const int storeys = env ? std::atoi(env) : 30;
  constexpr int kPoints = 45;
  constexpr double kStep = 3000.0, kHeight = 3500.0;
  std::vector<Vector> out;
  for (int s = 0; s < storeys; ++s) {
    const double z = (s + 1) * kHeight;
    const auto at = [&](int i, int j, double level) {
      out.emplace_back(i * kStep, j * kStep, level);
    };
    for (int j = 0; j < kPoints; ++j)
      for (int i = 0; i + 1 < kPoints; ++i)
        at(i, j, z), at(i + 1, j, z), at(j, i, z), at(j, i + 1, z);
    for (int j = 0; j < kPoints; j += 2)
      for (int i = 0; i < kPoints; i += 2) at(i, j, z - kHeight), at(i, j, z);
    for (int j = 0; j + 1 < kPoints; ++j)
      for (int i = 0; i + 1 < kPoints; ++i)
        at(i, j, z), at(i + 1, j, z), at(i + 1, j + 1, z), at(i, j + 1, z);
  }
  return out;
}

void BM_NodeTable(benchmark::State& state) {
  static const std::vector<Vector> ends = memberEnds();
  std::size_t nodes = 0;
  for (auto _ : state) {
    NodeTable t(1.0);
    t.reserve(ends.size() / 4);
    for (const Vector& p : ends) benchmark::DoNotOptimize(t.at(p));
    nodes = t.size();
  }
  state.counters["lookups/s"] = benchmark::Counter(
      static_cast<double>(ends.size() * state.iterations()), benchmark::Counter::kIsRate);
  state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_NodeTable)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace structifc

BENCHMARK_MAIN();
