/*
 * Keeps one count of units taken under one mutex: held_ is the part of taken_ that is held, and
 * waiting_ the part owned by callers blocked in WaitAndTake. Take and Grow block on freed_ inside
 * WaitAndTake; Give, Hold and GiveHeld change the counts and wake every waiter to check again.
 * BudgetShare takes on construction and gives back on destruction, and BudgetHold moves units out
 * of a share into held_ and gives them back through Reset.
 */
#include "toolkit/parallel/SharedBudget.h"

#include <algorithm>
#include <utility>

namespace ornivel {

void SharedBudget::Count(std::int64_t count) {
  taken_ += count;
  // peak_ follows every rise of taken_, including the passes over the limit.
  peak_ = std::max(peak_, taken_);
}

void SharedBudget::WaitAndTake(std::unique_lock<std::mutex>& lock, std::int64_t owned, std::int64_t count) {
  // The caller's own units count as waiting before the loop, so the escape test treats them as
  // unable to come back.
  waiting_ += owned;
  for (;;) {
    // Every unit taken belongs to a waiting caller: none could come back.
    if (count <= limit_ - taken_ || taken_ == waiting_) break;
    // Reclaims only when held units exist, no one else is reclaiming and every unit in flight
    // waits: limit 10, 6 held, one caller owning 4 asking 2 more gives 10 - 6 == 4.
    if (reclaim_ && !reclaiming_ && held_ > 0 && taken_ - held_ == waiting_) {
      reclaiming_ = true;
      // Unlocked because reclaim_ calls GiveHeld, which locks mutex_ itself; reclaiming_ keeps
      // other waiters from running it meanwhile.
      lock.unlock();
      const bool reclaimed = reclaim_();
      lock.lock();
      reclaiming_ = false;
      // What was let go woke the others already (GiveHeld).
      if (reclaimed) continue;
    }
    // A wake-up, spurious or not, goes back to both tests.
    freed_.wait(lock);
  }
  waiting_ -= owned;
  Count(count);
}

void SharedBudget::Take(std::int64_t count) { Grow(0, count); }

bool SharedBudget::TryTake(std::int64_t count) {
  if (count <= 0) return true;
  const std::lock_guard lock(mutex_);
  // Never waits and never takes the escape: with limit 10 and 8 taken, 3 fails.
  if (count > limit_ - taken_) return false;
  Count(count);
  return true;
}

void SharedBudget::Grow(std::int64_t owned, std::int64_t extra) {
  if (extra <= 0) return;
  std::unique_lock lock(mutex_);
  // A negative owned counts as 0, so waiting_ never drops below what waiters own.
  WaitAndTake(lock, std::max<std::int64_t>(owned, 0), extra);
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

void SharedBudget::Hold(std::int64_t count) {
  if (count <= 0) return;
  {
    const std::lock_guard lock(mutex_);
    // Only held_ grows: the units are already in taken_ from the share.
    held_ += count;
  }
  // Fewer units in flight: a waiter may now find held units to reclaim.
  freed_.notify_all();
}

void SharedBudget::AddHeld(std::int64_t count) {
  if (count <= 0) return;
  const std::lock_guard lock(mutex_);
  held_ += count;
  // No limit test here, so taken_ and peak_ may pass the limit.
  Count(count);
}

void SharedBudget::GiveHeld(std::int64_t count) {
  if (count <= 0) return;
  {
    const std::lock_guard lock(mutex_);
    held_ -= count;
    taken_ -= count;
  }
  freed_.notify_all();
}

void SharedBudget::SetReclaimer(std::function<bool()> reclaim) {
  const std::lock_guard lock(mutex_);
  reclaim_ = std::move(reclaim);
}

std::int64_t SharedBudget::Peak() const {
  const std::lock_guard lock(mutex_);
  return peak_;
}

std::int64_t SharedBudget::Taken() const {
  const std::lock_guard lock(mutex_);
  return taken_;
}

BudgetShare::BudgetShare(SharedBudget& budget, std::int64_t count)
    : budget_(&budget), count_(std::max<std::int64_t>(count, 0)) {
  budget_->Take(count_);
}

BudgetShare::~BudgetShare() {
  if (budget_) budget_->Give(count_);
}

BudgetShare::BudgetShare(BudgetShare&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), count_(std::exchange(other.count_, 0)) {}

BudgetShare& BudgetShare::operator=(BudgetShare&& other) noexcept {
  if (this != &other) {
    // This share's own units go back before it takes over the other's.
    if (budget_) budget_->Give(count_);
    budget_ = std::exchange(other.budget_, nullptr);
    count_ = std::exchange(other.count_, 0);
  }
  return *this;
}

BudgetShare BudgetShare::TryTake(SharedBudget& budget, std::int64_t count) {
  BudgetShare share;
  count = std::max<std::int64_t>(count, 0);
  if (!budget.TryTake(count)) return share;
  share.budget_ = &budget;
  share.count_ = count;
  return share;
}

void BudgetShare::Resize(std::int64_t count) {
  if (!budget_) return;
  count = std::max<std::int64_t>(count, 0);
  if (count < count_) {
    budget_->Give(count_ - count);
  } else {
    // Passing the current count lets this share's units count as waiting while it blocks.
    budget_->Grow(count_, count - count_);
  }
  count_ = count;
}

BudgetHold::BudgetHold(BudgetShare& share, std::int64_t count)
    : budget_(share.budget_), count_(std::clamp<std::int64_t>(count, 0, share.count_)) {
  if (!budget_) {
    count_ = 0;
    return;
  }
  budget_->Hold(count_);
  // The units leave the share, so its destructor gives back only the rest.
  share.count_ -= count_;
}

BudgetHold::~BudgetHold() { Reset(); }

BudgetHold::BudgetHold(BudgetHold&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), count_(std::exchange(other.count_, 0)) {}

BudgetHold& BudgetHold::operator=(BudgetHold&& other) noexcept {
  if (this != &other) {
    Reset();
    budget_ = std::exchange(other.budget_, nullptr);
    count_ = std::exchange(other.count_, 0);
  }
  return *this;
}

void BudgetHold::Add(std::int64_t extra) {
  if (!budget_ || extra <= 0) return;
  budget_->AddHeld(extra);
  count_ += extra;
}

void BudgetHold::Reset() {
  if (budget_) budget_->GiveHeld(count_);
  // Cleared so the destructor after a Reset gives nothing back twice.
  budget_ = nullptr;
  count_ = 0;
}

}  // namespace ornivel
