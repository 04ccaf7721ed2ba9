// The installed timer service and the default one over the steady clock.
#include "platform/events/TimerService.h"

#include <chrono>
#include <utility>

#include "platform/state/ModuleState.h"

namespace ornivel::platform {

namespace {

// Without an event loop nothing could deliver a timer's events, so the
// default service makes none; its clock is the real one.
class SteadyClockOnly : public TimerService {
 public:
  std::unique_ptr<EventSource> CreateTimer(int) override { return nullptr; }
  std::int64_t Milliseconds() override { return SteadyClockMilliseconds(); }
};

struct TimerModule {
  SteadyClockOnly steadyClockOnly;
  TimerService* installed = nullptr;
};

TimerModule& Module() { return ModuleState<TimerModule>(); }

}  // namespace

TimerService* InstallTimerService(TimerService* service) {
  return std::exchange(Module().installed, service);
}

TimerService& CurrentTimerService() {
  TimerModule& module = Module();
  return module.installed != nullptr ? *module.installed : module.steadyClockOnly;
}

std::int64_t SteadyClockMilliseconds() {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  return duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace ornivel::platform
