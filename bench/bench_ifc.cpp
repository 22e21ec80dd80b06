// Creating and writing the entities of plain beams: what one straight beam produces
// (points, directions, placements, a profile, an extrusion, its representation and the
// beam), repeated to about 5 million entities.
//
// Counters: entities/s created, entities/s and bytes/s written, and bytes per entity of the
// file's storage (arena bytes) and of the process (peak resident set over the entities).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>

#include "counting_buffer.hpp"
#include "ifc/file.hpp"
#include "ifc/file_impl.hpp"

namespace structifc::ifc {
namespace {

// Builds a file of beams in memory through makeFile and addBeam, then times either the building or
// the writing of it. The creation benchmark builds a whole file in each timed iteration and reads
// the arena and resident sizes while that file is still alive. The write benchmarks build the file
// once, outside the timed loop, learn its size in bytes from a counting sink, and then time
// opening, writing and closing the target. The entity count here is an upper limit, which makeFile
// fills with whole beams.
constexpr std::size_t kEntities = 5'000'000;

// Peak resident set of the process so far (VmHWM), in bytes; 0 when unknown.
double peakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024.0;
  return 0.0;
}

// Resident set at this moment, which can fall again, unlike the peak. The kernel reports kB, so a
// line with 2048 kB gives 2048 * 1024 = 2097152 bytes; stod skips the blanks and stops at the
// unit.
double residentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) * 1024.0;
  return 0.0;
}

// Uses capacities, not sizes, so the room that the vectors hold in reserve after growing counts as
// storage too.
double arenaBytes(const File& f) {
  const auto& m = f.impl();
  return static_cast<double>(m.entities.capacity() * sizeof(EntityRec) +
                             m.slots.capacity() * sizeof(Slot) + m.chars.capacity() +
                             m.overwrites.capacity() * sizeof(File::Impl::Overwrite));
}

// One beam as the straight builder writes it: 14 entities.
void addBeam(File& f, Entity context, Entity history, std::size_t n) {
  // Lays the beams out 1000 to a row, 6000 apart: n = 2500 gives x = 500 * 6000 = 3000000 and, by
  // integer division, y = 2 * 6000 = 12000.
  const double x = static_cast<double>(n % 1000) * 6000.0;
  const double y = static_cast<double>(n / 1000) * 6000.0;
  const Entity location = f.create("IfcCartesianPoint", {List{x, y, 3000.0}});
  const Entity placement = f.create("IfcAxis2Placement3D", {location});
  placement.set("Axis", f.create("IfcDirection", {List{0.0, 1.0, 0.0}}));
  placement.set("RefDirection", f.create("IfcDirection", {List{-1.0, 0.0, 0.0}}));
  const Entity local = f.create("IfcLocalPlacement", {nullptr, placement});
  const Entity profileLocation = f.create("IfcCartesianPoint", {List{0.0, -300.0}});
  const Entity profilePlacement = f.create("IfcAxis2Placement2D", {profileLocation});
  const Entity profile =
      f.create("IfcRectangleProfileDef", {"AREA", "1,300,600", profilePlacement, 300.0, 600.0});
  const Entity solidPlacement =
      f.create("IfcAxis2Placement3D", {f.create("IfcCartesianPoint", {List{0.0, 0.0, 0.0}}),
                                       f.config().directionZ, f.config().directionX});
  const Entity solid =
      f.create("IfcExtrudedAreaSolid", {profile, solidPlacement, f.config().directionZ, 6000.0});
  const Entity body =
      f.create("IfcShapeRepresentation", {context, "Body", "SweptSolid", List{solid}});
  const Entity shape = f.create("IfcProductDefinitionShape", {nullptr, nullptr, List{body}});
  const Entity beam =
      f.create("IfcBeam", {"3vB2YO$MX4xv5uCqZZG05x", history, "Beam_" + std::to_string(n)});
  beam.set("ObjectPlacement", local);
  beam.set("Representation", shape);
}

// Must equal the number of create calls in addBeam; makeFile relies on it to stop before passing
// its limit.
constexpr std::size_t kPerBeam = 14;

File makeFile(std::size_t entities) {
  File f;
  // Comes before the context and the beams, which take the shared placement and directions from
  // f.config().
  add_config(f);
  const Entity history = f.create("IfcOwnerHistory");
  const Entity context = f.create("IfcGeometricRepresentationContext",
                                  {nullptr, "Model", 3, 1e-5, f.config().placement});
  // Adds a beam only when all its entities fit: with 10 entities present and a limit of 100, six
  // beams give 94 and a seventh would reach 108.
  for (std::size_t n = 0; f.size() + kPerBeam <= entities; ++n) addBeam(f, context, history, n);
  return f;
}

void BM_CreateBeamEntities(benchmark::State& state) {
  const double rssBefore = residentBytes();
  double arena = 0, rss = 0, entities = 0;
  for (auto _ : state) {
    // The file is also destroyed within the iteration, so freeing it is part of the measured time.
    File f = makeFile(kEntities);
    entities = static_cast<double>(f.size());
    arena = arenaBytes(f);
    rss = residentBytes() - rssBefore;
    benchmark::DoNotOptimize(f);
  }
  state.counters["entities"] = entities;
  state.counters["entities/s"] = benchmark::Counter(
      entities * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["arena_B/entity"] = arena / entities;
  state.counters["rss_B/entity"] = rss / entities;
}
BENCHMARK(BM_CreateBeamEntities)->Unit(benchmark::kMillisecond)->Iterations(3);

void writeBench(benchmark::State& state, const char* path) {
  const File f = makeFile(kEntities);
  const double entities = static_cast<double>(f.size());
  structifc::bench::CountingBuffer counter;
  std::ostream counting(&counter);
  f.write(counting);
  const double bytes = static_cast<double>(counter.bytes);
  for (auto _ : state) {
    std::FILE* out = std::fopen(path, "wb");
    if (!out) {
      state.SkipWithError("cannot open the output file");
      return;
    }
    f.write(out);
    // Output is buffered, so a full disk may show up only when the last bytes are flushed at
    // closing.
    if (std::fclose(out) != 0) state.SkipWithError("writing failed");
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["entities/s"] = benchmark::Counter(entities * n, benchmark::Counter::kIsRate);
  state.counters["bytes/s"] =
      benchmark::Counter(bytes * n, benchmark::Counter::kIsRate, benchmark::Counter::OneK::kIs1024);
  state.counters["file_MB"] = bytes / 1e6;
  // The peak belongs to the whole process, so benchmarks that ran earlier in it count too.
  state.counters["peak_B/entity"] = peakResidentBytes() / entities;
}

void BM_WriteBeamEntitiesToDevNull(benchmark::State& state) {
  writeBench(state, "/dev/null");
}
BENCHMARK(BM_WriteBeamEntitiesToDevNull)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteBeamEntitiesToFile(benchmark::State& state) {
  const std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                           "/structifc-bench-beams.ifc";
  writeBench(state, path.c_str());
  std::remove(path.c_str());
}
BENCHMARK(BM_WriteBeamEntitiesToFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace structifc::ifc

BENCHMARK_MAIN();
