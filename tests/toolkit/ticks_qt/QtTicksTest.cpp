// Ticks on the GUI layer's own timer service: a one-shot and an interval
// tick fire from Qt's event loop through the emit hooks, and the shared
// timer goes once the last tick has stopped. Every wait is bounded.
#include <gtest/gtest.h>

#include <QTest>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/GuiDriver.h"
#include "platform/gui/Timer.h"
#include "tests/support/gui/GuiTestMain.h"
#include "tests/toolkit/callbacks/Probe.h"
#include "toolkit/callbacks/Callbacks.h"
#include "toolkit/callbacks/Tick.h"

namespace ornivel {
namespace {

constexpr int kPatienceMs = 5000;

TEST(QtTicks, TicksFireFromTheEventLoopAndTheTimerGoesAfterTheLast) {
  platform::InitGuiDriver();
  platform::InstallQtTimerService();
  InitCallableModule();
  const std::int32_t id = RegisterCallbackId("qt tick test");
  std::vector<std::string> journal;
  auto probe = std::make_shared<test::Probe>("probe", journal);
  std::shared_ptr<QuorTick> interval;
  // The interval tick's timestamp as each of its fires begins: the time of
  // its previous fire.
  std::vector<std::int64_t> previousFires;
  probe->onCall = [&](std::int32_t, quorCallbackData* data) {
    if (data->string1 == "interval") {
      previousFires.push_back(interval->timestamp);
    }
    return 0;
  };
  auto entry = AddCallbackFunction(id, test::ProbeHandler, probe);

  QuorTickArguments once;
  once.callbackString1 = "once";
  auto delay = CreateDelayTick(1, id, once);
  QuorTickArguments every;
  every.callbackString1 = "interval";
  interval = CreateIntervalTick(20, id, every);
  ASSERT_NE(delay, nullptr);
  ASSERT_NE(interval, nullptr);
  ASSERT_NE(TickTimer(), nullptr);
  EXPECT_TRUE(journal.empty()) << "ticks never fire inside the code that starts them";

  EXPECT_TRUE(QTest::qWaitFor([&] { return previousFires.size() >= 4; }, kPatienceMs));
  EXPECT_EQ(delay->total, 0);
  EXPECT_FALSE(delay->link);
  for (std::size_t fire = 2; fire < previousFires.size(); ++fire) {
    EXPECT_GT(previousFires[fire] - previousFires[fire - 1], 20) << "fire " << fire;
  }

  interval->Stop();
  EXPECT_TRUE(QTest::qWaitFor([] { return TickTimer() == nullptr; }, kPatienceMs));
  EXPECT_TRUE(LiveTicks().empty());
  const std::size_t fires = journal.size();
  QTest::qWait(60);
  EXPECT_EQ(journal.size(), fires);
  entry->Free();
  platform::InstallTimerService(nullptr);
}

}  // namespace
}  // namespace ornivel
