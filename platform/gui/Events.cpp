// The waits on the event chain, over the Qt event loop.
#include "platform/gui/Events.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "platform/gui/GuiDriver.h"

namespace ornivel::platform {

std::optional<GuiEvent> WaitEvent() {
  const long before = EmittedEventCount();
  // Without the application object there is no loop to wait in.
  while (QCoreApplication::instance() != nullptr && !HasQueuedEvent() &&
         EmittedEventCount() == before) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return NextQueuedEvent();
}

std::optional<GuiEvent> PollEvent() {
  ProcessPendingMessages();
  return NextQueuedEvent();
}

}  // namespace ornivel::platform
