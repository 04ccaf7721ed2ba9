// Timers: a source of TimerTick events at a number of ticks per second,
// delivered through the emit hooks while the event loop runs (a wait or a
// poll of pending messages), never inside the code that made the timer.
// Also the timer service over them (platform/events/TimerService.h).
#pragma once

#include <memory>

#include "platform/events/TimerService.h"
#include "platform/gui/Events.h"

class QTimer;

namespace ornivel::platform {

class Timer : public EventSource {
 public:
  // Ticks hertz times a second (at least once a second for hertz below 1)
  // until destroyed. Needs the GUI driver (InitGuiDriver).
  explicit Timer(int hertz);
  ~Timer() override;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // The ticks emitted so far; each TimerTick event carries the new count.
  int Ticks() const { return ticks_; }

 private:
  std::unique_ptr<QTimer> timer_;
  int ticks_ = 0;
};

// Installs the timer service whose timers are these Qt timers and whose
// clock is the steady clock, so Qt-free code (the toolkit's ticks) gets
// timers that tick through the emit hooks. Called once at start-up, after
// InitGuiDriver.
void InstallQtTimerService();

}  // namespace ornivel::platform
