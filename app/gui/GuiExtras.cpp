// GUI extras over the Qt widgets behind the gadgets.
#include "app/gui/GuiExtras.h"

#include <QWidget>

namespace ornivel::app {

void FocusGadget(platform::Gadget* gadget) {
  QWidget* widget = gadget != nullptr ? gadget->NativeWidget() : nullptr;
  if (widget == nullptr) {
    return;
  }
  // A native window takes the focus only once it is the active window.
  widget->window()->activateWindow();
  widget->setFocus(Qt::OtherFocusReason);
}

}  // namespace ornivel::app
