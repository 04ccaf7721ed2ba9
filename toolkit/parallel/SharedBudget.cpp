#include "toolkit/parallel/SharedBudget.h"

#include <algorithm>

namespace ornivel {

void SharedBudget::Take(std::int64_t count) {
  if (count <= 0) return;
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [&] { return taken_ == 0 || count <= limit_ - taken_; });
  taken_ += count;
  peak_ = std::max(peak_, taken_);
}

void SharedBudget::Give(std::int64_t count) {
  if (count <= 0) return;
  {
    const std::lock_guard lock(mutex_);
    taken_ -= count;
  }
  // Waiters of several sizes may each find room now.
  freed_.notify_all();
}

std::int64_t SharedBudget::Peak() const {
  const std::lock_guard lock(mutex_);
  return peak_;
}

}  // namespace ornivel
