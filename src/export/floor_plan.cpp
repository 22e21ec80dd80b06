#include "export/floor_plan.hpp"

#include <utility>

#include "core/errors.hpp"

namespace structifc {

FloorPlan planFloor(const StandardFloor& floor) {
  FloorPlan plan;
  plan.connections = deriveConnections(floor.beams, floor.walls);
  plan.slabAdjBeams.reserve(floor.slabs.size());
  plan.slabRecords.reserve(floor.slabs.size());
  const BeamLocator locator(floor.beams);
  for (const SlabEntry& s : floor.slabs) {
    std::vector<Record> adj;
    if (s.adjBeams) {
      adj = *s.adjBeams;
    } else {
      // An outline that cannot be read fails the panel's own call, where it is reported as
      // that member's failure; it must not end the whole export here.
      try {
        adj = adjacentBeams(s.record, s.cords, locator);
      } catch (const Error&) {
      }
    }
    plan.slabAdjBeams.push_back(std::move(adj));
    plan.slabRecords.push_back(s.record);
  }
  return plan;
}

}  // namespace structifc
