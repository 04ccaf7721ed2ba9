// Pixmaps: layout, fill, copy, resize and the FreeImage bridge.
#include "platform/pixmap/Pixmap.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstring>

namespace ornivel::platform {
namespace {

// Each case is width, format and expected pitch. The expected values are the row's bytes rounded
// up to a multiple of four: 3 four-byte pixels give 12, 3 three-byte pixels give 9 rounded to 12,
// 5 one-byte pixels give 8, and 1 three-byte pixel gives 4.
TEST(Pixmap, RowsAreAlignedToFourBytes) {
  struct Case {
    int width, format, pitch;
  };
  for (Case c : {Case{3, PF_BGRA8888, 12}, Case{3, PF_RGB888, 12}, Case{5, PF_I8, 8},
                 Case{1, PF_RGB888, 4}}) {
    auto pixmap = Pixmap::Create(c.width, 2, c.format);
    ASSERT_TRUE(pixmap);
    EXPECT_EQ(pixmap->pitch(), c.pitch) << c.width << " " << c.format;
  }
  // A negative width and the unknown format code 99 both make Create return an empty result.
  EXPECT_FALSE(Pixmap::Create(-1, 2));
  EXPECT_FALSE(Pixmap::Create(1, 2, 99));
}

TEST(Pixmap, FillWritesBlueGreenRedAlphaBytes) {
  auto pixmap = Pixmap::Create(3, 2);
  // The value reads as 0xAARRGGBB, and the bytes in memory run blue, green, red, alpha, so every
  // pixel becomes 255, 0, 255, 0.
  pixmap->Fill(0x00FF00FFu);  // transparent magenta
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      const std::uint8_t* p = pixmap->PixelPtr(x, y);
      EXPECT_EQ(p[0], 255);
      EXPECT_EQ(p[1], 0);
      EXPECT_EQ(p[2], 255);
      EXPECT_EQ(p[3], 0);
    }
  }
}

// Each pixel holds its own x and y in its first two bytes, so a flipped or shifted row shows up as
// wrong numbers.
TEST(Pixmap, BridgeKeepsTheTopRowFirstBothWays) {
  auto pixmap = Pixmap::Create(2, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 2; ++x) {
      std::uint8_t* p = pixmap->PixelPtr(x, y);
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = 200;
      p[3] = 100;
    }
  }
  const BitmapHandle handle = BitmapFromPixmap(*pixmap);
  FIBITMAP* bitmap = handle.get();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(FreeImage_GetBPP(bitmap), 32u);
  RGBQUAD colour;
  // FreeImage counts rows from the bottom: its row 2 is our top row.
  ASSERT_TRUE(FreeImage_GetPixelColor(bitmap, 1, 2, &colour));
  // This is pixel x=1 of the top row, so blue holds its x, 1, and green its y, 0.
  EXPECT_EQ(colour.rgbBlue, 1);
  EXPECT_EQ(colour.rgbGreen, 0);
  EXPECT_EQ(colour.rgbRed, 200);
  EXPECT_EQ(colour.rgbReserved, 100);
  auto back = PixmapFromBitmap(bitmap);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 2);
  EXPECT_EQ(back->height(), 3);
  // Eight bytes are one whole row of two 4-byte pixels, compared row by row, so the round trip
  // must put every row back in its place.
  for (int y = 0; y < 3; ++y) EXPECT_EQ(std::memcmp(back->PixelPtr(0, y), pixmap->PixelPtr(0, y), 8), 0);
}

TEST(Pixmap, CopyIsIndependentAndResizeTakesNearestPixels) {
  auto pixmap = Pixmap::Create(2, 1);
  pixmap->PixelPtr(0, 0)[0] = 10;
  pixmap->PixelPtr(1, 0)[0] = 20;
  auto copy = pixmap->Copy();
  copy->PixelPtr(0, 0)[0] = 99;
  EXPECT_EQ(pixmap->PixelPtr(0, 0)[0], 10);
  // Going from 2x1 to 4x2, the expected first bytes match source column x*2/4: columns 0 and 1
  // read the first pixel and columns 2 and 3 the second. Both rows copy the single source row.
  auto wide = pixmap->Resize(4, 2);
  ASSERT_TRUE(wide);
  const int expected[] = {10, 10, 20, 20};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(wide->PixelPtr(x, y)[0], expected[x]);
  }
  EXPECT_FALSE(pixmap->Resize(0, 1));
}

TEST(Pixmap, RowsWhosePitchWouldWrapAreRefused) {
  // 4 bytes a pixel: 536870912 pixels need 2^31 bytes, beyond an int pitch.
  EXPECT_FALSE(Pixmap::Create(536870912, 1));
  // Resize refuses the same over-wide row.
  EXPECT_FALSE(Pixmap::Create(1, 1)->Resize(536870912, 1));
  // One-byte pixels make the same width a 536870912-byte pitch, which fits in an int, and a zero
  // height is accepted.
  EXPECT_TRUE(Pixmap::Create(536870912, 0, PF_I8));
}

}  // namespace
}  // namespace ornivel::platform
