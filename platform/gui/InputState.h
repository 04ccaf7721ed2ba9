// The state of the keyboard and the mouse as this program sees it: which
// keys and mouse buttons are held down, by their Windows virtual-key codes,
// and where the pointer is on the screen. Qt offers no desktop-wide key
// state, so an application-wide event filter follows the key and button
// events that reach this program's windows: a key pressed or released while
// another program has the keyboard is not seen, and every key counts as up
// again when the application stops being the active one.
#pragma once

#include <array>
#include <optional>

namespace ornivel::platform {

// Starts following the key and mouse-button events once (later calls do
// nothing). Needs the Qt application (InitGuiDriver); called at start-up.
void TrackInputState();

// True while the key or mouse button with that Windows virtual-key code is
// held down in this program: mouse buttons 1 (left), 2 (right), 4 (middle),
// 5 and 6 (the extra buttons); letters and digits by their ASCII codes of
// the upper-case letter or digit, numeric-pad keys 96 to 111, function keys
// 112 to 135, Shift 16, Ctrl 17, Alt 18 and, where the windowing system
// tells them apart, the left and right ones 160 to 165; the punctuation keys
// by their US-layout codes (186 to 192, 219 to 222). False for every key
// before TrackInputState.
bool VirtualKeyDown(int virtualKey);

// The pointer's position in screen coordinates; nothing without the Qt
// application.
std::optional<std::array<int, 2>> PointerScreenPosition();

}  // namespace ornivel::platform
