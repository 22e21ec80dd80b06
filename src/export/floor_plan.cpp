#include "export/floor_plan.hpp"

#include <optional>
#include <string_view>
#include <utility>

#include "core/errors.hpp"
#include "core/record_tables.hpp"

namespace structifc {

namespace {

// True when every vertex offset of the panel is written alike ("0,0,0,0,"): then its
// outline lies at those offsets, or the panel fails to read them, and the beams around it
// are read by nothing.
bool levelAsWritten(const Record& slab) {
  const std::size_t at = tables::slab["vz"].index;
  if (at >= slab.size() || !slab[at].is_text()) return false;
  std::string_view list = slab[at].as_text();
  // Every list ends with one terminator after its last number.
  if (list.empty()) return false;
  list.remove_suffix(1);
  const std::string_view first = list.substr(0, list.find(','));
  for (std::size_t start = 0;;) {
    const std::size_t comma = list.find(',', start);
    if (list.substr(start, comma == std::string_view::npos ? comma : comma - start) != first)
      return false;
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

}  // namespace

FloorPlan planFloor(const StandardFloor& floor) {
  FloorPlan plan;
  plan.connections = deriveConnections(floor.beams, floor.walls);
  plan.slabAdjBeams.reserve(floor.slabs.size());
  plan.slabRecords.reserve(floor.slabs.size());
  // Built for the first panel that reads it: on a floor of level panels, for none.
  std::optional<BeamLocator> locator;
  for (const SlabEntry& s : floor.slabs) {
    std::vector<Record> adj;
    if (s.adjBeams) {
      adj = *s.adjBeams;
    } else if (!levelAsWritten(s.record)) {
      if (!locator) locator.emplace(floor.beams);
      // An outline that cannot be read fails the panel's own call, where it is reported as
      // that member's failure; it must not end the whole export here.
      try {
        adj = adjacentBeams(s.record, s.cords, *locator);
      } catch (const Error&) {
      }
    }
    plan.slabAdjBeams.push_back(std::move(adj));
    plan.slabRecords.push_back(s.record);
  }
  return plan;
}

}  // namespace structifc
