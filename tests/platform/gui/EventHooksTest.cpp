// The chain of emit hooks (priorities, consumption, changes during a pass),
// the queue at its end, the waits, timers with their service and the
// message pump.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <cstdint>
#include <memory>

#include <string>
#include <vector>

#include "platform/gui/Events.h"
#include "platform/gui/GuiDriver.h"
#include "platform/gui/Timer.h"
#include "tests/support/gui/GuiTestMain.h"

namespace ornivel::platform {
namespace {

// Emitted events are queued globally, so SetUp and TearDown drain the queue, and TearDown removes
// the hooks the test added, keeping one test's events and hooks from the next.
class EventHooks : public test::GuiTest {
 protected:
  void SetUp() override {
    while (NextQueuedEvent()) {
    }
  }
  void TearDown() override {
    for (int id : hookIds) {
      RemoveEmitEventHook(id);
    }
    while (NextQueuedEvent()) {
    }
    test::GuiTest::TearDown();
  }

  // A hook that notes its name and passes the event on, or consumes it.
  int Add(int priority, const std::string& name, bool consume = false) {
    // Returning nothing consumes the event; returning it passes it to the next hook.
    const int id = AddEmitEventHook(priority, [this, name, consume](const GuiEvent& event) {
      calls.push_back(name);
      return consume ? std::nullopt : std::optional<GuiEvent>(event);
    });
    hookIds.push_back(id);
    return id;
  }

  // A GadgetAction event carrying data, its other fields left at their defaults.
  static GuiEvent Action(int data) {
    GuiEvent event;
    event.id = EventId::GadgetAction;
    event.data = data;
    return event;
  }

  std::vector<std::string> calls;
  std::vector<int> hookIds;
};

TEST_F(EventHooks, HigherPrioritiesRunFirstAndEqualOnesInTheOrderAdded) {
  Add(0, "app");
  Add(1, "menu");
  Add(0, "tick");
  Add(-5, "late");
  Add(1, "menu2");
  EmitEvent(Action(1));
  // Priorities run from highest to lowest, and hooks of equal priority in the order they were
  // added.
  EXPECT_EQ(calls, (std::vector<std::string>{"menu", "menu2", "app", "tick", "late"}));
  // Nobody consumed it: the queue's own hook, last of all, kept it.
  std::optional<GuiEvent> queued = NextQueuedEvent();
  ASSERT_TRUE(queued);
  EXPECT_EQ(queued->data, 1);
  // One emitted event is queued once.
  EXPECT_FALSE(NextQueuedEvent());
}

TEST_F(EventHooks, AConsumedEventGoesNoFurther) {
  Add(1, "first");
  Add(0, "consumer", true);
  Add(-1, "after");
  EmitEvent(Action(2));
  // The hook after the consumer never runs, and nothing reaches the queue.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "consumer"}));
  EXPECT_FALSE(NextQueuedEvent());
}

TEST_F(EventHooks, AHookMayAlterTheEventForTheHooksAfterIt) {
  // Runs before the queue's hook, so the queue keeps the changed copy: 4 * 10 = 40.
  hookIds.push_back(AddEmitEventHook(5, [](const GuiEvent& event) {
    GuiEvent changed = event;
    changed.data = event.data * 10;
    return std::optional<GuiEvent>(changed);
  }));
  EmitEvent(Action(4));
  std::optional<GuiEvent> queued = NextQueuedEvent();
  ASSERT_TRUE(queued);
  EXPECT_EQ(queued->data, 40);
}

// The remover at priority 2 runs first and removes the victim at 0 in the same pass, so the victim
// is skipped.
TEST_F(EventHooks, HooksRemovedDuringAPassAreSkippedAndNewOnesWaitForTheNextEvent) {
  int victim = 0;
  hookIds.push_back(AddEmitEventHook(2, [&](const GuiEvent& event) {
    calls.push_back("remover");
    RemoveEmitEventHook(victim);
    if (calls.size() == 1) {
      // Added only on the first call; a hook added during a pass runs first on the next event,
      // after the remover.
      Add(1, "added");
    }
    return std::optional<GuiEvent>(event);
  }));
  victim = Add(0, "victim");
  EmitEvent(Action(1));
  EXPECT_EQ(calls, (std::vector<std::string>{"remover"}));
  calls.clear();
  // The remover removes the already removed victim again, which has no visible effect here.
  EmitEvent(Action(2));
  EXPECT_EQ(calls, (std::vector<std::string>{"remover", "added"}));
}

TEST_F(EventHooks, AHookMayRemoveItselfWhileItRuns) {
  int self = 0;
  int runs = 0;
  // self is set when AddEmitEventHook returns, before any emit, so the hook reads its own id
  // through the reference.
  self = AddEmitEventHook(0, [&](const GuiEvent& event) {
    ++runs;
    RemoveEmitEventHook(self);
    return std::optional<GuiEvent>(event);
  });
  EmitEvent(Action(1));
  EmitEvent(Action(2));
  EXPECT_EQ(runs, 1);
}

TEST_F(EventHooks, TheQueuesOwnHookCannotBeRemoved) {
  // Ids 0 to 63 are removed, yet the event below is still queued.
  for (int id = 0; id < 64; ++id) {
    RemoveEmitEventHook(id);
  }
  EmitEvent(Action(7));
  std::optional<GuiEvent> queued = NextQueuedEvent();
  ASSERT_TRUE(queued);
  EXPECT_EQ(queued->data, 7);
}

TEST_F(EventHooks, WaitingReturnsTheQueuedEventOrNothingWhenAHookConsumedIt) {
  // Posted so the emit happens while WaitEvent runs the event loop.
  QTimer::singleShot(0, [] { EmitEvent(Action(3)); });
  std::optional<GuiEvent> event = WaitEvent();
  ASSERT_TRUE(event);
  EXPECT_EQ(event->data, 3);

  Add(0, "app", true);
  QTimer::singleShot(0, [] { EmitEvent(Action(4)); });
  // When a hook consumes the event, WaitEvent returns nothing instead of waiting on.
  EXPECT_FALSE(WaitEvent());
  EXPECT_EQ(calls, std::vector<std::string>{"app"});
}

TEST_F(EventHooks, TimersTickThroughTheHooksWhileTheLoopRuns) {
  Timer timer(100);
  std::optional<GuiEvent> first = WaitEvent();
  ASSERT_TRUE(first);
  EXPECT_EQ(static_cast<int>(first->id), 0x801);
  EXPECT_EQ(first->source, &timer);
  // Tick data counts from 1.
  EXPECT_EQ(first->data, 1);
  std::optional<GuiEvent> second = WaitEvent();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->data, 2);
  EXPECT_EQ(timer.Ticks(), 2);
}

TEST_F(EventHooks, TheQtTimerServiceMakesTimersThatMayEndInTheirOwnTick) {
  InstallQtTimerService();
  std::unique_ptr<EventSource> timer = CurrentTimerService().CreateTimer(100);
  ASSERT_NE(timer, nullptr);
  const EventSource* source = timer.get();
  int seen = 0;
  // Removed from inside its own tick, as the tick module removes its timer.
  const int hook = AddEmitEventHook(1, [&](const GuiEvent& event) -> std::optional<GuiEvent> {
    if (event.source == source) {
      ++seen;
      timer.reset();
    }
    return event;
  });
  hookIds.push_back(hook);
  const std::int64_t start = CurrentTimerService().Milliseconds();
  std::optional<GuiEvent> tick = WaitEvent();
  ASSERT_TRUE(tick);
  EXPECT_EQ(tick->id, EventId::TimerTick);
  EXPECT_EQ(tick->source, source);
  EXPECT_GE(CurrentTimerService().Milliseconds(), start);
  // No further tick from the timer that went.
  QTest::qWait(50);
  EXPECT_EQ(seen, 1);
  InstallTimerService(nullptr);
}

TEST_F(EventHooks, ThePumpHandlesPendingMessagesOnceAndNeverNests) {
  int outer = 0;
  int nested = 0;
  // The callback posts another and calls the pump while the pump runs; the nested call must return
  // without handling it.
  QTimer::singleShot(0, [&] {
    ++outer;
    // Posted from inside the pump: a nested pump must not run it.
    QTimer::singleShot(0, [&] { ++nested; });
    ProcessPendingMessages();
  });
  ProcessPendingMessages();
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(nested, 0);
  // A later pump, not nested, handles the posted callback.
  ProcessPendingMessages();
  EXPECT_EQ(nested, 1);
}

TEST_F(EventHooks, SettingUpTheDriverKeepsAnApplicationThatExists) {
  QCoreApplication* existing = QCoreApplication::instance();
  ASSERT_NE(existing, nullptr);
  // With an application already made, setting up the driver keeps it rather than making another.
  InitGuiDriver();
  EXPECT_EQ(QCoreApplication::instance(), existing);
}

}  // namespace
}  // namespace ornivel::platform
