// The one installed system driver, and the poll that forwards to it.
#include "toolkit/driver/SystemDriver.h"

#include <utility>

#include "platform/state/ModuleState.h"

namespace ornivel {

namespace {

struct SystemDriverModule {
  SystemDriver* installed = nullptr;
};

SystemDriverModule& Module() { return platform::ModuleState<SystemDriverModule>(); }

}  // namespace

SystemDriver* InstallSystemDriver(SystemDriver* driver) {
  return std::exchange(Module().installed, driver);
}

void PollSystemDriver() {
  if (SystemDriver* driver = Module().installed) {
    driver->PollPendingMessages();
  }
}

}  // namespace ornivel
