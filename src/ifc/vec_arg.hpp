#pragma once
// A point or direction argument of the element builders: either the caller's Vector (which
// a builder may normalise in place) or a plain triple (used as given). The two forms keep
// different meanings: only a Vector is normalised, and only the plain triple (0, 0, 0)
// selects the shared solid placement.

#include <array>
#include <optional>

#include "geometry/vector.hpp"

namespace structifc {

class VecArg {
 public:
  /// The caller's vector, by reference: normalising changes it.
  VecArg(Vector& v) : ref_(&v) {}
  /// A temporary Vector: still the Vector form, normalised in a private copy.
  VecArg(Vector&& v) : own_(v) {}
  VecArg(const std::array<double, 3>& t) : triple_(t) {}

  bool isVector() const { return ref_ != nullptr || own_.has_value(); }
  /// The Vector form; only valid when isVector().
  Vector& vector() { return ref_ ? *ref_ : *own_; }
  /// The three components in either form.
  std::array<double, 3> triple() const {
    if (ref_) return ref_->triple();
    if (own_) return own_->triple();
    return triple_;
  }

 private:
  Vector* ref_ = nullptr;
  std::optional<Vector> own_;
  std::array<double, 3> triple_{};
};

}  // namespace structifc
