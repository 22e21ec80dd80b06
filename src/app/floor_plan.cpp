/*
 * Derives a standard floor's connections and slab inputs; adjacent beams given with a slab replace
 * derived ones, and both slab lists keep the order of floor.slabs.
 */
#include "app/floor_plan.hpp"

namespace structifc {

FloorPlan planFloor(const StandardFloor& floor) {
  FloorPlan plan;
  plan.connections = deriveConnections(floor.beams, floor.walls);
  plan.slabAdjBeams.reserve(floor.slabs.size());
  plan.slabRecords.reserve(floor.slabs.size());
  for (const SlabEntry& s : floor.slabs) {
    plan.slabAdjBeams.push_back(s.adjBeams ? *s.adjBeams
                                           : adjacentBeams(s.record, s.cords, floor.beams));
    plan.slabRecords.push_back(s.record);
  }
  return plan;
}

}  // namespace structifc
