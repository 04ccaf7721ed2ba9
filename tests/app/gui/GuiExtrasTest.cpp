// FocusGadget gives the keyboard focus to a gadget's native window, across
// windows and through proxies, as the dialogs rely on when they open and
// close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "app/gui/GuiExtras.h"
#include "platform/gui/Gadgets.h"
#include "tests/support/gui/GuiTestMain.h"

namespace ornivel::app {
namespace {

using platform::Gadget;

// Activation reaches the application through the event loop.
bool ActiveWindowBecomes(Gadget* window) {
  return QTest::qWaitFor([window] { return QApplication::activeWindow() == window->NativeWidget(); });
}

bool FocusReaches(Gadget* gadget) {
  return QTest::qWaitFor([gadget] { return QApplication::focusWidget() == gadget->NativeWidget(); });
}

class FocusGadgetTest : public test::GuiTest {
 protected:
  void SetUp() override {
    main = platform::CreateWindow("Ornivel", 0, 0, 800, 560, nullptr, platform::WindowTitleBar);
    field = platform::CreateTextField(5, 5, 200, 22, main);
    dialog = platform::CreateWindow("Atlas Name", 0, 0, 240, 90, main,
                                    platform::WindowTitleBar | platform::WindowToolFrame);
    nameField = platform::CreateTextField(5, 5, 200, 22, dialog);
  }

  Gadget* main = nullptr;
  Gadget* field = nullptr;
  Gadget* dialog = nullptr;
  Gadget* nameField = nullptr;
};

TEST_F(FocusGadgetTest, AWindowBecomesActiveAndTheFocusGoesBackAndForth) {
  EXPECT_EQ(FocusGadget(dialog), 0);
  EXPECT_TRUE(ActiveWindowBecomes(dialog));
  EXPECT_EQ(FocusGadget(main), 0);
  EXPECT_TRUE(ActiveWindowBecomes(main));
}

TEST_F(FocusGadgetTest, AControlInAnotherWindowTakesTheKeyboard) {
  FocusGadget(field);
  ASSERT_TRUE(FocusReaches(field));
  FocusGadget(nameField);
  ASSERT_TRUE(FocusReaches(nameField));
  EXPECT_EQ(QApplication::activeWindow(), dialog->NativeWidget());
  QTest::keyClicks(QApplication::focusWidget(), "Tiles");
  EXPECT_EQ(nameField->Text(), "Tiles");
  EXPECT_EQ(field->Text(), "");
}

TEST_F(FocusGadgetTest, AProxyFocusesTheGadgetItStandsFor) {
  platform::ProxyGadget proxy(field);
  FocusGadget(&proxy);
  EXPECT_TRUE(FocusReaches(field));
}

TEST_F(FocusGadgetTest, NoGadgetAndGadgetsWithoutAWindowChangeNothing) {
  FocusGadget(field);
  ASSERT_TRUE(FocusReaches(field));
  platform::ProxyGadget empty;
  EXPECT_EQ(FocusGadget(nullptr), 0);
  EXPECT_EQ(FocusGadget(&empty), 0);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), main->NativeWidget());
  EXPECT_EQ(QApplication::focusWidget(), field->NativeWidget());
}

}  // namespace
}  // namespace ornivel::app
