// Native handles: 32-bit ids that stand for the Qt widgets behind gadgets,
// for the GUI helpers that address native windows by number. 0 is no
// window. A widget keeps its id for its life; the ids of a gadget's widgets
// are withdrawn when the gadget is freed (its widgets only vanish later), so
// a freed gadget's id gives no widget from then on, and an id is never
// handed out twice while its widget lives.
#pragma once

#include <cstdint>

class QWidget;

namespace ornivel::platform {

// The id of widget, given out on the first call and the same on every later
// one; 0 for nullptr.
std::int32_t NativeHandle(QWidget* widget);

// The widget an id stands for; nullptr for 0, for an id never given out,
// and for the id of a widget that is gone or whose gadget was freed.
QWidget* HandleWidget(std::int32_t handle);

// Withdraws the ids of widget and of every widget inside it (in its own
// window). The gadget base calls it as a gadget goes.
void ReleaseNativeHandles(QWidget* widget);

}  // namespace ornivel::platform
