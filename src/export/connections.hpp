#pragma once
// The connected-member lists of one standard floor, derived from the joint identifiers of
// the records: the members met at each joint, as the beam, wall and slab operations take them.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/value.hpp"
#include "geometry/vector.hpp"
#include "ifc/elements.hpp"

namespace structifc {

/// For each beam, the other beams sharing one of its joints, and for each straight wall the
/// other walls sharing a joint. A member continuing straight through the joint (within
/// 0.01 rad) is left out: the two run on as one. At each joint the entries are ordered from
/// the most oblique to the most nearly square, because the operations let the last entry of
/// a joint decide that end. A wall's beam list holds, per joint, the beams there that are
/// not parallel to the wall. Arc walls get empty lists (their operation ignores them).
///
/// The lists are made when a member asks for them, from an index of the joints, and refer
/// to the records they were derived from (which must outlive this): a joint shared by many
/// members costs memory in proportion to its members, not to their pairs.
///
/// At a joint of more than kAllPairsUpTo beams, each beam's list there holds only the entries
/// that decide its end in adjustBeam (the last that moves it, the first that folds back, the
/// first that fails it), in list order, found by walking the joint's members sorted once by
/// direction: its adjusted end and messages are those of the whole list, at a cost in
/// proportion to the joint's members rather than their pairs. Joints with a beam whose fields
/// do not read or that is eccentric (whose steps may fail anywhere in the list) keep the
/// whole lists.
///
/// A joint identifier whose members' ends lie more than kJointPositionTol apart names two
/// places: the members away from where the joint's first member has it have a fault naming
/// that member (and so does the first member when none agrees with it); they are left out of
/// every other member's lists.
class FloorConnections {
 public:
  /// Joints of up to this many beams take every pair: every joint of a real floor.
  static constexpr std::size_t kAllPairsUpTo = 8;

  FloorConnections() = default;
  FloorConnections(const std::vector<Record>& beams, const std::vector<Record>& walls);

  JointBeams beamsAt(std::size_t beam) const;         // (joint, connected beam)
  JointWalls wallsAt(std::size_t wall) const;         // (joint, adjoining wall)
  JointBeamSets wallBeamsAt(std::size_t wall) const;  // (joint, beams crossing it there)
  /// Why the member cannot be adjusted at its joints, or empty.
  const std::string& beamFault(std::size_t beam) const;
  const std::string& wallFault(std::size_t wall) const;

  struct Ends {
    Value j1, j2;
    Vector p1, p2;
    bool usable = false;  // both joints are identifiers and the coordinates numbers
    // The joints' keys in the index, made once: formatting a real is most of a lookup.
    std::string k1, k2;
    // The joints' lists in the index, found once (kNoList: none).
    static constexpr std::uint32_t kNoList = UINT32_MAX;
    std::uint32_t list1 = kNoList, list2 = kNoList;

    // From the joint into the member.
    Vector away(const Value& jt) const { return jt == j1 ? p2 - p1 : p1 - p2; }
  };
  /// The members at each joint: a list per joint key.
  struct JointIndex {
    std::unordered_map<std::string, std::uint32_t> at;  // key -> its list
    std::vector<std::vector<std::size_t>> lists;
  };
  struct BeamFan;  // a large joint's beams sorted by direction, read as adjustBeam reads them

  /// beamsAt with the whole lists at every joint, as the fast path must match.
  JointBeams allBeamsAt(std::size_t beam) const;

 private:
  /// Beam `beam`'s entries at its joint `jt`: the whole list, or its deciding entries when the
  /// joint has a fan.
  void beamEntries(std::size_t beam, const Value& jt, std::uint32_t list,
                   std::vector<std::pair<Value, std::size_t>>& out) const;

  const std::vector<Record>* beams_ = nullptr;
  const std::vector<Record>* walls_ = nullptr;
  std::vector<Ends> beamEnds_, wallEnds_;
  JointIndex beamIdx_, wallIdx_;
  std::vector<std::shared_ptr<const BeamFan>> beamFans_;  // per beam joint list; most none
  std::vector<std::string> beamFaults_, wallFaults_;
};

/// The connections of a floor's members.
FloorConnections deriveConnections(const std::vector<Record>& beams,
                                   const std::vector<Record>& walls);

/// Entries for the beams lying along a slab panel's outline: both ends within 1 unit of the
/// line of one outline edge and covering more than 1 unit of that edge, so that a beam running
/// on past the panel's corners is the panel's beam as much as one ending at them:
/// [beam id, joint 1, joint 2, vertical offset of the beam top]. The outline is the record's
/// vertex lists, or the straight outline pieces when those are empty.
std::vector<Record> adjacentBeams(const Record& slab, const Value& cords,
                                  const std::vector<Record>& beams);

/// The beams of one floor with the box of their ends, so that the panels of a floor each look
/// at the beams whose box meets theirs instead of at every beam: a grid of cells over the
/// floor, each listing the beams whose box meets it; a panel looks at the cells its box
/// meets. Keeps a reference to `beams`.
class BeamLocator {
 public:
  explicit BeamLocator(const std::vector<Record>& beams);
  /// The positions in floor order of the beams whose box meets the box (edges included), and
  /// of those whose coordinates are not numbers.
  void within(double xLo, double yLo, double xHi, double yHi, std::vector<std::size_t>& out) const;
  const std::vector<Record>& beams() const { return *beams_; }

 private:
  struct Box {
    double xMin, xMax, yMin, yMax;
    std::size_t beam;
    bool meets(double xLo, double yLo, double xHi, double yHi) const {
      return xMin <= xHi && xMax >= xLo && yMin <= yHi && yMax >= yLo;
    }
  };
  // The cells a box meets along one axis, clamped to the grid.
  std::pair<std::size_t, std::size_t> cellsX(double lo, double hi) const;
  std::pair<std::size_t, std::size_t> cellsY(double lo, double hi) const;

  const std::vector<Record>* beams_;
  std::vector<Box> boxes_;
  double x0_ = 0, y0_ = 0, cellW_ = 1, cellH_ = 1;
  std::size_t nx_ = 0, ny_ = 0;
  std::vector<std::uint32_t> cellStart_;   // per cell, where its boxes start in cellBoxes_
  std::vector<std::uint32_t> cellBoxes_;   // into boxes_
  std::vector<std::uint32_t> everywhere_;  // boxes tested for every query: huge or not finite
  std::vector<std::size_t> unplaced_;
};

/// adjacentBeams over a floor's locator, for the panels of one floor.
std::vector<Record> adjacentBeams(const Record& slab, const Value& cords,
                                  const BeamLocator& locator);

}  // namespace structifc
