#pragma once
// The connected-member lists of one standard floor, derived from the joint identifiers of
// the records: the members met at each joint, as the beam, wall and slab operations take them.

#include <vector>

#include "core/value.hpp"
#include "ifc/elements.hpp"

namespace structifc {

struct FloorConnections {
  std::vector<JointBeams> beams;         // per beam, in floor order: (joint, connected beam)
  std::vector<JointWalls> walls;         // per wall: (joint, adjoining wall)
  std::vector<JointBeamSets> wallBeams;  // per wall: (joint, beams crossing it there)
};

/// For each beam, the other beams sharing one of its joints, and for each straight wall the
/// other walls sharing a joint. A member continuing straight through the joint (within
/// 0.01 rad) is left out: the two run on as one. At each joint the entries are ordered from
/// the most oblique to the most nearly square, because the operations let the last entry of
/// a joint decide that end. A wall's beam list holds, per joint, the beams there that are
/// not parallel to the wall. Arc walls get empty lists (their operation ignores them).
FloorConnections deriveConnections(const std::vector<Record>& beams,
                                   const std::vector<Record>& walls);

/// Entries for the beams lying along a slab panel's outline (both ends within 1 unit of
/// one outline edge): [beam id, joint 1, joint 2, vertical offset of the beam top]. The
/// outline is the record's vertex lists, or the straight outline pieces when those are empty.
std::vector<Record> adjacentBeams(const Record& slab, const Value& cords,
                                  const std::vector<Record>& beams);

/// The beams of one floor with the box of their ends, ordered by the smaller x, so that the
/// panels of a floor each look at the beams under them instead of at every beam. Keeps a reference
/// to `beams`.
class BeamLocator {
 public:
  explicit BeamLocator(const std::vector<Record>& beams);
  /// The positions in floor order of the beams with both ends in the box, and of those
  /// whose coordinates are not numbers.
  void within(double xLo, double yLo, double xHi, double yHi, std::vector<std::size_t>& out) const;
  const std::vector<Record>& beams() const { return *beams_; }

 private:
  struct Entry {
    double xMin, xMax, yMin, yMax;
    std::size_t beam;
  };
  const std::vector<Record>* beams_;
  std::vector<Entry> byX_;
  std::vector<std::size_t> unplaced_;
};

/// adjacentBeams over a floor's locator, for the panels of one floor.
std::vector<Record> adjacentBeams(const Record& slab, const Value& cords,
                                  const BeamLocator& locator);

}  // namespace structifc
