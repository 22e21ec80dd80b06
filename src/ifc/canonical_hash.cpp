/*
 * Hashes an entity by folding its type and then each attribute slot into one 64-bit value,
 * following references instead of reading instance numbers. The public methods check that the
 * handle belongs to the hasher's file; entityAt() and slotAt() then call each other down the
 * graph. memo_ keeps one result per instance and also carries the state of the walk: 0 means not
 * yet hashed and 1 means being hashed, so a finished hash must be neither.
 */
#include "ifc/canonical_hash.hpp"

#include <cmath>
#include <functional>
#include <string_view>

#include "core/errors.hpp"
#include "ifc/file.hpp"
#include "ifc/file_impl.hpp"

namespace structifc::ifc {

namespace {

constexpr std::uint64_t kInProgress = 1;
constexpr std::uint64_t kCycle = 0x9e3779b97f4a7c15ULL;

std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return x;
}

}  // namespace

std::uint64_t CanonicalHasher::roundedReal(double d) const {
  // Written as a negated comparison so that NaN, for which the comparison is false, counts as 0
  // too.
  if (!(std::fabs(d) >= zero_)) return 0;
  constexpr double kScale = 1073741824.0;  // 2^30
  int exponent = 0;
  // frexp gives a magnitude from 0.5 up to but not including 1, so 1.0 becomes 0.5 with exponent
  // 1, and its mantissa here is 2^29.
  double mantissa = std::round(std::frexp(d, &exponent) * kScale);
  // Rounding up to the next power of two: written as that power, so that both forms agree.
  if (std::fabs(mantissa) == kScale) {
    // For 1 - 2^-40 the mantissa rounds to 2^30 with exponent 0; halving it gives 2^29 with
    // exponent 1, the same pair as 1.0.
    mantissa /= 2;
    ++exponent;
  }
  return hashCombine(static_cast<std::uint64_t>(static_cast<std::int64_t>(mantissa)),
                     static_cast<std::uint64_t>(exponent));
}

std::uint64_t hashCombine(std::uint64_t seed, std::uint64_t value) {
  // mix(0) is 0, so the added constant keeps a zero seed with a zero value from hashing to 0.
  return mix(seed + 0x9e3779b97f4a7c15ULL + mix(value));
}

CanonicalHasher::CanonicalHasher(const File& file, double zero)
    : file_(file), zero_(zero), memo_(file.size(), 0) {}

CanonicalHasher::CanonicalHasher(const File& file, std::vector<std::uint64_t> known, double zero)
    : file_(file), zero_(zero), memo_(std::move(known)) {
  memo_.resize(file.size(), 0);
}

std::uint64_t CanonicalHasher::entity(const Entity& e) {
  if (&e.file() != &file_) throw Error("CanonicalHasher: the instance belongs to another file");
  return entityAt(e.index());
}

std::uint64_t CanonicalHasher::attribute(const Entity& e, std::size_t position) {
  if (&e.file() != &file_) throw Error("CanonicalHasher: the instance belongs to another file");
  const File::Impl& m = file_.impl();
  const EntityRec& r = m.entities[e.index()];
  if (position >= r.attr_count)
    throw SchemaError(std::string(m.schema.name(r.type)) + " has no attribute " +
                      std::to_string(position));
  return slotAt(r.first_slot + position);
}

std::uint64_t CanonicalHasher::entityAt(std::uint32_t index) {
  // Instances created after the hasher: not memoised, hashed afresh.
  if (index >= memo_.size()) memo_.resize(file_.size(), 0);
  std::uint64_t& memo = memo_[index];
  if (memo == kInProgress) return kCycle;
  if (memo != 0) return memo;
  // Set before the attributes are walked, so that a reference leading back here ends in kCycle
  // instead of recursing without end.
  memo = kInProgress;
  const EntityRec r = file_.impl().entities[index];
  std::uint64_t h = hashCombine(0x243f6a8885a308d3ULL, r.type);
  for (std::uint32_t i = 0; i < r.attr_count; ++i) h = hashCombine(h, slotAt(r.first_slot + i));
  // memo_ may have grown, moving the element `memo` referred to.
  memo_[index] = h > kInProgress ? h : h + 2;
  return memo_[index];
}

std::uint64_t CanonicalHasher::slotAt(std::uint64_t at) {
  const File::Impl& m = file_.impl();
  const Slot s = m.slots[at];
  // The kind goes into each hash, so that a true and the integer 1 differ.
  const auto tag = static_cast<std::uint64_t>(s.kind()) * 0x100000001b3ULL;
  switch (s.kind()) {
    case SlotKind::Unset:
    case SlotKind::Derived:
    case SlotKind::Unknown: return mix(tag);
    case SlotKind::Bool: return hashCombine(tag, s.boolean() ? 1 : 0);
    case SlotKind::Int: return hashCombine(tag, static_cast<std::uint64_t>(m.integer(s)));
    case SlotKind::Real: return hashCombine(tag, roundedReal(s.real()));
    case SlotKind::Text:
    case SlotKind::Binary: return hashCombine(tag, std::hash<std::string_view>{}(m.text(s)));
    case SlotKind::Enum:
      return hashCombine(hashCombine(tag, static_cast<std::uint64_t>(s.enumType())),
                         static_cast<std::uint64_t>(s.enumWord()));
    case SlotKind::Ref: return hashCombine(tag, entityAt(s.ref()));
    case SlotKind::ListOf: {
      const Slot::Run run = m.list(s);
      std::uint64_t h = hashCombine(tag, run.count);
      for (std::uint32_t i = 0; i < run.count; ++i) h = hashCombine(h, slotAt(run.first + i));
      return h;
    }
    case SlotKind::Typed:
      return hashCombine(hashCombine(tag, static_cast<std::uint64_t>(s.typedType())),
                         slotAt(s.typedInner()));
  }
  return mix(tag);
}

}  // namespace structifc::ifc
