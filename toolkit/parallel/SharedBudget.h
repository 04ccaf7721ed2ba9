// A budget of units that threads take before a costly step and give back
// after it, so that the steps running side by side together never hold more
// than the budget (the image loader's pixels in flight). The workers that
// run those steps are WorkerPool.h.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace ornivel {

class SharedBudget {
 public:
  // A budget of limit units (at least 0), none taken.
  explicit SharedBudget(std::int64_t limit) : limit_(limit < 0 ? 0 : limit) {}
  SharedBudget(const SharedBudget&) = delete;
  SharedBudget& operator=(const SharedBudget&) = delete;

  // Waits until count units are free, then takes them. A count above the
  // limit is taken once nothing else is taken, so it never waits for ever;
  // a count of 0 or below takes nothing and does not wait.
  void Take(std::int64_t count);
  // Gives back count units taken by Take (the same count).
  void Give(std::int64_t count);
  // The most units that were taken at one time.
  std::int64_t Peak() const;

 private:
  const std::int64_t limit_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  std::int64_t taken_ = 0;
  std::int64_t peak_ = 0;
};

// Takes count units of a budget for its own lifetime.
class BudgetShare {
 public:
  BudgetShare(SharedBudget& budget, std::int64_t count) : budget_(budget), count_(count) {
    budget_.Take(count_);
  }
  ~BudgetShare() { budget_.Give(count_); }
  BudgetShare(const BudgetShare&) = delete;
  BudgetShare& operator=(const BudgetShare&) = delete;

 private:
  SharedBudget& budget_;
  const std::int64_t count_;
};

}  // namespace ornivel
