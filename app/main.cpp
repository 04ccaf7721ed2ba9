// The executable: checks that a display (or Qt's offscreen platform) is
// there, then hands over to the application, which never returns. A display
// that is named but cannot be reached is reported in the same one line
// instead of Qt's abort.
#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/AppActions.h"
#include "platform/state/ModuleState.h"

namespace {

constexpr const char* kNoDisplay =
    "ornivel: no display found; run it on a desktop, under xvfb-run, or with "
    "QT_QPA_PLATFORM=offscreen\n";

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

struct MainModule {
  // The message handler installed before ours.
  QtMessageHandler passOn = nullptr;
  bool platformUp = false;
};

MainModule& Module() { return ornivel::platform::ModuleState<MainModule>(); }

// Until the platform is up, its own complaints about the display ("qt.qpa"
// messages) only repeat what the one line says, and its abort is replaced by
// that line. Every other message is passed on as usual.
void StartUpMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (!Module().platformUp) {
    if (type == QtFatalMsg && text.contains(QStringLiteral("platform plugin"))) {
      std::fputs(kNoDisplay, stderr);
      std::_Exit(1);
    }
    if (context.category != nullptr && std::strncmp(context.category, "qt.qpa", 6) == 0) return;
  }
  if (Module().passOn != nullptr) Module().passOn(type, context, text);
}

// Runs once the application object, with its platform, exists.
void MarkPlatformUp() { Module().platformUp = true; }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(MarkPlatformUp)

int main() {
  if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    std::fputs(kNoDisplay, stderr);
    return 1;
  }
  Module().passOn = qInstallMessageHandler(StartUpMessage);
  ornivel::app::ProgramEntry();
  return 0;
}
