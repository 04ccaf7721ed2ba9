// Timers over QTimer; each timeout is emitted as a TimerTick event.
#include "platform/gui/Timer.h"

#include <QTimer>

#include <algorithm>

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

}  // namespace ornivel::platform
