#pragma once
// The nodes of the analysis model: one per distinct position, members ending within the
// tolerance of a node share it. Positions are hashed on a grid of twice the tolerance, so
// finding a node looks at the 8 cells nearest a point instead of every node.

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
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
    cells_.reserve(n);
  }

  std::size_t size() const { return points_.size(); }
  const Vector& position(std::size_t node) const { return points_[node]; }
  double tolerance() const { return tolerance_; }
  /// The grid cell of a node's position, as integers: a key that does not move with the
  /// order nodes were found in.
  std::array<std::int64_t, 3> cell(std::size_t node) const;

 private:
  std::uint64_t key(std::int64_t i, std::int64_t j, std::int64_t k) const;

  double tolerance_;
  std::vector<Vector> points_;
  std::vector<std::size_t> next_;  // per node: the next node in its cell, or npos
  std::unordered_map<std::uint64_t, std::size_t> cells_;  // cell -> its first node
};

}  // namespace structifc
