// Threads taking shares of one budget never hold more than it together,
// shares that fit are held together, a share larger than the whole budget
// still gets through on its own once nothing else is taken, held units
// count until they are given back or reclaimed, and shares that wait to
// grow themselves do not wait on each other for ever.
#include "toolkit/parallel/SharedBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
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

TEST(SharedBudget, HeldUnitsCountUntilTheyAreGivenBack) {
  SharedBudget budget(10);
  BudgetShare first(budget, 6);
  BudgetHold kept(first, 6);
  EXPECT_EQ(first.count(), 0);
  EXPECT_EQ(budget.Taken(), 6);
  // What fits beside the held units is taken at once; what does not is
  // refused by TryTake.
  EXPECT_TRUE(BudgetShare::TryTake(budget, 5).empty());
  BudgetShare fits = BudgetShare::TryTake(budget, 4);
  EXPECT_FALSE(fits.empty());
  EXPECT_EQ(budget.Taken(), 10);
  fits = BudgetShare();
  // A share that does not fit beside held units waits, though nothing else
  // is in flight, until they are given back; then, alone, it passes.
  std::atomic<bool> taken{false};
  std::thread beyond([&] {
    const BudgetShare share(budget, 8);
    taken = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(taken.load());
  EXPECT_EQ(budget.Peak(), 10);
  kept.Reset();
  beyond.join();
  EXPECT_TRUE(taken.load());
  EXPECT_EQ(budget.Taken(), 0);
  // What is held may grow at once, without waiting, and goes back whole.
  BudgetShare second(budget, 9);
  BudgetHold grown(second, 9);
  grown.Add(4);
  EXPECT_EQ(grown.count(), 13);
  EXPECT_EQ(budget.Taken(), 13);
  grown.Reset();
  EXPECT_EQ(budget.Taken(), 0);
}

TEST(SharedBudget, AShareThatFindsOnlyHeldUnitsInItsWayReclaimsThem) {
  // Four threads take shares of 40 of 100 at random and hold each one:
  // without the reclaimer letting the oldest holds go, the third would wait
  // for ever.
  SharedBudget budget(100);
  std::mutex mutex;
  std::vector<BudgetHold> holds;
  std::atomic<int> reclaims{0};
  budget.SetReclaimer([&] {
    const std::lock_guard lock(mutex);
    if (holds.empty()) return false;
    holds.erase(holds.begin());
    ++reclaims;
    return true;
  });
  std::vector<std::thread> threads;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    threads.emplace_back([&, seed] {
      std::mt19937 random(seed);
      for (int i = 0; i < 50; ++i) {
        BudgetShare share(budget, std::uniform_int_distribution<std::int64_t>(20, 40)(random));
        BudgetHold hold(share, share.count());
        const std::lock_guard lock(mutex);
        holds.push_back(std::move(hold));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_GT(reclaims.load(), 0);
  EXPECT_LE(budget.Peak(), 100);
  budget.SetReclaimer({});
  holds.clear();
  EXPECT_EQ(budget.Taken(), 0);
}

TEST(SharedBudget, SharesThatGrowSideBySideDoNotWaitOnEachOther) {
  // Each of four threads holds 30 of 100 and then grows by 50: none fits
  // while the others hold theirs, and once all of them wait one goes on.
  SharedBudget budget(100);
  std::atomic<int> grown{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      for (int round = 0; round < 50; ++round) {
        BudgetShare share(budget, 30);
        share.Resize(80);
        ++grown;
        share.Resize(10);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(grown.load(), 200);
  EXPECT_EQ(budget.Taken(), 0);
  // At most one share passes the budget at a time, by what it grew.
  EXPECT_LE(budget.Peak(), 100 + 80);
}

}  // namespace
}  // namespace ornivel
