#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "core/in_parallel.hpp"

namespace structifc::testing {
namespace {

// Takes come in order and each after its make, whatever order the makes finish in; no make
// starts more than the window ahead of the takes.
TEST(InOrder, TakesEachItemInOrderAfterItsMakeWithinTheWindow) {
  for (const unsigned workers : {1u, 2u, 5u}) {
    constexpr std::size_t kItems = 200, kWindow = 6;
    std::vector<std::atomic<bool>> made(kItems);
    std::atomic<std::size_t> taken{0};
    std::atomic<std::size_t> furthestAhead{0};
    std::vector<std::size_t> order;
    inOrder(
        kItems, workers, kWindow,
        [&](std::size_t i) {
          const std::size_t ahead = i - taken.load();
          for (std::size_t seen = furthestAhead.load(); ahead > seen;)
            furthestAhead.compare_exchange_weak(seen, ahead);
          made[i] = true;
        },
        [&](std::size_t i) {
          EXPECT_TRUE(made[i].load()) << i;
          order.push_back(i);
          taken = i + 1;
        });
    ASSERT_EQ(order.size(), kItems);
    for (std::size_t i = 0; i < kItems; ++i) EXPECT_EQ(order[i], i);
    EXPECT_LT(furthestAhead.load(), std::max<std::size_t>(kWindow, workers)) << workers;
  }
}

// A failing make is thrown when its turn comes, after the takes before it and none after.
TEST(InOrder, AMakesErrorIsThrownAtItsTurnAndStopsTheRest) {
  for (const unsigned workers : {1u, 4u}) {
    std::vector<std::size_t> order;
    EXPECT_THROW(inOrder(
                     50, workers, 8,
                     [](std::size_t i) {
                       if (i == 17 || i == 30) throw std::runtime_error("make");
                     },
                     [&](std::size_t i) { order.push_back(i); }),
                 std::runtime_error);
    ASSERT_EQ(order.size(), 17u) << workers;
    EXPECT_EQ(order.back(), 16u);
  }
}

TEST(InOrder, ATakesErrorStopsTheRest) {
  std::atomic<std::size_t> makes{0};
  std::vector<std::size_t> order;
  EXPECT_THROW(inOrder(
                   1000, 4, 8, [&](std::size_t) { ++makes; },
                   [&](std::size_t i) {
                     if (i == 3) throw std::logic_error("take");
                     order.push_back(i);
                   }),
               std::logic_error);
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_LT(makes.load(), 1000u);
}

}  // namespace
}  // namespace structifc::testing
