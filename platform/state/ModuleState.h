// How a module keeps state of its own, one way for every module: all of it in
// one struct of the module's, reached through ModuleState, and its one-time
// set-up run through RunOnce with a OnceFlag held in that struct. The state
// is made on first use and never destroyed, so objects still alive at exit
// (ticks, attached receivers, menus) never outlive the state they use, and
// no order of static set-up or tear-down between modules matters.
#pragma once

#include <atomic>
#include <mutex>

namespace ornivel::platform {

// The one T of the program: made on the first call (from any thread) and
// never destroyed. T is a module's own state struct, named in that module's
// source only.
template <typename T>
T& ModuleState() {
  static T* const state = new T;
  return *state;
}

class OnceFlag;
template <typename SetUp>
void RunOnce(OnceFlag& flag, SetUp&& setUp);

// Marks one set-up as run; see RunOnce.
class OnceFlag {
 public:
  OnceFlag() = default;
  OnceFlag(const OnceFlag&) = delete;
  OnceFlag& operator=(const OnceFlag&) = delete;

 private:
  template <typename SetUp>
  friend void RunOnce(OnceFlag& flag, SetUp&& setUp);

  std::atomic<bool> done_{false};
  std::recursive_mutex mutex_;
  bool started_ = false;
};

// Runs setUp on the first call with flag; later calls do nothing. A call
// made from inside setUp (module set-ups that run each other) returns at
// once; a call from another thread while setUp runs waits until it has
// returned.
template <typename SetUp>
void RunOnce(OnceFlag& flag, SetUp&& setUp) {
  if (flag.done_.load(std::memory_order_acquire)) return;
  const std::lock_guard<std::recursive_mutex> lock(flag.mutex_);
  if (flag.started_) return;
  flag.started_ = true;
  setUp();
  flag.done_.store(true, std::memory_order_release);
}

}  // namespace ornivel::platform
