// The one installed system driver, and the poll that forwards to it.
#include "toolkit/helpers/SystemDriver.h"

namespace ornivel {

namespace {
SystemDriver* installedDriver = nullptr;
}  // namespace

SystemDriver* InstallSystemDriver(SystemDriver* driver) {
  SystemDriver* previous = installedDriver;
  installedDriver = driver;
  return previous;
}

void PollSystemDriver() {
  if (installedDriver != nullptr) {
    installedDriver->PollPendingMessages();
  }
}

}  // namespace ornivel
