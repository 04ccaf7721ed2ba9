// A user who quits, preloaded into the real program by the smoke test
// (LD_PRELOAD), so the program itself carries nothing for tests. Once the
// application object exists it waits for the main window and quits the way
// ORNIVEL_TEST_QUIT names:
//   "menu"     clicks "&File", then "&Exit";
//   "closebox" closes the main window as the window system's close box does;
//   "confirm"  adds an atlas (an unsaved change), clicks "&File", "&Exit" and
//              answers OK in the quit confirmation.
// Every step goes through the window system's input path (mouse clicks and
// key presses on the widgets' windows). A step that cannot be taken within
// the time allowed is reported on standard error and ends the process with
// status 3, so the test sees which one failed.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kStepTimeout = std::chrono::seconds(30);
constexpr int kTickMilliseconds = 20;

// One step of the user's way: it returns true once it has been taken, false
// while what it needs is not there yet (it is tried again on the next tick).
struct Step {
  const char* what;
  std::function<bool()> take;
};

[[noreturn]] void GiveUp(const char* what) {
  std::fprintf(stderr, "quit driver: could not %s\n", what);
  std::fflush(stderr);
  std::_Exit(3);
}

QWidget* MainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->windowTitle().startsWith(QStringLiteral("Ornivel - "))) {
      return widget;
    }
  }
  return nullptr;
}

// A visible top-level window other than the main window, titled title.
QWidget* OtherWindow(const QString& title) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->windowTitle() == title) return widget;
  }
  return nullptr;
}

template <class W>
W* VisibleChild(QWidget* parent, const QString& text) {
  if (parent == nullptr) return nullptr;
  for (W* child : parent->findChildren<W*>()) {
    if (child->isVisible() && child->isEnabled() && child->text() == text) return child;
  }
  return nullptr;
}

bool Click(QWidget* widget, QPoint at = {}) {
  if (widget == nullptr || !widget->isVisible() || !widget->isEnabled()) return false;
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier,
                    at.isNull() ? widget->rect().center() : at);
  return true;
}

QAction* MenuBarEntry(const QString& text) {
  QWidget* window = MainWindow();
  if (window == nullptr || !window->isEnabled()) return nullptr;
  auto* bar = window->findChild<QMenuBar*>();
  if (bar == nullptr) return nullptr;
  for (QAction* action : bar->actions()) {
    if (action->text() == text) return action;
  }
  return nullptr;
}

// "&File" clicked on the menu bar, then "&Exit" in the menu it opens.
std::vector<Step> ExitByMenu() {
  return {
      {"click \"&File\" on the menu bar",
       [] {
         QAction* file = MenuBarEntry(QStringLiteral("&File"));
         if (file == nullptr) return false;
         auto* bar = MainWindow()->findChild<QMenuBar*>();
         return Click(bar, bar->actionGeometry(file).center());
       }},
      {"click \"&Exit\" in the file menu",
       [] {
         QAction* file = MenuBarEntry(QStringLiteral("&File"));
         QMenu* menu = file != nullptr ? file->menu() : nullptr;
         if (menu == nullptr || !menu->isVisible()) return false;
         for (QAction* entry : menu->actions()) {
           if (entry->text() == QStringLiteral("&Exit")) {
             return Click(menu, menu->actionGeometry(entry).center());
           }
         }
         return false;
       }},
  };
}

std::vector<Step> CloseByCloseBox() {
  return {{"press the close box of the main window", [] {
             QWidget* window = MainWindow();
             if (window == nullptr || window->windowHandle() == nullptr) return false;
             // The platform window's close: the close request a window
             // system sends when its close box is pressed.
             window->windowHandle()->close();
             return true;
           }}};
}

std::vector<Step> ConfirmUnsavedQuit() {
  std::vector<Step> steps = {
      {"click \"Add\"", [] { return Click(VisibleChild<QPushButton>(MainWindow(), "Add")); }},
      {"type a name into the atlas-name dialog",
       [] {
         QWidget* dialog = OtherWindow(QStringLiteral("Atlas Name"));
         auto* field = dialog != nullptr ? dialog->findChild<QLineEdit*>() : nullptr;
         if (field == nullptr || !field->isVisible()) return false;
         QTest::keyClicks(field, QStringLiteral("Unsaved"));
         return true;
       }},
      {"click \"New Atlas\"",
       [] { return Click(VisibleChild<QPushButton>(OtherWindow("Atlas Name"), "New Atlas")); }},
      {"see the unsaved change in the title",
       [] {
         QWidget* window = MainWindow();
         return window != nullptr && window->windowTitle().startsWith("Ornivel - *");
       }},
  };
  for (Step& step : ExitByMenu()) steps.push_back(std::move(step));
  steps.push_back({"answer OK in the quit confirmation", [] {
                     auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                     if (box == nullptr || !box->isVisible()) return false;
                     if (box->windowTitle() != "Quit Ornivel?" ||
                         box->text() != "Your project is not saved.\nAre you sure?") {
                       GiveUp("find the quit confirmation (another box is open)");
                     }
                     return Click(box->button(QMessageBox::Ok));
                   }});
  return steps;
}

std::vector<Step> StepsFor(const std::string& way) {
  if (way == "menu") return ExitByMenu();
  if (way == "closebox") return CloseByCloseBox();
  if (way == "confirm") return ConfirmUnsavedQuit();
  GiveUp("tell the way to quit (ORNIVEL_TEST_QUIT is menu, closebox or confirm)");
}

struct Driver {
  std::vector<Step> steps;
  std::size_t next = 0;
  Clock::time_point deadline;
  // A step has been handed to the event loop and has not started yet.
  bool queued = false;
};

// Takes the next step. A step may open a nested loop that returns only
// later (the confirmation box opens inside the click on "&Exit"), so the
// step counts as taken before it runs and the ticks inside that loop hand
// on the steps after it.
void TakeNextStep(Driver* driver) {
  driver->queued = false;
  const std::size_t index = driver->next;
  const Step& step = driver->steps[index];
  ++driver->next;
  if (step.take()) {
    driver->deadline = Clock::now() + kStepTimeout;
    return;
  }
  driver->next = index;
  if (Clock::now() > driver->deadline) GiveUp(step.what);
}

// Runs from the application object's constructor: the event loop is not
// there yet, so the steps start from a timer. A timer does not fire again
// while its own handler runs, so each step runs from a one-shot timer of its
// own and the ticker stays free to hand on the next one.
void StartDriver() {
  const char* way = std::getenv("ORNIVEL_TEST_QUIT");
  static Driver steps{StepsFor(way != nullptr ? way : ""), 0, Clock::now() + kStepTimeout};
  Driver* driver = &steps;
  auto* ticker = new QTimer(QCoreApplication::instance());
  QObject::connect(ticker, &QTimer::timeout, ticker, [driver, ticker] {
    if (driver->next == driver->steps.size()) {
      // Every step taken: the program is to end on its own now.
      ticker->stop();
      return;
    }
    if (driver->queued) return;
    driver->queued = true;
    QTimer::singleShot(0, ticker, [driver] { TakeNextStep(driver); });
  });
  ticker->start(kTickMilliseconds);
}

struct Registration {
  Registration() { qAddPreRoutine(StartDriver); }
} registration;

}  // namespace
