// GUI events: the event record and the chain of emit hooks
// (platform/events/EventChain.h, free of Qt), and the waits that run the Qt
// event loop until events have passed that chain. The gadgets that emit
// events live in Gadget.h and its neighbours; timers in Timer.h.
#pragma once

#include <optional>

#include "platform/events/EventChain.h"

namespace ornivel::platform {

// Runs the Qt event loop until at least one event has been emitted (or one
// is queued already), then returns the oldest queued event, or nothing when
// the hooks consumed every event emitted. Without the application object
// (InitGuiDriver) it returns at once.
std::optional<GuiEvent> WaitEvent();

// Handles the pending window messages once without waiting, then returns the
// oldest queued event, or nothing.
std::optional<GuiEvent> PollEvent();

}  // namespace ornivel::platform
