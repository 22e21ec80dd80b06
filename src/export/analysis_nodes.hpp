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
    nodes_.reserve(n);
    if (2 * n > cells_.size()) rehash(2 * n);
  }

  std::size_t size() const { return nodes_.size(); }
  const Vector& position(std::size_t node) const { return nodes_[node].position; }
  double tolerance() const { return tolerance_; }
  /// The grid cell of a node's position, as integers: a key that does not move with the
  /// order nodes were found in.
  std::array<std::int64_t, 3> cell(std::size_t node) const;

 private:
  // A tower's tables are larger than the caches, and a point is looked up in a cell or a few:
  // what a look-up reads of a cell and of a node lies together, one cache line for each.
  struct Node {
    Vector position;
    std::uint32_t next;  // the next node in its cell's slot, or kNone
  };
  // A slot of the cell table (open addressing, the hashes are well mixed): the hash of the
  // cells whose nodes it lists and their first node (kNone: empty). Two far cells of one
  // hash share a slot: the distance test sorts their nodes out.
  struct Cell {
    std::uint32_t hash;
    std::uint32_t first;
  };

  std::uint32_t hash(std::int64_t i, std::int64_t j, std::int64_t k) const;
  // The first node of the cells of `hash`, or kNone.
  std::uint32_t firstIn(std::uint32_t hash) const;
  // The slot of `hash` in the cell table: its own, or the empty one it would take.
  std::size_t slotOf(std::uint32_t hash) const;
  void rehash(std::size_t atLeast);

  double tolerance_;
  std::vector<Node> nodes_;
  std::vector<Cell> cells_;
  std::size_t used_ = 0;  // slots in use
};

}  // namespace structifc
