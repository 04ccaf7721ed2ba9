// A user who changes the project and quits, preloaded into the real program
// by the smoke test (LD_PRELOAD), so the program itself carries nothing for
// tests. Once the application object exists it waits for the main window
// and goes the way ORNIVEL_TEST_QUIT names:
//   "menu"     clicks "&File", then "&Exit";
//   "closebox" closes the main window as the window system's close box does;
//   "confirm"  adds an atlas (an unsaved change), clicks "&File", "&Exit" and
//              answers OK in the quit confirmation;
//   "new"      adds an atlas, chooses "&New Project" and answers Cancel in
//              the confirmation, sees the project kept and saves it (to the
//              project file it was opened from), adds a second atlas,
//              chooses "&New Project" again and answers OK, sees the new
//              project, and quits by the menu;
//   "open"     the same with "&Open Project", except that after OK it opens
//              the project file ORNIVEL_TEST_OPEN names in the requester
//              and sees that project before it quits.
// Every step goes through the window system's input path (mouse clicks and
// key presses on the widgets' windows). A step that cannot be taken within
// the time allowed is reported on standard error and ends the process with
// status 3, so the test sees which one failed.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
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
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kStepTimeout = std::chrono::seconds(30);
constexpr int kTickMilliseconds = 20;

// One step of the user's way: it returns true once it has been taken, false
// while what it needs is not there yet (it is tried again on the next tick).
struct Step {
  std::string what;
  std::function<bool()> take;
};

[[noreturn]] void GiveUp(const std::string& what) {
  std::fprintf(stderr, "quit driver: could not %s\n", what.c_str());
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

// The steps, then more.
std::vector<Step> Then(std::vector<Step> steps, std::vector<Step> more) {
  for (Step& step : more) steps.push_back(std::move(step));
  return steps;
}

// "&File" clicked on the menu bar, then entry in the menu it opens.
std::vector<Step> ChooseFromFileMenu(const QString& entry) {
  return {
      {"click \"&File\" on the menu bar",
       [] {
         QAction* file = MenuBarEntry(QStringLiteral("&File"));
         if (file == nullptr) return false;
         auto* bar = MainWindow()->findChild<QMenuBar*>();
         return Click(bar, bar->actionGeometry(file).center());
       }},
      {"click \"" + entry.toStdString() + "\" in the file menu",
       [entry] {
         QAction* file = MenuBarEntry(QStringLiteral("&File"));
         QMenu* menu = file != nullptr ? file->menu() : nullptr;
         if (menu == nullptr || !menu->isVisible()) return false;
         for (QAction* action : menu->actions()) {
           if (action->text() == entry) {
             return Click(menu, menu->actionGeometry(action).center());
           }
         }
         return false;
       }},
  };
}

std::vector<Step> ExitByMenu() { return ChooseFromFileMenu(QStringLiteral("&Exit")); }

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

// "Add", the atlas's name typed into the atlas-name dialog, "New Atlas"; the
// title then shows the unsaved change.
std::vector<Step> AddAtlas(const QString& name) {
  return {
      {"click \"Add\"", [] { return Click(VisibleChild<QPushButton>(MainWindow(), "Add")); }},
      {"type a name into the atlas-name dialog",
       [name] {
         QWidget* dialog = OtherWindow(QStringLiteral("Atlas Name"));
         auto* field = dialog != nullptr ? dialog->findChild<QLineEdit*>() : nullptr;
         if (field == nullptr || !field->isVisible()) return false;
         QTest::keyClicks(field, name);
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
}

// The answer clicked in the confirmation box that is open: the box captioned
// caption that says, with a warning sign, that the project is not saved.
Step AnswerConfirmation(const std::string& what, const QString& caption,
                        QMessageBox::StandardButton answer) {
  return {what, [what, caption, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return false;
            if (box->windowTitle() != caption ||
                box->text() != "Your project is not saved.\nAre you sure?" ||
                box->icon() != QMessageBox::Warning) {
              GiveUp(what + " (another box is open)");
            }
            return Click(box->button(answer));
          }};
}

// The main window's title is title, and no window waits for an answer.
Step SeeTitle(const char* what, std::function<QString()> title) {
  return {what, [title] {
            QWidget* window = MainWindow();
            return window != nullptr && QApplication::activeModalWidget() == nullptr &&
                   window->windowTitle() == title();
          }};
}

// The atlas list shows exactly these names. It is the list of the column
// that holds the "Add" button: the first panel around the button that
// holds a list.
Step SeeAtlases(const char* what, QStringList names) {
  return {what, [names] {
            QWidget* column = VisibleChild<QPushButton>(MainWindow(), "Add");
            QListWidget* list = nullptr;
            while (column != nullptr && list == nullptr) {
              column = column->parentWidget();
              list = column != nullptr ? column->findChild<QListWidget*>() : nullptr;
            }
            if (list == nullptr || !list->isVisible()) return false;
            QStringList shown;
            for (int row = 0; row < list->count(); ++row) shown.append(list->item(row)->text());
            return shown == names;
          }};
}

// The path typed into the file name field of the "Load Project" requester
// and Return pressed; taken once the requester has closed.
Step ChooseInOpenRequester(QString path) {
  return {"open the project file in the \"Load Project\" requester", [path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible() ||
                dialog->windowTitle() != QStringLiteral("Load Project")) {
              return false;
            }
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (field == nullptr || !field->isVisible()) return false;
            if (field->text() != path) {
              field->selectAll();
              QTest::keyClick(field, Qt::Key_Backspace);
              QTest::keyClicks(field, path);
            }
            // A completion list shown for the typed path takes a Return
            // meant for the requester, and on a loaded machine the list may
            // come back after each one: it is closed first, as a user closes
            // it, and the step is tried again until the requester closes.
            if (QCompleter* completer = field->completer();
                completer != nullptr && completer->popup() != nullptr && completer->popup()->isVisible()) {
              completer->popup()->hide();
            }
            QTest::keyClick(field, Qt::Key_Return);
            return !dialog->isVisible();
          }};
}

std::vector<Step> ConfirmUnsavedQuit() {
  return Then(Then(AddAtlas(QStringLiteral("Unsaved")), ExitByMenu()),
              {AnswerConfirmation("answer OK in the quit confirmation", "Quit Ornivel?",
                                  QMessageBox::Ok)});
}

// The title the opened project showed, before any change.
QString& OpenedTitle() {
  static QString title;
  return title;
}

// A change, the command, Cancel; the project (and its change) is still
// there and saves to its own file; a second change, the command, OK.
std::vector<Step> CancelThenConfirm(const QString& command) {
  std::vector<Step> steps = {{"see the remembered project in the title", [] {
                                QWidget* window = MainWindow();
                                if (window == nullptr) return false;
                                OpenedTitle() = window->windowTitle();
                                return true;
                              }}};
  steps = Then(std::move(steps), AddAtlas(QStringLiteral("Unsaved")));
  steps = Then(std::move(steps), ChooseFromFileMenu(command));
  steps.push_back(AnswerConfirmation("answer Cancel in the confirmation of the command",
                                     "Ornivel", QMessageBox::Cancel));
  steps.push_back(SeeTitle("see the project and its change kept", [] {
    QString changed = OpenedTitle();
    return changed.insert(QStringLiteral("Ornivel - ").size(), '*') + " (changed)";
  }));
  steps.push_back(SeeAtlases("see the atlases kept", {"First", "Unsaved"}));
  steps = Then(std::move(steps), ChooseFromFileMenu(QStringLiteral("&Save Project")));
  steps.push_back(SeeTitle("see the project saved to its file", [] { return OpenedTitle(); }));
  steps = Then(std::move(steps), AddAtlas(QStringLiteral("Dropped")));
  steps = Then(std::move(steps), ChooseFromFileMenu(command));
  steps.push_back(AnswerConfirmation("answer OK in the confirmation of the command", "Ornivel",
                                     QMessageBox::Ok));
  return steps;
}

std::vector<Step> NewProjectThenQuit() {
  std::vector<Step> steps = CancelThenConfirm(QStringLiteral("&New Project"));
  steps.push_back(
      SeeTitle("see the new project", [] { return QStringLiteral("Ornivel - new project"); }));
  steps.push_back(SeeAtlases("see no atlas", {}));
  return Then(std::move(steps), ExitByMenu());
}

std::vector<Step> OpenProjectThenQuit() {
  const char* other = std::getenv("ORNIVEL_TEST_OPEN");
  if (other == nullptr) GiveUp("tell the project to open (ORNIVEL_TEST_OPEN is not set)");
  const QString path = QString::fromLocal8Bit(other);
  std::vector<Step> steps = CancelThenConfirm(QStringLiteral("&Open Project"));
  steps.push_back(ChooseInOpenRequester(path));
  steps.push_back(SeeTitle("see the opened project", [path] { return "Ornivel - " + path; }));
  steps.push_back(SeeAtlases("see the opened project's atlases", {"Second"}));
  return Then(std::move(steps), ExitByMenu());
}

std::vector<Step> StepsFor(const std::string& way) {
  if (way == "menu") return ExitByMenu();
  if (way == "closebox") return CloseByCloseBox();
  if (way == "confirm") return ConfirmUnsavedQuit();
  if (way == "new") return NewProjectThenQuit();
  if (way == "open") return OpenProjectThenQuit();
  GiveUp("tell the way to quit (ORNIVEL_TEST_QUIT is menu, closebox, confirm, new or open)");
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
