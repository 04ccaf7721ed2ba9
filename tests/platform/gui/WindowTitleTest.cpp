// Window titles are shown exactly as given: Qt's changed-marker placeholder
// "[*]" in a title (a project path may hold it) is shown, not dropped.
#include <gtest/gtest.h>

#include <QWidget>
#include <QWindow>

#include <string>

#include "platform/gui/Gadgets.h"
#include "tests/support/gui/GuiTestMain.h"

namespace ornivel::platform {
namespace {

using WindowTitle = test::GuiTest;

TEST_F(WindowTitle, IsShownAndReadBackAsGiven) {
  const char* titles[] = {
      "Ornivel - /art/level[*].ornivel",
      "Ornivel - *[*] (changed)",
      "[*][*] and [*]",
      "Ornivel - /art/[*]*]/[[*]].ornivel",
      "Ornivel - new project",
  };
  for (const char* title : titles) {
    Gadget* made = CreateWindow(title, 0, 0, 300, 200, nullptr, WindowTitleBar);
    Gadget* changed = CreateWindow("Ornivel", 0, 0, 300, 200, nullptr, WindowTitleBar);
    changed->SetText(title);
    for (Gadget* window : {made, changed}) {
      QWindow* shown = window->NativeWidget()->windowHandle();
      ASSERT_NE(shown, nullptr) << title;
      EXPECT_EQ(shown->title().toStdString(), title);
      EXPECT_EQ(window->Text(), title);
    }
    FreeGadget(made);
    FreeGadget(changed);
  }
}

}  // namespace
}  // namespace ornivel::platform
