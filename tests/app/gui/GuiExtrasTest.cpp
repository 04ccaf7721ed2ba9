// The window and gadget helpers, read back from the Qt widgets: the keyboard
// focus across windows and through proxies (as the dialogs rely on when they
// open and close), handles, parent windows, stacking, frames and borders,
// redraw suspension, screen positions and point tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include <cstdint>
#include <limits>

#include "app/gui/GuiExtras.h"
#include "platform/gui/Gadgets.h"
#include "platform/gui/Menu.h"
#include "platform/gui/NativeHandles.h"
#include "platform/gui/SystemDialogs.h"
#include "tests/support/gui/GuiTestMain.h"
#include "tests/support/gui/ScriptedSystemDialogs.h"

namespace ornivel::app {
namespace {

using platform::Gadget;

// Activation reaches the application through the event loop.
bool ActiveWindowBecomes(Gadget* window) {
  // Polls with QTest::qWaitFor, which handles events while it waits, until Qt's active window is
  // the gadget's native widget; gives false if that does not happen within its timeout.
  return QTest::qWaitFor([window] { return QApplication::activeWindow() == window->NativeWidget(); });
}

// As above, for the widget holding the keyboard focus.
bool FocusReaches(Gadget* gadget) {
  return QTest::qWaitFor([gadget] { return QApplication::focusWidget() == gadget->NativeWidget(); });
}

class FocusGadgetTest : public test::GuiTest {
 protected:
  void SetUp() override {
    // The dialog is a tool window owned by the main window, each with a text field, so focus can
    // move between the two windows.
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
  // FocusGadget on a window returns 0 and the window becomes active; the focus goes to the dialog
  // and back to the main window.
  EXPECT_EQ(FocusGadget(dialog), 0);
  EXPECT_TRUE(ActiveWindowBecomes(dialog));
  EXPECT_EQ(FocusGadget(main), 0);
  EXPECT_TRUE(ActiveWindowBecomes(main));
}

TEST_F(FocusGadgetTest, AControlInAnotherWindowTakesTheKeyboard) {
  FocusGadget(field);
  ASSERT_TRUE(FocusReaches(field));
  // Focusing a field in the other window also makes that window active, and typed keys reach that
  // field alone.
  FocusGadget(nameField);
  ASSERT_TRUE(FocusReaches(nameField));
  EXPECT_EQ(QApplication::activeWindow(), dialog->NativeWidget());
  QTest::keyClicks(QApplication::focusWidget(), "Tiles");
  EXPECT_EQ(nameField->Text(), "Tiles");
  EXPECT_EQ(field->Text(), "");
}

TEST_F(FocusGadgetTest, AProxyFocusesTheGadgetItStandsFor) {
  platform::ProxyGadget proxy(field);
  // A proxy passes the focus on to the gadget it stands for.
  FocusGadget(&proxy);
  EXPECT_TRUE(FocusReaches(field));
}

TEST_F(FocusGadgetTest, NoGadgetAndGadgetsWithoutAWindowChangeNothing) {
  FocusGadget(field);
  ASSERT_TRUE(FocusReaches(field));
  platform::ProxyGadget empty;
  // Neither a null gadget nor a proxy standing for nothing moves the focus; processEvents lets any
  // pending activation arrive before the check.
  EXPECT_EQ(FocusGadget(nullptr), 0);
  EXPECT_EQ(FocusGadget(&empty), 0);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), main->NativeWidget());
  EXPECT_EQ(QApplication::focusWidget(), field->NativeWidget());
}

// Counts the paint events a widget and the widgets inside it receive (a
// list or text area paints its items in a viewport of its own).
class PaintCounter : public QObject {
 public:
  // The filter goes on the widget and on the children it has now; children made later are not
  // counted.
  explicit PaintCounter(QWidget* widget) {
    widget->installEventFilter(this);
    for (QWidget* inside : widget->findChildren<QWidget*>()) {
      inside->installEventFilter(this);
    }
  }
  int count = 0;

 protected:
  // Only counts: returning false lets each event go on to the widget.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++count;
    }
    return false;
  }
};

class GadgetHelpers : public test::GuiTest {
 protected:
  void SetUp() override {
    GuiExtrasModuleInit();
    // The window sits at (40, 30), the sunken panel at (10, 20) inside it and the button at (5, 6)
    // inside the panel; the wait for exposure makes geometry and painting real before the tests
    // run.
    window = platform::CreateWindow("Ornivel", 40, 30, 400, 300, nullptr, platform::WindowTitleBar);
    panel = platform::CreatePanel(10, 20, 200, 150, window, platform::PanelBorder::Sunken);
    button = platform::CreateButton("OK", 5, 6, 80, 24, panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->NativeWidget()));
  }

  platform::Gadget* window = nullptr;
  platform::Gadget* panel = nullptr;
  platform::Gadget* button = nullptr;
};

TEST_F(GadgetHelpers, HandlesNameTheNativeWindowAndAFreedGadgetHasNone) {
  // A handle is nonzero and leads back to the native widget; a proxy gives the handle of its
  // gadget, while a menu entry and a null gadget give 0.
  const std::int32_t handle = GadgetHandle(button);
  EXPECT_NE(handle, 0);
  EXPECT_EQ(platform::HandleWidget(handle), button->NativeWidget());
  platform::ProxyGadget proxy(button);
  EXPECT_EQ(GadgetHandle(&proxy), handle);
  platform::Gadget* menu = platform::CreateMenu("", 0, nullptr, 0, 0);
  platform::Gadget* entry = platform::CreateMenu("&Open", 1, menu, 0, 0);
  EXPECT_EQ(GadgetHandle(entry), 0);
  EXPECT_EQ(GadgetHandle(nullptr), 0);

  // Once the gadget is freed, its old handle leads to no widget.
  platform::FreeGadget(button);
  EXPECT_EQ(platform::HandleWidget(handle), nullptr);
}

TEST_F(GadgetHelpers, TheParentWindowIsTheNearestWindowAboveTheGadget) {
  platform::Gadget* dialog = platform::CreateWindow("Atlas Name", 0, 0, 240, 90, window,
                                                    platform::WindowTitleBar);
  platform::Gadget* field = platform::CreateTextField(5, 5, 100, 22, dialog);
  platform::ProxyGadget proxy(button);
  // The search starts above the gadget: the button and the panel both give the outer window, the
  // dialog gives the window that owns it, and a top window gives null.
  EXPECT_EQ(GadgetParentWindow(button), window);
  EXPECT_EQ(GadgetParentWindow(&proxy), window);
  EXPECT_EQ(GadgetParentWindow(panel), window);
  EXPECT_EQ(GadgetParentWindow(field), dialog);
  EXPECT_EQ(GadgetParentWindow(dialog), window);  // the gadget itself is not considered
  EXPECT_EQ(GadgetParentWindow(window), nullptr);
  EXPECT_EQ(GadgetParentWindow(nullptr), nullptr);
}

TEST_F(GadgetHelpers, TopmostIsSetAndClearedWithoutActivatingOrMoving) {
  // Another window is made active first, so the test can see that making a window topmost does not
  // take the activation from it; the position is read beforehand.
  platform::Gadget* other = platform::CreateWindow("Other", 300, 200, 200, 100, nullptr,
                                                   platform::WindowTitleBar);
  FocusGadget(other);
  ASSERT_TRUE(QTest::qWaitFor([other] { return QApplication::activeWindow() == other->NativeWidget(); }));
  const int x = window->X();
  const int y = window->Y();

  SetWindowTopmost(window, 1);
  QApplication::processEvents();
  // Qt hides a widget when its window flags change, so the window is checked to be shown again,
  // unmoved, with its children still in it.
  EXPECT_TRUE(window->NativeWidget()->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(window->NativeWidget()->isVisible());
  EXPECT_EQ(window->X(), x);
  EXPECT_EQ(window->Y(), y);
  EXPECT_EQ(QApplication::activeWindow(), other->NativeWidget());
  EXPECT_EQ(button->NativeWidget()->window(), window->NativeWidget());

  SetWindowTopmost(window, 0);
  QApplication::processEvents();
  EXPECT_FALSE(window->NativeWidget()->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(window->NativeWidget()->isVisible());
  EXPECT_EQ(QApplication::activeWindow(), other->NativeWidget());
  EXPECT_EQ(SetWindowTopmost(nullptr, 1), 0);
}

TEST_F(GadgetHelpers, BringingToTopRaisesAChildAboveTheSiblingsItOverlaps) {
  // The cover is made later at the same place as the button, so it starts on top of it at point
  // (20, 12).
  platform::Gadget* cover = platform::CreateButton("Cover", 5, 6, 80, 24, panel);
  QWidget* client = panel->NativeClientWidget();
  ASSERT_EQ(client->childAt(20, 12), cover->NativeWidget());
  // Bringing the button to the top puts it above the cover at that point; making the cover topmost
  // raises it over the button again, and neither moves.
  BringWindowToTop(button);
  EXPECT_EQ(client->childAt(20, 12), button->NativeWidget());
  SetWindowTopmost(cover, 1);
  EXPECT_EQ(client->childAt(20, 12), cover->NativeWidget());
  EXPECT_EQ(button->X(), 5);
  EXPECT_EQ(BringWindowToTop(nullptr), 0);
}

TEST_F(GadgetHelpers, BordersComeOffTextFieldsTextAreasAndListsOnly) {
  platform::Gadget* field = platform::CreateTextField(5, 40, 100, 22, panel);
  platform::Gadget* area = platform::CreateTextArea(5, 64, 100, 40, panel);
  platform::Gadget* list = platform::CreateListBox(110, 40, 80, 60, panel, platform::ListSelection::Single);
  ASSERT_TRUE(static_cast<QLineEdit*>(field->NativeWidget())->hasFrame());
  // For each kind, the first removal repaints; the second finds no border and paints nothing.
  for (platform::Gadget* gadget : {field, area, list}) {
    PaintCounter paints(gadget->NativeWidget());
    RemoveGadgetBorder(gadget);
    // The frame is refreshed at once, without waiting for the event loop.
    EXPECT_GT(paints.count, 0);
    paints.count = 0;
    RemoveGadgetBorder(gadget);
    EXPECT_EQ(paints.count, 0) << "a gadget without a border is left alone";
  }
  EXPECT_FALSE(static_cast<QLineEdit*>(field->NativeWidget())->hasFrame());
  EXPECT_EQ(static_cast<QTextEdit*>(area->NativeWidget())->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(static_cast<QListWidget*>(list->NativeWidget())->frameShape(), QFrame::NoFrame);

  // A sunken panel is no kind that loses its border.
  const QFrame* frame = static_cast<QFrame*>(panel->NativeWidget());
  // The panel's frame shape is kept as it was, since panels are not among the kinds that lose
  // their border.
  const QFrame::Shape shape = frame->frameShape();
  RemoveGadgetBorder(panel);
  EXPECT_EQ(frame->frameShape(), shape);
}

TEST_F(GadgetHelpers, RefreshingTheFrameRepaintsAtOnce) {
  PaintCounter paints(panel->NativeWidget());
  // The repaint is counted without running the event loop, so it happens during the call.
  RefreshWindowFrame(panel);
  EXPECT_GT(paints.count, 0);
  EXPECT_EQ(RefreshWindowFrame(nullptr), 0);
}

TEST_F(GadgetHelpers, ASuspendedWindowPaintsNothingUntilItResumes) {
  PaintCounter paints(button->NativeWidget());
  // Suspending the panel turns off updates on the panel and on the button inside it; a text
  // change, a redraw and the event loop then paint nothing.
  EXPECT_EQ(SuspendRedraw(panel), 1);
  EXPECT_FALSE(panel->NativeWidget()->updatesEnabled());
  EXPECT_FALSE(button->NativeWidget()->updatesEnabled());
  button->SetText("Changed");
  button->Redraw();
  QApplication::processEvents();
  EXPECT_EQ(paints.count, 0);

  // Resuming returns 1 and turns updates back on; the paint comes through the event loop, hence
  // the wait. A null gadget also gives 1 both ways.
  EXPECT_EQ(ResumeRedraw(panel), 1);
  EXPECT_TRUE(panel->NativeWidget()->updatesEnabled());
  button->Redraw();
  EXPECT_TRUE(QTest::qWaitFor([&paints] { return paints.count > 0; }));
  EXPECT_EQ(SuspendRedraw(nullptr), 1);
  EXPECT_EQ(ResumeRedraw(nullptr), 1);
}

TEST_F(GadgetHelpers, ScreenPositionsAndPointTestsUseTheWindowOrigins) {
  const QPoint panelOrigin = panel->NativeWidget()->mapToGlobal(QPoint(0, 0));
  // Mode 0 gives the widget's screen origin; mode 1 gives its client origin, kPanelEdge further
  // right and down.
  EXPECT_EQ(GadgetScreenPosition(panel, 0), (std::array<std::int32_t, 2>{panelOrigin.x(), panelOrigin.y()}));
  const std::array<std::int32_t, 2> client = GadgetScreenPosition(panel, 1);
  EXPECT_EQ(client[0], panelOrigin.x() + platform::kPanelEdge);
  EXPECT_EQ(client[1], panelOrigin.y() + platform::kPanelEdge);
  EXPECT_EQ(GadgetScreenPosition(nullptr, 0), (std::array<std::int32_t, 2>{0, 0}));

  const std::array<std::int32_t, 2> at = GadgetScreenPosition(button, 0);
  struct Case {
    const char* name;
    int dx, dy;
    int over;
  };
  // The button is 80 by 24, so it covers x from 0 to 79 and y from 0 to 23 of its origin; the
  // right edge (80) and the bottom edge (24) lie outside.
  const Case cases[] = {
      {"top-left pixel", 0, 0, 1},       {"last pixel", 79, 23, 1},
      {"left of it", -1, 0, 0},          {"right edge", 80, 0, 0},
      {"bottom edge", 0, 24, 0},         {"above it", 10, -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PointOverGadget(at[0] + c.dx, at[1] + c.dy, button, nullptr), c.over) << c.name;
  }
  // Relative to the panel, the button lies where it was placed (plus the
  // panel's edge, as its children sit in the client window).
  const std::array<std::int32_t, 2> panelAt = GadgetScreenPosition(panel, 0);
  // With the panel given, coordinates count from the panel's screen origin: the button's own
  // origin is on it, one pixel to the left is not.
  EXPECT_EQ(PointOverGadget(at[0] - panelAt[0], at[1] - panelAt[1], button, panel), 1);
  EXPECT_EQ(PointOverGadget(at[0] - panelAt[0] - 1, at[1] - panelAt[1], button, panel), 0);

  // A hidden button is never hit, and no gadget gives 0.
  button->Hide();
  EXPECT_EQ(PointOverGadget(at[0] + 5, at[1] + 5, button, nullptr), 0);
  EXPECT_EQ(PointOverGadget(0, 0, nullptr, nullptr), 0);
  // A hidden parent is not looked at.
  button->Show();
  // Only the button's own visibility counts; a hidden panel above it does not stop the hit.
  panel->Hide();
  EXPECT_EQ(PointOverGadget(at[0] + 5, at[1] + 5, button, nullptr), 1);
}

// A point far off the screen, counted from a window's origin, lies off
// every gadget: the sum of the two is taken wide, never wrapped.
TEST_F(GadgetHelpers, PointsNearTheEndsOfThe32BitRangeAreOverNoGadget) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  // Origins on both sides of the screen's origin, so both ends are passed.
  platform::Gadget* leftOfTheScreen =
      platform::CreateWindow("Left", -600, -400, 200, 100, nullptr, platform::WindowTitleBar);
  // The asserts make sure the two windows really sit on either side of the screen's origin;
  // otherwise the cases below would not reach both ends of the range.
  const std::array<std::int32_t, 2> left = GadgetScreenPosition(leftOfTheScreen, 0);
  const std::array<std::int32_t, 2> right = GadgetScreenPosition(window, 0);
  ASSERT_LT(left[0], 0);
  ASSERT_LT(left[1], 0);
  ASSERT_GT(right[0], 0);
  ASSERT_GT(right[1], 0);
  struct Case {
    const char* name;
    std::int32_t x, y;
    platform::Gadget* relativeTo;
  };
  // kMax plus a positive origin, or kMin plus a negative one, does not fit in 32 bits; a wrapped
  // sum could land on the button, so each case must give 0.
  const Case cases[] = {
      {"largest x past a window right of the origin", kMax, 10, window},
      {"largest y past a window below the origin", 10, kMax, window},
      {"both largest", kMax, kMax, window},
      {"smallest x past a window left of the origin", kMin, 10, leftOfTheScreen},
      {"smallest y past a window above the origin", 10, kMin, leftOfTheScreen},
      {"both smallest", kMin, kMin, leftOfTheScreen},
      {"largest on the screen", kMax, kMax, nullptr},
      {"smallest on the screen", kMin, kMin, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PointOverGadget(c.x, c.y, button, c.relativeTo), 0) << c.name;
  }
  // The same window origins still place points on the button.
  const std::array<std::int32_t, 2> at = GadgetScreenPosition(button, 0);
  // Ordinary points counted from those origins still hit the button, so the wide sum refuses
  // nothing else.
  EXPECT_EQ(PointOverGadget(at[0] - right[0], at[1] - right[1], button, window), 1);
  EXPECT_EQ(PointOverGadget(at[0] - left[0], at[1] - left[1], button, leftOfTheScreen), 1);
}

TEST(PointInRectFloat, EdgesBelongToTheLeftAndTopOnly) {
  // The rectangle x=1, y=2, width 3, height 4 covers x from 1 up to but not including 4 and y from
  // 2 up to 6; so 4.0 and 6.0 are outside, and a width of 0 covers nothing.
  EXPECT_EQ(PointInRectFloat(1.0f, 2.0f, 1.0f, 2.0f, 3.0f, 4.0f), 1);
  EXPECT_EQ(PointInRectFloat(3.99f, 5.99f, 1.0f, 2.0f, 3.0f, 4.0f), 1);
  EXPECT_EQ(PointInRectFloat(4.0f, 2.0f, 1.0f, 2.0f, 3.0f, 4.0f), 0);
  EXPECT_EQ(PointInRectFloat(1.0f, 6.0f, 1.0f, 2.0f, 3.0f, 4.0f), 0);
  EXPECT_EQ(PointInRectFloat(0.99f, 3.0f, 1.0f, 2.0f, 3.0f, 4.0f), 0);
  EXPECT_EQ(PointInRectFloat(2.0f, 1.99f, 1.0f, 2.0f, 3.0f, 4.0f), 0);
  EXPECT_EQ(PointInRectFloat(1.0f, 2.0f, 1.0f, 2.0f, 0.0f, 4.0f), 0);
}

TEST(NotifyWithTitle, ShowsAnInformationBoxUnderTheTitleAndPutsTheTitleBack) {
  platform::ScriptedSystemDialogs dialogs;
  // The scripted dialogs record the request; the previous ones are put back before the asserts, so
  // a failing assert cannot leave them installed.
  platform::SystemDialogs* previous = platform::InstallSystemDialogs(&dialogs);
  platform::SetAppTitle("Ornivel - atlas.ornivel");
  EXPECT_EQ(NotifyWithTitle("Export Results", "All atlases were made."), 0);
  platform::InstallSystemDialogs(previous);
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].kind, platform::DialogKind::Notify);
  EXPECT_EQ(dialogs.Requests()[0].caption, "Export Results");
  EXPECT_EQ(dialogs.Requests()[0].text, "All atlases were made.");
  EXPECT_FALSE(dialogs.Requests()[0].serious);
  // The title is read after the notice has closed and must match the one set before it.
  EXPECT_EQ(platform::AppTitle(), "Ornivel - atlas.ornivel");
  platform::SetAppTitle("Ornivel");
}

TEST(NextNegativeId, CountsDownFromMinusOne) {
  // Each call gives the next id down, starting from -1.
  EXPECT_EQ(NextNegativeId(), -1);
  EXPECT_EQ(NextNegativeId(), -2);
  EXPECT_EQ(NextNegativeId(), -3);
}

}  // namespace
}  // namespace ornivel::app
