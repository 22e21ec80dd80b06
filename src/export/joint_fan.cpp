#include "export/joint_fan.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace structifc {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTurn = 2 * kPi;
// The doubled angle from atan2 and the one from getAngle (an acos, some 1e-8 off near 0 and
// pi) differ by far less than this: a member is given only once every member that could
// still come before it, by either rounding, is pulled.
constexpr double kOrderMargin = 1e-6;

double wrap(double a) {
  a = std::fmod(a, kTurn);
  if (a < 0) a += kTurn;
  return a >= kTurn ? 0.0 : a;
}

}  // namespace

JointFan::JointFan(std::vector<Vector> away, double straightTol)
    : away_(std::move(away)), straightTol_(straightTol) {
  psiOf_.reserve(away_.size());
  for (const Vector& v : away_) psiOf_.push_back(wrap(2 * std::atan2(v.y, v.x)));
  byPsi_.resize(away_.size());
  std::iota(byPsi_.begin(), byPsi_.end(), std::size_t{0});
  std::sort(byPsi_.begin(), byPsi_.end(),
            [&](std::size_t a, std::size_t b) { return psiOf_[a] < psiOf_[b]; });
  psi_.reserve(byPsi_.size());
  for (const std::size_t k : byPsi_) psi_.push_back(psiOf_[k]);
}

JointFan::Walk::Walk(const JointFan& fan, std::size_t self, bool fromFront)
    : fan_(&fan), self_(self), front_(fromFront) {
  target_ = wrap(fan.psiOf_[self] + (fromFront ? 0.0 : kPi));
  const std::size_t n = fan.psi_.size();
  right_ = static_cast<std::size_t>(std::lower_bound(fan.psi_.begin(), fan.psi_.end(), target_) -
                                    fan.psi_.begin()) %
           n;
  left_ = (right_ + n - 1) % n;
}

bool JointFan::Walk::before(const Entry& a, const Entry& b) const {
  if (a.skew != b.skew) return front_ ? a.skew > b.skew : a.skew < b.skew;
  return front_ ? a.pos < b.pos : a.pos > b.pos;
}

double JointFan::Walk::peek() const {
  const double r = wrap(fan_->psi_[right_] - target_);
  const double l = wrap(target_ - fan_->psi_[left_]);
  return std::min(r, l);
}

void JointFan::Walk::pull() {
  const double r = wrap(fan_->psi_[right_] - target_);
  const double l = wrap(target_ - fan_->psi_[left_]);
  const std::size_t n = fan_->psi_.size();
  std::size_t at;
  if (r <= l) {
    at = right_;
    right_ = (right_ + 1) % n;
  } else {
    at = left_;
    left_ = (left_ + n - 1) % n;
  }
  ++taken_;
  const std::size_t pos = fan_->byPsi_[at];
  if (pos == self_) return;
  const double angle = fan_->away_[self_].getAngle(fan_->away_[pos]);
  if (angle > kPi - fan_->straightTol_) return;
  heap_.push_back({pos, std::abs(angle - kPi / 2)});
  // std heaps keep their greatest on top: "greatest" is the one this walk gives first.
  std::push_heap(heap_.begin(), heap_.end(),
                 [&](const Entry& a, const Entry& b) { return before(b, a); });
}

std::optional<JointFan::Entry> JointFan::Walk::next() {
  const auto later = [&](const Entry& a, const Entry& b) { return before(b, a); };
  const std::size_t n = fan_->psi_.size();
  while (taken_ < n) {
    if (!heap_.empty()) {
      const Entry& top = heap_.front();
      // The top's place in doubled-angle distance from the target, by getAngle.
      const double at = front_ ? kPi - 2 * top.skew : 2 * top.skew;
      if (peek() > at + kOrderMargin) break;
    }
    pull();
  }
  if (heap_.empty()) return std::nullopt;
  std::pop_heap(heap_.begin(), heap_.end(), later);
  const Entry e = heap_.back();
  heap_.pop_back();
  return e;
}

}  // namespace structifc
