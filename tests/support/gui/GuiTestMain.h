// What every GUI test program shares: a main that puts Qt on its offscreen
// platform (no display needed) before the application object exists, a
// recorder of the events that pass the emit hooks, and a screenshot helper
// for people to look at (never for pixel asserts). Header-only, so any GUI
// test folder can use it: its main.cpp calls RunGuiTests.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/gui/Events.h"
#include "platform/gui/Gadget.h"

namespace ornivel::test {

// The whole main of a GUI test program: offscreen platform, one
// QApplication, every test, then every gadget still alive freed while the
// application exists.
inline int RunGuiTests(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  const int result = RUN_ALL_TESTS();
  platform::FreeAllGadgets();
  return result;
}

// A GUI test that leaves no gadget behind: every window still alive is freed
// and its widgets deleted after each test.
class GuiTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::FreeAllGadgets(); }
};

// Records every event that reaches its hook, at the given priority, and
// consumes it when asked to; leaves the chain when it goes.
class EventRecorder {
 public:
  explicit EventRecorder(int priority = 0, bool consume = true) {
    hookId_ = platform::AddEmitEventHook(
        priority, [this, consume](const platform::GuiEvent& event) -> std::optional<platform::GuiEvent> {
          events_.push_back(event);
          if (consume) {
            return std::nullopt;
          }
          return event;
        });
  }
  ~EventRecorder() { platform::RemoveEmitEventHook(hookId_); }
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  const std::vector<platform::GuiEvent>& events() const { return events_; }
  void Clear() { events_.clear(); }

 private:
  int hookId_ = 0;
  std::vector<platform::GuiEvent> events_;
};

// Saves what the widget shows as screenshots/<name>.png under the working
// folder (the build folder when ctest runs the tests); returns the path, or
// "" when it could not be written.
inline std::string SaveScreenshot(QWidget* widget, const std::string& name) {
  if (widget == nullptr || !QDir().mkpath("screenshots")) {
    return {};
  }
  const QString path = QDir("screenshots").absoluteFilePath(QString::fromStdString(name) + ".png");
  return widget->grab().save(path, "PNG") ? path.toStdString() : std::string();
}

}  // namespace ornivel::test
