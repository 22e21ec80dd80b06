#pragma once
// A loop over independent items shared out among worker threads.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace structifc {

/// Runs work(i) for i in [0, n) on up to `workers` threads, each taking the next i; on the
/// calling thread alone when one worker (or one item) is all there is.
template <class Work>
void inParallel(std::size_t n, unsigned workers, Work&& work) {
  workers = static_cast<unsigned>(std::min<std::size_t>(std::max(workers, 1u), n));
  if (workers <= 1) {
    for (std::size_t i = 0; i < n; ++i) work(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (unsigned t = 0; t < workers; ++t)
    threads.emplace_back([&] {
      for (std::size_t i = next++; i < n; i = next++) work(i);
    });
  for (std::thread& t : threads) t.join();
}

}  // namespace structifc
