/*
 * Checks the colour helpers: packing four ints into one ARGB word without masking, and parsing
 * comma lists into clamped RGBA or RGB values. Also checks the text forms of an RGB triple and of
 * a width-by-height size, including a round trip from FormatSize back through ParseSize.
 */
#include "toolkit/colour/Colour.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace ornivel {
namespace {

TEST(ColourTest, PackARGBDoesNotMask) {
  const struct {
    int r, g, b, a;
    std::uint32_t expected;
  } cases[] = {{255, 0, 255, 0, 0x00FF00FFu},
               {0, 0, 0, 255, 0xFF000000u},
               {256, 0, 0, 0, 0x01000000u},  // red spills into the alpha byte
               {255, 255, 255, 255, 0xFFFFFFFFu},
               {0x12, 0x34, 0x56, 0x78, 0x78123456u},
               {-1, 0, 0, 0, 0xFFFF0000u}};
  // Alpha lands in bits 24-31, red 16-23, green 8-15 and blue 0-7, so 0x12,0x34,0x56,0x78 packs to
  // 0x78123456. A red of -1 fills every bit from 16 up.
  for (const auto& c : cases) {
    EXPECT_EQ(PackARGB(c.r, c.g, c.b, c.a), c.expected) << c.r << "," << c.g << "," << c.b << "," << c.a;
  }
}

TEST(ColourTest, ParseRGBA) {
  const struct {
    const char* text;
    std::array<int, 4> expected;
  } cases[] = {{"255,128,0", {255, 128, 0, 255}},
               {"10,20,30,40", {10, 20, 30, 40}},
               {"300,0,0,999", {255, 0, 0, 255}},
               {"1,-5,3", {-1, -1, -1, 255}},
               {"1,2", {-1, -1, -1, 255}},
               {"1,2,3,-7", {1, 2, 3, 0}},
               {"1,2,3,4,5", {1, 2, 3, 4}},
               {"", {-1, -1, -1, 255}},
               {" 10, 20 ,30", {10, 20, 30, 255}},
               {"$ff,%101,7", {255, 5, 7, 255}},
               {"a,b,c", {0, 0, 0, 255}}};
  // Values are clamped to 255 and alpha defaults to 255. A negative colour or fewer than three
  // fields gives -1 for all three colours, while a negative alpha becomes 0. A fifth field is
  // dropped, $ and % read hex and binary, and other text reads as 0.
  for (const auto& c : cases) EXPECT_EQ(ParseRGBA(c.text), c.expected) << "'" << c.text << "'";
}

TEST(ColourTest, ParseRGBClampsEachOnItsOwn) {
  const struct {
    const char* text;
    std::array<int, 3> expected;
  } cases[] = {{"1,-5,3", {1, -1, 3}},
               {"1,2,3,4", {-1, -1, -1}},
               {"1,2", {-1, -1, -1}},
               {"300,0,256", {255, 0, 255}},
               {"", {-1, -1, -1}},
               {",,", {0, 0, 0}}};
  // got starts at 7 so the table shows that every field is written. Unlike ParseRGBA, a negative
  // field stays -1 on its own, and a fourth field makes the whole text invalid.
  for (const auto& c : cases) {
    std::array<int, 3> got{7, 7, 7};
    ParseRGB(c.text, got[0], got[1], got[2]);
    EXPECT_EQ(got, c.expected) << "'" << c.text << "'";
  }
}

TEST(ColourTest, FormatTexts) {
  EXPECT_EQ(FormatRGB(1, 2, 3), "1,2,3");
  EXPECT_EQ(FormatRGB(-1, 0, 255), "-1,0,255");
  EXPECT_EQ(FormatSize(640, 480), "640 x 480");
  EXPECT_EQ(FormatSize(-1, 0), "-1 x 0");
}

TEST(ColourTest, ParseSize) {
  const struct {
    const char* text;
    std::array<int, 2> expected;
  } cases[] = {{"640 x 480", {640, 480}}, {"640x480", {0, 0}},   {"", {0, 0}},
               {"1 x 2 x 3", {1, 2}},     {" x 5", {0, 5}},      {"a x b", {0, 0}},
               {"-3 x $10", {-3, 16}}};
  // Parts are split on " x " with spaces, so "640x480" gives 0,0. A third part is ignored, and $10
  // reads as 16.
  for (const auto& c : cases) EXPECT_EQ(ParseSize(c.text), c.expected) << "'" << c.text << "'";
  EXPECT_EQ(ParseSize(FormatSize(1024, 768)), (std::array<int, 2>{1024, 768}));
}

}  // namespace
}  // namespace ornivel
