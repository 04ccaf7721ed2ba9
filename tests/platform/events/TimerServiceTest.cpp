// The timer service without a GUI: the default service reads the steady
// clock and makes no timers; an installed service replaces it until taken
// back.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "platform/events/TimerService.h"

namespace ornivel::platform {
namespace {

class FixedClock : public TimerService {
 public:
  std::unique_ptr<EventSource> CreateTimer(int) override { return std::make_unique<EventSource>(); }
  std::int64_t Milliseconds() override { return 5'000'000'000; }
};

TEST(TimerService, TheDefaultServiceHasAClockButNoTimers) {
  TimerService& service = CurrentTimerService();
  EXPECT_EQ(service.CreateTimer(75), nullptr);
  const std::int64_t first = service.Milliseconds();
  EXPECT_LE(first, service.Milliseconds());
  EXPECT_LE(first, SteadyClockMilliseconds());
}

TEST(TimerService, AnInstalledServiceServesUntilTheDefaultIsPutBack) {
  FixedClock fixed;
  EXPECT_EQ(InstallTimerService(&fixed), nullptr);
  EXPECT_EQ(&CurrentTimerService(), &fixed);
  EXPECT_EQ(CurrentTimerService().Milliseconds(), 5'000'000'000);
  EXPECT_NE(CurrentTimerService().CreateTimer(75), nullptr);
  EXPECT_EQ(InstallTimerService(nullptr), &fixed);
  EXPECT_EQ(CurrentTimerService().CreateTimer(75), nullptr);
}

}  // namespace
}  // namespace ornivel::platform
