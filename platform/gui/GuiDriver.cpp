// The Qt application object, its end, and the message pump.
#include "platform/gui/GuiDriver.h"

#include <QApplication>
#include <QEventLoop>
#include <QFont>

#include "platform/gui/Gadget.h"
#include "platform/state/ModuleState.h"

namespace ornivel::platform {

namespace {

struct GuiDriverModule {
  bool pumping = false;
  // The application object InitGuiDriver made; nullptr when the process
  // made its own, or before.
  QApplication* ownApplication = nullptr;
  // Qt keeps references to argc and argv for the application's life.
  int argc = 1;
  char name[8] = "ornivel";
  char* argv[2] = {name, nullptr};
};

GuiDriverModule& Module() { return ModuleState<GuiDriverModule>(); }

// The layouts place gadgets at fixed pixel sizes made for a desktop font
// about 11 pixels high and narrow; Qt's larger default would cut the
// labels short.
void UseLayoutFont() {
  QFont font = QApplication::font();
  font.setPixelSize(11);
  font.setStretch(QFont::SemiCondensed);
  QApplication::setFont(font);
}

}  // namespace

void InitGuiDriver() {
  if (QCoreApplication::instance() != nullptr) {
    UseLayoutFont();
    return;
  }
  GuiDriverModule& module = Module();
  // Lives until ShutDownGuiDriver: the program's end request is carried out
  // by the main loop, outside every handler, where the application can go.
  module.ownApplication = new QApplication(module.argc, module.argv);
  UseLayoutFont();
}

void ShutDownGuiDriver() {
  FreeAllGadgets();
  GuiDriverModule& module = Module();
  delete module.ownApplication;
  module.ownApplication = nullptr;
}

void ProcessPendingMessages() {
  GuiDriverModule& module = Module();
  if (module.pumping || QCoreApplication::instance() == nullptr) {
    return;
  }
  module.pumping = true;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  module.pumping = false;
}

}  // namespace ornivel::platform
