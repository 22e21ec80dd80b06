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

std::size_t NodeTable::slotOf(std::uint64_t key) const {
  const std::size_t mask = keys_.size() - 1;
  std::size_t at = key & mask;
  while (firsts_[at] != kNone && keys_[at] != key) at = (at + 1) & mask;
  return at;
}

std::uint32_t NodeTable::firstIn(std::uint64_t key) const {
  return firsts_[slotOf(key)];
}

void NodeTable::rehash(std::size_t atLeast) {
  std::size_t size = 64;
  while (size < atLeast) size *= 2;
  std::vector<std::uint64_t> keys = std::move(keys_);
  std::vector<std::uint32_t> firsts = std::move(firsts_);
  keys_.assign(size, 0);
  firsts_.assign(size, kNone);
  for (std::size_t i = 0; i < firsts.size(); ++i) {
    if (firsts[i] == kNone) continue;
    const std::size_t at = slotOf(keys[i]);
    keys_[at] = keys[i];
    firsts_[at] = firsts[i];
  }
}

std::uint64_t NodeTable::key(std::int64_t i, std::int64_t j, std::int64_t k) const {
  // 21 bits an axis (tens of kilometres at a millimetre's tolerance): far cells may share a
  // key, the distance test sorts them out.
  constexpr std::uint64_t kMask = (1u << 21) - 1;
  std::uint64_t h = (static_cast<std::uint64_t>(i) & kMask) << 42 |
                    (static_cast<std::uint64_t>(j) & kMask) << 21 |
                    (static_cast<std::uint64_t>(k) & kMask);
  // splitmix64's finaliser: neighbouring cells spread over the buckets.
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
  return h ^ (h >> 31);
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
    for (std::uint32_t n = first; n != kNone; n = next_[n]) {
      const Vector& q = points_[n];
      // A hash collision of two far cells lands here too: the distance decides.
      if (std::abs(q.x - p.x) < tolerance_ && std::abs(q.y - p.y) < tolerance_ &&
          std::abs(q.z - p.z) < tolerance_ && n < best)
        best = n;
    }
  };
  const std::uint64_t own = key(ci, cj, ck);
  const std::size_t ownSlot = slotOf(own);
  lookIn(firsts_[ownSlot]);
  if (si | sj | sk)
    for (int corner = 1; corner < 8; ++corner) {
      if ((corner & 1 && !si) || (corner & 2 && !sj) || (corner & 4 && !sk)) continue;
      lookIn(firstIn(
          key(ci + (corner & 1 ? si : 0), cj + (corner & 2 ? sj : 0), ck + (corner & 4 ? sk : 0))));
    }
  if (best != kNone) return best;
  if (points_.size() >= kNone) throw ValueError("more analysis nodes than a table holds");
  const auto node = static_cast<std::uint32_t>(points_.size());
  points_.push_back(p);
  // A cell's nodes in any order: every one within the tolerance is weighed.
  next_.push_back(firsts_[ownSlot]);
  const bool fresh = firsts_[ownSlot] == kNone;
  keys_[ownSlot] = own;
  firsts_[ownSlot] = node;
  // At most half full, so that probes stay short.
  if (fresh && 2 * ++cells_ > keys_.size()) rehash(2 * keys_.size());
  return node;
}

std::array<std::int64_t, 3> NodeTable::cell(std::size_t node) const {
  const Vector& p = points_[node];
  return {std::llround(p.x / tolerance_), std::llround(p.y / tolerance_),
          std::llround(p.z / tolerance_)};
}

}  // namespace structifc
