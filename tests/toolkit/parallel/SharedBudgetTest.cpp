// Threads taking shares of one budget never hold more than it together,
// shares that fit are held together, and a share larger than the whole
// budget still gets through on its own.
#include "toolkit/parallel/SharedBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace ornivel {
namespace {

TEST(SharedBudget, SharesTakenSideBySideNeverExceedTheBudget) {
  constexpr std::int64_t kLimit = 100;
  SharedBudget budget(kLimit);
  std::atomic<std::int64_t> held{0};
  std::atomic<std::int64_t> mostHeld{0};
  std::vector<std::thread> threads;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    threads.emplace_back([&, seed] {
      std::mt19937 random(seed);
      for (int i = 0; i < 300; ++i) {
        const std::int64_t count = std::uniform_int_distribution<std::int64_t>(1, 40)(random);
        const BudgetShare share(budget, count);
        const std::int64_t now = held.fetch_add(count) + count;
        std::int64_t known = mostHeld.load();
        while (now > known && !mostHeld.compare_exchange_weak(known, now)) {
        }
        std::this_thread::yield();
        held.fetch_sub(count);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_LE(mostHeld.load(), kLimit);
  EXPECT_LE(budget.Peak(), kLimit);
}

TEST(SharedBudget, AShareAboveTheBudgetWaitsOnlyForTheOthers) {
  SharedBudget budget(10);
  // Shares that fit together are held together, up to the whole budget.
  budget.Take(4);
  budget.Take(6);
  EXPECT_EQ(budget.Peak(), 10);
  budget.Give(6);
  std::atomic<bool> taken{false};
  std::thread large([&] {
    budget.Take(25);
    taken = true;
    budget.Give(25);
  });
  // Nothing gets 25 of 10 while 4 are held; once they are given back it goes
  // through on its own.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(taken.load());
  budget.Give(4);
  large.join();
  EXPECT_TRUE(taken.load());
  EXPECT_EQ(budget.Peak(), 25);
  // Shares of nothing neither wait nor count.
  budget.Take(10);
  budget.Take(0);
  budget.Take(-3);
  budget.Give(10);
  EXPECT_EQ(budget.Peak(), 25);
}

}  // namespace
}  // namespace ornivel
