#pragma once
// Hashes of entity subgraphs that do not depend on how a file numbers its instances: a
// reference counts as the hash of what it points to, a real as its leading 30 bits. The same
// geometry written by another program, or in another order, hashes alike.

#include <cstdint>
#include <utility>
#include <vector>

#include "ifc/entity.hpp"

namespace structifc::ifc {

class CanonicalHasher {
 public:
  /// Reals are rounded to 30 significant bits (about 1e-9 relative: a value recomputed by
  /// another program still matches, unless a rounding boundary lies between the two), and
  /// any of magnitude below `zero` counts as 0 (the noise of cos(90 degrees) and the like).
  explicit CanonicalHasher(const File& file, double zero = 1e-7);
  /// The same, starting from the hashes `known` of instances of `file` (0 where none), as
  /// hashes() of a hasher of the same values gave them: those instances' values are not read.
  CanonicalHasher(const File& file, std::vector<std::uint64_t> known, double zero = 1e-7);

  /// Per instance, its hash where one was found (0 where not).
  std::vector<std::uint64_t> hashes() && { return std::move(memo_); }

  /// The entity's type and every attribute, references followed. Memoised: each instance
  /// is hashed once however many subgraphs share it. A reference that leads back to an
  /// instance being hashed counts as a fixed value.
  std::uint64_t entity(const Entity& e);
  /// One attribute of `e`, by its position among the explicit attributes.
  std::uint64_t attribute(const Entity& e, std::size_t position);

 private:
  std::uint64_t entityAt(std::uint32_t index);
  std::uint64_t slotAt(std::uint64_t slot);
  std::uint64_t roundedReal(double d) const;

  const File& file_;
  double zero_;
  std::vector<std::uint64_t> memo_;  // per instance; 0 not yet hashed
};

/// Mixes `value` into `seed`, order-sensitive.
std::uint64_t hashCombine(std::uint64_t seed, std::uint64_t value);

}  // namespace structifc::ifc
