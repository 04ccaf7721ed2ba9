// The Qt application object and the message pump behind PollSystemDriver.
#include "platform/gui/GuiDriver.h"

#include <QApplication>
#include <QEventLoop>

#include <memory>

#include "toolkit/helpers/SystemDriver.h"

namespace ornivel::platform {

namespace {

bool pumping = false;

class QtMessagePump : public SystemDriver {
 public:
  void PollPendingMessages() override { ProcessPendingMessages(); }
};

}  // namespace

void InitGuiDriver() {
  if (QCoreApplication::instance() != nullptr) {
    return;
  }
  // Qt keeps references to argc and argv for the application's life.
  static int argc = 1;
  static char name[] = "ornivel";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QApplication> application;
  application = std::make_unique<QApplication>(argc, argv);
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
