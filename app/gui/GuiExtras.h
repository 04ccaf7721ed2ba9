// GUI extras: calls that reach past the toolkit's gadgets to the native
// window behind them. Holds the keyboard-focus call the application's
// dialogs use; the gadgets themselves are platform/gui.
#pragma once

#include "platform/gui/Gadget.h"

namespace ornivel::app {

// Gives the keyboard focus to the gadget's native window (a proxy answers
// for the gadget it stands for). A window is activated as well, so the
// focus lands in it. Nothing for nullptr or a gadget without a window.
// Returns 0, having no result of its own.
int FocusGadget(platform::Gadget* gadget);

}  // namespace ornivel::app
