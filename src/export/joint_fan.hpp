#pragma once
// The members at one joint sorted once by direction, so that each member finds the first and
// the last entries of its connection list there without going through all of them.

#include <cstddef>
#include <optional>
#include <vector>

#include "geometry/vector.hpp"

namespace structifc {

/// A member's list at a joint holds the other members there, save those continuing it within
/// `straightTol` of straight through, ordered by their skew (distance of the angle between
/// the two from a right angle) descending, ties by position in the joint's list. A direction
/// and its opposite have the same skew: sorting by the doubled direction angle puts the
/// entries of either end of that order next to the member's own doubled direction (front) or
/// its opposite (back). The skews are the ones the list order is made of (Vector::getAngle),
/// so the walks give exactly that order, not one of another rounding.
class JointFan {
 public:
  /// `away[k]`: the direction from the joint into the member at position k.
  JointFan(std::vector<Vector> away, double straightTol);

  struct Entry {
    std::size_t pos;  // in the joint's list
    double skew;
  };

  /// One member's list at the joint, walked from its front or from its back.
  class Walk {
   public:
    std::optional<Entry> next();

   private:
    friend class JointFan;
    Walk(const JointFan& fan, std::size_t self, bool fromFront);
    bool before(const Entry& a, const Entry& b) const;  // a comes first in this walk
    double peek() const;                                // distance of the next unpulled member
    void pull();

    const JointFan* fan_;
    std::size_t self_;
    bool front_;
    double target_;
    std::size_t left_, right_, taken_ = 0;
    std::vector<Entry> heap_;  // pulled, not yet given, as a heap with the next one on top
  };

  Walk front(std::size_t self) const { return Walk(*this, self, true); }
  Walk back(std::size_t self) const { return Walk(*this, self, false); }
  std::size_t size() const { return away_.size(); }

 private:
  std::vector<Vector> away_;
  std::vector<double> psi_;         // doubled direction angle in [0, 2 pi), ascending
  std::vector<std::size_t> byPsi_;  // the positions in that order
  std::vector<double> psiOf_;       // by position
  double straightTol_;
};

}  // namespace structifc
