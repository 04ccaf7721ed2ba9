// The one installed system driver, and the poll that forwards to it.
#include "toolkit/helpers/SystemDriver.h"

#include <utility>

namespace ornivel {

namespace {
SystemDriver* installedDriver = nullptr;
}  // namespace

SystemDriver* InstallSystemDriver(SystemDriver* driver) {
  return std::exchange(installedDriver, driver);
}

void PollSystemDriver() {
  if (installedDriver != nullptr) {
    installedDriver->PollPendingMessages();
  }
}

}  // namespace ornivel
