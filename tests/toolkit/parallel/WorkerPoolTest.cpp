// The worker pool: every task runs once, on worker threads when there are
// several and on the calling thread when there is one; tasks may hand in
// further tasks; the pool finishes what was queued before it ends.
#include "toolkit/parallel/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace ornivel {
namespace {

TEST(WorkerPool, OneWorkerRunsEveryTaskOnTheCallingThreadInsideSubmit) {
  for (const unsigned count : {0u, 1u}) {
    WorkerPool pool(count);
    EXPECT_EQ(pool.ThreadCount(), 0u);
    std::vector<int> order;
    std::thread::id ranOn;
    pool.Submit([&] {
      ranOn = std::this_thread::get_id();
      order.push_back(1);
      pool.Submit([&] { order.push_back(2); });
      order.push_back(3);
    });
    // Inside Submit: done before Submit returned, nested task in place.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
  }
}

TEST(WorkerPool, SeveralWorkersRunEveryTaskOnceOffTheCallingThread) {
  constexpr int kTasks = 500;
  std::vector<std::atomic<int>> runs(kTasks);
  std::mutex mutex;
  std::set<std::thread::id> threads;
  {
    WorkerPool pool(4);
    EXPECT_EQ(pool.ThreadCount(), 4u);
    for (int i = 0; i < kTasks; ++i) {
      pool.Submit([&, i] {
        runs[i].fetch_add(1);
        const std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
      });
    }
  }  // The pool ends only after every queued task ran.
  for (int i = 0; i < kTasks; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
  EXPECT_LE(threads.size(), 4u);
}

TEST(WorkerPool, TasksSubmittedByTasksRunBeforeTheWaitEnds) {
  WorkerPool pool(3);
  constexpr int kParents = 20;
  constexpr int kChildren = 10;
  std::latch done(kParents * kChildren);
  std::atomic<int> children{0};
  for (int i = 0; i < kParents; ++i) {
    pool.Submit([&] {
      for (int j = 0; j < kChildren; ++j) {
        pool.Submit([&] {
          children.fetch_add(1);
          done.count_down();
        });
      }
    });
  }
  done.wait();
  EXPECT_EQ(children.load(), kParents * kChildren);
}

TEST(WorkerPool, HardwareWorkerCountIsAtLeastOne) {
  EXPECT_GE(HardwareWorkerCount(), 1u);
  const unsigned told = std::thread::hardware_concurrency();
  if (told != 0) {
    EXPECT_EQ(HardwareWorkerCount(), told);
  }
}

}  // namespace
}  // namespace ornivel
