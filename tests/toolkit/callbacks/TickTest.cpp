// Timed ticks on a fake platform: a timer service whose clock the test sets
// and whose timer events the test pushes into the emit-hook chain. Covers
// the schedules, the shared timer's life, stops and restarts during a pass,
// nested passes, and a clock far past 2^31 milliseconds.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/events/EventChain.h"
#include "platform/events/TimerService.h"
#include "tests/toolkit/callbacks/Probe.h"
#include "toolkit/callbacks/Callbacks.h"
#include "toolkit/callbacks/Tick.h"

namespace ornivel {
namespace {

using platform::EventId;
using platform::EventSource;
using platform::GuiEvent;

// Timer service driven by the test. Milliseconds returns now. Each CreateTimer call counts in
// made, records its rate in hertz and points live at the new timer.
class FakeTimers : public platform::TimerService {
 public:
  class FakeTimer : public EventSource {
   public:
    // The constructor and destructor track the single live timer in the owner. destroyed counts
    // the timers the tick module has let go.
    explicit FakeTimer(FakeTimers& owner) : owner_(owner) { owner_.live = this; }
    ~FakeTimer() override {
      owner_.live = nullptr;
      ++owner_.destroyed;
    }

   private:
    FakeTimers& owner_;
  };

  // The tick module passes its event rate here. The first test expects 75.
  std::unique_ptr<EventSource> CreateTimer(int eventsPerSecond) override {
    ++made;
    hertz = eventsPerSecond;
    return std::make_unique<FakeTimer>(*this);
  }
  std::int64_t Milliseconds() override { return now; }

  std::int64_t now = 0;
  int made = 0;
  int destroyed = 0;
  int hertz = 0;
  FakeTimer* live = nullptr;
};

// Each test gets its own id with one probe attached. The probe appends the record's int1 to fired
// and then runs onFire, so ticks are told apart by their callbackInt1.
class Ticks : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCallableModule();
    // previous_ keeps the earlier service so TearDown can put it back.
    previous_ = platform::InstallTimerService(&timers);
    id = RegisterCallbackId("tick test");
    probe = std::make_shared<test::Probe>("fire", journal);
    probe->onCall = [this](std::int32_t, quorCallbackData* data) {
      fired.push_back(data->int1);
      if (onFire) {
        onFire(*data);
      }
      return 0;
    };
    entry = AddCallbackFunction(id, test::ProbeHandler, probe);
  }

  void TearDown() override {
    entry->Free();
    // Iterates a copy, because Stop outside a pass unlinks the tick from the live list at once.
    for (const QuorTickList copy = LiveTicks(); const auto& tick : copy) {
      tick->Stop();
    }
    // One more timer event, so the pass that finds no tick removes the timer
    // and the hook.
    if (timers.live != nullptr) {
      Pulse(0);
    }
    // After the last event found no tick, both the live list and the shared timer are empty.
    EXPECT_TRUE(LiveTicks().empty());
    EXPECT_EQ(TickTimer(), nullptr);
    platform::InstallTimerService(previous_);
    // Drains any queued events so none carry over to the next test.
    while (platform::NextQueuedEvent()) {
    }
  }

  // Moves the clock on and emits one event of the shared timer.
  void Pulse(std::int64_t advance) {
    // An advance of 0 emits an event without moving the clock, as TearDown uses it.
    timers.now += advance;
    // ASSERT inside a void helper only returns from Pulse; the calling test goes on.
    ASSERT_NE(timers.live, nullptr);
    GuiEvent event;
    event.id = EventId::TimerTick;
    event.source = timers.live;
    platform::EmitEvent(event);
  }

  // Pulses at each absolute time and notes which of them fired.
  std::vector<std::int64_t> FiresAt(const std::vector<std::int64_t>& times) {
    std::vector<std::int64_t> at;
    for (std::int64_t time : times) {
      const std::size_t before = fired.size();
      // Times are absolute; the step is the distance from the current clock. So FiresAt({250,
      // 500}) moves the clock by 250, then by 250 again.
      Pulse(time - timers.now);
      if (fired.size() > before) {
        at.push_back(time);
      }
    }
    return at;
  }

  // callbackInt1 reaches handlers as int1, which the probe stores in fired.
  QuorTickArguments Tagged(std::int32_t tag) {
    QuorTickArguments arguments;
    arguments.callbackInt1 = tag;
    return arguments;
  }

  FakeTimers timers;
  std::int32_t id = -1;
  std::shared_ptr<test::Probe> probe;
  std::shared_ptr<QuorCallbackFunctionCall> entry;
  std::vector<std::string> journal;
  std::vector<std::int32_t> fired;
  std::function<void(quorCallbackData&)> onFire;

 private:
  platform::TimerService* previous_ = nullptr;
};

// Delay of 1 ms. At clock 1 the elapsed 1 is not more than 1; at clock 2 it is, so the tick fires
// once. Its total drops to 0, and with no tick left the same pass destroys the timer.
TEST_F(Ticks, ADelayTickFiresOnceOnTheFirstEventPastItsDelayAndTakesTheTimerWithIt) {
  auto tick = CreateDelayTick(1, id, Tagged(7));
  ASSERT_NE(tick, nullptr);
  EXPECT_EQ(timers.made, 1);
  EXPECT_EQ(timers.hertz, 75);
  EXPECT_EQ(TickTimer(), timers.live);
  EXPECT_EQ(LiveTicks().size(), 1u);

  Pulse(1);
  EXPECT_TRUE(fired.empty()) << "exactly the delay is not yet more than it";
  Pulse(1);
  EXPECT_EQ(fired, std::vector<std::int32_t>{7});
  EXPECT_TRUE(LiveTicks().empty());
  EXPECT_FALSE(tick->link);
  EXPECT_EQ(tick->total, 0);
  EXPECT_EQ(TickTimer(), nullptr);
  EXPECT_EQ(timers.destroyed, 1);
}

TEST_F(Ticks, ADelayedFrequencyWaitsItsDelayThenFiresAtItsFrequencyUntilStopped) {
  auto tick = CreateDelayedFrequencyTick(500, 10, id);
  ASSERT_NE(tick, nullptr);
  // The delay of 500 comes first, then 1000 / 10 = 100 ms between fires.
  EXPECT_EQ(tick->distances, (std::vector<std::int32_t>{500, 100}));
  EXPECT_EQ(tick->total, -1);
  // 250 and 500 are not more than 500, so 501 fires. 601 is exactly 100 after 501, so 602 fires,
  // and 703 is 101 after 602. 2000 becomes the new start, so 2100 is exactly 100 after it and only
  // 2101 fires.
  EXPECT_EQ(FiresAt({250, 500, 501, 601, 602, 650, 703, 2000, 2100, 2101}),
            (std::vector<std::int64_t>{501, 602, 703, 2000, 2101}));
  // distanceIndex stays on the repeating 100 ms step, and total stays -1, with no count limit.
  EXPECT_EQ(tick->distanceIndex, 1);
  EXPECT_EQ(tick->total, -1);
  tick->Stop();
  EXPECT_FALSE(tick->link);
  // The timer stays until the next event finds no tick.
  EXPECT_NE(TickTimer(), nullptr);
  // The event at 5000 fires nothing and, finding no tick, removes the timer.
  EXPECT_TRUE(FiresAt({5000}).empty());
  EXPECT_EQ(TickTimer(), nullptr);
}

TEST_F(Ticks, TheMakersTurnFrequenciesIntoWholeMilliseconds) {
  struct Made {
    std::shared_ptr<QuorTick> tick;
    std::int32_t total;
    std::vector<std::int32_t> distances;
  };
  // Frequencies become 1000 / hz, cut to whole milliseconds: 75 gives 13 and 3 gives 333. An
  // interval is used as given. A delay tick has total 1; the others have -1.
  const std::vector<Made> made = {
      {CreateFrequencyTick(75, id), -1, {13}},
      {CreateFrequencyTick(3, id), -1, {333}},
      {CreateIntervalTick(40, id), -1, {40}},
      {CreateDelayTick(250, id), 1, {250}},
      {CreateDelayedFrequencyTick(20, 75, id), -1, {20, 13}},
  };
  for (const Made& one : made) {
    ASSERT_NE(one.tick, nullptr);
    EXPECT_EQ(one.tick->total, one.total);
    EXPECT_EQ(one.tick->totalSaved, one.total);
    EXPECT_EQ(one.tick->distances, one.distances);
    EXPECT_TRUE(one.tick->link);
  }
  EXPECT_EQ(LiveTicks().size(), made.size());
  // All five ticks share one timer.
  EXPECT_EQ(timers.made, 1) << "one timer serves every tick";
}

TEST_F(Ticks, NoFrequencyAndNoScheduleStartNothing) {
  auto unstarted = std::make_shared<QuorTick>();
  // A frequency of 0 or below, a total of 0 and an empty schedule each give null. OnCreate on a
  // tick that never started leaves it unlinked, and no timer is made.
  const std::vector<std::pair<const char*, std::shared_ptr<QuorTick>>> none = {
      {"frequency 0", CreateFrequencyTick(0, id)},
      {"frequency below 0", CreateFrequencyTick(-4, id)},
      {"delayed frequency 0", CreateDelayedFrequencyTick(100, 0, id)},
      {"delayed frequency below 0", CreateDelayedFrequencyTick(100, -1, id)},
      {"total 0", unstarted->OnCreate(0, {10}, id, {})},
      {"empty schedule", unstarted->OnCreate(1, {}, id, {})},
  };
  for (const auto& [name, tick] : none) {
    EXPECT_EQ(tick, nullptr) << name;
  }
  EXPECT_FALSE(unstarted->link);
  EXPECT_TRUE(LiveTicks().empty());
  EXPECT_EQ(timers.made, 0);
}

TEST_F(Ticks, ARunningTickIsNotStartedTwiceAndAStoppedOneStartsAnew) {
  auto tick = CreateIntervalTick(10, id);
  // OnCreate on a linked tick returns null and keeps its 10 ms distance. After Stop, the same call
  // restarts it with total 1, a 5 ms distance and new arguments.
  EXPECT_EQ(tick->OnCreate(1, {5}, id, {}), nullptr);
  EXPECT_EQ(LiveTicks().size(), 1u);
  EXPECT_EQ(tick->distances, std::vector<std::int32_t>{10});
  tick->Stop();
  EXPECT_EQ(tick->OnCreate(1, {5}, id, Tagged(3)), tick);
  // Restarted at clock 0 with 5 ms: 5 is not more than 5, so only 6 fires. Total 1 then unlinks
  // the tick.
  EXPECT_EQ(FiresAt({5, 6}), std::vector<std::int64_t>{6});
  EXPECT_EQ(fired, std::vector<std::int32_t>{3});
  EXPECT_FALSE(tick->link);
}

TEST_F(Ticks, EachFireHandsTheTicksArgumentsAndTheRecordIsResetAfter) {
  auto object = std::make_shared<QuorObject>();
  std::weak_ptr<QuorObject> watched = object;
  // The four groups of int, string and object arrive as int1..4, string1..4 and object1..4, as
  // checked in onFire. int5, int6 and object5 stay 0 and null.
  auto tick = CreateDelayTick(0, id, {1, "one", object, 2, "two", nullptr, 3, "three", nullptr, 4, "four", object});
  // From here the tick's copy is the only reference to the object.
  object.reset();
  EXPECT_FALSE(watched.expired()) << "the tick holds its argument objects";

  quorCallbackData* record = nullptr;
  onFire = [&](quorCallbackData& data) {
    record = &data;
    EXPECT_EQ((std::vector<std::int32_t>{data.int1, data.int2, data.int3, data.int4, data.int5, data.int6}),
              (std::vector<std::int32_t>{1, 2, 3, 4, 0, 0}));
    EXPECT_EQ((std::vector<std::string>{data.string1, data.string2, data.string3, data.string4}),
              (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_EQ(data.object1, watched.lock());
    EXPECT_EQ(data.object2, nullptr);
    EXPECT_EQ(data.object4, watched.lock());
    EXPECT_EQ(data.object5, nullptr);
  };
  Pulse(1);
  ASSERT_EQ(fired.size(), 1u);
  // record points at the record the fire used, and it is cleared once the pass is over.
  EXPECT_EQ(record->string1, "");
  EXPECT_EQ(record->object1, nullptr);
  // The delay tick unlinked itself after its one fire, so dropping the test's pointer frees the
  // tick together with its argument objects.
  tick.reset();
  EXPECT_TRUE(watched.expired()) << "the stopped tick was the last holder";
}

TEST_F(Ticks, AHandlerThatStopsItsOwnTickLeavesItsScheduleAsItWas) {
  auto tick = CreateIntervalTick(10, id);
  onFire = [&](quorCallbackData&) {
    // Stop during the tick's own fire only sets deleted. The unlinking waits for the end of the
    // pass.
    tick->Stop();
    EXPECT_TRUE(tick->deleted);
    EXPECT_TRUE(tick->link) << "unlinked only when the pass ends";
  };
  Pulse(11);
  EXPECT_EQ(fired.size(), 1u);
  // The fire left timestamp at its start of 0 and total at -1, as they were before the pass.
  EXPECT_EQ(tick->timestamp, 0);
  EXPECT_EQ(tick->total, -1);
  EXPECT_EQ(tick->haltUpdate, 1);
  EXPECT_FALSE(tick->link);
  EXPECT_FALSE(tick->deleted);
  EXPECT_TRUE(LiveTicks().empty());
}

TEST_F(Ticks, ATickStoppedEarlierInThePassIsSkippedAndRestartingItKeepsItRunning) {
  auto first = CreateIntervalTick(10, id, Tagged(1));
  auto second = CreateIntervalTick(10, id, Tagged(2));
  auto third = CreateIntervalTick(10, id, Tagged(3));
  onFire = [&](quorCallbackData& data) {
    if (data.int1 == 1) {
      // Stopping second twice from first's fire marks it once, so the pass skips it. reset during
      // third's fire restarts it, and at the end of the pass it stays linked.
      second->Stop();
      second->Stop();
    }
    if (data.int1 == 3) {
      second->reset();
    }
  };
  Pulse(11);
  EXPECT_EQ(fired, (std::vector<std::int32_t>{1, 3}));
  EXPECT_TRUE(second->link);
  EXPECT_FALSE(second->deleted);
  EXPECT_EQ(LiveTicks().size(), 3u);
  // reset takes the clock at that moment, 11, as the new start.
  EXPECT_EQ(second->timestamp, 11) << "restarted from the clock";

  onFire = nullptr;
  fired.clear();
  // The clock moves to 22, which is 11 past each tick's start, so all three fire.
  Pulse(11);
  EXPECT_EQ(fired, (std::vector<std::int32_t>{1, 2, 3}));
}

TEST_F(Ticks, StoppingTwiceStopsOnceAndLeavesTheOtherTicks) {
  auto kept = CreateIntervalTick(10, id, Tagged(1));
  auto outside = CreateIntervalTick(10, id, Tagged(2));
  auto during = CreateIntervalTick(10, id, Tagged(3));
  // Outside a pass, Stop unlinks at once, and the second Stop does nothing more.
  outside->Stop();
  outside->Stop();
  onFire = [&](quorCallbackData& data) {
    if (data.int1 == 1) {
      during->Stop();
      during->Stop();
    }
  };
  Pulse(11);
  // outside was gone before the pass, and during is skipped after kept's handler stops it. At the
  // end of the pass during is unlinked and its deleted flag cleared.
  EXPECT_EQ(fired, std::vector<std::int32_t>{1});
  ASSERT_EQ(LiveTicks().size(), 1u);
  EXPECT_EQ(LiveTicks().front(), kept);
  for (const auto& stopped : {outside, during}) {
    EXPECT_FALSE(stopped->link);
    EXPECT_FALSE(stopped->deleted);
  }
}

TEST_F(Ticks, RestartsReachOnlyRunningTicks) {
  auto tick = CreateDelayTick(100, id);
  // On a stopped tick, SetSingle, SetDelayedFrequency and reset leave the distances, total and
  // link as they were.
  tick->Stop();
  tick->SetSingle(5);
  tick->SetDelayedFrequency(5, 10);
  tick->reset();
  EXPECT_EQ(tick->distances, std::vector<std::int32_t>{100});
  EXPECT_EQ(tick->total, 1);
  EXPECT_FALSE(tick->link);

  auto running = CreateDelayTick(100, id);
  timers.now = 50;
  // A frequency of 0 is refused and the 100 ms schedule stays.
  running->SetDelayedFrequency(5, 0);
  EXPECT_EQ(running->distances, std::vector<std::int32_t>{100}) << "no frequency changes nothing";
  // 4 Hz gives 1000 / 4 = 250 ms after a 5 ms delay. The tick restarts from the clock at 50, with
  // no count limit.
  running->SetDelayedFrequency(5, 4);
  EXPECT_EQ(running->distances, (std::vector<std::int32_t>{5, 250}));
  EXPECT_EQ(running->total, -1);
  EXPECT_EQ(running->totalSaved, -1);
  EXPECT_EQ(running->timestamp, 50);
  // One 30 ms step from the start at 50: 80 is exactly 30 past it, so the fire comes at 81 and
  // total 1 then unlinks the tick.
  running->SetSingle(30);
  EXPECT_EQ(running->distances, std::vector<std::int32_t>{30});
  EXPECT_EQ(running->total, 1);
  EXPECT_EQ(FiresAt({80, 81}), std::vector<std::int64_t>{81});
  EXPECT_FALSE(running->link);
}

TEST_F(Ticks, ATickWithoutHandlersStillCountsDownAndStops) {
  const std::int32_t silent = RegisterCallbackId("tick without handlers");
  auto tick = std::make_shared<QuorTick>();
  // Total 2 with 5 ms steps on an id with no handlers. Each 6 ms event counts down once, to 1 and
  // then 0, and the second one unlinks the tick and takes the timer.
  ASSERT_EQ(tick->OnCreate(2, {5}, silent, {}), tick);
  Pulse(6);
  EXPECT_EQ(tick->total, 1);
  Pulse(6);
  EXPECT_EQ(tick->total, 0);
  EXPECT_FALSE(tick->link);
  EXPECT_EQ(TickTimer(), nullptr);
}

TEST_F(Ticks, OtherEventsPassTheHookUnchanged) {
  // An interval of 0 fires on the first tick-timer event after the clock has moved.
  auto tick = CreateIntervalTick(0, id);
  std::vector<GuiEvent> after;
  // The recorder shows what leaves the chain: each of the three events emitted here, unchanged.
  const int recorder = platform::AddEmitEventHook(-1, [&](const GuiEvent& event) -> std::optional<GuiEvent> {
    after.push_back(event);
    return std::nullopt;
  });
  EventSource otherTimer;
  GuiEvent action;
  action.id = EventId::GadgetAction;
  // An action from the tick timer's source and a tick from another source must not fire the tick.
  action.source = timers.live;
  action.data = 5;
  action.text = "text";
  GuiEvent foreignTick;
  foreignTick.id = EventId::TimerTick;
  foreignTick.source = &otherTimer;
  timers.now = 100;
  platform::EmitEvent(action);
  platform::EmitEvent(foreignTick);
  EXPECT_TRUE(fired.empty());
  Pulse(0);
  EXPECT_EQ(fired.size(), 1u);
  platform::RemoveEmitEventHook(recorder);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0].id, EventId::GadgetAction);
  EXPECT_EQ(after[0].data, 5);
  EXPECT_EQ(after[0].text, "text");
  EXPECT_EQ(after[1].source, &otherTimer);
  EXPECT_EQ(after[2].id, EventId::TimerTick) << "the timer's own events go on too";
}

TEST_F(Ticks, AClockPastTwoToTheThirtyOneNeitherStopsNorFloods) {
  // The starts 25 below 2^31 and 2^32 cross those bounds within the 70 ms of steps, and 2^40 lies
  // far past both.
  for (const std::int64_t start : {std::int64_t{0}, (std::int64_t{1} << 31) - 25, (std::int64_t{1} << 32) - 25,
                                   std::int64_t{1} << 40}) {
    SCOPED_TRACE(start);
    timers.now = start;
    fired.clear();
    auto tick = CreateIntervalTick(20, id);
    std::vector<std::int64_t> times;
    for (std::int64_t step = 1; step <= 10; ++step) {
      times.push_back(start + step * 7);
    }
    // Steps of 7 against an interval of 20. The tick fires at +21, +42 and +63, each 21 after the
    // last; the events in between are at most 20 after a fire.
    EXPECT_EQ(FiresAt(times), (std::vector<std::int64_t>{start + 21, start + 42, start + 63}));
    tick->Stop();
  }
}

TEST_F(Ticks, ANestedPassFreesNothingTheOuterPassWalks) {
  // The first tick's handler lets the event loop run (as a message poll or
  // a modal dialog does), and the timer ticks twice meanwhile.
  auto pumping = CreateIntervalTick(10, id, Tagged(1));
  auto once = CreateDelayTick(10, id, Tagged(2));
  auto later = CreateIntervalTick(10, id, Tagged(3));
  bool pumped = false;
  onFire = [&](quorCallbackData& data) {
    if (data.int1 != 1 || pumped) {
      return;
    }
    pumped = true;
    // pumping stops itself before pumping, so the nested passes skip it. later is stopped between
    // the two nested passes.
    pumping->Stop();
    Pulse(20);
    later->Stop();
    Pulse(20);
    EXPECT_NE(TickTimer(), nullptr) << "the outer pass still walks";
    EXPECT_EQ(LiveTicks().size(), 3u);
    // The nested fires used other records, so this one still holds tag 1.
    EXPECT_EQ(data.int1, 1) << "the outer fire keeps its own record";
  };
  Pulse(11);
  // Outer pass: 1 fires and pumps; the first nested pass fires 2 (its one
  // fire) and 3; the second finds 3 stopped; back in the outer pass 2 and
  // 3 are stopped.
  EXPECT_EQ(fired, (std::vector<std::int32_t>{1, 2, 3}));
  // Once the outer pass ends, all three ticks are unlinked and, with no tick left, the timer is
  // gone.
  EXPECT_TRUE(LiveTicks().empty());
  EXPECT_EQ(TickTimer(), nullptr);
  for (const auto& tick : {pumping, once, later}) {
    EXPECT_FALSE(tick->link);
    EXPECT_FALSE(tick->deleted);
  }
}

TEST_F(Ticks, ATickIsNotFiredAgainByAPassThatRunsInsideItsOwnFire) {
  auto tick = CreateIntervalTick(10, id, Tagged(1));
  int depth = 0;
  onFire = [&](quorCallbackData&) {
    // The handler pulses at depths 1 and 2. Those nested passes reach the same tick while its fire
    // is running, and they do not fire it.
    if (++depth < 3) {
      Pulse(20);
    }
    --depth;
  };
  Pulse(11);
  EXPECT_EQ(fired.size(), 1u);
  // The start stays at 11, the outer fire's time, not the 31 or 51 of the nested events.
  EXPECT_EQ(tick->timestamp, 11) << "the outer fire's own time";
  // The clock reaches 62, which is 51 past 11, so the tick fires a second time.
  Pulse(11);
  EXPECT_EQ(fired.size(), 2u);
}

TEST_F(Ticks, WithoutPlatformTimersTicksWaitAndTheHookIsAttachedOnce) {
  // With no service installed, a tick is still returned but no timer is made. After the service is
  // back, the next tick makes the timer, and a single fire of tag 4 shows the event reaches the
  // tick hook once.
  platform::InstallTimerService(nullptr);
  auto waiting = CreateIntervalTick(10, id);
  ASSERT_NE(waiting, nullptr);
  EXPECT_EQ(TickTimer(), nullptr);
  waiting->Stop();
  platform::InstallTimerService(&timers);
  auto ticking = CreateIntervalTick(10, id, Tagged(4));
  ASSERT_NE(TickTimer(), nullptr);
  Pulse(11);
  EXPECT_EQ(fired, std::vector<std::int32_t>{4});
}

}  // namespace
}  // namespace ornivel
