// Test doubles of the system-driver seam (toolkit/driver/SystemDriver.h):
// an installer that holds a driver in place for one scope, and a driver that
// counts the polls reaching it while it lives.
#pragma once

#include "toolkit/driver/SystemDriver.h"

namespace ornivel::test {

// Installs driver while it lives, then puts back the driver installed before.
class ScopedSystemDriver {
 public:
  explicit ScopedSystemDriver(SystemDriver* driver) : previous_(InstallSystemDriver(driver)) {}
  ~ScopedSystemDriver() { InstallSystemDriver(previous_); }
  ScopedSystemDriver(const ScopedSystemDriver&) = delete;
  ScopedSystemDriver& operator=(const ScopedSystemDriver&) = delete;

 private:
  SystemDriver* previous_;
};

// Installed while it lives; counts the polls that reach it.
class CountingDriver : public SystemDriver {
 public:
  void PollPendingMessages() override { ++polls; }
  int polls = 0;

 private:
  ScopedSystemDriver installed_{this};
};

}  // namespace ornivel::test
