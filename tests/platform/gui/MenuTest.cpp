// Menus: a window's menu bar built from entries with tags, separators and
// hot keys, choosing entries by mouse and by hot key, and pop-up menus that
// carry their extra object to the chosen entry's event.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "platform/gui/Gadgets.h"
#include "platform/gui/Menu.h"
#include "platform/pixmap/Pixmap.h"
#include "tests/support/gui/GuiTestMain.h"

namespace ornivel::platform {
namespace {

// Builds, for every test, a centred window whose bar holds File and Help, with tags 1 to 6 on the
// entries and 0 on titles and separators. It also records the events each test emits.
class Menus : public test::GuiTest {
 protected:
  void SetUp() override {
    window = CreateWindow("Ornivel", 0, 0, 800, 560, nullptr,
                          WindowTitleBar | WindowMenuBar | WindowCentre);
    Gadget* root = WindowMenu(window);
    // CreateMenu takes text, tag, parent and optionally a key and modifiers. An entry whose parent
    // is the root becomes a title on the bar.
    fileMenu = CreateMenu("&File", 0, root);
    newProject = CreateMenu("&New Project", 1, fileMenu, 'N', ModifierControl);
    // Empty text makes a separator, which still takes a place among the File actions.
    CreateMenu("", 0, fileMenu);
    CreateMenu("&Open Project", 2, fileMenu, 'O', ModifierControl);
    CreateMenu("", 0, fileMenu);
    saveProject = CreateMenu("&Save Project", 3, fileMenu, 'S', ModifierControl);
    CreateMenu("&Save Project As", 4, fileMenu);
    CreateMenu("", 0, fileMenu);
    CreateMenu("&Exit", 5, fileMenu, KeyF4, ModifierControl);
    Gadget* helpMenu = CreateMenu("&Help", 0, root);
    about = CreateMenu("&About", 6, helpMenu);
    // Called after the tree is built so the bar shows the entries created above.
    UpdateWindowMenu(window);
  }

  QMenuBar* Bar() const { return window->NativeWidget()->findChild<QMenuBar*>(); }
  // File's actions in order with separators counted: New is 0, Open 2, Save 4 and Exit 7.
  QList<QAction*> FileActions() const { return Bar()->actions().at(0)->menu()->actions(); }

  Gadget* window = nullptr;
  Gadget* fileMenu = nullptr;
  Gadget* newProject = nullptr;
  Gadget* saveProject = nullptr;
  Gadget* about = nullptr;
  test::EventRecorder recorder;
};

// Three separators and five entries make eight actions; only entries given a key show a shortcut,
// so Save As has none.
TEST_F(Menus, TheMenuBarShowsTheEntriesSeparatorsAndHotKeys) {
  ASSERT_NE(Bar(), nullptr);
  ASSERT_EQ(Bar()->actions().size(), 2);
  EXPECT_EQ(Bar()->actions().at(0)->text(), "&File");
  EXPECT_EQ(Bar()->actions().at(1)->text(), "&Help");
  EXPECT_EQ(Bar()->height(), kMenuBarHeight);

  const QList<QAction*> items = FileActions();
  ASSERT_EQ(items.size(), 8);
  const char* texts[] = {"&New Project", "", "&Open Project", "", "&Save Project",
                         "&Save Project As", "", "&Exit"};
  const char* keys[] = {"Ctrl+N", "", "Ctrl+O", "", "Ctrl+S", "", "", "Ctrl+F4"};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(items[i]->isSeparator(), std::string(texts[i]).empty()) << i;
    EXPECT_EQ(items[i]->text().toStdString(), texts[i]) << i;
    EXPECT_EQ(items[i]->shortcut().toString().toStdString(), keys[i]) << i;
  }
  EXPECT_EQ(WindowMenu(window)->Kind(), GadgetKind::Menu);
  EXPECT_EQ(newProject->Parent(), fileMenu);
  EXPECT_EQ(newProject->Text(), "&New Project");
  test::SaveScreenshot(window->NativeWidget(), "gui-menu-bar");
}

TEST_F(Menus, ChoosingAnEntryIsAMenuActionWithItsTag) {
  // Index 2 is Open with tag 2; the Help entry that follows is About with tag 6.
  FileActions().at(2)->trigger();
  Bar()->actions().at(1)->menu()->actions().at(0)->trigger();
  ASSERT_EQ(recorder.events().size(), 2u);
  EXPECT_EQ(recorder.events()[0].id, EventId::MenuAction);
  EXPECT_EQ(recorder.events()[0].data, 2);
  EXPECT_EQ(recorder.events()[1].source, about);
  EXPECT_EQ(recorder.events()[1].data, 6);
  // Entries on a window's bar carry no extra object.
  EXPECT_EQ(recorder.events()[1].extra, nullptr);
}

TEST_F(Menus, HotKeysChooseTheirEntryWhileTheWindowIsEnabled) {
  // The hot keys below only reach the window once it is active.
  window->Activate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window->NativeWidget()));
  QTest::keyClick(window->NativeWidget(), Qt::Key_S, Qt::ControlModifier);
  QTest::keyClick(window->NativeWidget(), Qt::Key_F4, Qt::ControlModifier);
  ASSERT_EQ(recorder.events().size(), 2u);
  EXPECT_EQ(recorder.events()[0].source, saveProject);
  EXPECT_EQ(recorder.events()[0].data, 3);
  EXPECT_EQ(recorder.events()[1].data, 5);

  recorder.Clear();
  // While the window is disabled, neither the hot key nor a direct trigger emits anything. Once
  // enabled, each emits, giving two events from New Project.
  window->Disable();
  QTest::keyClick(window->NativeWidget(), Qt::Key_N, Qt::ControlModifier);
  FileActions().at(0)->trigger();
  EXPECT_TRUE(recorder.events().empty());

  window->Enable();
  QTest::keyClick(window->NativeWidget(), Qt::Key_N, Qt::ControlModifier);
  FileActions().at(0)->trigger();
  ASSERT_EQ(recorder.events().size(), 2u);
  EXPECT_EQ(recorder.events()[0].source, newProject);
  EXPECT_EQ(recorder.events()[1].source, newProject);
}

TEST_F(Menus, EntriesCanBeRenamedDisabledAndGivenAnIcon) {
  saveProject->SetText("&Save");
  EXPECT_EQ(FileActions().at(4)->text(), "&Save");
  saveProject->Disable();
  EXPECT_FALSE(saveProject->IsEnabled());
  // A disabled entry emits nothing even when its action is triggered directly.
  FileActions().at(4)->trigger();
  EXPECT_TRUE(recorder.events().empty());
  saveProject->Enable();
  EXPECT_TRUE(FileActions().at(4)->isEnabled());

  // Every pixmap format shows its own colours.
  struct Case {
    const char* name;
    int format;
    std::uint32_t fill;
    QRgb shown;
  };
  const Case cases[] = {
      {"32 bits", PF_BGRA8888, 0xFF0000FFu, 0xFF0000FFu},
      {"24 bits", PF_RGB888, 0x00B9370Au, 0xFFB9370Au},
      {"8-bit grey", PF_I8, 0x00000096u, 0xFF969696u},
  };
  for (const Case& c : cases) {
    auto icon = Pixmap::Create(12, 12, c.format);
    icon->Fill(c.fill);
    // Each SetIcon replaces the previous icon; nullptr below removes it.
    saveProject->SetIcon(icon);
    const QImage shown = FileActions().at(4)->icon().pixmap(12, 12).toImage();
    ASSERT_FALSE(shown.isNull()) << c.name;
    EXPECT_EQ(shown.pixel(6, 6), c.shown) << c.name;
  }
  saveProject->SetIcon(nullptr);
  EXPECT_TRUE(FileActions().at(4)->icon().isNull());
}

TEST_F(Menus, AnEntryWithEntriesInsideOpensASubMenu) {
  // Giving Recent a child turns its action, appended last to File, into a sub-menu whose entry
  // emits with its own tag.
  Gadget* recent = CreateMenu("Recent", 7, fileMenu);
  Gadget* first = CreateMenu("first.ornivel", 8, recent);
  QAction* recentAction = FileActions().last();
  ASSERT_NE(recentAction->menu(), nullptr);
  ASSERT_EQ(recentAction->menu()->actions().size(), 1);
  recentAction->menu()->actions().at(0)->trigger();
  ASSERT_EQ(recorder.events().size(), 1u);
  EXPECT_EQ(recorder.events()[0].source, first);
  EXPECT_EQ(recorder.events()[0].data, 8);
  // Under a button CreateMenu refuses and returns nullptr.
  EXPECT_EQ(CreateMenu("x", 9, CreateButton("b", 0, 0, 10, 10, window)), nullptr);
}

TEST_F(Menus, APopupMenuCarriesItsExtraToTheChosenEntry) {
  Gadget* button = CreateButton("Source", 5, 5, 100, 22, window);
  // A null parent makes a pop-up root that belongs to no window.
  Gadget* popup = CreateMenu("", 0, nullptr);
  EXPECT_EQ(popup->Parent(), nullptr);
  CreateMenu("Open", 1, popup);
  Gadget* remove = CreateMenu("Remove", 2, popup);
  auto extra = std::make_shared<std::string>("the atlas");
  PopupWindowMenu(button, popup, extra);

  QMenu* shown = nullptr;
  // The shown pop-up is found among visible top-level QMenu widgets; the last visible one wins.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* menu = qobject_cast<QMenu*>(widget); menu != nullptr && menu->isVisible()) {
      shown = menu;
    }
  }
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->actions().size(), 2);
  shown->actions().at(1)->trigger();
  ASSERT_EQ(recorder.events().size(), 1u);
  EXPECT_EQ(recorder.events()[0].id, EventId::MenuAction);
  EXPECT_EQ(recorder.events()[0].source, remove);
  EXPECT_EQ(recorder.events()[0].data, 2);
  // The extra passed to PopupWindowMenu is the same shared object in the event.
  EXPECT_EQ(recorder.events()[0].extra, extra);

  // A window's menu is no pop-up.
  PopupWindowMenu(button, WindowMenu(window), extra);
  FreeGadget(popup);
}

TEST_F(Menus, AFreedMenuBarRootIsGoneFromItsWindow) {
  // Freeing the root clears the window's menu. After UpdateWindowMenu and the deferred deletions
  // run, the bar has no titles left.
  FreeGadget(WindowMenu(window));
  EXPECT_EQ(WindowMenu(window), nullptr);
  UpdateWindowMenu(window);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(Bar()->actions().isEmpty());
}

}  // namespace
}  // namespace ornivel::platform
