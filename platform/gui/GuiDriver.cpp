// The Qt application object, its end, and the message pump.
#include "platform/gui/GuiDriver.h"

#include <QApplication>
#include <QEventLoop>
#include <QFont>

#include "platform/gui/Gadget.h"

namespace ornivel::platform {

namespace {

bool pumping = false;
// The application object InitGuiDriver made; nullptr when the process made
// its own, or before.
QApplication* ownApplication = nullptr;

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
  // Qt keeps references to argc and argv for the application's life.
  static int argc = 1;
  static char name[] = "ornivel";
  static char* argv[] = {name, nullptr};
  // Lives until ShutDownGuiDriver: the program's end request is carried out
  // by the main loop, outside every handler, where the application can go.
  ownApplication = new QApplication(argc, argv);
  UseLayoutFont();
}

void ShutDownGuiDriver() {
  FreeAllGadgets();
  delete ownApplication;
  ownApplication = nullptr;
}

void ProcessPendingMessages() {
  if (pumping || QCoreApplication::instance() == nullptr) {
    return;
  }
  pumping = true;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  pumping = false;
}

}  // namespace ornivel::platform
