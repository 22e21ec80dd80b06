/*
 * Builds the whole IFC model: the spatial frame first, then each storey, then the materials and
 * properties that gather across storeys. Storeys are built one after another in the output file,
 * or by worker threads in private copies of the frame that the calling thread appends in storey
 * order. GlobalId streams are numbered by storey, not by worker, so with a seed the stream of a
 * storey does not depend on the thread that builds it. A stopped storey ends the export before the
 * gathering stage.
 */
#include "app/exporter.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "app/element_properties.hpp"
#include "app/floor_plan.hpp"
#include "app/materials.hpp"
#include "ifc/guid.hpp"

namespace structifc {

namespace {

// GlobalId streams: the frame, each storey, then what gathers across storeys.
struct GuidScope {
  std::optional<ScopedDeterministicGuids> scope;
  GuidScope(const std::optional<std::uint64_t>& seed, std::uint64_t stream) {
    if (seed) scope.emplace(*seed, stream);
  }
};

// Points the handles of a storey built in `part` at their place in `file`, where the
// part's own instances (from `from` on) now start at `base`.
void rehome(StoreyResult& r, ifc::File& file, std::size_t from, std::size_t base) {
  const auto move = [&](ifc::Entity& e) {
    if (!e) return;
    const std::size_t i = e.index();
    e = ifc::Entity(&file, static_cast<std::uint32_t>(i >= from ? i - from + base : i));
  };
  for (BuiltElement& b : r.elements) {
    move(b.entity);
    move(b.host);
  }
}

// Zero jobs means one per hardware thread, and hardware_concurrency() may itself return 0. More
// workers than storeys would idle: 8 jobs for 3 storeys give 3, and no storeys give 1, which
// selects the serial path.
unsigned workerCount(const ExportSettings& s, std::size_t storeys) {
  unsigned n = s.jobs ? s.jobs : std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::min<std::size_t>(n, std::max<std::size_t>(storeys, 1)));
}

void buildSerially(ExportResult& out, const Model& model, const std::vector<FloorPlan>& plans,
                   const ExportSettings& settings) {
  std::size_t done = 0;
  for (std::size_t i = 0; i < model.storeys.size(); ++i) {
    StoreyBuildOptions options{.stopAtFailure = settings.stopAtFailure};
    if (settings.progress)
      options.progress = [&, i](std::size_t members) { settings.progress(i, done + members); };
    // Stream 0 is the frame's, so storey i takes stream i + 1.
    const GuidScope guids(settings.deterministicSeed, i + 1);
    out.storeys.push_back(
        buildStorey(*out.file, out.frame, model, i, plans[model.storeys[i].floor], options));
    if (settings.properties) addStoreyProperties(*out.file, model, out.storeys.back().elements);
    done += out.storeys.back().members;
    if (settings.progress) settings.progress(i + 1, done);
    if (out.storeys.back().stopped) {
      out.stopped = true;
      return;
    }
  }
}

// Workers take storeys in order, each into a clone of the frame; the calling thread merges
// the parts in storey order as they come, so at most a few parts wait in memory.
void buildInParallel(ExportResult& out, const Model& model, const std::vector<FloorPlan>& plans,
                     const ExportSettings& settings, unsigned workers) {
  const std::size_t n = model.storeys.size();
  const std::size_t from = out.file->size();
  // A snapshot for the workers to clone while the calling thread appends to out.file. Every part
  // therefore starts with the same `from` instances.
  const ifc::File frameOnly = out.file->clone();

  struct Slot {
    std::unique_ptr<ifc::File> part;
    StoreyResult result;
    std::exception_ptr error;
    bool ready = false;
  };
  std::vector<Slot> slots(n);
  std::mutex m;
  std::condition_variable readyCv, roomCv;
  std::size_t next = 0, merged = 0;
  bool stop = false;
  std::atomic<std::size_t> membersDone{0};
  const std::size_t window = 2 * static_cast<std::size_t>(workers);

  const auto work = [&] {
    for (;;) {
      std::size_t i = 0;
      {
        std::unique_lock lock(m);
        // A storey is claimed only within the window past the merged ones: with 4 workers the
        // window is 8, so after 3 merges the highest index that can be claimed is 10.
        roomCv.wait(lock, [&] { return stop || next >= n || next < merged + window; });
        if (stop || next >= n) return;
        i = next++;
      }
      auto part = std::make_unique<ifc::File>(frameOnly.clone());
      Slot done;
      try {
        StoreyBuildOptions options{.stopAtFailure = settings.stopAtFailure};
        std::size_t seen = 0;
        // The callback receives a running total for the storey, so only the increase since the
        // last call is added to the shared count.
        options.progress = [&](std::size_t members) {
          membersDone += members - seen;
          seen = members;
        };
        const GuidScope guids(settings.deterministicSeed, i + 1);
        done.result =
            buildStorey(*part, out.frame, model, i, plans[model.storeys[i].floor], options);
        if (settings.properties) addStoreyProperties(*part, model, done.result.elements);
        done.part = std::move(part);
      } catch (...) {
        // An exception must not leave the thread, which would end the process; it travels in the
        // slot to the calling thread.
        done.error = std::current_exception();
      }
      {
        const std::lock_guard lock(m);
        done.ready = true;
        slots[i] = std::move(done);
      }
      readyCv.notify_all();
    }
  };

  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w) pool.emplace_back(work);
  std::exception_ptr failure;
  std::size_t membersMerged = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Slot s;
    {
      std::unique_lock lock(m);
      while (!slots[i].ready) {
        // The timeout lets progress be reported while a long storey is still being built. In this
        // function settings.progress runs only on the calling thread.
        readyCv.wait_for(lock, std::chrono::milliseconds(100));
        if (settings.progress && !slots[i].ready) settings.progress(i, membersDone.load());
      }
      s = std::move(slots[i]);
    }
    if (s.error) {
      failure = s.error;
      break;
    }
    // Taken before the append, since this is where the part's own instances will start.
    const std::size_t base = out.file->size();
    out.file->append(*s.part, from);
    s.part.reset();
    rehome(s.result, *out.file, from, base);
    membersMerged += s.result.members;
    out.storeys.push_back(std::move(s.result));
    {
      // Changed under the mutex, as `stop` is below, so that a worker between testing its
      // condition and going to sleep cannot miss the wake-up.
      const std::lock_guard lock(m);
      merged = i + 1;
    }
    roomCv.notify_all();
    if (settings.progress) settings.progress(i + 1, std::max(membersMerged, membersDone.load()));
    if (out.storeys.back().stopped) {
      out.stopped = true;
      break;
    }
  }
  {
    const std::lock_guard lock(m);
    stop = true;
  }
  roomCv.notify_all();
  // Workers still building finish their storey first. They use locals of this function by
  // reference, so the failure is rethrown only after all have been joined.
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

std::size_t ExportResult::failureCount() const {
  std::size_t n = 0;
  for (const StoreyResult& s : storeys) n += s.failures.size();
  return n;
}

// A standard floor used by several storeys counts once for each of them.
std::size_t totalMemberSteps(const Model& model) {
  std::size_t n = 0;
  for (const Storey& s : model.storeys) n += memberSteps(model.standardFloors.at(s.floor));
  return n;
}

ExportResult buildExport(const Model& model, const ExportSettings& settings) {
  ExportResult out;
  {
    const GuidScope guids(settings.deterministicSeed, 0);
    out.frame = buildSpatialFrame(*out.file, model, settings.frame);
  }

  // One plan per standard floor, at the floor's own index; storeys that repeat a floor share its
  // plan.
  std::vector<FloorPlan> plans;
  plans.reserve(model.standardFloors.size());
  for (const StandardFloor& f : model.standardFloors) plans.push_back(planFloor(f));

  out.storeys.reserve(model.storeys.size());
  const unsigned workers = workerCount(settings, model.storeys.size());
  if (workers > 1)
    buildInParallel(out, model, plans, settings, workers);
  else
    buildSerially(out, model, plans, settings);
  if (out.stopped) return out;

  // Follows the last storey's stream: with 3 storeys the frame has 0, the storeys 1 to 3 and this
  // stage 4.
  const GuidScope guids(settings.deterministicSeed, model.storeys.size() + 1);
  associateMaterials(*out.file, out.frame, out.storeys);
  if (settings.properties) {
    std::vector<BuiltElement> all;
    for (const StoreyResult& s : out.storeys)
      all.insert(all.end(), s.elements.begin(), s.elements.end());
    addSharedProperties(*out.file, model, all,
                        {.quantities = settings.quantities, .lengthUnit = model.lengthUnit});
  }
  return out;
}

}  // namespace structifc
