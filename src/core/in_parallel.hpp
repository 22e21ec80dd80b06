#pragma once
// A loop over independent items shared out among worker threads.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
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

/// Runs make(i) for i in [0, n) on up to `workers` threads and take(i) on the calling thread
/// in order, each as soon as its make is done; no make runs more than `window` items ahead
/// of the takes, so that what the makes produce never piles up. An exception from a make is
/// thrown from the caller when its item's turn comes; one from a take stops the rest.
template <class Make, class Take>
void inOrder(std::size_t n, unsigned workers, std::size_t window, Make&& make, Take&& take) {
  workers = static_cast<unsigned>(std::min<std::size_t>(std::max(workers, 1u), n));
  if (workers <= 1) {
    for (std::size_t i = 0; i < n; ++i) {
      make(i);
      take(i);
    }
    return;
  }
  window = std::max<std::size_t>(window, workers);
  std::mutex m;
  std::condition_variable readyCv, roomCv;
  std::vector<char> ready(n, 0);
  std::vector<std::exception_ptr> errors(n);
  std::size_t next = 0, taken = 0;
  bool stop = false;
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (unsigned t = 0; t < workers; ++t)
    threads.emplace_back([&] {
      for (;;) {
        std::size_t i = 0;
        {
          std::unique_lock lock(m);
          roomCv.wait(lock, [&] { return stop || next >= n || next < taken + window; });
          if (stop || next >= n) return;
          i = next++;
        }
        std::exception_ptr error;
        try {
          make(i);
        } catch (...) {
          error = std::current_exception();
        }
        {
          const std::lock_guard lock(m);
          errors[i] = error;
          ready[i] = 1;
        }
        readyCv.notify_all();
      }
    });
  std::exception_ptr failure;
  for (std::size_t i = 0; i < n && !failure; ++i) {
    {
      std::unique_lock lock(m);
      readyCv.wait(lock, [&] { return ready[i] != 0; });
      failure = errors[i];
    }
    if (failure) break;
    try {
      take(i);
    } catch (...) {
      failure = std::current_exception();
    }
    {
      const std::lock_guard lock(m);
      taken = i + 1;
    }
    roomCv.notify_all();
  }
  {
    const std::lock_guard lock(m);
    stop = true;
  }
  roomCv.notify_all();
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace structifc
