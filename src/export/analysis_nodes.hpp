#pragma once
// The nodes of the analysis model: one per distinct position, members ending within the
// tolerance of a node share it. Positions are hashed on a grid of cells many tolerances wide,
// so finding a node looks in the cell of the point (and in a neighbour only where the point
// lies near their common side) instead of at every node.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/vector.hpp"

namespace structifc {

class NodeTable {
 public:
  /// `tolerance` > 0: two points closer than it (in every axis) are one node.
  explicit NodeTable(double tolerance);

  /// The node at `p`: an existing one within the tolerance (the first made, when several
  /// are), else a new one at `p`.
  std::size_t at(const Vector& p);

  /// Room for `n` nodes.
  void reserve(std::size_t n) {
    points_.reserve(n);
    next_.reserve(n);
    if (2 * n > keys_.size()) rehash(2 * n);
  }

  std::size_t size() const { return points_.size(); }
  const Vector& position(std::size_t node) const { return points_[node]; }
  double tolerance() const { return tolerance_; }
  /// The grid cell of a node's position, as integers: a key that does not move with the
  /// order nodes were found in.
  std::array<std::int64_t, 3> cell(std::size_t node) const;

 private:
  std::uint64_t key(std::int64_t i, std::int64_t j, std::int64_t k) const;
  // The first node of the cell of `key`, or kNone.
  std::uint32_t firstIn(std::uint64_t key) const;
  // The slot of `key` in the cell table: its own, or the empty one it would take.
  std::size_t slotOf(std::uint64_t key) const;
  void rehash(std::size_t atLeast);

  double tolerance_;
  std::vector<Vector> points_;
  std::vector<std::uint32_t> next_;  // per node: the next node in its cell, or kNone
  // Cell -> its first node, open addressing (the keys are well mixed already): a lookup is
  // one probe of a flat table, and a point looks up eight cells.
  std::vector<std::uint64_t> keys_;
  std::vector<std::uint32_t> firsts_;  // kNone: an empty slot
  std::size_t cells_ = 0;
};

}  // namespace structifc
