#include "export/analysis_nodes.hpp"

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
  if (!(tolerance > 0) || !std::isfinite(tolerance))
    throw ValueError("analysis node tolerance " + formatReal(tolerance) + " is not above zero");
}

std::uint64_t NodeTable::key(std::int64_t i, std::int64_t j, std::int64_t k) const {
  // 21 bits an axis (two kilometres of millimetre cells): far cells may share a key, the
  // distance test sorts them out.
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
  // Cells twice the tolerance wide: a node within the tolerance lies in the point's own
  // cell or in the neighbour on the side of the cell the point is nearer, in each axis.
  const double size = 2 * tolerance_;
  const std::int64_t ci = cellOf(p.x, size), cj = cellOf(p.y, size), ck = cellOf(p.z, size);
  const auto side = [&](double v, std::int64_t c) {
    return v - static_cast<double>(c) * size < tolerance_ ? std::int64_t{-1} : std::int64_t{1};
  };
  const std::int64_t si = side(p.x, ci), sj = side(p.y, cj), sk = side(p.z, ck);
  std::size_t best = kNone;
  for (int corner = 0; corner < 8; ++corner) {
    const auto it = cells_.find(
        key(ci + (corner & 1 ? si : 0), cj + (corner & 2 ? sj : 0), ck + (corner & 4 ? sk : 0)));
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

std::array<std::int64_t, 3> NodeTable::cell(std::size_t node) const {
  const Vector& p = points_[node];
  return {std::llround(p.x / tolerance_), std::llround(p.y / tolerance_),
          std::llround(p.z / tolerance_)};
}

}  // namespace structifc
