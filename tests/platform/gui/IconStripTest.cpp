// Icon strips cut from an embedded PNG, and the icons they put on list and
// combo items.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QListWidget>

#include "platform/gui/Gadgets.h"
#include "platform/gui/IconStrip.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/GuiTestMain.h"

namespace ornivel::platform {
namespace {

// The fixture strip: 64 by 16, RGB without alpha, four solid icons (grey,
// red, green, blue) each with a white top-left pixel.
constexpr const char* kStrip = "incbin::gui/icon-strip.png";

// Packs the four bytes of a pixel with byte 3 highest and byte 0 lowest. The word then compares
// directly with the 0xAARRGGBB colours below when the bytes hold blue, green, red and alpha.
std::uint32_t Word(const Pixmap& pixmap, int x, int y) {
  const std::uint8_t* p = pixmap.PixelPtr(x, y);
  return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

using IconStrips = test::GuiTest;

// A 64 by 16 strip gives four 16-pixel icons; each is checked at its top-left and bottom-right
// corner.
TEST_F(IconStrips, AnEmbeddedStripIsCutIntoSquaresOfItsHeight) {
  std::shared_ptr<IconStrip> strip = LoadIconStrip(kStrip);
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->Count(), 4);
  EXPECT_EQ(strip->IconSize(), 16);
  const std::uint32_t colours[] = {0xFF969696u, 0xFFB9370Au, 0xFF79B90Au, 0xFF0A3CC8u};
  for (int n = 0; n < 4; ++n) {
    std::shared_ptr<const Pixmap> icon = strip->Icon(n);
    ASSERT_TRUE(icon) << n;
    EXPECT_EQ(icon->width(), 16);
    EXPECT_EQ(icon->height(), 16);
    EXPECT_EQ(Word(*icon, 0, 0), 0xFFFFFFFFu) << n;  // opaque: the PNG has no alpha
    EXPECT_EQ(Word(*icon, 15, 15), colours[n]) << n;
    EXPECT_EQ(strip->Icon(n), icon);  // the same object every time
  }
  // Indexes outside 0 to Count() - 1 give a null icon rather than failing.
  EXPECT_FALSE(strip->Icon(4));
  EXPECT_FALSE(strip->Icon(-1));
}

TEST_F(IconStrips, TheAtlasListStripHoldsItsThreeIcons) {
  std::shared_ptr<IconStrip> strip = LoadIconStrip("incbin::resources/atlas-icons.png");
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->Count(), 3);
  EXPECT_EQ(strip->IconSize(), 16);
  EXPECT_EQ(Word(*strip->Icon(0), 8, 8), 0xFF969696u);  // grey: not made
  EXPECT_EQ(Word(*strip->Icon(1), 2, 8), 0xFFB9370Au);  // red: failed
  EXPECT_EQ(Word(*strip->Icon(2), 2, 8), 0xFF79B90Au);  // green: made
}

// Each way of not having an image yields an empty pointer: an embedded name not found, a file not
// there, a file that is not a picture, and a pixmap narrower than its height, which holds no full
// square.
TEST_F(IconStrips, WhatIsNoImageGivesNoStrip) {
  test::TempDir dir;
  EXPECT_FALSE(LoadIconStrip("incbin::gui/missing.png"));
  EXPECT_FALSE(LoadIconStrip(dir.File("missing.png")));
  EXPECT_FALSE(LoadIconStrip(dir.Write("text.png", "not a picture")));
  auto tall = Pixmap::Create(8, 16);
  EXPECT_FALSE(IconStrip::FromPixmap(*tall));
}

// Items keep their icon index whether added before or after SetIconStrip. Index 2 shows green and
// 1 red, while -1 and 9, past the four icons, show nothing.
TEST_F(IconStrips, ListItemsShowTheIconOfTheirIndex) {
  Gadget* window = CreateWindow("Export Results", 0, 0, 500, 320, nullptr, WindowTitleBar);
  Gadget* list = CreateListBox(0, 0, window->ClientWidth(), window->ClientHeight(), window,
                               ListSelection::Single);
  list->AddItem("Sheet - Success!", ItemNormal, 2);
  list->AddItem("Tiles - No exporter selected", ItemNormal, 1);
  list->AddItem("plain", ItemNormal, -1);
  std::shared_ptr<IconStrip> strip = LoadIconStrip(kStrip);
  // The three items already in the list take their icons at this point.
  list->SetIconStrip(strip);
  list->AddItem("beyond the strip", ItemNormal, 9);
  EXPECT_EQ(list->GetIconStrip(), strip);

  auto* widget = static_cast<QListWidget*>(list->NativeWidget());
  // The list's icon size follows the strip's square side.
  EXPECT_EQ(widget->iconSize(), QSize(16, 16));
  const QImage success = widget->item(0)->icon().pixmap(16, 16).toImage();
  EXPECT_EQ(success.pixel(8, 8), 0xFF79B90Au);
  EXPECT_EQ(success.pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(widget->item(1)->icon().pixmap(16, 16).toImage().pixel(8, 8), 0xFFB9370Au);
  EXPECT_TRUE(widget->item(2)->icon().isNull());
  EXPECT_TRUE(widget->item(3)->icon().isNull());

  // Modifying an item's icon changes what it shows.
  list->ModifyItem(0, list->ItemText(0), ItemNormal, 0, "", nullptr);
  EXPECT_EQ(widget->item(0)->icon().pixmap(16, 16).toImage().pixel(8, 8), 0xFF969696u);
  test::SaveScreenshot(window->NativeWidget(), "gui-list-icons");

  // Dropping the strip clears the icons of items that had one.
  list->SetIconStrip(nullptr);
  EXPECT_TRUE(widget->item(0)->icon().isNull());
}

// A combo box takes the strip the same way; index 3 shows the blue icon.
TEST_F(IconStrips, ComboItemsCanShowIconsToo) {
  Gadget* window = CreateWindow("W", 0, 0, 300, 100, nullptr, WindowTitleBar);
  Gadget* combo = CreateComboBox(5, 5, 200, 22, window);
  combo->SetIconStrip(LoadIconStrip(kStrip));
  combo->AddItem("XML", ItemNormal, 3);
  auto* widget = static_cast<QComboBox*>(combo->NativeWidget());
  EXPECT_EQ(widget->itemIcon(0).pixmap(16, 16).toImage().pixel(8, 8), 0xFF0A3CC8u);
}

}  // namespace
}  // namespace ornivel::platform
