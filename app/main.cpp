// The executable: checks that a display (or Qt's offscreen platform) is
// there, then hands over to the application, which never returns. A display
// that is named but cannot be reached is reported in the same one line
// instead of Qt's abort.
#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/core/AppActions.h"

namespace {

constexpr const char* kNoDisplay =
    "ornivel: no display found; run it on a desktop, under xvfb-run, or with "
    "QT_QPA_PLATFORM=offscreen\n";

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Qt's messages until its platform is up are held back: when no platform
// can be started they would only repeat what the one line says; once it is
// up they are passed on as usual.
QtMessageHandler passOn = nullptr;
bool platformUp = false;
struct HeldMessage {
  QtMsgType type;
  std::string category;
  std::string file;
  int line;
  std::string function;
  QString text;
};
std::vector<HeldMessage> held;

void PassOn(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (passOn != nullptr) {
    passOn(type, context, text);
  }
}

void PassOnHeld() {
  for (const HeldMessage& message : std::exchange(held, {})) {
    const QMessageLogContext context(message.file.c_str(), message.line,
                                     message.function.c_str(), message.category.c_str());
    PassOn(message.type, context, message.text);
  }
}

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

void StartUpMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (platformUp) {
    PassOn(type, context, text);
    return;
  }
  if (type == QtFatalMsg && text.contains(QStringLiteral("platform plugin"))) {
    std::fputs(kNoDisplay, stderr);
    std::_Exit(1);
  }
  if (type == QtFatalMsg) {
    PassOnHeld();
    PassOn(type, context, text);
    return;
  }
  held.push_back({type, OrEmpty(context.category), OrEmpty(context.file), context.line,
                  OrEmpty(context.function), text});
}

// Runs once the application object, with its platform, exists.
void MarkPlatformUp() {
  platformUp = true;
  PassOnHeld();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(MarkPlatformUp)

int main() {
  if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    std::fputs(kNoDisplay, stderr);
    return 1;
  }
  passOn = qInstallMessageHandler(StartUpMessage);
  ornivel::app::ProgramEntry();
  return 0;
}
