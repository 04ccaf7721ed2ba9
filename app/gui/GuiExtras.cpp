// GUI extras over the Qt widgets behind the gadgets.
#include "app/gui/GuiExtras.h"

#include <QWidget>

namespace ornivel::app {

int FocusGadget(platform::Gadget* gadget) {
  QWidget* widget = gadget != nullptr ? gadget->NativeWidget() : nullptr;
  if (widget == nullptr) {
    return 0;
  }
  // A native window takes the focus only once it is the active window.
  widget->window()->activateWindow();
  widget->setFocus(Qt::OtherFocusReason);
  return 0;
}

}  // namespace ornivel::app
