// Timers over QTimer; each timeout is emitted as a TimerTick event. The
// timer service that makes them.
#include "platform/gui/Timer.h"

#include <QTimer>

#include <algorithm>

#include "platform/state/ModuleState.h"

namespace ornivel::platform {

Timer::Timer(int hertz) : timer_(std::make_unique<QTimer>()) {
  timer_->setTimerType(Qt::PreciseTimer);
  timer_->setInterval(1000 / std::clamp(hertz, 1, 1000));
  QObject::connect(timer_.get(), &QTimer::timeout, [this] {
    GuiEvent event;
    event.id = EventId::TimerTick;
    event.source = this;
    event.data = ++ticks_;
    EmitEvent(event);
  });
  timer_->start();
}

Timer::~Timer() = default;

namespace {

class QtTimerService : public TimerService {
 public:
  std::unique_ptr<EventSource> CreateTimer(int eventsPerSecond) override {
    return std::make_unique<Timer>(eventsPerSecond);
  }
  std::int64_t Milliseconds() override { return SteadyClockMilliseconds(); }
};

}  // namespace

void InstallQtTimerService() { InstallTimerService(&ModuleState<QtTimerService>()); }

}  // namespace ornivel::platform
