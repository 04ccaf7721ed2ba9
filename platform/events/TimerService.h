// The platform's timers and its millisecond clock, free of Qt: one installed
// timer service makes timers that emit TimerTick events through the event
// chain (EventChain.h) and reads the clock. The GUI layer installs the one
// over Qt's timers (platform/gui/Timer.h); tests install their own.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/events/EventChain.h"

namespace ornivel::platform {

class TimerService {
 public:
  virtual ~TimerService() = default;

  // A new timer that emits a TimerTick event, with the timer as its source,
  // eventsPerSecond times a second until it is destroyed; the events pass
  // the emit hooks while the event loop runs, never inside this call.
  // nullptr when this service cannot make timers. The caller owns the timer
  // and may destroy it from inside one of its own events.
  virtual std::unique_ptr<EventSource> CreateTimer(int eventsPerSecond) = 0;

  // Milliseconds since a fixed point of the run, on a clock that never goes
  // back; 64 bits, so it does not wrap.
  virtual std::int64_t Milliseconds() = 0;
};

// Installs service as the one timer service (nullptr: the default one, which
// reads the steady clock and makes no timers, having no event loop) and
// returns the service installed before (nullptr for the default), so a
// caller can put it back. Not owned: it must stay alive while installed.
TimerService* InstallTimerService(TimerService* service);

// The installed timer service, or the default one.
TimerService& CurrentTimerService();

// Milliseconds of the process's steady clock; what the default service and
// the GUI layer's service read.
std::int64_t SteadyClockMilliseconds();

}  // namespace ornivel::platform
