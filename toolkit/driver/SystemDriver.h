// The seam to the platform's message pump: one installed system driver that
// handles the pending window messages, and PollSystemDriver to ask it once.
// The real driver (the GUI's event loop) lives in the GUI layers; without one
// installed a poll does nothing, so the engine runs headless.
#pragma once

namespace ornivel {

// What the GUI installs: a pump that takes every pending window message off
// the thread's queue and dispatches it, without waiting for new ones.
class SystemDriver {
 public:
  virtual ~SystemDriver() = default;
  virtual void PollPendingMessages() = 0;
};

// Installs driver as the one system driver (nullptr: none) and returns the
// driver installed before, so a caller can put it back. The driver is not
// owned: it must stay alive while it is installed.
SystemDriver* InstallSystemDriver(SystemDriver* driver);

// Handles the pending window messages once through the installed driver;
// does nothing when none is installed. No guard against nesting: a driver
// that polls again from inside a handler polls again.
void PollSystemDriver();

}  // namespace ornivel
