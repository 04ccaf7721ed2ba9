// Gadget geometry: windows given their outer size report the client size of
// the fixed frame allowance, and every gadget kind reads back the place and
// size it was made with, relative to its parent's client area.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <functional>

#include "platform/gui/Gadgets.h"
#include "platform/gui/Menu.h"
#include "tests/support/gui/GuiTestMain.h"

namespace ornivel::platform {
namespace {

using Geometry = test::GuiTest;

// Every case loses 6 from the width; the height loses 49 with title and menu bar, 29 with a title
// bar only, 23 as a tool frame and 6 with no title bar, so 800 by 560 leaves 794 by 511.
TEST_F(Geometry, WindowClientSizeFollowsTheFrameAllowance) {
  // One row per style: the outer size passed in and the client size the window must report for it.
  struct Case {
    const char* name;
    int style;
    int width, height;
    int clientWidth, clientHeight;
  };
  const Case cases[] = {
      {"title and menu bar", WindowTitleBar | WindowMenuBar, 800, 560, 794, 511},
      {"title bar only", WindowTitleBar, 300, 200, 294, 171},
      {"tool frame", WindowTitleBar | WindowToolFrame, 240, 90, 234, 67},
      {"no title bar", 0, 100, 50, 94, 44},
  };
  for (const Case& c : cases) {
    // Position and outer size read back exactly as passed; only the client size depends on the
    // style.
    Gadget* window = CreateWindow("W", 10, 20, c.width, c.height, nullptr, c.style);
    EXPECT_EQ(window->X(), 10) << c.name;
    EXPECT_EQ(window->Y(), 20) << c.name;
    EXPECT_EQ(window->Width(), c.width) << c.name;
    EXPECT_EQ(window->Height(), c.height) << c.name;
    EXPECT_EQ(window->ClientWidth(), c.clientWidth) << c.name;
    EXPECT_EQ(window->ClientHeight(), c.clientHeight) << c.name;
    FreeGadget(window);
  }
}

// A top-level window centres in the primary screen's available area, and a child window centres in
// its parent's outer rectangle. With a 1920 by 1040 area at the origin, main sits at 760, 370 and
// the dialog 80, 105 further in.
TEST_F(Geometry, CentredWindowsSitOnTheDesktopOrOnTheirParent) {
  const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
  Gadget* main = CreateWindow("Ornivel", 0, 0, 400, 300, nullptr,
                              WindowTitleBar | WindowMenuBar | WindowCentre);
  // Integer division: an odd leftover puts the extra pixel on the right or bottom.
  EXPECT_EQ(main->X(), desktop.x() + (desktop.width() - 400) / 2);
  EXPECT_EQ(main->Y(), desktop.y() + (desktop.height() - 300) / 2);

  Gadget* dialog = CreateWindow("Atlas Name", 0, 0, 240, 90, main,
                                WindowTitleBar | WindowToolFrame | WindowCentre);
  EXPECT_EQ(dialog->Parent(), main);
  EXPECT_EQ(dialog->X(), main->X() + (400 - 240) / 2);
  EXPECT_EQ(dialog->Y(), main->Y() + (300 - 90) / 2);
}

// A fixed window pins its minimum and maximum size to one value. A resizable one recomputes its
// client size after SetShape.
TEST_F(Geometry, FixedWindowsCannotBeResizedAndResizableOnesLayOutAgain) {
  Gadget* fixed = CreateWindow("F", 0, 0, 200, 100, nullptr, WindowTitleBar);
  EXPECT_EQ(fixed->NativeWidget()->minimumSize(), fixed->NativeWidget()->maximumSize());

  Gadget* resizable =
      CreateWindow("R", 0, 0, 200, 100, nullptr, WindowTitleBar | WindowMenuBar | WindowResizable);
  resizable->SetShape(5, 5, 300, 250);
  EXPECT_EQ(resizable->Width(), 300);
  // The frame allowance holds after resizing: 300 - 6 = 294 wide and 250 - 49 = 201 high, the same
  // 49 as the title-and-menu case above.
  EXPECT_EQ(resizable->ClientWidth(), 294);
  EXPECT_EQ(resizable->ClientHeight(), 250 - 3 - 23 - 20 - 3);
}

// All ten kinds get the same place and size, 96, y, 431 by 22. Each must read them back unchanged,
// start enabled and not hidden, and have the window as parent.
TEST_F(Geometry, EveryGadgetKindReadsBackItsShape) {
  Gadget* window = CreateWindow("W", 0, 0, 800, 560, nullptr, WindowTitleBar | WindowMenuBar);
  struct Case {
    const char* name;
    GadgetKind kind;
    // Each factory takes x, y, width, height and parent, so one loop drives every kind whatever
    // extra arguments its creator needs.
    std::function<Gadget*(int, int, int, int, Gadget*)> make;
  };
  const Case cases[] = {
      {"panel", GadgetKind::Panel,
       [](int x, int y, int w, int h, Gadget* g) { return CreatePanel(x, y, w, h, g); }},
      {"raised panel", GadgetKind::Panel,
       [](int x, int y, int w, int h, Gadget* g) {
         return CreatePanel(x, y, w, h, g, PanelBorder::Raised);
       }},
      {"label", GadgetKind::Label,
       [](int x, int y, int w, int h, Gadget* g) {
         return CreateLabel("Exporter Name:", x, y, w, h, g, LabelAlign::Right);
       }},
      {"button", GadgetKind::Button,
       [](int x, int y, int w, int h, Gadget* g) { return CreateButton("Browse", x, y, w, h, g); }},
      {"check box", GadgetKind::CheckBox,
       [](int x, int y, int w, int h, Gadget* g) {
         return CreateCheckBox("Import PNG", x, y, w, h, g);
       }},
      {"text field", GadgetKind::TextField,
       [](int x, int y, int w, int h, Gadget* g) { return CreateTextField(x, y, w, h, g); }},
      {"text area", GadgetKind::TextArea,
       [](int x, int y, int w, int h, Gadget* g) { return CreateTextArea(x, y, w, h, g); }},
      {"combo box", GadgetKind::ComboBox,
       [](int x, int y, int w, int h, Gadget* g) { return CreateComboBox(x, y, w, h, g); }},
      {"single list", GadgetKind::ListBox,
       [](int x, int y, int w, int h, Gadget* g) {
         return CreateListBox(x, y, w, h, g, ListSelection::Single);
       }},
      {"multiple list", GadgetKind::ListBox,
       [](int x, int y, int w, int h, Gadget* g) {
         return CreateListBox(x, y, w, h, g, ListSelection::Multiple);
       }},
  };
  int y = 5;
  for (const Case& c : cases) {
    Gadget* gadget = c.make(96, y, 431, 22, window);
    EXPECT_EQ(gadget->Kind(), c.kind) << c.name;
    EXPECT_EQ(gadget->Parent(), window) << c.name;
    EXPECT_EQ(gadget->X(), 96) << c.name;
    EXPECT_EQ(gadget->Y(), y) << c.name;
    EXPECT_EQ(gadget->Width(), 431) << c.name;
    EXPECT_EQ(gadget->Height(), 22) << c.name;
    EXPECT_TRUE(gadget->IsEnabled()) << c.name;
    EXPECT_FALSE(gadget->IsHidden()) << c.name;
    // Rows 28 apart from 5 keep the gadgets from overlapping: the tenth starts at 257 and ends at
    // 279.
    y += 28;
  }
  // Saved for inspection by eye; nothing is asserted on the image.
  test::SaveScreenshot(window->NativeWidget(), "gui-every-gadget-kind");
}

// Client sizes shrink by the panel edge on each side, and a panel without a border shows no edge.
// On-screen offsets add up each parent's edge.
TEST_F(Geometry, ChildrenArePlacedInsideTheirParentsClientArea) {
  Gadget* window = CreateWindow("W", 0, 0, 800, 560, nullptr, WindowTitleBar | WindowMenuBar);
  const int cw = window->ClientWidth();
  const int ch = window->ClientHeight();
  Gadget* left = CreatePanel(5, 5, 240, ch - 10, window, PanelBorder::Raised);
  EXPECT_EQ(left->ClientWidth(), 240 - 2 * kPanelEdge);
  EXPECT_EQ(left->ClientHeight(), ch - 10 - 2 * kPanelEdge);
  Gadget* inner = CreatePanel(5, 5, left->ClientWidth() - 10, left->ClientHeight() - 10, left);
  EXPECT_EQ(inner->ClientWidth(), left->ClientWidth() - 10);

  // On screen the inner panel starts after the window's menu bar, the outer
  // panel's offset and edge, and its own offset.
  const QPoint onWindow = inner->NativeWidget()->mapTo(window->NativeWidget(), QPoint(0, 0));
  // The y sum includes kMenuBarHeight and not the title bar, so the window's native widget begins
  // at the top of its menu bar.
  EXPECT_EQ(onWindow, QPoint(5 + kPanelEdge + 5, kMenuBarHeight + 5 + kPanelEdge + 5));

  Gadget* right = CreatePanel(250, 5, cw - 255, ch - 10, window, PanelBorder::Raised);
  // 250 + (cw - 255) = cw - 5, the same 5-pixel margin the left panel keeps.
  EXPECT_EQ(right->X() + right->Width(), cw - 5);
}

// Enabled and hidden are flags of each gadget alone. A disabled panel leaves its button's own flag
// true while the toolkit still disables the button's native widget, and Enable restores it.
TEST_F(Geometry, DisablingAndHidingAreTheGadgetsOwnState) {
  Gadget* window = CreateWindow("W", 0, 0, 300, 200, nullptr, WindowTitleBar);
  Gadget* panel = CreatePanel(0, 0, 100, 100, window);
  Gadget* button = CreateButton("Add", 0, 0, 50, 22, panel);
  panel->Disable();
  EXPECT_FALSE(panel->IsEnabled());
  EXPECT_TRUE(button->IsEnabled());
  EXPECT_FALSE(button->NativeWidget()->isEnabled());  // the user cannot reach it
  panel->Enable();
  EXPECT_TRUE(button->NativeWidget()->isEnabled());

  panel->Hide();
  EXPECT_TRUE(panel->IsHidden());
  EXPECT_FALSE(button->IsHidden());
  panel->Show();
  EXPECT_FALSE(panel->IsHidden());
}

}  // namespace
}  // namespace ornivel::platform
