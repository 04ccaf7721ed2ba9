// Freeing gadgets (also from the hook handling their own event) and proxy
// gadgets standing in for toolkit gadgets.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "platform/gui/Gadgets.h"
#include "tests/support/gui/GuiTestMain.h"

namespace ornivel::platform {
namespace {

using Lifetime = test::GuiTest;

TEST_F(Lifetime, ADialogMayBeFreedFromTheHookOfItsOwnButton) {
  Gadget* main = CreateWindow("Ornivel", 0, 0, 800, 560, nullptr, WindowTitleBar);
  Gadget* dialog = CreateWindow("Atlas Name", 0, 0, 240, 90, main,
                                WindowTitleBar | WindowToolFrame | WindowCentre);
  Gadget* ok = CreateButton("New Atlas", 5, 31, 110, 31, dialog);
  QPointer<QWidget> dialogWidget = dialog->NativeWidget();
  main->Disable();
  EXPECT_TRUE(dialog->NativeWidget()->isEnabled());  // child windows keep their own state

  const int hook = AddEmitEventHook(0, [&](const GuiEvent& event) -> std::optional<GuiEvent> {
    if (event.source == ok) {
      main->Enable();
      FreeGadget(dialog);
      dialog = nullptr;
    }
    return std::nullopt;
  });
  // Clicked while the program waits, as it does between events.
  QTimer::singleShot(0, [&] { QTest::mouseClick(ok->NativeWidget(), Qt::LeftButton); });
  EXPECT_FALSE(WaitEvent());
  RemoveEmitEventHook(hook);

  EXPECT_EQ(dialog, nullptr);
  ASSERT_FALSE(dialogWidget.isNull());
  EXPECT_FALSE(dialogWidget->isVisible());  // gone from the screen at once
  EXPECT_TRUE(main->IsEnabled());
  PollEvent();
  EXPECT_TRUE(dialogWidget.isNull());  // and deleted by the next poll
}

TEST_F(Lifetime, FreeingAWindowTakesItsGadgetsAndChildWindowsWithIt) {
  Gadget* main = CreateWindow("Ornivel", 0, 0, 400, 300, nullptr, WindowTitleBar);
  Gadget* list = CreateListBox(0, 0, 100, 100, CreatePanel(0, 0, 200, 200, main),
                               ListSelection::Single);
  Gadget* results = CreateWindow("Export Results", 0, 0, 200, 100, main, WindowTitleBar);
  QPointer<QWidget> listWidget = list->NativeWidget();
  QPointer<QWidget> resultsWidget = results->NativeWidget();
  FreeGadget(main);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(listWidget.isNull());
  EXPECT_TRUE(resultsWidget.isNull());
  FreeGadget(nullptr);
}

TEST_F(Lifetime, AProxyHandsEveryOperationToItsGadget) {
  Gadget* window = CreateWindow("W", 0, 0, 400, 300, nullptr, WindowTitleBar);
  ProxyGadget proxy(CreateListBox(10, 20, 100, 80, window, ListSelection::Multiple));
  Gadget* list = proxy.Proxy();
  EXPECT_EQ(proxy.Kind(), GadgetKind::ListBox);
  EXPECT_EQ(UnwrapProxyGadget(&proxy), list);
  EXPECT_EQ(proxy.Parent(), window);
  EXPECT_EQ(proxy.X(), 10);
  EXPECT_EQ(proxy.Height(), 80);
  EXPECT_EQ(proxy.NativeWidget(), list->NativeWidget());
  proxy.AddItem("a", ItemDefault, -1, "", nullptr);
  proxy.AddItem("b", ItemDefault, -1, "", nullptr);
  EXPECT_EQ(list->SelectedItems(), (std::vector<int>{0, 1}));
  proxy.Disable();
  EXPECT_FALSE(list->IsEnabled());

  // Gadgets made inside a proxy go into the gadget it stands for.
  ProxyGadget panel(CreatePanel(0, 0, 200, 200, window, PanelBorder::Sunken));
  Gadget* label = CreateLabel("Please add or select an atlas", 0, 90, 198, 20, &panel,
                              LabelAlign::Centre);
  EXPECT_EQ(label->Parent(), panel.Proxy());

  QPointer<QWidget> listWidget = list->NativeWidget();
  FreeGadget(&proxy);  // the proxy's clean-up frees what it stands for
  EXPECT_EQ(proxy.Proxy(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(listWidget.isNull());
  EXPECT_EQ(proxy.CountItems(), 0);
  EXPECT_TRUE(proxy.IsHidden());
}

TEST_F(Lifetime, AProxyWhoseGadgetIsFreedElsewhereStandsForNothing) {
  Gadget* window = CreateWindow("W", 0, 0, 400, 300, nullptr, WindowTitleBar);
  Gadget* field = CreateTextField(5, 5, 80, 22, window);
  ProxyGadget proxy(field);
  ProxyGadget outer(&proxy);
  proxy.SetText("kept");
  // Freed through its window, not through the proxy: the proxy must not
  // reach the freed gadget afterwards.
  FreeGadget(window);
  EXPECT_EQ(proxy.Proxy(), nullptr);
  EXPECT_EQ(UnwrapProxyGadget(&outer), nullptr);
  EXPECT_EQ(proxy.Text(), "");
  EXPECT_EQ(proxy.Kind(), GadgetKind::Window);
  EXPECT_EQ(proxy.NativeWidget(), nullptr);
  proxy.SetText("nothing to hand it to");
  proxy.Cleanup();
}

TEST_F(Lifetime, WalkingProxiesEndsOnAnEmptyProxyAndOnARing) {
  Gadget* window = CreateWindow("W", 0, 0, 400, 300, nullptr, WindowTitleBar);
  Gadget* button = CreateButton("OK", 5, 5, 80, 22, window);
  ProxyGadget inner(button);
  ProxyGadget outer(&inner);
  EXPECT_EQ(UnwrapProxyGadget(&outer), button);
  EXPECT_EQ(UnwrapProxyGadget(button), button);
  EXPECT_EQ(UnwrapProxyGadget(nullptr), nullptr);

  ProxyGadget empty;
  ProxyGadget overEmpty(&empty);
  EXPECT_EQ(UnwrapProxyGadget(&empty), nullptr);
  EXPECT_EQ(UnwrapProxyGadget(&overEmpty), nullptr);

  // Closing the ring is refused, so every operation still ends.
  inner.SetProxy(&outer);
  EXPECT_EQ(inner.Proxy(), button);
  empty.SetProxy(&empty);
  EXPECT_EQ(empty.Proxy(), nullptr);
  EXPECT_EQ(outer.Kind(), GadgetKind::Button);

  // A proxy class that answers with a ring of its own still gives an end.
  class RingProxy : public ProxyGadget {
   public:
    Gadget* next = nullptr;
    Gadget* Proxied() const override { return next; }
  };
  RingProxy first;
  RingProxy second;
  first.next = &second;
  second.next = &first;
  EXPECT_EQ(UnwrapProxyGadget(&first), nullptr);
}

}  // namespace
}  // namespace ornivel::platform
