#pragma once
// A one-line progress bar on standard error: storeys and members done, rate, time left.
// Drawn only when enabled (standard error a terminal and not --quiet), at most ten times
// a second.

#include <chrono>
#include <cstddef>
#include <cstdio>

namespace structifc {

class ProgressBar {
 public:
  ProgressBar(bool enabled, std::size_t storeys, std::size_t members, std::FILE* out = stderr);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void update(std::size_t storeysDone, std::size_t membersDone);
  /// Clears the line (before the summary is printed).
  void finish();

 private:
  void draw(bool force);

  bool enabled_;
  std::size_t storeys_, members_, storeysDone_ = 0, membersDone_ = 0;
  std::FILE* out_;
  std::chrono::steady_clock::time_point start_, lastDraw_;
  bool drawn_ = false;
};

}  // namespace structifc
