#pragma once
// What every storey of one standard floor shares and the export works out once: the
// connected-member lists and the beams around each slab panel.

#include <vector>

#include "export/connections.hpp"
#include "export/model.hpp"

namespace structifc {

struct FloorPlan {
  FloorConnections connections;
  // Per slab entry; none derived for a panel whose vertex offsets are written alike, as
  // only the level of a sloped panel reads them.
  std::vector<std::vector<Record>> slabAdjBeams;
  std::vector<Record> slabRecords;  // the records of the floor's panels
};

/// Derives the plan of `floor`; adjoining beams given in the model are kept as they are.
/// Throws nothing for the floor's records (a panel whose outline cannot be read gets no
/// adjoining beams, and its own call fails).
FloorPlan planFloor(const StandardFloor& floor);

}  // namespace structifc
