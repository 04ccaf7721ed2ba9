#include "toolkit/driver/SystemDriver.h"

#include <gtest/gtest.h>

#include "tests/toolkit/driver/CountingDriver.h"

namespace ornivel {
namespace {

TEST(SystemDriverTest, PollReachesTheInstalledDriverOncePerCall) {
  test::CountingDriver driver;
  PollSystemDriver();
  PollSystemDriver();
  PollSystemDriver();
  EXPECT_EQ(driver.polls, 3);
}

// Uninstalling leaves no driver: the last poll reaches neither.
TEST(SystemDriverTest, InstallReturnsThePreviousDriver) {
  test::CountingDriver first;
  test::CountingDriver second;
  EXPECT_EQ(InstallSystemDriver(&first), &second);
  PollSystemDriver();
  EXPECT_EQ(InstallSystemDriver(nullptr), &first);
  PollSystemDriver();
  EXPECT_EQ(first.polls, 1);
  EXPECT_EQ(second.polls, 0);
}

// A driver whose handler polls again (as an event hook inside a make may):
// the inner poll is not swallowed.
TEST(SystemDriverTest, NestedPollIsForwarded) {
  class ReentrantDriver : public SystemDriver {
   public:
    void PollPendingMessages() override {
      if (++polls == 1) PollSystemDriver();
    }
    int polls = 0;
  } driver;
  test::ScopedSystemDriver installed(&driver);
  PollSystemDriver();
  EXPECT_EQ(driver.polls, 2);
}

}  // namespace
}  // namespace ornivel
