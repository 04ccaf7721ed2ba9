// GUI extras over the Qt widgets behind the gadgets: module set-up, window
// and gadget helpers, the titled notice and the negative ids.
#include "app/gui/GuiExtras.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPoint>
#include <QWidget>
#include <QWindow>

#include "platform/gui/GuiDriver.h"
#include "platform/gui/NativeHandles.h"
#include "platform/gui/SystemDialogs.h"
#include "platform/state/ModuleState.h"
#include "toolkit/system/SystemExtras.h"

namespace ornivel::app {

namespace {

// The native window the gadget's children go in.
QWidget* ClientWindow(platform::Gadget* gadget) {
  return gadget != nullptr
             ? platform::HandleWidget(platform::NativeHandle(gadget->NativeClientWidget()))
             : nullptr;
}

// The frame a text field, text area or list box draws around itself: the
// line edit's own frame, or the frame of a scroll area (list, text area).
bool HasBorder(QWidget* widget) {
  if (auto* field = qobject_cast<QLineEdit*>(widget)) {
    return field->hasFrame();
  }
  auto* area = qobject_cast<QAbstractScrollArea*>(widget);
  return area != nullptr && area->frameShape() != QFrame::NoFrame;
}

void TakeBorderOff(QWidget* widget) {
  if (auto* field = qobject_cast<QLineEdit*>(widget)) {
    field->setFrame(false);
  } else if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
    area->setFrameShape(QFrame::NoFrame);
  }
}

struct GuiExtrasModule {
  platform::OnceFlag setUp;
  // The last id NextNegativeId gave.
  std::int32_t negativeIdCounter = 0;
};

GuiExtrasModule& Module() { return platform::ModuleState<GuiExtrasModule>(); }

}  // namespace

void GuiExtrasModuleInit() {
  platform::RunOnce(Module().setUp, [] {
    platform::InitGuiDriver();
    InitSystemExModule();
  });
}

std::int32_t GadgetHandle(platform::Gadget* gadget) {
  return gadget != nullptr ? platform::NativeHandle(gadget->NativeWidget()) : 0;
}

QWidget* GadgetNativeWindow(platform::Gadget* gadget) {
  return platform::HandleWidget(GadgetHandle(gadget));
}

int FocusGadget(platform::Gadget* gadget) {
  QWidget* widget = GadgetNativeWindow(gadget);
  if (widget == nullptr) {
    return 0;
  }
  // A native window takes the focus only once it is the active window.
  widget->window()->activateWindow();
  widget->setFocus(Qt::OtherFocusReason);
  return 0;
}

platform::Gadget* GadgetParentWindow(platform::Gadget* gadget) {
  if (gadget == nullptr) {
    return nullptr;
  }
  for (platform::Gadget* up = gadget->Parent(); up != nullptr; up = up->Parent()) {
    if (up->Kind() == platform::GadgetKind::Window) {
      return up;
    }
  }
  return nullptr;
}

int SetWindowTopmost(platform::Gadget* gadget, int on) {
  QWidget* widget = GadgetNativeWindow(gadget);
  if (widget == nullptr) {
    return 0;
  }
  if (!widget->isWindow()) {
    if (on != 0) {
      widget->raise();
    }
    return 0;
  }
  // The hint goes straight to the native window: setting it through the
  // widget would make the native window anew, hidden, and showing it again
  // would activate it.
  Qt::WindowFlags flags = widget->windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, on != 0);
  widget->overrideWindowFlags(flags);
  if (QWindow* native = widget->windowHandle()) {
    native->setFlags(flags);
  }
  return 0;
}

int BringWindowToTop(platform::Gadget* gadget) {
  if (QWidget* widget = GadgetNativeWindow(gadget)) {
    widget->raise();
  }
  return 0;
}

int RefreshWindowFrame(platform::Gadget* gadget) {
  if (QWidget* widget = GadgetNativeWindow(gadget)) {
    widget->updateGeometry();
    widget->repaint();
  }
  return 0;
}

int RemoveGadgetBorder(platform::Gadget* gadget) {
  if (gadget == nullptr) {
    return 0;
  }
  const platform::GadgetKind kind = gadget->Kind();
  if (kind != platform::GadgetKind::TextField && kind != platform::GadgetKind::TextArea &&
      kind != platform::GadgetKind::ListBox) {
    return 0;
  }
  QWidget* widget = GadgetNativeWindow(gadget);
  if (widget == nullptr || !HasBorder(widget)) {
    return 0;
  }
  TakeBorderOff(widget);
  RefreshWindowFrame(gadget);
  return 0;
}

int SuspendRedraw(platform::Gadget* gadget) {
  if (QWidget* widget = GadgetNativeWindow(gadget)) {
    widget->setUpdatesEnabled(false);
  }
  return 1;
}

int ResumeRedraw(platform::Gadget* gadget) {
  if (QWidget* widget = GadgetNativeWindow(gadget)) {
    widget->setUpdatesEnabled(true);
  }
  return 1;
}

std::array<std::int32_t, 2> GadgetScreenPosition(platform::Gadget* gadget, int client) {
  QWidget* widget = client != 0 ? ClientWindow(gadget) : GadgetNativeWindow(gadget);
  if (widget == nullptr) {
    return {0, 0};
  }
  const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
  return {origin.x(), origin.y()};
}

int PointInRectFloat(float x, float y, float left, float top, float width, float height) {
  return x >= left && x < left + width && y >= top && y < top + height ? 1 : 0;
}

int PointOverGadget(std::int32_t x, std::int32_t y, platform::Gadget* gadget,
                    platform::Gadget* relativeTo) {
  if (gadget == nullptr || gadget->IsHidden()) {
    return 0;
  }
  // Summed wide: a point far off the screen must not overflow.
  std::int64_t screenX = x;
  std::int64_t screenY = y;
  if (relativeTo != nullptr) {
    const std::array<std::int32_t, 2> origin = GadgetScreenPosition(relativeTo, 0);
    screenX += origin[0];
    screenY += origin[1];
  }
  const std::array<std::int32_t, 2> position = GadgetScreenPosition(gadget, 0);
  return PointInRectFloat(static_cast<float>(screenX), static_cast<float>(screenY),
                          static_cast<float>(position[0]), static_cast<float>(position[1]),
                          static_cast<float>(gadget->Width()),
                          static_cast<float>(gadget->Height()));
}

int NotifyWithTitle(const std::string& title, const std::string& text) {
  const std::string previous = platform::AppTitle();
  platform::SetAppTitle(title);
  platform::Notify(text, false);
  platform::SetAppTitle(previous);
  return 0;
}

std::int32_t NextNegativeId() { return --Module().negativeIdCounter; }

}  // namespace ornivel::app
