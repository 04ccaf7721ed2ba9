// Native handles: every widget has one non-zero 32-bit id for its life, the
// id leads back to the widget, and a freed gadget's ids lead nowhere at once
// (its widgets only vanish later).
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/gui/Gadgets.h"
#include "platform/gui/NativeHandles.h"
#include "tests/support/gui/GuiTestMain.h"

namespace ornivel::platform {
namespace {

using NativeHandles = test::GuiTest;

TEST_F(NativeHandles, EachWidgetHasOneIdThatLeadsBackToIt) {
  Gadget* window = CreateWindow("W", 0, 0, 300, 200, nullptr, WindowTitleBar);
  Gadget* panel = CreatePanel(5, 5, 100, 100, window, PanelBorder::Sunken);
  QWidget* widgets[] = {window->NativeWidget(), window->NativeClientWidget(),
                        panel->NativeWidget(), panel->NativeClientWidget()};
  std::vector<std::int32_t> ids;
  for (QWidget* widget : widgets) {
    const std::int32_t id = NativeHandle(widget);
    EXPECT_NE(id, 0);
    EXPECT_EQ(NativeHandle(widget), id);
    EXPECT_EQ(HandleWidget(id), widget);
    for (std::int32_t other : ids) {
      EXPECT_NE(other, id);
    }
    ids.push_back(id);
  }
  EXPECT_EQ(NativeHandle(nullptr), 0);
  EXPECT_EQ(HandleWidget(0), nullptr);
  EXPECT_EQ(HandleWidget(-7), nullptr);
}

TEST_F(NativeHandles, AFreedGadgetsIdsGiveNoWidget) {
  Gadget* window = CreateWindow("W", 0, 0, 300, 200, nullptr, WindowTitleBar);
  Gadget* panel = CreatePanel(5, 5, 100, 100, window, PanelBorder::Sunken);
  Gadget* field = CreateTextField(2, 2, 80, 22, panel);
  const std::int32_t panelId = NativeHandle(panel->NativeWidget());
  const std::int32_t clientId = NativeHandle(panel->NativeClientWidget());
  const std::int32_t fieldId = NativeHandle(field->NativeWidget());
  const std::int32_t windowId = NativeHandle(window->NativeWidget());

  FreeGadget(panel);
  // The widgets still exist until the event loop deletes them.
  EXPECT_EQ(HandleWidget(panelId), nullptr);
  EXPECT_EQ(HandleWidget(clientId), nullptr);
  EXPECT_EQ(HandleWidget(fieldId), nullptr);
  EXPECT_EQ(HandleWidget(windowId), window->NativeWidget());

  // A widget made later gets an id of its own.
  Gadget* again = CreatePanel(5, 5, 100, 100, window, PanelBorder::Sunken);
  const std::int32_t againId = NativeHandle(again->NativeWidget());
  EXPECT_NE(againId, panelId);
  EXPECT_NE(againId, clientId);
  EXPECT_NE(againId, fieldId);
}

TEST_F(NativeHandles, AWidgetDeletedByQtLeavesTheTable) {
  auto* widget = new QWidget;
  const std::int32_t id = NativeHandle(widget);
  delete widget;
  EXPECT_EQ(HandleWidget(id), nullptr);
  auto* next = new QWidget;
  EXPECT_NE(NativeHandle(next), id);
  delete next;
}

}  // namespace
}  // namespace ornivel::platform
