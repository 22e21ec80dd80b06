/*
 * Pairs the elements of two tables by GlobalId and sorts the outcome into added, removed and
 * changed. One pass over the older table finds what was removed or changed, a second over the
 * newer finds what was added. The final sorting makes the result independent of the order of
 * elements in either file.
 */
#include "export/ifc_diff.hpp"

#include <algorithm>
#include <future>
#include <tuple>

namespace structifc {

namespace {

DiffElement describe(const ElementFacts& f) {
  return DiffElement{f.globalId, std::string(f.type), f.name};
}

// The GlobalId comes last as the tie-breaker: it is unique within a table, so no two entries of a
// list tie and the unstable std::sort gives one fixed order.
bool before(const DiffElement& a, const DiffElement& b) {
  return std::tie(a.type, a.name, a.globalId) < std::tie(b.type, b.name, b.globalId);
}

// The tolerances apply only when both sides have a placement. With one on a single side the two
// differ; with none on either, the hashes decide.
bool samePlacement(const ElementFacts& a, const ElementFacts& b) {
  if (a.placement && b.placement)
    return nearlyEqual(*a.placement, *b.placement, kPlacementLengthTolerance,
                       kPlacementDirectionTolerance);
  return !a.placement && !b.placement && a.placementHash == b.placementHash;
}

// The names of the properties whose value differs or that only one side has.
void propertyChanges(const std::vector<PropertyValue>& a, const std::vector<PropertyValue>& b,
                     std::vector<std::string>& out) {
  // A merge of two lists that must be sorted by name. With A=1, B=2 against B=3, C=4 it reports A
  // (gone), B (changed) and C (new).
  std::size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    // The end of b is tested before b[j] is read; the next branch does the same for a.
    if (j == b.size() || (i < a.size() && a[i].first < b[j].first)) {
      out.push_back(a[i++].first);
    } else if (i == a.size() || b[j].first < a[i].first) {
      out.push_back(b[j++].first);
    } else {
      if (a[i].second != b[j].second) out.push_back(a[i].first);
      ++i;
      ++j;
    }
  }
}

// The element of `table` with that GlobalId. Two versions of a file mostly list their
// elements in the same order: the one at the same position is tried before the table's
// index, whose lookups miss the cache. GlobalIds are unique in a table, so either finds it.
const ElementFacts* counterpart(const ElementTable& table, std::size_t position,
                                const std::string& globalId) {
  const auto all = table.elements();
  if (position < all.size() && all[position].globalId == globalId) return &all[position];
  return table.find(globalId);
}

}  // namespace

DiffResult diffTables(const ElementTable& older, const ElementTable& newer) {
  DiffResult result;
  const auto olderElements = older.elements();
  for (std::size_t i = 0; i < olderElements.size(); ++i) {
    const ElementFacts& o = olderElements[i];
    const ElementFacts* n = counterpart(newer, i, o.globalId);
    if (!n) {
      result.removed.push_back(describe(o));
      continue;
    }
    std::vector<std::string> changes;
    if (!samePlacement(o, *n)) changes.emplace_back("placement");
    if (o.shape != n->shape) changes.emplace_back("shape");
    if (o.name != n->name) changes.emplace_back("name");
    if (o.description != n->description) changes.emplace_back("description");
    if (o.kind != n->kind) changes.emplace_back("type");
    if (o.material != n->material) changes.emplace_back("material");
    // The lists are fetched and merged only when the two fields differ. They go last, which keeps
    // the property names behind the fixed words.
    if (o.properties != n->properties)
      propertyChanges(older.properties(o), newer.properties(*n), changes);
    // Described from the newer side, so a renamed element is listed under its new name.
    if (!changes.empty()) result.changed.push_back({describe(*n), std::move(changes)});
  }
  const auto newerElements = newer.elements();
  // Only presence matters here, as elements in both tables were compared above.
  for (std::size_t i = 0; i < newerElements.size(); ++i)
    if (!counterpart(older, i, newerElements[i].globalId))
      result.added.push_back(describe(newerElements[i]));
  std::sort(result.added.begin(), result.added.end(), before);
  std::sort(result.removed.begin(), result.removed.end(), before);
  std::sort(result.changed.begin(), result.changed.end(),
            [](const ChangedElement& a, const ChangedElement& b) {
              return before(a.element, b.element);
            });
  return result;
}

DiffResult diffFiles(const ifc::File& older, const ifc::File& newer) {
  // The task refers to the caller's file. If tabulating the newer one throws, the future's
  // destructor still waits for the task, so that reference stays valid; an error inside the task
  // is rethrown by get().
  auto pending = std::async(std::launch::async, [&] { return ElementTable(older); });
  ElementTable n(newer);
  ElementTable o = pending.get();
  return diffTables(o, n);
}

}  // namespace structifc
