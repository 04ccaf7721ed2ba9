// The GUI driver: the one Qt application object of the process, its end,
// and the message pump that handles pending window messages without
// waiting. Gadgets, events and dialogs all need the driver set up first.
// Who calls the pump (the application, behind its own polling seam) is
// decided above this layer.
#pragma once

namespace ornivel::platform {

// Creates the Qt application object once when none exists yet (a later
// call, or a process that made its own QApplication, keeps the application
// there) and gives it the layout font. Runs before any gadget, timer or Qt
// dialog is made.
void InitGuiDriver();

// The end of what InitGuiDriver began: frees every gadget still alive with
// its widgets, then destroys the application object if InitGuiDriver made
// it (one the process made itself is left to its maker). Called once at the
// end of the program, outside every Qt event handler (the application
// cannot go under its own dispatch); nothing of the GUI may be used after.
void ShutDownGuiDriver();

// Handles every pending window message once, without waiting for new ones;
// the emit hooks may run from here. A call made while a pump is already
// running (from inside a handler) returns at once.
void ProcessPendingMessages();

}  // namespace ornivel::platform
