#include "toolkit/helpers/SystemDriver.h"

#include <gtest/gtest.h>

namespace ornivel {
namespace {

class CountingDriver : public SystemDriver {
 public:
  void PollPendingMessages() override { ++polls; }
  int polls = 0;
};

// Installs a driver for one test and puts back whatever was there before.
class ScopedDriver {
 public:
  explicit ScopedDriver(SystemDriver* driver) : previous_(InstallSystemDriver(driver)) {}
  ~ScopedDriver() { InstallSystemDriver(previous_); }

 private:
  SystemDriver* previous_;
};

TEST(SystemDriverTest, PollReachesTheInstalledDriverOncePerCall) {
  CountingDriver driver;
  ScopedDriver installed(&driver);
  PollSystemDriver();
  PollSystemDriver();
  PollSystemDriver();
  EXPECT_EQ(driver.polls, 3);
}

// Uninstalling leaves no driver: the last poll reaches neither.
TEST(SystemDriverTest, InstallReturnsThePreviousDriver) {
  CountingDriver first;
  CountingDriver second;
  ScopedDriver outer(&first);
  EXPECT_EQ(InstallSystemDriver(&second), &first);
  PollSystemDriver();
  EXPECT_EQ(InstallSystemDriver(nullptr), &second);
  PollSystemDriver();
  EXPECT_EQ(first.polls, 0);
  EXPECT_EQ(second.polls, 1);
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
  ScopedDriver installed(&driver);
  PollSystemDriver();
  EXPECT_EQ(driver.polls, 2);
}

}  // namespace
}  // namespace ornivel
