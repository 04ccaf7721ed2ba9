// The Qt application object and the message pump behind PollSystemDriver.
#include "platform/gui/GuiDriver.h"

#include <QApplication>
#include <QFont>
#include <QEventLoop>

#include "toolkit/helpers/SystemDriver.h"

namespace ornivel::platform {

namespace {

bool pumping = false;

class QtMessagePump : public SystemDriver {
 public:
  void PollPendingMessages() override { ProcessPendingMessages(); }
};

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
  // Kept for the whole run (Qt holds it as QCoreApplication::instance()) and
  // never destroyed: the program ends through exit() from inside an event
  // handler, where tearing the application down under its own dispatch
  // would crash.
  new QApplication(argc, argv);
  UseLayoutFont();
}

void ProcessPendingMessages() {
  if (pumping || QCoreApplication::instance() == nullptr) {
    return;
  }
  pumping = true;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  pumping = false;
}

void InstallQtMessagePump() {
  static QtMessagePump pump;
  InstallSystemDriver(&pump);
}

}  // namespace ornivel::platform
