/*
 * Redraws one terminal line in place as work proceeds. Each update stores the two counts and asks
 * for a draw, which is skipped while the bar is disabled or the last draw is too recent. Finishing
 * erases whatever was drawn, and the destructor does this if the caller did not.
 */
#include "cli/progress.hpp"

#include <algorithm>
#include <string>

namespace structifc {
namespace {
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr int kBarWidth = 30;
}  // namespace

ProgressBar::ProgressBar(bool enabled, std::size_t storeys, std::size_t members, std::FILE* out)
    : enabled_(enabled),
      storeys_(storeys),
      members_(members),
      out_(out),
      start_(std::chrono::steady_clock::now()),
      lastDraw_(start_) {}

ProgressBar::~ProgressBar() {
  finish();
}

void ProgressBar::update(std::size_t storeysDone, std::size_t membersDone) {
  storeysDone_ = storeysDone;
  membersDone_ = membersDone;
  draw(false);
}

void ProgressBar::draw(bool force) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  // lastDraw_ starts equal to start_, so updates within the first 100 ms draw nothing.
  if (!force && now - lastDraw_ < kRedrawEvery) return;
  lastDraw_ = now;
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  // No members counts as complete and avoids a division by zero. With 45 of 200 done the fraction
  // is 0.225: 6 of 30 cells and 22%, both truncated.
  const double fraction =
      members_ ? std::min(1.0, static_cast<double>(membersDone_) / static_cast<double>(members_))
               : 1.0;
  const int filled = static_cast<int>(fraction * kBarWidth);
  const double rate = elapsed > 0 ? static_cast<double>(membersDone_) / elapsed : 0.0;
  // Capping the done count at members_ keeps the unsigned subtraction from wrapping.
  const double left =
      rate > 0 ? static_cast<double>(members_ - std::min(members_, membersDone_)) / rate : 0.0;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.resize(kBarWidth, '.');
  std::fprintf(out_, "\r[%s] %3d%%  storeys %zu/%zu  members %zu/%zu  %.0f/s  %.0f s left \x1b[K",
               bar.c_str(), static_cast<int>(fraction * 100), storeysDone_, storeys_, membersDone_,
               members_, rate, left);
  std::fflush(out_);
  drawn_ = true;
}

void ProgressBar::finish() {
  // drawn_ makes a second call, such as the destructor's, write nothing.
  if (!enabled_ || !drawn_) return;
  std::fprintf(out_, "\r\x1b[K");
  std::fflush(out_);
  drawn_ = false;
}

}  // namespace structifc
