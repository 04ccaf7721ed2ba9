// The tick module: the live and stopped ticks, the one shared timer with the
// hook that walks the live ticks on each of its events, and each tick's
// schedule.
#include "toolkit/callbacks/Tick.h"

#include "platform/events/TimerService.h"
#include "platform/state/ModuleState.h"
#include "toolkit/callbacks/Callbacks.h"

namespace ornivel {

namespace {

struct TickModule {
  QuorTickList LiveTicks;
  QuorTickList StoppedTicks;
  // Timer passes in progress: more than one when a handler lets the event
  // loop run (a message poll, a modal dialog) and the timer ticks meanwhile.
  int TickPassDepth = 0;
  std::unique_ptr<platform::EventSource> TickTimer;
  std::optional<int> hookId;
  std::int32_t TickCallbackId = -1;
  platform::OnceFlag setUp;
};

// Never destroyed, like the callback module's state: ticks alive at exit
// hold objects that must not be torn down after the modules they use.
TickModule& Module() { return platform::ModuleState<TickModule>(); }

std::int64_t ClockNow() { return platform::CurrentTimerService().Milliseconds(); }

// Each tick stopped during the passes leaves the live ticks; with none left
// the timer and the hook go too. Only when the outermost pass ends, so no
// pass ever loses the node it stands on.
void EndOfPasses() {
  TickModule& module = Module();
  for (const std::shared_ptr<QuorTick>& tick : module.StoppedTicks) {
    module.LiveTicks.erase(*tick->link);
    tick->link.reset();
    tick->deleted.reset();
  }
  module.StoppedTicks.clear();
  if (module.LiveTicks.empty()) {
    module.TickTimer.reset();
    if (module.hookId) {
      platform::RemoveEmitEventHook(*module.hookId);
      module.hookId.reset();
    }
  }
}

// The arguments into the record's first four integers, texts and objects;
// the record's other fields are left as they are.
void PutArguments(const QuorTickArguments& arguments, quorCallbackData& record) {
  record.int1 = arguments.callbackInt1;
  record.int2 = arguments.callbackInt2;
  record.int3 = arguments.callbackInt3;
  record.int4 = arguments.callbackInt4;
  record.string1 = arguments.callbackString1;
  record.string2 = arguments.callbackString2;
  record.string3 = arguments.callbackString3;
  record.string4 = arguments.callbackString4;
  record.object1 = arguments.callbackObject1;
  record.object2 = arguments.callbackObject2;
  record.object3 = arguments.callbackObject3;
  record.object4 = arguments.callbackObject4;
}

std::shared_ptr<QuorTick> StartNewTick(std::int32_t total, std::vector<std::int32_t> distances,
                                       std::int32_t callbackId, const QuorTickArguments& arguments) {
  auto tick = std::make_shared<QuorTick>();
  return tick->OnCreate(total, std::move(distances), callbackId, arguments);
}

}  // namespace

std::shared_ptr<QuorTick> QuorTick::OnCreate(std::int32_t total, std::vector<std::int32_t> distances,
                                             std::int32_t callbackId, const QuorTickArguments& arguments) {
  if (total == 0 || distances.empty() || link) {
    return nullptr;
  }
  auto self = std::static_pointer_cast<QuorTick>(weak_from_this().lock());
  if (!self) {
    return nullptr;
  }
  this->total = totalSaved = total;
  this->distances = std::move(distances);
  distanceIndex = 0;
  timestamp = ClockNow();
  // Started again from inside its own fire: that fire must not count the
  // new schedule down.
  if (firing_) {
    haltUpdate = 1;
  }
  this->callbackId = callbackId;
  static_cast<QuorTickArguments&>(*this) = arguments;

  TickModule& module = Module();
  if (!module.TickTimer) {
    // Kept attached while no timer could be made, so it is attached once.
    if (!module.hookId) {
      module.hookId = platform::AddEmitEventHook(0, &QuorTick::EventHook);
    }
    module.TickTimer = platform::CurrentTimerService().CreateTimer(kTickTimerHertz);
  }
  module.LiveTicks.push_back(self);
  link = std::prev(module.LiveTicks.end());
  return self;
}

std::optional<platform::GuiEvent> QuorTick::EventHook(const platform::GuiEvent& event) {
  TickModule& module = Module();
  if (!module.TickTimer || event.source != module.TickTimer.get() || event.id != platform::EventId::TimerTick) {
    return event;
  }
  const std::int64_t now = ClockNow();
  ++module.TickPassDepth;
  // Nodes stay in the list while any pass runs, so stepping on after an
  // update is always valid; ticks started meanwhile are reached in this pass.
  for (auto node = module.LiveTicks.begin(); node != module.LiveTicks.end(); ++node) {
    const std::shared_ptr<QuorTick> tick = *node;
    if (!tick->deleted) {
      tick->OnUpdate(now);
    }
  }
  if (--module.TickPassDepth == 0) {
    EndOfPasses();
  }
  return event;
}

std::int32_t QuorTick::CurrentDistance() const {
  const auto last = static_cast<std::int32_t>(distances.size()) - 1;
  return distances[static_cast<std::size_t>(distanceIndex < last ? distanceIndex : last)];
}

std::int32_t QuorTick::OnUpdate(std::int64_t now) {
  // A difference of 64-bit times: no wrap, and a clock read before the
  // schedule began (now below timestamp) is simply not due yet.
  if (firing_ || distances.empty() || now - timestamp <= CurrentDistance()) {
    return 0;
  }
  haltUpdate = 0;
  quorCallbackData* data = GetCallbackData();
  PutArguments(*this, *data);
  firing_ = true;
  FireCallback(callbackId, data);
  firing_ = false;
  if (haltUpdate == 1) {
    return 0;
  }
  if (distanceIndex < static_cast<std::int32_t>(distances.size()) - 1) {
    ++distanceIndex;
  }
  timestamp = now;
  if (total > 0 && --total == 0) {
    Stop();
  }
  return 0;
}

std::int32_t QuorTick::Stop() {
  if (!link) {
    return 0;
  }
  TickModule& module = Module();
  if (module.TickPassDepth > 0) {
    if (!deleted) {
      module.StoppedTicks.push_back(**link);
      deleted = std::prev(module.StoppedTicks.end());
      haltUpdate = 1;
    }
    return 0;
  }
  // The list's reference may be the last one: keep this tick alive until
  // the function is done with it.
  const std::shared_ptr<QuorTick> self = **link;
  module.LiveTicks.erase(*link);
  link.reset();
  return 0;
}

void QuorTick::Restart() {
  total = totalSaved;
  distanceIndex = 0;
  timestamp = ClockNow();
  haltUpdate = 1;
  if (deleted) {
    Module().StoppedTicks.erase(*deleted);
    deleted.reset();
  }
}

std::int32_t QuorTick::reset() {
  if (link) {
    Restart();
  }
  return 0;
}

std::int32_t QuorTick::SetDelayedFrequency(std::int32_t delay, std::int32_t hz) {
  if (link && hz > 0) {
    total = totalSaved = -1;
    distances = {delay, 1000 / hz};
    Restart();
  }
  return 0;
}

std::int32_t QuorTick::SetSingle(std::int32_t ms) {
  if (link) {
    total = totalSaved = 1;
    distances = {ms};
    Restart();
  }
  return 0;
}

std::shared_ptr<QuorTick> CreateDelayedFrequencyTick(std::int32_t delay, std::int32_t hz, std::int32_t callbackId,
                                                     const QuorTickArguments& arguments) {
  if (hz <= 0) {
    return nullptr;
  }
  return StartNewTick(-1, {delay, 1000 / hz}, callbackId, arguments);
}

std::shared_ptr<QuorTick> CreateFrequencyTick(std::int32_t hz, std::int32_t callbackId,
                                              const QuorTickArguments& arguments) {
  if (hz <= 0) {
    return nullptr;
  }
  return StartNewTick(-1, {1000 / hz}, callbackId, arguments);
}

std::shared_ptr<QuorTick> CreateIntervalTick(std::int32_t ms, std::int32_t callbackId,
                                             const QuorTickArguments& arguments) {
  return StartNewTick(-1, {ms}, callbackId, arguments);
}

std::shared_ptr<QuorTick> CreateDelayTick(std::int32_t ms, std::int32_t callbackId,
                                          const QuorTickArguments& arguments) {
  return StartNewTick(1, {ms}, callbackId, arguments);
}

const QuorTickList& LiveTicks() { return Module().LiveTicks; }

const platform::EventSource* TickTimer() { return Module().TickTimer.get(); }

std::int32_t TickCallbackId() { return Module().TickCallbackId; }

void InitTickModule() {
  platform::RunOnce(Module().setUp, [] {
    InitCallableModule();
    Module().TickCallbackId = RegisterCallbackId("Tick");
  });
}

}  // namespace ornivel
