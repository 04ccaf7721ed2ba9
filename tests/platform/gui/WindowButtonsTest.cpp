// The buttons a window's frame offers, read from the flags its native window
// is given: a window of a fixed size offers no maximise, a resizable one
// does; both can be closed.
#include <gtest/gtest.h>

#include <QWidget>
#include <QWindow>

#include "platform/gui/Gadgets.h"
#include "tests/support/gui/GuiTestMain.h"

namespace ornivel::platform {
namespace {

using WindowButtons = test::GuiTest;

TEST_F(WindowButtons, OnlyResizableWindowsOfferMaximise) {
  struct Case {
    const char* name;
    int style;
    bool maximise;
  };
  const Case cases[] = {
      {"fixed", WindowTitleBar, false},
      {"fixed with a menu bar", WindowTitleBar | WindowMenuBar, false},
      {"fixed tool window", WindowTitleBar | WindowToolFrame, false},
      {"resizable", WindowTitleBar | WindowResizable, true},
      {"resizable with a menu bar", WindowTitleBar | WindowMenuBar | WindowResizable, true},
  };
  for (const Case& c : cases) {
    Gadget* window = CreateWindow("W", 10, 20, 300, 200, nullptr, c.style);
    QWidget* widget = window->NativeWidget();
    ASSERT_NE(widget->windowHandle(), nullptr) << c.name;
    for (const Qt::WindowFlags flags : {widget->windowFlags(), widget->windowHandle()->flags()}) {
      EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), c.maximise) << c.name;
      EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint)) << c.name;
    }
    FreeGadget(window);
  }
}

}  // namespace
}  // namespace ornivel::platform
