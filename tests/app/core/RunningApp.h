// The application started as a user starts it, for tests that drive it
// through its real widgets: a fresh settings store in a temporary folder,
// scripted system dialogs, and start-up run up to the wait for events (so a
// quit asked for is seen in State().exitCode; the process ends only from
// the main loop, which the smoke test runs for real). Helpers act as a user would
// (clicks, typing, combo picks, list clicks, dropped files) and read back
// what the user sees.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

#include "app/core/AppActions.h"
#include "app/core/AppState.h"
#include "engine/build/MakeState.h"
#include "tests/support/gui/ScriptedSystemDialogs.h"
#include "tests/platform/registry/StoreFolderFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/GuiTestMain.h"

namespace ornivel::app {

class RunningApp : public test::GuiTest {
 public:
  void SetUp() override {
    ResetState();
    previousDialogs_ = platform::InstallSystemDialogs(&dialogs);
    BeforeStartUp();
    StartUp();
  }

  void TearDown() override {
    platform::RemoveEmitEventHook(State().eventHookId);
    test::GuiTest::TearDown();
    ResetState();
    ResetMakeState();
    platform::InstallSystemDialogs(previousDialogs_);
  }

  // What a test prepares before start-up (the settings store, files).
  virtual void BeforeStartUp() {}

  // The helpers are public so that tables of cases can use them.
  AppGadgets& G() { return State().gadgets; }
  std::string Title() { return G().mainWindow->Text(); }
  TAtlas& Current() { return *currentAtlas(); }

  // A user action on a gadget's widget; a disabled gadget (or one in a
  // disabled window or panel) takes none.
  // A check box is clicked on its box, as its text may not reach the middle.
  static void Click(platform::Gadget* gadget) {
    QWidget* widget = gadget->NativeWidget();
    if (qobject_cast<QCheckBox*>(widget) != nullptr) {
      QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(6, widget->height() / 2));
      return;
    }
    QTest::mouseClick(widget, Qt::LeftButton);
  }
  static void Type(platform::Gadget* field, const std::string& text) {
    QTest::keyClicks(field->NativeWidget(), QString::fromStdString(text));
  }
  static void Erase(platform::Gadget* field, int characters) {
    for (int n = 0; n < characters; ++n) {
      QTest::keyClick(field->NativeWidget(), Qt::Key_Backspace);
    }
  }

  // Picks the item showing text from the combo's drop-down list.
  static void Choose(platform::Gadget* combo, const std::string& text) {
    auto* widget = static_cast<QComboBox*>(combo->NativeWidget());
    const int index = widget->findText(QString::fromStdString(text));
    ASSERT_GE(index, 0) << text;
    widget->showPopup();
    QAbstractItemView* view = widget->view();
    const QRect rect = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  }

  static void ClickItem(platform::Gadget* list, int index,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    auto* widget = static_cast<QListWidget*>(list->NativeWidget());
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, modifiers,
                      widget->visualItemRect(widget->item(index)).center());
  }

  // What the source of a drag is told: whether the window took the drag as
  // it entered, and the action of the drop (Qt::IgnoreAction when the drop
  // was not taken).
  struct DropSeen {
    bool entered = false;
    Qt::DropAction action = Qt::IgnoreAction;
  };

  // Drags local files over the main window and drops them, as a file
  // manager does; the drop is made even when the window refused the drag
  // (one that entered earlier may end there).
  DropSeen Drop(const std::vector<std::string>& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths) {
      urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
    }
    data.setUrls(urls);
    QWidget* target = G().mainWindow->NativeWidget();
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(QPoint(60, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(60, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return {enter.isAccepted() && move.isAccepted(),
            drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction};
  }

  // Adds an atlas through "Add", the name dialog and "New Atlas".
  void AddAtlas(const std::string& name) {
    Click(G().addAtlasButton);
    ASSERT_NE(G().nameField, nullptr);
    Type(G().nameField, name);
    Click(G().nameOKButton);
  }

  static std::vector<std::string> Texts(const platform::Gadget* list) {
    std::vector<std::string> texts;
    for (int index = 0; index < list->CountItems(); ++index) {
      texts.push_back(list->ItemText(index));
    }
    return texts;
  }
  static std::vector<int> Icons(const platform::Gadget* list) {
    std::vector<int> icons;
    for (int index = 0; index < list->CountItems(); ++index) {
      icons.push_back(list->ItemIcon(index));
    }
    return icons;
  }

  // The dialogs asked for since the last call, and forgets them.
  std::vector<platform::DialogRequest> TakeDialogs() {
    std::vector<platform::DialogRequest> requests = dialogs.Requests();
    dialogs.ClearRequests();
    return requests;
  }

  test::TempDir temp;
  std::string storeFolder = temp.File("settings");
  test::ScopedEnvironment storeEnvironment{"ORNIVEL_REGISTRY_DIR", storeFolder};
  platform::ScriptedSystemDialogs dialogs;

 private:
  platform::SystemDialogs* previousDialogs_ = nullptr;
};

}  // namespace ornivel::app
