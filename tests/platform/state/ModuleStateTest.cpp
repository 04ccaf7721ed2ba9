#include "platform/state/ModuleState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace ornivel::platform {
namespace {

struct CounterModule {
  int count = 0;
};

TEST(ModuleStateTest, EveryCallReachesTheSameState) {
  CounterModule& first = ModuleState<CounterModule>();
  ++first.count;
  CounterModule& second = ModuleState<CounterModule>();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(second.count, 1);
}

TEST(RunOnceTest, RunsTheSetUpOnlyOnTheFirstCall) {
  OnceFlag flag;
  int runs = 0;
  for (int i = 0; i < 3; ++i) RunOnce(flag, [&runs] { ++runs; });
  EXPECT_EQ(runs, 1);
}

// Two set-ups that run each other, as the callback and tick modules' do:
// the inner call of the first returns at once, and each runs once.
TEST(RunOnceTest, SetUpsThatRunEachOtherRunOnceEach) {
  OnceFlag first;
  OnceFlag second;
  std::vector<int> steps;
  std::function<void()> runFirst;
  std::function<void()> runSecond = [&] {
    RunOnce(second, [&] {
      steps.push_back(2);
      runFirst();
      steps.push_back(3);
    });
  };
  runFirst = [&] {
    RunOnce(first, [&] {
      steps.push_back(1);
      runSecond();
      steps.push_back(4);
    });
  };
  runFirst();
  runSecond();
  runFirst();
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4}));
}

// A second thread that reaches the set-up while it runs returns only after
// it has finished, so it sees what the set-up made.
TEST(RunOnceTest, AnotherThreadWaitsForTheRunningSetUp) {
  OnceFlag flag;
  std::atomic<bool> started{false};
  std::atomic<int> made{0};
  std::thread first([&] {
    RunOnce(flag, [&] {
      started = true;
      // Long enough for the second thread to arrive while this one runs.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      made = 42;
    });
  });
  while (!started) std::this_thread::yield();
  int seen = 0;
  std::thread second([&] {
    RunOnce(flag, [] {});
    seen = made;
  });
  second.join();
  first.join();
  EXPECT_EQ(seen, 42);
}

}  // namespace
}  // namespace ornivel::platform
