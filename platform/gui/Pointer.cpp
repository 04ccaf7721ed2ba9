// The pointer state of the toolkit and its table of cursors.
#include "platform/gui/Pointer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <map>

#include "platform/gui/HandleIds.h"
#include "platform/state/ModuleState.h"

namespace ornivel::platform {

namespace {

// shape is the standard shape last carried out, or -1 while a handle's cursor shows. current is
// the handle showing, or 0.
struct PointerState {
  std::map<std::int32_t, QCursor> cursors;
  std::int32_t lastHandle = 0;
  int shape = kDefaultPointer;
  std::int32_t current = 0;
  // Whether this module holds one level of Qt's override cursor.
  bool overriding = false;
};

PointerState& State() { return ModuleState<PointerState>(); }

// Qt stacks override cursors. The first call pushes one level; later calls replace that level, so
// a single restore removes it.
void ShowOverride(const QCursor& cursor) {
  PointerState& state = State();
  if (state.overriding) {
    QGuiApplication::changeOverrideCursor(cursor);
  } else {
    QGuiApplication::setOverrideCursor(cursor);
    state.overriding = true;
  }
}

// Pops this module's level, if it holds one, and marks no handle as showing.
void ShowDefault() {
  PointerState& state = State();
  if (state.overriding) {
    QGuiApplication::restoreOverrideCursor();
    state.overriding = false;
  }
  state.current = 0;
}

}  // namespace

std::int32_t CreateCursorHandle(const QImage& picture, int hotX, int hotY) {
  if (picture.isNull()) {
    return 0;
  }
  PointerState& state = State();
  const std::int32_t handle = NextFreeHandle(state.cursors, state.lastHandle);
  state.cursors.emplace(handle, QCursor(QPixmap::fromImage(picture), hotX, hotY));
  return handle;
}

void DestroyCursorHandle(std::int32_t handle) {
  PointerState& state = State();
  // An unknown handle erases nothing and returns early, leaving the pointer as it is.
  if (state.cursors.erase(handle) == 0) {
    return;
  }
  // Destroying the showing cursor falls back to the default arrow and records it as the shape
  // carried out.
  if (state.current == handle) {
    state.shape = kDefaultPointer;
    ShowDefault();
  }
}

void SetPointer(int shape) {
  PointerState& state = State();
  // A repeat of the last shape is skipped. This is why ShowCursorHandle resets shape.
  if (shape == state.shape) {
    return;
  }
  state.shape = shape;
  ShowDefault();
}

void ShowCursorHandle(std::int32_t handle) {
  PointerState& state = State();
  auto found = state.cursors.find(handle);
  if (found == state.cursors.end()) {
    return;
  }
  // With -1 recorded, a following SetPointer(kDefaultPointer) counts as a change and removes the
  // override.
  state.shape = -1;
  ShowOverride(found->second);
  state.current = handle;
}

std::int32_t CurrentCursorHandle() { return State().current; }

}  // namespace ornivel::platform
