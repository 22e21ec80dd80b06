/*
 * Merges positions closer than a tolerance into numbered nodes. Space is cut into cubic cells one
 * tolerance wide; the hash of a cell leads to the first node filed under it, and next_ chains the
 * others. A lookup searches the cell and its neighbours and appends a node only when none is close
 * enough, so node numbers follow the order of insertion.
 */
#include "app/analysis_nodes.hpp"

#include <cmath>

#include "core/errors.hpp"
#include "core/value.hpp"

namespace structifc {
namespace {
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

std::int64_t cellOf(double v, double size) {
  return static_cast<std::int64_t>(std::floor(v / size));
}
}  // namespace

NodeTable::NodeTable(double tolerance) : tolerance_(tolerance) {
  // Written as a negation so that NaN, which fails the comparison, is refused too.
  if (!(tolerance > 0) || !std::isfinite(tolerance))
    throw ValueError("analysis node tolerance " + formatReal(tolerance) + " is not above zero");
}

std::uint64_t NodeTable::key(std::int64_t i, std::int64_t j, std::int64_t k) const {
  // Mixed rather than packed, so that no range of coordinates aliases by construction.
  std::uint64_t h = static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<std::uint64_t>(j) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
  h ^= static_cast<std::uint64_t>(k) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
  return h;
}

std::size_t NodeTable::at(const Vector& p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
    throw ValueError("analysis node at (" + formatReal(p.x) + ", " + formatReal(p.y) + ", " +
                     formatReal(p.z) + ") is not a finite position");
  const std::int64_t ci = cellOf(p.x, tolerance_), cj = cellOf(p.y, tolerance_),
                     ck = cellOf(p.z, tolerance_);
  std::size_t best = kNone;
  // Coordinates less than one tolerance apart lie in the same or adjacent cells: at tolerance 0.5,
  // 0.45 and 0.55 fall in cells 0 and 1. Searching a single cell would miss that pair.
  for (std::int64_t di = -1; di <= 1; ++di)
    for (std::int64_t dj = -1; dj <= 1; ++dj)
      for (std::int64_t dk = -1; dk <= 1; ++dk) {
        const auto it = cells_.find(key(ci + di, cj + dj, ck + dk));
        if (it == cells_.end()) continue;
        for (std::size_t n = it->second; n != kNone; n = next_[n]) {
          const Vector& q = points_[n];
          // A hash collision of two far cells lands here too: the distance decides.
          if (std::abs(q.x - p.x) < tolerance_ && std::abs(q.y - p.y) < tolerance_ &&
              std::abs(q.z - p.z) < tolerance_ && n < best)
            best = n;
        }
      }
  if (best != kNone) return best;
  const std::size_t node = points_.size();
  points_.push_back(p);
  const auto [it, fresh] = cells_.try_emplace(key(ci, cj, ck), node);
  // Kept in the order made, so the first node of a cell is found first.
  next_.push_back(kNone);
  if (!fresh) {
    std::size_t n = it->second;
    while (next_[n] != kNone) n = next_[n];
    next_[n] = node;
  }
  return node;
}

// Rounds to the nearest multiple where at() floors, so the numbers can differ: 0.9 at tolerance
// 0.5 gives 2 here and 1 there.
std::array<std::int64_t, 3> NodeTable::cell(std::size_t node) const {
  const Vector& p = points_[node];
  return {std::llround(p.x / tolerance_), std::llround(p.y / tolerance_),
          std::llround(p.z / tolerance_)};
}

}  // namespace structifc
