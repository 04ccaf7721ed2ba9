// Timed ticks: QuorTick fires a numbered callback (Callbacks.h) after a
// delay, at a frequency or both, with up to four integers, texts and objects
// as the record's fields. Every tick shares one platform timer of 75 events a
// second, made with the first tick and removed after the last; its events
// reach the module through the emit-hook chain, so ticks fire on the GUI
// thread while events are dispatched, never inside the code that started
// them. Times are milliseconds on the platform's 64-bit clock
// (platform/events/TimerService.h).
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/events/EventChain.h"
#include "toolkit/callbacks/QuorObject.h"

namespace ornivel {

// The arguments of a tick, as the tick keeps them: each fire puts
// callbackIntN into the record's intN, callbackStringN into stringN and
// callbackObjectN into objectN (N from 1 to 4).
struct QuorTickArguments {
  std::int32_t callbackInt1 = 0;
  std::string callbackString1;
  std::shared_ptr<QuorObject> callbackObject1;
  std::int32_t callbackInt2 = 0;
  std::string callbackString2;
  std::shared_ptr<QuorObject> callbackObject2;
  std::int32_t callbackInt3 = 0;
  std::string callbackString3;
  std::shared_ptr<QuorObject> callbackObject3;
  std::int32_t callbackInt4 = 0;
  std::string callbackString4;
  std::shared_ptr<QuorObject> callbackObject4;
};

class QuorTick;
using QuorTickList = std::list<std::shared_ptr<QuorTick>>;

// One scheduled callback. Owned by a std::shared_ptr; while it runs, the
// module's list of live ticks holds it, so it needs no other owner. It holds
// its argument objects and texts for as long as it exists.
class QuorTick : public QuorObject, public QuorTickArguments {
 public:
  // Fires left; -1 (or any value below 0) for endless.
  std::int32_t total = 0;
  // The total given when the schedule was set; reset restores it.
  std::int32_t totalSaved = 0;
  // Milliseconds to wait before each fire; the last entry repeats.
  std::vector<std::int32_t> distances;
  // The entry of distances that the next fire waits for.
  std::int32_t distanceIndex = 0;
  // The clock at the start of the schedule or at the last fire.
  std::int64_t timestamp = 0;
  // Set when the tick was stopped or restarted; a fire in progress then
  // skips its own bookkeeping.
  std::int32_t haltUpdate = 0;
  // The callback id each fire fires.
  std::int32_t callbackId = 0;
  // Its entry among the live ticks; none while the tick is not running.
  std::optional<QuorTickList::iterator> link;
  // Its entry among the ticks stopped during the current timer pass; none
  // unless it was stopped during one.
  std::optional<QuorTickList::iterator> deleted;

  // Starts the tick: total fires (-1 endless) after the waits of distances,
  // each firing callbackId with arguments; the first tick alive makes the
  // shared timer and attaches the module's hook (priority 0). Returns the
  // tick, or none, starting nothing, when total is 0, distances is empty,
  // the tick is running already or it is not owned by a std::shared_ptr.
  virtual std::shared_ptr<QuorTick> OnCreate(std::int32_t total, std::vector<std::int32_t> distances,
                                             std::int32_t callbackId, const QuorTickArguments& arguments);
  // The module's emit hook: on an event of the shared timer, one pass over
  // the live ticks with the clock read once. Returns every event unchanged,
  // so the hooks after it and the queue still receive it.
  static std::optional<platform::GuiEvent> EventHook(const platform::GuiEvent& event);
  // Fires when strictly more than the current distance has passed since
  // timestamp, then moves on in the schedule and counts down; the count
  // reaching 0 stops the tick. Nothing while this tick's own fire is in
  // progress (a handler that lets another timer pass run). 0.
  virtual std::int32_t OnUpdate(std::int64_t now);
  // Stops a running tick; during a timer pass the tick is skipped at once
  // and leaves the live ticks when the outermost pass ends. Nothing for a
  // tick that is not running. 0.
  virtual std::int32_t Stop();
  // Restarts a running tick's schedule from now, total as first given, and
  // takes back a stop made during the current pass. Nothing for a tick that
  // is not running. 0.
  virtual std::int32_t reset();
  // On a running tick: endless fires, the first after delay milliseconds,
  // then hz times a second (1000 / hz ms apart), restarted as by reset.
  // Nothing for hz of 0 or below or a tick that is not running. 0.
  virtual std::int32_t SetDelayedFrequency(std::int32_t delay, std::int32_t hz);
  // On a running tick: one fire after ms milliseconds, restarted as by
  // reset. Nothing for a tick that is not running. 0.
  virtual std::int32_t SetSingle(std::int32_t ms);

 private:
  // Restarts the schedule of a running tick (reset's work).
  void Restart();
  std::int32_t CurrentDistance() const;

  bool firing_ = false;
};

// New ticks, started as by OnCreate; none when nothing was started. The
// frequency makers give none for hz of 0 or below; 1000 / hz is truncated
// (75 gives 13 ms, 3 gives 333 ms).
// Endless: the first fire after delay ms, then every 1000 / hz ms.
std::shared_ptr<QuorTick> CreateDelayedFrequencyTick(std::int32_t delay, std::int32_t hz, std::int32_t callbackId,
                                                     const QuorTickArguments& arguments = {});
// Endless: every 1000 / hz ms.
std::shared_ptr<QuorTick> CreateFrequencyTick(std::int32_t hz, std::int32_t callbackId,
                                              const QuorTickArguments& arguments = {});
// Endless: every ms milliseconds.
std::shared_ptr<QuorTick> CreateIntervalTick(std::int32_t ms, std::int32_t callbackId,
                                             const QuorTickArguments& arguments = {});
// Once, after ms milliseconds.
std::shared_ptr<QuorTick> CreateDelayTick(std::int32_t ms, std::int32_t callbackId,
                                          const QuorTickArguments& arguments = {});

// The events per second of the shared timer.
inline constexpr int kTickTimerHertz = 75;

// The running ticks in the order started.
const QuorTickList& LiveTicks();
// The shared timer; nullptr while none lives.
const platform::EventSource* TickTimer();
// The id registered under "Tick" at set-up; nothing fires or attaches to it.
std::int32_t TickCallbackId();

// The tick module's set-up; runs once. Runs the callback module's set-up
// (InitCallableModule, which runs this one) and registers "Tick".
void InitTickModule();

}  // namespace ornivel
