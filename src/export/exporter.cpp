#include "export/exporter.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/release_memory.hpp"
#include "export/analysis_model.hpp"
#include "export/element_properties.hpp"
#include "export/element_types.hpp"
#include "export/export_releasing.hpp"
#include "export/floor_plan.hpp"
#include "export/materials.hpp"
#include "export/member_axis.hpp"
#include "export/shared_profiles.hpp"
#include "export/stable_ids.hpp"
#include "export/storey_bim.hpp"
#include "ifc/guid.hpp"

namespace structifc {

namespace {

// GlobalId streams: the frame, each storey, then what gathers across storeys. Stable ids
// replace every id the build gives, so it gives placeholders, which cost nothing to draw;
// not where a member's failure stops the build, which returns the file as built.
GuidSource guidSource(const ExportSettings& s) {
  if (s.ids == GlobalIds::Stable && !s.stopAtFailure) return {.placeholders = true};
  return {.seed = s.deterministicSeed};
}
using GuidScope = ScopedGuidSource;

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

// Where one storey's instances lie in the file: its members from `from`, its own property
// sets from `sets`, up to `to`.
struct StoreySpan {
  std::size_t from = 0, sets = 0, to = 0;
};

// For each storey, the first storey of its standard floor (itself when it is the first).
std::vector<std::size_t> firstOfFloor(const Model& model) {
  std::vector<std::size_t> first(model.storeys.size());
  std::unordered_map<std::size_t, std::size_t> seen;
  for (std::size_t i = 0; i < model.storeys.size(); ++i)
    first[i] = seen.try_emplace(model.storeys[i].floor, i).first->second;
  return first;
}

// What a storey copied from needs once for all its copies: the GlobalIds of its rooted
// instances in file order and, with a seed, the place of each in the storey's sequence.
struct SourceIds {
  bool ready = false, matched = false;
  std::size_t count = 0;
  std::vector<std::size_t> place;
  std::size_t last = 0;
  // The storey's one property naming it ("Storey"), from the span's start; none when absent.
  std::optional<std::size_t> storeyProperty;
};

void findSourceIds(SourceIds& ids, const ifc::File& file, const StoreySpan& span,
                   const std::optional<std::uint64_t>& seed, std::size_t storey) {
  ids.ready = true;
  for (std::size_t i = span.sets; i < span.to; ++i) {
    const ifc::Entity e = file.at(i);
    if (e.type() == "IfcPropertySingleValue" && e.get("Name") == ifc::Attr("Storey")) {
      ids.storeyProperty = i - span.from;
      break;
    }
  }
  std::vector<std::string> old;
  for (std::size_t i = span.from; i < span.to; ++i) {
    const ifc::Entity e = file.at(i);
    if (!e.is_a("IfcRoot")) continue;
    const ifc::Attr g = e.get(std::size_t{0});
    if (g.kind() == ifc::Attr::Kind::Text) old.push_back(g.as_text());
  }
  ids.count = old.size();
  if (!seed) {
    ids.matched = true;
    return;
  }
  std::unordered_map<std::string_view, std::size_t> wanted;
  wanted.reserve(old.size());
  for (std::size_t k = 0; k < old.size(); ++k) wanted.emplace(old[k], k);
  if (wanted.size() != old.size()) return;
  ids.place.assign(old.size(), 0);
  std::size_t found = 0;
  // A member that failed drew ids too: look well past the count.
  const ScopedDeterministicGuids guids(*seed, storey + 1);
  const std::size_t limit = 4 * old.size() + 100000;
  for (std::size_t k = 0; k < limit && found < old.size(); ++k) {
    const auto it = wanted.find(create_guid());
    if (it == wanted.end()) continue;
    ids.place[it->second] = k;
    ids.last = std::max(ids.last, k);
    ++found;
  }
  ids.matched = found == old.size();
}

// The GlobalIds a fresh build of storey `to` gives the copies, 22 characters each one after
// another: with a seed, the same places in `to`'s sequence as the originals hold in theirs.
std::string copyIds(const SourceIds& source, const std::optional<std::uint64_t>& seed,
                    std::size_t to) {
  std::string ids;
  if (!seed) {
    create_guids(source.count, ids);
    return ids;
  }
  std::string sequence;
  {
    const ScopedDeterministicGuids guids(*seed, to + 1);
    create_guids(source.count ? source.last + 1 : 0, sequence);
  }
  ids.reserve(22 * source.count);
  for (std::size_t k = 0; k < source.count; ++k) ids.append(sequence, 22 * source.place[k], 22);
  return ids;
}

// Makes storey `to` as a copy of storey `from` (same standard floor, already in the file
// at `span`): what a build of `to` would give, byte for byte. False (nothing added) when
// the ids cannot be matched; the caller then builds the storey.
bool copyStorey(ExportResult& out, const Model& model, const ExportSettings& settings,
                std::size_t from, std::size_t to, const StoreySpan& span, SourceIds& source,
                StoreySpan& made) {
  ifc::File& file = *out.file;
  if (!source.ready) findSourceIds(source, file, span, guidSource(settings).seed, from);
  if (!source.matched) return false;
  const std::string ids = copyIds(source, guidSource(settings).seed, to);
  const StoreyFrame& a = out.frame.storeys.at(from);
  const StoreyFrame& b = out.frame.storeys.at(to);
  const std::pair<std::uint32_t, std::uint32_t> moved[] = {{a.storey, b.storey},
                                                           {a.placement, b.placement}};
  const std::size_t base = file.size();
  file.append_copy(span.from, span.to, moved, std::string_view(ids));
  made = {base, base + (span.sets - span.from), file.size()};

  // The one thing of a storey's own sets that names the storey.
  const std::string& name = model.storeys[to].name;
  if (source.storeyProperty && name != model.storeys[from].name)
    file.at(base + *source.storeyProperty).set("NominalValue", file.typed("IfcLabel", name));

  StoreyResult r = out.storeys.at(from);
  const auto shift = [&](ifc::Entity& e) {
    if (e && e.index() >= span.from && e.index() < span.to)
      e = ifc::Entity(&file, static_cast<std::uint32_t>(e.index() - span.from + base));
  };
  for (BuiltElement& e : r.elements) {
    shift(e.entity);
    shift(e.host);
    e.storey = to;
  }
  for (MemberFailure& f : r.failures) {
    f.storey = to;
    f.storeyName = name;
  }
  for (SkippedMember& k : r.skipped) {
    k.storey = to;
    k.storeyName = name;
  }
  const std::size_t prefix = model.storeys[from].name.size() + 2;  // "F1: "
  for (std::string& m : r.messages) m = name + ": " + m.substr(std::min(prefix, m.size()));
  out.storeys.push_back(std::move(r));
  return true;
}

unsigned workerCount(const ExportSettings& s, std::size_t storeys) {
  unsigned n = s.jobs ? s.jobs : std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::min<std::size_t>(n, std::max<std::size_t>(storeys, 1)));
}

// Builds storey `i` at the end of the merged file itself, its entities and its own property
// sets recorded in `span`.
void buildInPlace(ExportResult& out, const Model& model, const std::vector<FloorPlan>& plans,
                  const ExportSettings& settings, std::size_t i, const StoreyBuildOptions& options,
                  StoreySpan& span) {
  span.from = out.file->size();
  const GuidScope guids(guidSource(settings), i + 1);
  const Sect::UseProfileLibrary shared(out.frame.profiles.get());
  out.storeys.push_back(
      buildStorey(*out.file, out.frame, model, i, plans[model.storeys[i].floor], options));
  span.sets = out.file->size();
  if (settings.properties) addStoreyProperties(*out.file, model, out.storeys.back().elements);
  // After the properties, which set the PredefinedType the types take.
  addStoreyBim(*out.file, out.frame, out.storeys.back());
  // Kept to the end of the export: without the room the list grew into.
  out.storeys.back().elements.shrink_to_fit();
  span.to = out.file->size();
}

void buildSerially(ExportResult& out, const Model& model, const std::vector<FloorPlan>& plans,
                   const ExportSettings& settings) {
  const std::vector<std::size_t> first = firstOfFloor(model);
  std::vector<StoreySpan> spans(model.storeys.size());
  std::vector<SourceIds> sourceIds(model.storeys.size());
  std::size_t done = 0;
  for (std::size_t i = 0; i < model.storeys.size(); ++i) {
    const std::size_t source = first[i];
    if (settings.copyRepeatedStoreys && source != i &&
        copyStorey(out, model, settings, source, i, spans[source], sourceIds[source], spans[i])) {
      done += out.storeys.back().members;
      if (settings.progress) settings.progress(i + 1, done);
      continue;
    }
    StoreyBuildOptions options{.stopAtFailure = settings.stopAtFailure};
    if (settings.progress)
      options.progress = [&, i](std::size_t members) { settings.progress(i, done + members); };
    buildInPlace(out, model, plans, settings, i, options, spans[i]);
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
  const ifc::File frameOnly = out.file->clone();

  struct Slot {
    std::unique_ptr<ifc::File> part;
    std::size_t sets = 0;  // where the part's own property sets start
    StoreyResult result;
    std::exception_ptr error;
    bool ready = false;
  };
  std::vector<Slot> slots(n);
  // Storeys that repeat an earlier one's floor are copied on this thread as they come.
  const std::vector<std::size_t> first = firstOfFloor(model);
  const auto isCopied = [&](std::size_t i) {
    return settings.copyRepeatedStoreys && first[i] != i;
  };
  std::vector<StoreySpan> spans(n);
  std::vector<SourceIds> sourceIds(n);
  std::mutex m;
  std::condition_variable readyCv, roomCv;
  // taken and merged count the storeys built by the workers only: the copies wait for
  // nothing, so the window holds the parts that are built ahead of the merge.
  std::size_t next = 0, taken = 0, merged = 0;
  bool stop = false;
  std::atomic<std::size_t> membersDone{0};
  const std::size_t window = 2 * static_cast<std::size_t>(workers);

  const auto work = [&] {
    for (;;) {
      std::size_t i = 0;
      {
        std::unique_lock lock(m);
        roomCv.wait(lock, [&] {
          while (next < n && isCopied(next)) ++next;
          return stop || next >= n || taken < merged + window;
        });
        if (stop || next >= n) return;
        i = next++;
        ++taken;
      }
      auto part = std::make_unique<ifc::File>(frameOnly.clone());
      Slot done;
      try {
        StoreyBuildOptions options{.stopAtFailure = settings.stopAtFailure};
        std::size_t seen = 0;
        options.progress = [&](std::size_t members) {
          membersDone += members - seen;
          seen = members;
        };
        const GuidScope guids(guidSource(settings), i + 1);
        const Sect::UseProfileLibrary shared(out.frame.profiles.get());
        done.result =
            buildStorey(*part, out.frame, model, i, plans[model.storeys[i].floor], options);
        done.sets = part->size();
        if (settings.properties) addStoreyProperties(*part, model, done.result.elements);
        // After the properties, which set the PredefinedType the types take.
        addStoreyBim(*part, out.frame, done.result);
        done.result.elements.shrink_to_fit();
        done.part = std::move(part);
      } catch (...) {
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
    if (isCopied(i)) {
      if (!copyStorey(out, model, settings, first[i], i, spans[first[i]], sourceIds[first[i]],
                      spans[i])) {
        // Built here instead, into the merged file: a storey never depends on another.
        buildInPlace(out, model, plans, settings, i,
                     StoreyBuildOptions{.stopAtFailure = settings.stopAtFailure}, spans[i]);
      }
      membersMerged += out.storeys.back().members;
      if (settings.progress) settings.progress(i + 1, std::max(membersMerged, membersDone.load()));
      if (out.storeys.back().stopped) {
        out.stopped = true;
        break;
      }
      continue;
    }
    Slot s;
    {
      std::unique_lock lock(m);
      while (!slots[i].ready) {
        readyCv.wait_for(lock, std::chrono::milliseconds(100));
        if (settings.progress && !slots[i].ready) settings.progress(i, membersDone.load());
      }
      s = std::move(slots[i]);
    }
    if (s.error) {
      failure = s.error;
      break;
    }
    const std::size_t base = out.file->size();
    spans[i] = {base, base + (s.sets - from), 0};
    out.file->append(*s.part, from);
    spans[i].to = out.file->size();
    s.part.reset();
    rehome(s.result, *out.file, from, base);
    membersMerged += s.result.members;
    out.storeys.push_back(std::move(s.result));
    {
      const std::lock_guard lock(m);
      ++merged;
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
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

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

namespace {

// What the passes after the analysis plan read of a model: its names, its guid, its storeys
// and how many standard floors it has. The floors' member records, the bulk of it, go.
void releaseMemberRecords(Model& model) {
  // Their pages stay: the analysis model's writing reuses them at once.
  for (StandardFloor& f : model.standardFloors) f = StandardFloor();
}

// `releasable`, when given, is `model`, whose member records go once nothing reads them.
ExportResult build(const Model& model, const ExportSettings& settings, Model* releasable) {
  ExportResult out;
  {
    const GuidScope guids(guidSource(settings), 0);
    out.frame = buildSpatialFrame(*out.file, model, settings.frame);
    // What every storey's axes and styled items refer to, before the workers clone the file.
    out.frame.axisContext = addAxisContext(*out.file).index();
    addMaterialStyles(*out.file, model, out.frame);
    out.frame.profiles = makeSharedProfiles(*out.file, model);
  }
  out.messages = shortenedNameMessages(model);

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
  // The plans are the storeys' alone; what follows has the elements. No member is rolled
  // back from here on, so the sets that follow need no journal.
  std::vector<FloorPlan>().swap(plans);
  out.file->forget_marks();

  const GuidScope guids(guidSource(settings), model.storeys.size() + 1);
  defineTypes(*out.file, out.frame, associateMaterials(*out.file, out.frame, out.storeys));
  // Tapered extrusions, revolutions and Boolean results lie outside the reference view:
  // the design transfer view is the one that holds everything written.
  out.file->header().description = {"ViewDefinition [DesignTransferView_V1.0]"};
  if (settings.properties) {
    // Seen through pointers, not copied: the elements of a tower are tens of megabytes.
    std::vector<const BuiltElement*> all;
    for (const StoreyResult& s : out.storeys)
      for (const BuiltElement& b : s.elements) all.push_back(&b);
    addSharedProperties(*out.file, all,
                        {.quantities = settings.quantities, .lengthUnit = model.lengthUnit});
  }
  // The elements' ids read the member records: worked out while they are there.
  std::optional<ElementIds> elementIds;
  if (settings.ids == GlobalIds::Stable)
    elementIds = stableElementIds(out.frame, model, out.storeys, workers);
  const auto planned = [&] {
    if (!releasable) return;
    releaseMemberRecords(*releasable);
    // A record gone is no record: a later read fails plainly rather than reading freed memory.
    for (StoreyResult& s : out.storeys)
      for (BuiltElement& e : s.elements) e.record = nullptr;
  };
  AnalysisSummary analysis;
  if (settings.analysis)
    analysis = buildAnalysisModel(*out.file, out.frame, model, out.storeys, workers,
                                  guidSource(settings), planned);
  else
    planned();
  // The analysis plans are gone and the file has its largest growth behind it: the heap's
  // freed pages go back before the ids' tables take new ones.
  releaseFreedMemory();
  if (elementIds)
    assignStableIds(*out.file, out.frame, model, std::move(*elementIds), workers,
                    std::move(analysis.ids));
  return out;
}

}  // namespace

ExportResult buildExport(const Model& model, const ExportSettings& settings) {
  return build(model, settings, nullptr);
}

ExportResult buildExportReleasing(Model& model, const ExportSettings& settings) {
  return build(model, settings, &model);
}

}  // namespace structifc
