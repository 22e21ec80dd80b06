#include "export/analysis_nodes.hpp"

#include <cmath>

#include "core/errors.hpp"
#include "core/value.hpp"

namespace structifc {
namespace {
constexpr std::uint32_t kNone = UINT32_MAX;
// The cells' width in tolerances: wide, so that few points lie near a side and look in a
// neighbour too, yet narrow beside the members' lengths, so that a cell holds a few nodes;
// not a round number, so that round positions do not lie on the sides.
constexpr double kCellWidth = 37.3;

std::int64_t cellOf(double v, double size) {
  return static_cast<std::int64_t>(std::floor(v / size));
}
}  // namespace

NodeTable::NodeTable(double tolerance) : tolerance_(tolerance) {
  if (!(tolerance > 0) || !std::isfinite(tolerance))
    throw ValueError("analysis node tolerance " + formatReal(tolerance) + " is not above zero");
  rehash(64);
}

std::size_t NodeTable::slotOf(std::uint32_t hash) const {
  const std::size_t mask = cells_.size() - 1;
  std::size_t at = hash & mask;
  while (cells_[at].first != kNone && cells_[at].hash != hash) at = (at + 1) & mask;
  return at;
}

std::uint32_t NodeTable::firstIn(std::uint32_t hash) const {
  return cells_[slotOf(hash)].first;
}

void NodeTable::rehash(std::size_t atLeast) {
  std::size_t size = 64;
  while (size < atLeast) size *= 2;
  std::vector<Cell> cells = std::move(cells_);
  cells_.assign(size, Cell{0, kNone});
  for (const Cell& c : cells)
    if (c.first != kNone) cells_[slotOf(c.hash)] = c;
}

std::uint32_t NodeTable::hash(std::int64_t i, std::int64_t j, std::int64_t k) const {
  // 21 bits an axis (tens of kilometres at a millimetre's tolerance): far cells may share a
  // hash, the distance test sorts them out.
  constexpr std::uint64_t kMask = (1u << 21) - 1;
  std::uint64_t h = (static_cast<std::uint64_t>(i) & kMask) << 42 |
                    (static_cast<std::uint64_t>(j) & kMask) << 21 |
                    (static_cast<std::uint64_t>(k) & kMask);
  // splitmix64's finaliser: neighbouring cells spread over the slots.
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
  return static_cast<std::uint32_t>(h ^ (h >> 31));
}

std::size_t NodeTable::at(const Vector& p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
    throw ValueError("analysis node at (" + formatReal(p.x) + ", " + formatReal(p.y) + ", " +
                     formatReal(p.z) + ") is not a finite position");
  // A node within the tolerance lies in the point's own cell, or in the neighbour on an
  // axis where the point lies within the tolerance of their common side (a little more,
  // so that rounding at the side loses none).
  const double size = kCellWidth * tolerance_, reach = 1.01 * tolerance_;
  const std::int64_t ci = cellOf(p.x, size), cj = cellOf(p.y, size), ck = cellOf(p.z, size);
  const auto side = [&](double v, std::int64_t c) {
    const double offset = v - static_cast<double>(c) * size;
    return offset < reach ? std::int64_t{-1} : offset > size - reach ? std::int64_t{1} : 0;
  };
  const std::int64_t si = side(p.x, ci), sj = side(p.y, cj), sk = side(p.z, ck);
  std::uint32_t best = kNone;
  const auto lookIn = [&](std::uint32_t first) {
    for (std::uint32_t n = first; n != kNone; n = nodes_[n].next) {
      const Vector& q = nodes_[n].position;
      // A hash collision of two far cells lands here too: the distance decides.
      if (std::abs(q.x - p.x) < tolerance_ && std::abs(q.y - p.y) < tolerance_ &&
          std::abs(q.z - p.z) < tolerance_ && n < best)
        best = n;
    }
  };
  const std::uint32_t own = hash(ci, cj, ck);
  const std::size_t ownSlot = slotOf(own);
  lookIn(cells_[ownSlot].first);
  if (si | sj | sk)
    for (int corner = 1; corner < 8; ++corner) {
      if ((corner & 1 && !si) || (corner & 2 && !sj) || (corner & 4 && !sk)) continue;
      lookIn(firstIn(hash(ci + (corner & 1 ? si : 0), cj + (corner & 2 ? sj : 0),
                          ck + (corner & 4 ? sk : 0))));
    }
  if (best != kNone) return best;
  if (nodes_.size() >= kNone) throw ValueError("more analysis nodes than a table holds");
  const auto node = static_cast<std::uint32_t>(nodes_.size());
  Cell& cell = cells_[ownSlot];
  // A slot's nodes in any order: every one within the tolerance is weighed.
  nodes_.push_back({p, cell.first});
  const bool fresh = cell.first == kNone;
  cell = {own, node};
  // At most half full, so that probes stay short.
  if (fresh && 2 * ++used_ > cells_.size()) rehash(2 * cells_.size());
  return node;
}

std::array<std::int64_t, 3> NodeTable::cell(std::size_t node) const {
  const Vector& p = nodes_[node].position;
  return {std::llround(p.x / tolerance_), std::llround(p.y / tolerance_),
          std::llround(p.z / tolerance_)};
}

}  // namespace structifc
