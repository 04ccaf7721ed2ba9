// The gradient panel grabbed from Qt and its rows and columns checked
// against the stepping in 32-bit floats: a 100-pixel panel from white to
// black gives row 0 (255), row 50 (127) and row 99 (2), also when only a
// part of it is repainted; a plain panel paints as the toolkit's panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QTest>
#include <QWidget>

#include <cstdint>
#include <limits>
#include <vector>

#include "app/gui/GuiExtras.h"
#include "app/gui/PanelEx.h"
#include "platform/gui/Gadgets.h"
#include "platform/pixmap/Pixmap.h"
#include "tests/support/gui/GuiTestMain.h"

namespace ornivel::app {
namespace {

using platform::Gadget;

// What the panel shows, painted as a whole.
QImage Grab(Gadget* panel) { return panel->NativeWidget()->grab().toImage(); }

// What the panel paints when only region is repainted, over a marker
// colour where it paints nothing.
QImage Repaint(Gadget* panel, const QRect& region) {
  // The target is filled with the marker colour 1, 2, 3 first, so any pixel the panel leaves
  // unpainted shows up as that marker.
  QWidget* widget = panel->NativeWidget();
  QPixmap target(widget->size());
  target.fill(QColor(1, 2, 3));
  // The region is rendered with its own top-left corner at the target offset.
  widget->render(&target, region.topLeft(), QRegion(region), QWidget::DrawChildren);
  return target.toImage();
}

// Colour channels as plain ints, so expectations can be written as three-number arrays.
std::array<int, 3> Rgb(const QImage& image, int x, int y) {
  const QColor colour = image.pixelColor(x, y);
  return {colour.red(), colour.green(), colour.blue()};
}

class PanelEx : public test::GuiTest {
 protected:
  void SetUp() override {
    GuiExtrasModuleInit();
    window = platform::CreateWindow("W", 0, 0, 500, 400, nullptr, platform::WindowTitleBar);
  }

  Gadget* window = nullptr;
};

TEST_F(PanelEx, AVerticalGradientStepsFromTheFirstLineOfTheClientArea) {
  // A 40 by 100 borderless panel going white to black down its height steps by 255 / 100 = 2.55
  // per line.
  QuorPanelEx* panel = CreatePanelEx(10, 10, 40, 100, window, 0, "");
  SetPanelExGradient(panel, 1, 255, 255, 255, 0, 0, 0, 1);
  const QImage whole = Grab(panel);
  EXPECT_EQ(Rgb(whole, 20, 0), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(Rgb(whole, 20, 50), (std::array<int, 3>{127, 127, 127}));
  EXPECT_EQ(Rgb(whole, 20, 99), (std::array<int, 3>{2, 2, 2}));
  EXPECT_EQ(Rgb(whole, 0, 50), Rgb(whole, 39, 50)) << "one colour per line";

  // A repaint of the lower half starts from the colour of its own first line.
  const QImage lower = Repaint(panel, QRect(0, 50, 40, 50));
  EXPECT_EQ(Rgb(lower, 20, 49), (std::array<int, 3>{1, 2, 3}));
  EXPECT_EQ(Rgb(lower, 20, 50), (std::array<int, 3>{127, 127, 127}));
  EXPECT_EQ(Rgb(lower, 20, 99), (std::array<int, 3>{2, 2, 2}));
  test::SaveScreenshot(panel->NativeWidget(), "gradient-panel-vertical");
}

TEST_F(PanelEx, AHorizontalGradientStepsAcrossColumns) {
  QuorPanelEx* panel = CreatePanelEx(10, 10, 200, 30, window, 0, "");
  // The last argument 0 makes the gradient run across columns; over 200 columns the step is 1.275,
  // so column 100 gives 127.5, expected as 127.
  SetPanelExGradient(panel, 1, 255, 255, 255, 0, 0, 0, 0);
  const QImage whole = Grab(panel);
  EXPECT_EQ(Rgb(whole, 0, 15), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(Rgb(whole, 100, 15), (std::array<int, 3>{127, 127, 127}));
  EXPECT_EQ(Rgb(whole, 100, 0), Rgb(whole, 100, 29)) << "one colour per column";
  const QImage right = Repaint(panel, QRect(100, 0, 100, 30));
  // Column 99 lies outside the repainted right half and keeps the marker.
  EXPECT_EQ(Rgb(right, 99, 15), (std::array<int, 3>{1, 2, 3}));
  EXPECT_EQ(Rgb(right, 100, 15), (std::array<int, 3>{127, 127, 127}));
}

// A border does not move the gradient: the client area inside it shows the
// numbers of the borderless panel, painted whole or in part.
TEST_F(PanelEx, ABorderedPanelStepsFromTheFirstLineInsideItsBorder) {
  struct Case {
    const char* name;
    int style;
    int vertical;
  };
  const Case cases[] = {
      {"raised, vertical", platform::PanelStyleRaised, 1},
      {"sunken, vertical", platform::PanelStyleSunken, 1},
      {"raised, horizontal", platform::PanelStyleRaised, 0},
      {"sunken, horizontal", platform::PanelStyleSunken, 0},
  };
  // The panel is made larger by one edge on each side, so the client area stays 100 by 40 and the
  // borderless numbers apply.
  const int edge = platform::kPanelEdge;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The client area is 100 lines along the gradient and 40 across it.
    const int along = 100;
    const int across = 40;
    QuorPanelEx* panel = c.vertical != 0
                             ? CreatePanelEx(10, 10, across + 2 * edge, along + 2 * edge, window, c.style, "")
                             : CreatePanelEx(10, 10, along + 2 * edge, across + 2 * edge, window, c.style, "");
    SetPanelExGradient(panel, 1, 255, 255, 255, 0, 0, 0, c.vertical);
    // The pixel of client line `line`, in the middle across the gradient.
    auto at = [&](const QImage& image, int line) {
      // Pixels are read in the middle of the client area across the gradient, offset by the edge,
      // so the border is never sampled.
      return c.vertical != 0 ? Rgb(image, edge + across / 2, edge + line)
                             : Rgb(image, edge + line, edge + across / 2);
    };
    const QImage whole = Grab(panel);
    EXPECT_EQ(at(whole, 0), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(at(whole, 50), (std::array<int, 3>{127, 127, 127}));
    EXPECT_EQ(at(whole, 99), (std::array<int, 3>{2, 2, 2}));

    const QRect secondHalf = c.vertical != 0 ? QRect(0, edge + 50, across + 2 * edge, 50 + edge)
                                             : QRect(edge + 50, 0, 50 + edge, across + 2 * edge);
    const QImage part = Repaint(panel, secondHalf);
    EXPECT_EQ(at(part, 49), (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(at(part, 50), (std::array<int, 3>{127, 127, 127}));
    EXPECT_EQ(at(part, 99), (std::array<int, 3>{2, 2, 2}));
    // Each case frees its panel, so the next one is created at the same place without overlap.
    platform::FreeGadget(panel);
  }
}

TEST_F(PanelEx, BothOrdersOfTheColoursGiveTheSamePanel) {
  QuorPanelEx* byName = CreatePanelEx(10, 10, 40, 100, window, 0, "");
  QuorPanelEx* byOrder = CreatePanelEx(60, 10, 40, 100, window, 0, "");
  SetPanelExGradient(byName, 1, 255, 0, 0, 0, 0, 255, 1);
  // The member takes the end colour in a different channel order: its second end argument lands in
  // blue, so 0, 255, 0 here matches the free function's 0, 0, 255.
  byOrder->SetGradient(1, 255, 0, 0, 0, 255, 0, 1);
  EXPECT_EQ(byName->gradientStartR, 255);
  EXPECT_EQ(byName->gradientEndB, 255);
  EXPECT_EQ(byOrder->gradientEndB, 255);
  EXPECT_EQ(byOrder->gradientEndG, 0);
  const QImage image = Grab(byName);
  EXPECT_EQ(image, Grab(byOrder));
  EXPECT_EQ(Rgb(image, 5, 0), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(Rgb(image, 5, 99), (std::array<int, 3>{2, 0, 252}));
}

TEST_F(PanelEx, APlainPanelPaintsAsTheToolkitsPanel) {
  Gadget* toolkit = platform::CreatePanel(10, 10, 40, 40, window, platform::PanelBorder::Sunken);
  QuorPanelEx* panel = CreatePanelEx(60, 10, 40, 40, window, platform::PanelStyleSunken, "");
  // A new panel has the gradient off and grabs pixel for pixel like the toolkit's own sunken
  // panel.
  EXPECT_EQ(panel->gradientOn, 0);
  EXPECT_EQ(Grab(panel), Grab(toolkit));
  SetPanelExGradient(panel, 1, 255, 255, 255, 0, 0, 0, 1);
  EXPECT_NE(Grab(panel), Grab(toolkit));
  // Switching off with all-zero arguments restores the toolkit look but keeps the stored colours.
  SetPanelExGradient(panel, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(Grab(panel), Grab(toolkit));
  EXPECT_EQ(panel->gradientStartR, 255) << "the gradient is kept while off";

  // Other gadgets are no gradient panels.
  SetPanelExGradient(toolkit, 1, 255, 255, 255, 0, 0, 0, 1);
  platform::ProxyGadget proxy(panel);
  SetPanelExGradient(&proxy, 1, 0, 0, 0, 9, 9, 9, 1);
  SetPanelExGradient(nullptr, 1, 0, 0, 0, 9, 9, 9, 1);
  EXPECT_EQ(panel->gradientOn, 0);
  EXPECT_EQ(Grab(panel), Grab(toolkit));
}

TEST_F(PanelEx, EqualColoursTurnTheGradientIntoAPlainColour) {
  QuorPanelEx* panel = CreatePanelEx(10, 10, 40, 40, window, 0, "");
  SetPanelExGradient(panel, 1, 255, 255, 255, 0, 0, 0, 1);
  // Equal start and end colours switch the gradient off and paint the panel plainly in that
  // colour, while the stored gradient values from the previous call stay as they were.
  SetPanelExGradient(panel, 1, 10, 20, 30, 10, 20, 30, 0);
  EXPECT_EQ(panel->gradientOn, 0);
  EXPECT_EQ(panel->gradientStartR, 255);
  EXPECT_EQ(panel->gradientEndR, 0);
  EXPECT_EQ(panel->gradientVertical, 1);
  const QImage image = Grab(panel);
  EXPECT_EQ(Rgb(image, 0, 0), (std::array<int, 3>{10, 20, 30}));
  EXPECT_EQ(Rgb(image, 39, 39), (std::array<int, 3>{10, 20, 30}));
}

TEST_F(PanelEx, TheSameGradientAgainAsksForNoRedraw) {
  QuorPanelEx* panel = CreatePanelEx(10, 10, 40, 40, window, 0, "");
  // Counting starts only once the window is exposed, so its first paints are not counted.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->NativeWidget()));
  int paints = 0;
  class Counter : public QObject {
   public:
    explicit Counter(int& count) : count_(count) {}
    bool eventFilter(QObject*, QEvent* event) override {
      count_ += event->type() == QEvent::Paint ? 1 : 0;
      return false;
    }
    int& count_;
  } counter(paints);
  panel->NativeWidget()->installEventFilter(&counter);
  // Waits for the repaint a change asked for, then starts counting afresh.
  auto repainted = [&paints] {
    // Waits until at least one paint arrives, then drains the queue so that later paints are not
    // counted against the next call.
    const bool seen = QTest::qWaitFor([&paints] { return paints > 0; });
    QApplication::processEvents();
    paints = 0;
    return seen;
  };
  // The paints a call asks for, once the event queue is empty.
  auto paintsAfter = [&paints](auto call) {
    paints = 0;
    call();
    QApplication::processEvents();
    return paints;
  };
  auto gradient = [panel] { SetPanelExGradient(panel, 1, 255, 255, 255, 0, 0, 0, 1); };
  auto off = [panel] { SetPanelExGradient(panel, 0, 0, 0, 0, 0, 0, 0, 0); };

  // Switching off a panel that is already plain asks for no paint.
  EXPECT_EQ(paintsAfter(off), 0) << "off on a new, plain panel";
  gradient();
  ASSERT_TRUE(repainted());
  // Setting the same gradient again asks for no paint.
  EXPECT_EQ(paintsAfter(gradient), 0) << "the same gradient again";
  off();
  ASSERT_TRUE(repainted());
  EXPECT_EQ(paintsAfter(off), 0) << "off again on the plain panel";
  // The stored values are the same, but the gradient was off: it comes back.
  gradient();
  ASSERT_TRUE(repainted());
  EXPECT_EQ(paintsAfter(gradient), 0) << "the same gradient again, once back on";
}

TEST_F(PanelEx, AnActivePanelPaintsNoGradient) {
  // On an active-style panel the gradient is stored as on but never painted.
  QuorPanelEx* active = CreatePanelEx(10, 10, 40, 40, window, platform::PanelStyleActive, "");
  const QImage before = Grab(active);
  SetPanelExGradient(active, 1, 255, 255, 255, 0, 0, 0, 1);
  EXPECT_EQ(active->gradientOn, 1);
  EXPECT_EQ(Grab(active), before);
}

TEST_F(PanelEx, LinesPastTheClientAreaAndAnEmptyClientAreaStayInRange) {
  QuorPanelEx* panel = CreatePanelEx(10, 10, 40, 100, window, 0, "");
  SetPanelExGradient(panel, 1, 255, 0, 255, 0, 255, 0, 1);
  // The painted area is 150 lines high, taller than the 100-line client area, so lines past the
  // end of the gradient are painted too.
  QImage image(40, 150, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    QPainter painter(&image);
    panel->PaintBackground(painter, QRect(0, 0, 40, 150));
  }
  EXPECT_EQ(Rgb(image, 5, 99), (std::array<int, 3>{2, 252, 2}));
  EXPECT_EQ(Rgb(image, 5, 149), (std::array<int, 3>{0, 255, 0})) << "limited, never wrapped";

  // A panel with no height has no lines to step over and paints the start colour everywhere.
  QuorPanelEx* flat = CreatePanelEx(60, 10, 40, 0, window, 0, "");
  SetPanelExGradient(flat, 1, 200, 100, 50, 0, 0, 0, 1);
  QImage flatImage(40, 10, QImage::Format_RGB32);
  flatImage.fill(Qt::black);
  {
    QPainter painter(&flatImage);
    flat->PaintBackground(painter, QRect(0, 0, 40, 10));
  }
  EXPECT_EQ(Rgb(flatImage, 0, 0), (std::array<int, 3>{200, 100, 50}));
  EXPECT_EQ(Rgb(flatImage, 39, 9), (std::array<int, 3>{200, 100, 50}));
}

// Steps wider than a colour byte, up to the difference of the widest
// stored values, are taken whole.
TEST_F(PanelEx, ColourStepsOfAnyWidthAreKeptWhole) {
  // kMax minus kMin is 2^32 - 1, which does not fit in a 32-bit int, so this case needs the step
  // to be worked out wider than the stored values.
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Row {
    int line;
    std::array<int, 3> rgb;
  };
  struct Case {
    const char* name;
    int lines;
    std::array<std::int32_t, 3> start;
    std::array<std::int32_t, 3> end;
    std::vector<Row> rows;
  };
  const Case cases[] = {
      {"black to white over one line", 1, {0, 0, 0}, {255, 255, 255}, {{0, {0, 0, 0}}}},
      {"black to white over two lines", 2, {0, 0, 0}, {255, 255, 255},
       {{0, {0, 0, 0}}, {1, {127, 127, 127}}}},
      {"a full channel each way over many lines", 255, {255, 0, 0}, {0, 255, 0},
       {{0, {255, 0, 0}}, {1, {254, 1, 0}}, {254, {1, 254, 0}}}},
      {"the widest stored values, each way", 100, {kMax, kMin, 0}, {kMin, kMax, 0},
       {{0, {255, 0, 0}}, {49, {255, 0, 0}}, {51, {0, 255, 0}}, {99, {0, 255, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuorPanelEx* panel = CreatePanelEx(10, 10, 20, c.lines, window, 0, "");
    SetPanelExGradient(panel, 1, c.start[0], c.start[1], c.start[2], c.end[0], c.end[1], c.end[2], 1);
    const QImage image = Grab(panel);
    for (const Row& row : c.rows) {
      EXPECT_EQ(Rgb(image, 10, row.line), row.rgb) << "line " << row.line;
    }
    platform::FreeGadget(panel);
  }
}

TEST_F(PanelEx, PicturesGoOverTheGradientAndTranslucencyBlendsWithWhatIsBehind) {
  QuorPanelEx* panel = CreatePanelEx(10, 10, 40, 100, window, 0, "");
  SetPanelExGradient(panel, 1, 255, 255, 255, 0, 0, 0, 1);
  std::shared_ptr<platform::Pixmap> picture = platform::Pixmap::Create(4, 4, platform::PF_RGB888);
  picture->Fill(0x0000FF);  // blue
  platform::SetPanelPicture(panel, picture, platform::PanelPictureCentred);
  QImage image = Grab(panel);
  EXPECT_EQ(Rgb(image, 18, 48), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(Rgb(image, 21, 51), (std::array<int, 3>{0, 0, 255}));
  // Column 17 lies just outside the picture and matches column 0, so the gradient is still painted
  // around it.
  EXPECT_EQ(Rgb(image, 17, 48), Rgb(image, 0, 48)) << "the gradient around it";
  EXPECT_EQ(Rgb(image, 17, 50), (std::array<int, 3>{127, 127, 127}));

  // Tiling covers the whole panel, corners included.
  platform::SetPanelPicture(panel, picture, platform::PanelPictureTiled);
  image = Grab(panel);
  EXPECT_EQ(Rgb(image, 0, 0), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(Rgb(image, 39, 99), (std::array<int, 3>{0, 0, 255}));

  platform::SetPanelPicture(panel, nullptr, 0);
  const QImage opaque = Grab(panel);
  // At 0.5 the panel is grabbed half blended; 0.0 shows only what is behind it.
  platform::SetPanelTranslucency(panel, 0.5f);
  EXPECT_FLOAT_EQ(panel->Translucency(), 0.5f);
  const QImage half = Grab(panel);
  platform::SetPanelTranslucency(panel, 0.0f);
  const QImage none = Grab(panel);
  for (int row : {0, 50, 99}) {
    const QColor behind = none.pixelColor(5, row);
    const QColor front = opaque.pixelColor(5, row);
    const QColor mixed = half.pixelColor(5, row);
    // 127 of 255 of the gradient over what lies behind.
    EXPECT_NEAR(mixed.red(), (front.red() * 127 + behind.red() * 128) / 255, 2) << row;
  }
  // Values outside 0 to 1 are limited: 3 reads back as 1, fully opaque, and -1 reads back as 0.
  platform::SetPanelTranslucency(panel, 3.0f);
  EXPECT_FLOAT_EQ(panel->Translucency(), 1.0f);
  EXPECT_EQ(Grab(panel), opaque);
  platform::SetPanelTranslucency(panel, -1.0f);
  EXPECT_FLOAT_EQ(panel->Translucency(), 0.0f);
}

TEST_F(PanelEx, APanelMadeInAProxyGoesIntoTheGadgetItStandsFor) {
  Gadget* group = platform::CreatePanel(5, 5, 300, 300, window, platform::PanelBorder::Raised);
  platform::ProxyGadget proxy(group);
  // Given a proxy as parent, the panel is made in the gadget the proxy stands for, inside that
  // group's client widget.
  QuorPanelEx* panel = CreatePanelEx(3, 4, 50, 60, &proxy, platform::PanelStyleRaised, "Gradient");
  EXPECT_EQ(panel->Parent(), group);
  EXPECT_EQ(panel->NativeWidget()->parentWidget(), group->NativeClientWidget());
  EXPECT_EQ(panel->X(), 3);
  EXPECT_EQ(panel->Height(), 60);
  // A raised border takes one edge from each side, so the client height is smaller than the 60
  // given.
  EXPECT_EQ(panel->ClientHeight(), 60 - 2 * platform::kPanelEdge);
  EXPECT_FALSE(panel->IsHidden());
  EXPECT_TRUE(panel->EventsOn());
  group->Disable();
  // Disabling the parent group disables the panel's native widget as well.
  EXPECT_FALSE(panel->NativeWidget()->isEnabled()) << "disabled through its parent";
}

}  // namespace
}  // namespace ornivel::app
