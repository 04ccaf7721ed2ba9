// Pop-up auto menus on the GUI layer's real timers: a request opens the
// menu on a later tick and never inside the tick's pass, every request
// opens it once, requests and frees of the gadget or the menu in any order
// leave no handler behind, and a freed gadget gets no menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/gui/AutoMenu.h"
#include "platform/gui/Gadgets.h"
#include "platform/gui/Timer.h"
#include "tests/app/gui/AutoMenuSupport.h"
#include "toolkit/callbacks/Tick.h"

namespace ornivel::app {
namespace {

using platform::Gadget;

constexpr int kPatienceMs = 5000;

std::set<QMenu*> TopLevelMenus() {
  std::set<QMenu*> menus;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
      menus.insert(menu);
    }
  }
  return menus;
}

bool TicksDone() {
  return QTest::qWaitFor([] { return LiveTicks().empty() && TickTimer() == nullptr; }, kPatienceMs);
}

// Something a caller hands to Popup, to get back with the action.
struct Extra : QuorObject {};

class AutoMenuPopup : public test::AutoMenuTest {
 protected:
  void SetUp() override {
    test::AutoMenuTest::SetUp();
    previousTimers = platform::InstallTimerService(nullptr);
    platform::InstallQtTimerService();
    window = platform::CreateWindow("Pop-ups", 0, 0, 400, 300, nullptr, platform::WindowTitleBar);
    left = platform::CreateButton("Left", 5, 5, 100, 22, window);
    right = platform::CreateButton("Right", 150, 5, 100, 22, window);
  }
  void TearDown() override {
    test::AutoMenuTest::TearDown();
    platform::InstallTimerService(previousTimers);
  }

  // A pop-up menu with two items, and the Qt menu that shows its root; each
  // showing counts in shows.
  std::shared_ptr<QuorAutoMenu> MakePopup(QMenu*& shown, int& shows) {
    const std::set<QMenu*> before = TopLevelMenus();
    auto menu = Keep(CreateAutoMenu(nullptr, 0));
    menu->AddItem("open", "Open", 0, "1", 0, 0, 0);
    menu->AddItem("remove", "Remove", 0, "2", 0, 0, 0);
    shown = nullptr;
    for (QMenu* candidate : TopLevelMenus()) {
      if (before.count(candidate) == 0) {
        shown = candidate;
      }
    }
    if (shown != nullptr) {
      QObject::connect(shown, &QMenu::aboutToShow, [&shows] { ++shows; });
    }
    return menu;
  }

  // The menu is attached to "Auto Menu Tick" by no handler at all.
  static void ExpectNoTickHandler(QuorAutoMenu& menu) {
    EXPECT_EQ(menu.HasCallback(std::to_string(AutoMenuTickId())), 0);
    EXPECT_EQ(HasCallbackFunctions(AutoMenuTickId()), 0);
  }

  platform::TimerService* previousTimers = nullptr;
  Gadget* window = nullptr;
  Gadget* left = nullptr;
  Gadget* right = nullptr;
};

TEST_F(AutoMenuPopup, OpensOnALaterTickOutsideThePassAndHandsTheExtraOn) {
  QMenu* shown = nullptr;
  int shows = 0;
  const auto menu = MakePopup(shown, shows);
  ASSERT_NE(shown, nullptr);
  // Seen from the event loop once the menu has opened: the callback depth
  // there tells whether the opening left the tick's pass first.
  int depthAfterOpening = -1;
  QObject::connect(shown, &QMenu::aboutToShow, [&] {
    QTimer::singleShot(0, [&] {
      depthAfterOpening = CallbackDepth();
      // A menu running its own loop inside the pass would hold it up.
      if (depthAfterOpening != 0) {
        shown->hide();
      }
    });
  });

  const auto extra = std::make_shared<Extra>();
  menu->Popup(left, extra);
  EXPECT_FALSE(shown->isVisible());
  EXPECT_EQ(shows, 0);
  EXPECT_EQ(menu->HasCallback(std::to_string(AutoMenuTickId())), 1);
  EXPECT_EQ(LiveTicks().size(), 1u);

  ASSERT_TRUE(QTest::qWaitFor([&] { return depthAfterOpening >= 0; }, kPatienceMs));
  EXPECT_EQ(depthAfterOpening, 0);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(shown->pos(), left->NativeWidget()->mapToGlobal(QPoint(0, 0)));
  EXPECT_EQ(shows, 1);
  EXPECT_TRUE(TicksDone());
  ExpectNoTickHandler(*menu);

  test::ActionRecorder actions;
  shown->actions().at(1)->trigger();
  ASSERT_EQ(actions.Records().size(), 1u);
  EXPECT_EQ(actions.Records()[0].menu, menu);
  EXPECT_EQ(actions.Records()[0].item, menu->GetItem("remove"));
  EXPECT_EQ(actions.Records()[0].extra, extra);
  EXPECT_EQ(actions.Records()[0].value, "2");
}

TEST_F(AutoMenuPopup, AWindowsMenuDoesNotPopUp) {
  Gadget* barWindow = platform::CreateWindow("Bar", 0, 0, 300, 200, nullptr,
                                             platform::WindowTitleBar | platform::WindowMenuBar);
  const auto bar = Keep(CreateAutoMenu(barWindow, 0));
  bar->AddItem("file/open", "Open", 0, "", 0, 0, 0);
  bar->Popup(left, nullptr);
  EXPECT_TRUE(LiveTicks().empty());
  ExpectNoTickHandler(*bar);
}

TEST_F(AutoMenuPopup, TwoMenusWithPendingPopupsEachOpenTheirOwnOnce) {
  QMenu* firstShown = nullptr;
  QMenu* secondShown = nullptr;
  int firstShows = 0;
  int secondShows = 0;
  const auto first = MakePopup(firstShown, firstShows);
  const auto second = MakePopup(secondShown, secondShows);
  ASSERT_NE(firstShown, nullptr);
  ASSERT_NE(secondShown, nullptr);
  second->Popup(right, nullptr);
  first->Popup(left, nullptr);
  ASSERT_TRUE(TicksDone());
  EXPECT_EQ(firstShows, 1);
  EXPECT_EQ(secondShows, 1);
  ExpectNoTickHandler(*first);
  ExpectNoTickHandler(*second);
}

// One step of a pop-up's story.
enum class Step {
  RequestOverLeft,
  RequestOverRight,
  FreeLeft,
  FreeWindow,
  CleanUpMenu,
  WaitForTicks,
};

struct PopupCase {
  const char* name;
  std::vector<Step> steps;
  int shows;
};

void PrintTo(const PopupCase& c, std::ostream* out) { *out << c.name; }

class PopupOrders : public AutoMenuPopup, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(PopupOrders, EachRequestOverALiveGadgetOpensTheMenuOnceAndNoHandlerStays) {
  QMenu* shown = nullptr;
  int shows = 0;
  const auto menu = MakePopup(shown, shows);
  ASSERT_NE(shown, nullptr);
  for (const Step step : GetParam().steps) {
    switch (step) {
      case Step::RequestOverLeft: menu->Popup(left, nullptr); break;
      case Step::RequestOverRight: menu->Popup(right, nullptr); break;
      case Step::FreeLeft: platform::FreeGadget(left); break;
      case Step::FreeWindow: platform::FreeGadget(window); break;
      case Step::CleanUpMenu: menu->Cleanup(); break;
      case Step::WaitForTicks: ASSERT_TRUE(TicksDone()); break;
    }
  }
  ASSERT_TRUE(TicksDone());
  EXPECT_EQ(shows, GetParam().shows);
  ExpectNoTickHandler(*menu);
}

using S = Step;
INSTANTIATE_TEST_SUITE_P(
    Cases, PopupOrders,
    ::testing::Values(
        PopupCase{"OneRequest", {S::RequestOverLeft}, 1},
        PopupCase{"TwoRequestsBeforeTheTick", {S::RequestOverLeft, S::RequestOverLeft}, 2},
        PopupCase{"RequestsOverTwoGadgets", {S::RequestOverLeft, S::RequestOverRight}, 2},
        PopupCase{"RequestAgainAfterAShow", {S::RequestOverLeft, S::WaitForTicks, S::RequestOverLeft}, 2},
        PopupCase{"GadgetFreedBeforeTheTick", {S::RequestOverLeft, S::FreeLeft}, 0},
        PopupCase{"OneOfTwoGadgetsFreedBeforeTheTick", {S::RequestOverLeft, S::RequestOverRight, S::FreeLeft}, 1},
        PopupCase{"WindowFreedBeforeTheTick", {S::RequestOverRight, S::FreeWindow}, 0},
        PopupCase{"GadgetFreedAfterTheShow", {S::RequestOverLeft, S::WaitForTicks, S::FreeLeft}, 1},
        PopupCase{"MenuCleanedUpBeforeTheTick", {S::RequestOverLeft, S::RequestOverLeft, S::CleanUpMenu}, 0},
        PopupCase{"MenuCleanedUpAfterTheShow", {S::RequestOverLeft, S::WaitForTicks, S::CleanUpMenu}, 1},
        PopupCase{"RequestAfterTheMenuEnded", {S::CleanUpMenu, S::RequestOverLeft}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ornivel::app
