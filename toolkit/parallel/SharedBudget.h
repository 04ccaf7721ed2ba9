// A budget of units that threads take before a costly step and give back
// after it, so that the steps running side by side together never hold more
// than the budget (a make's pixels and file copies in flight), and units
// held on after a step for a later one (pixels kept for a page). How much a
// make holds and keeps is planned by the make itself; the workers that run
// those steps are WorkerPool.h.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace ornivel {

class SharedBudget {
 public:
  // A budget of limit units (at least 0), none taken.
  explicit SharedBudget(std::int64_t limit) : limit_(limit < 0 ? 0 : limit) {}
  SharedBudget(const SharedBudget&) = delete;
  SharedBudget& operator=(const SharedBudget&) = delete;

  std::int64_t Limit() const { return limit_; }

  // Waits until count units fit beside every unit taken, in flight and held,
  // then takes them as a share in flight. A count that does not fit passes
  // the limit only when nothing else could ever give units back: no unit is
  // held and every other share in flight belongs to a caller that waits
  // itself. It then goes alone, passing the limit by that one share. Held
  // units are given back only by a later step: whoever holds them leaves
  // room beside them for every share taken while they are held, or lets the
  // budget reclaim them (SetReclaimer); else a share that cannot fit beside
  // them waits until they are given back. A count of 0 or below takes
  // nothing and does not wait.
  void Take(std::int64_t count);
  // Takes count units when they fit beside those taken now; false (nothing
  // taken) when they do not. A count of 0 or below takes nothing: true.
  bool TryTake(std::int64_t count);
  // A share in flight of `owned` units grows by extra units: waits as Take
  // does, the caller's own share counted as waiting meanwhile.
  void Grow(std::int64_t owned, std::int64_t extra);
  // Gives back count units of shares in flight.
  void Give(std::int64_t count);
  // Turns count units of the caller's share in flight into held units.
  void Hold(std::int64_t count);
  // Counts count more held units at once, without waiting: what they stand
  // for is in memory already (a held image that grew). The holder planned
  // room for them; they may pass the limit.
  void AddHeld(std::int64_t count);
  // Gives back count held units.
  void GiveHeld(std::int64_t count);
  // While a reclaimer is set, a share that cannot fit while every share in
  // flight waits and units are held calls it, on its own thread and outside
  // the budget's lock, one caller at a time: it lets go of some of the held
  // units it owns (GiveHeld) and says true, or says false when it owns none
  // any more; the share then waits as Take does. An empty function clears
  // it. Set and cleared only while no share is in flight.
  void SetReclaimer(std::function<bool()> reclaim);
  // The most units that were taken (in flight and held) at one time.
  std::int64_t Peak() const;
  // The units taken now, in flight and held.
  std::int64_t Taken() const;

 private:
  // Under mutex_: waits as Take does for a caller that owns `owned` units in
  // flight, then takes count more.
  void WaitAndTake(std::unique_lock<std::mutex>& lock, std::int64_t owned, std::int64_t count);
  // Under mutex_: counts count more units taken.
  void Count(std::int64_t count);

  const std::int64_t limit_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  std::int64_t taken_ = 0;
  std::int64_t held_ = 0;
  // The units in flight that belong to callers waiting in Take or Grow.
  std::int64_t waiting_ = 0;
  std::int64_t peak_ = 0;
  std::function<bool()> reclaim_;
  // True while a waiting caller runs reclaim_.
  bool reclaiming_ = false;
};

// Takes count units of a budget for its own lifetime; the budget outlives
// it. Movable: a moved-from share holds nothing.
class BudgetShare {
 public:
  BudgetShare() = default;
  BudgetShare(SharedBudget& budget, std::int64_t count);
  ~BudgetShare();
  BudgetShare(BudgetShare&& other) noexcept;
  BudgetShare& operator=(BudgetShare&& other) noexcept;
  BudgetShare(const BudgetShare&) = delete;
  BudgetShare& operator=(const BudgetShare&) = delete;

  // A share of count units when they fit beside those taken now; an empty
  // share (holding nothing, budget none) when they do not.
  static BudgetShare TryTake(SharedBudget& budget, std::int64_t count);
  // Makes the share count units: gives back what is beyond, or takes what
  // is missing (waiting as SharedBudget::Grow does).
  void Resize(std::int64_t count);
  std::int64_t count() const { return count_; }
  bool empty() const { return budget_ == nullptr; }

 private:
  friend class BudgetHold;
  SharedBudget* budget_ = nullptr;
  std::int64_t count_ = 0;
};

// Units of a budget held past the step that took them, given back when it
// goes; the budget outlives it. Movable: a moved-from hold holds nothing.
class BudgetHold {
 public:
  BudgetHold() = default;
  // Turns up to count units of the share into held ones; the share keeps
  // what is left.
  BudgetHold(BudgetShare& share, std::int64_t count);
  ~BudgetHold();
  BudgetHold(BudgetHold&& other) noexcept;
  BudgetHold& operator=(BudgetHold&& other) noexcept;
  BudgetHold(const BudgetHold&) = delete;
  BudgetHold& operator=(const BudgetHold&) = delete;

  std::int64_t count() const { return count_; }
  // Holds extra units more, counted at once without waiting
  // (SharedBudget::AddHeld: the thing held grew already); nothing for a hold
  // of no budget.
  void Add(std::int64_t extra);
  // Gives the units back now; the hold holds nothing after.
  void Reset();

 private:
  SharedBudget* budget_ = nullptr;
  std::int64_t count_ = 0;
};

}  // namespace ornivel
