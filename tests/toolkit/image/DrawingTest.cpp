/*
 * Tests the drawing operations of QuorImageToolKit (DrawPlot, DrawLine, DrawRect) by drawing
 * half-transparent red on a transparent canvas and reading back which pixels changed, and whether
 * any was blended twice. Lines are compared with fixed point sets and with ReferenceLine, clipped
 * by InsideOf, for random ends and for ends near the limits of int. Rectangles cover outlines,
 * fills, clipping and empty sizes. Refused draws, read-only images and 8-bit images must leave
 * both the pixels and dirtyCRC untouched.
 */
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "tests/support/ImageTestFiles.h"
#include "toolkit/image/ImageToolKit.h"

namespace ornivel {
namespace {

using test::Argb;
using test::PixelAt;
using Points = std::set<std::pair<int, int>>;

// A transparent black image to draw on.
std::shared_ptr<QuorImageToolKit> Canvas(int width, int height) {
  auto image = std::make_shared<QuorImageToolKit>();
  // All four colour arguments 0 leave every pixel reading 0, which DrawnPoints treats as not
  // drawn.
  image->Create(width, height, 0, 0, 0, 0);
  return image;
}

// Drawing half-transparent red over transparent black leaves alpha 128 on a
// pixel plotted once and 192 on one plotted twice; the drawn points are the
// pixels that are no longer transparent.
constexpr int kHalf = 128;

// Collects every non-zero pixel. When eachOnce is given, it is cleared if any such pixel's alpha
// (the top byte) is not 128, so a pixel blended twice (alpha 192) fails the check.
Points DrawnPoints(const QuorImageToolKit& image, bool* eachOnce = nullptr) {
  Points points;
  if (eachOnce) *eachOnce = true;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const std::uint32_t pixel = PixelAt(image, x, y);
      if (pixel == 0) continue;
      points.insert({x, y});
      if (eachOnce && pixel >> 24 != kHalf) *eachOnce = false;
    }
  }
  return points;
}

// The line exactly as its steps are written: swap for steep lines, step the
// major axis one pixel a point, the minor axis when twice the error exceeds
// dx; every point, inside the image or not.
Points ReferenceLine(int x1, int y1, int x2, int y2) {
  Points points;
  // A tie of the two distances is not steep, so a 45-degree line steps along x.
  const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
  if (steep) {
    std::swap(x1, y1);
    std::swap(x2, y2);
  }
  const int dx = std::abs(x2 - x1);
  const int dy = std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  // Worked example for 0,0 to 3,1 (dx 3, dy 1): err goes 1, then 2, and y rises only at x 2, where
  // 4 > 3. This gives (0,0), (1,0), (2,1), (3,1), as the Shallow case expects.
  int err = 0;
  int x = x1;
  int y = y1;
  // Steep points are swapped back, so the set always holds image x, y pairs.
  auto plot = [&] { points.insert(steep ? std::pair{y, x} : std::pair{x, y}); };
  plot();
  while (x != x2) {
    x += sx;
    err += dy;
    if (2 * err > dx) {
      y += sy;
      err -= dx;
    }
    plot();
  }
  return points;
}

// DrawLine clips silently, so the expected set is the reference line cut to the image.
Points InsideOf(const Points& points, int width, int height) {
  Points inside;
  for (const auto& [x, y] : points) {
    if (x >= 0 && y >= 0 && x < width && y < height) inside.insert({x, y});
  }
  return inside;
}

// Width or height 0 gives an empty set.
Points Block(int left, int top, int width, int height) {
  Points points;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) points.insert({x, y});
  }
  return points;
}

struct LineCase {
  const char* name;
  int x1, y1, x2, y2;
  Points expected;
};

class DrawLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(DrawLineTest, PlotsThePointsOfTheLine) {
  const LineCase& c = GetParam();
  auto image = Canvas(8, 8);
  image->DrawLine(c.x1, c.y1, c.x2, c.y2, 255, 0, 0, kHalf, 1);
  bool eachOnce = false;
  EXPECT_EQ(DrawnPoints(*image, &eachOnce), c.expected);
  // With alpha 128 and blend 1, a repeated point would show alpha 192 and fail this check.
  EXPECT_TRUE(eachOnce);
}

// FarOffVerticalAcrossTheRange runs from INT_MIN to INT_MAX, so y2 - y1 does not fit in an int;
// only column 3 inside the 8 x 8 image is expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawLineTest,
    ::testing::Values(
        LineCase{"Shallow", 0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        LineCase{"Steep", 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        LineCase{"StartsLeftOfImage", -2, 0, 2, 0, {{0, 0}, {1, 0}, {2, 0}}},
        LineCase{"Backwards", 3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        LineCase{"OnePoint", 5, 6, 5, 6, {{5, 6}}},
        LineCase{"Diagonal", 7, 0, 0, 7,
                 {{7, 0}, {6, 1}, {5, 2}, {4, 3}, {3, 4}, {2, 5}, {1, 6}, {0, 7}}},
        LineCase{"WhollyOutside", -5, -1, 20, -3, {}},
        // Far-off ends: the pixels inside are those of the short line with
        // the same slope, found without stepping through billions of points.
        LineCase{"FarOffHorizontal", -2000000000, 3, 2000000000, 3,
                 {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}}},
        LineCase{"FarOffHalfSlope", -2000000000, -1000000000, 2000000000, 1000000000,
                 {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}}},
        LineCase{"FarOffDiagonalAcrossTheRange", 2147483647, -2147483640, -2147483640, 2147483647,
                 InsideOf(ReferenceLine(7, 0, 0, 7), 8, 8)},
        LineCase{"FarOffVerticalAcrossTheRange", 3, -2147483647 - 1, 3, 2147483647,
                 Block(3, 0, 1, 8)}),
    test::CaseName<LineCase>);

TEST(DrawLineTest, MatchesTheStepwiseLineWhereverItsEndsLie) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> coordinate(-12, 20);
  // The fixed seed keeps the 2000 cases the same on every run. Coordinates from -12 to 20 put ends
  // inside and outside the 9 x 7 canvas, whose unequal sides would expose swapped axes.
  for (int i = 0; i < 2000; ++i) {
    const int x1 = coordinate(random), y1 = coordinate(random);
    const int x2 = coordinate(random), y2 = coordinate(random);
    auto image = Canvas(9, 7);
    image->DrawLine(x1, y1, x2, y2, 255, 0, 0, kHalf, 1);
    bool eachOnce = false;
    // ASSERT stops at the first mismatch and prints that line's ends.
    ASSERT_EQ(DrawnPoints(*image, &eachOnce), InsideOf(ReferenceLine(x1, y1, x2, y2), 9, 7))
        << x1 << "," << y1 << " to " << x2 << "," << y2;
    ASSERT_TRUE(eachOnce);
  }
}

struct RectCase {
  const char* name;
  // fill is 1 for a filled rectangle and 0 for an outline.
  int x, y, w, h, fill;
  Points expected;
};

class DrawRectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(DrawRectTest, DrawsEachPixelOnce) {
  const RectCase& c = GetParam();
  auto image = Canvas(10, 10);
  image->DrawRect(c.x, c.y, c.w, c.h, c.fill, 255, 0, 0, kHalf, 1);
  bool eachOnce = false;
  EXPECT_EQ(DrawnPoints(*image, &eachOnce), c.expected);
  // An outline that drew a corner or a shared edge twice would leave alpha 192 there.
  EXPECT_TRUE(eachOnce);
}

// OutlineCutAtTopLeft spans -2..2 on both axes, so only its right column and bottom row at 2 lie
// inside. The one-column and two-row outlines have no inside, so they expect full blocks.
// FillToFarEdges adds INT_MAX to 5 and 6, yet must fill exactly to the image's far edges.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawRectTest,
    ::testing::Values(
        RectCase{"Outline4x3", 1, 1, 4, 3, 0,
                 {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {4, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}},
        RectCase{"OnePixel", 6, 7, 1, 1, 0, {{6, 7}}},
        RectCase{"OutlineCutAtTopLeft", -2, -2, 5, 5, 0, {{0, 2}, {1, 2}, {2, 2}, {2, 0}, {2, 1}}},
        RectCase{"OneColumnOutline", 3, 2, 1, 4, 0, Block(3, 2, 1, 4)},
        RectCase{"TwoRowsOutline", 2, 5, 3, 2, 0, Block(2, 5, 3, 2)},
        RectCase{"FillCutAtBottomRight", 7, 8, 5, 5, 1, Block(7, 8, 3, 2)},
        RectCase{"FillToFarEdges", 5, 6, 2147483647, 2147483647, 1,
                 Block(5, 6, 5, 4)},
        RectCase{"ZeroWidth", 1, 1, 0, 3, 1, {}},
        RectCase{"NegativeWidth", 5, 1, -3, 3, 1, {}},
        RectCase{"RightOfImage", 10, 1, 3, 3, 1, {}},
        RectCase{"AboveImage", 1, -3, 3, 3, 0, {}}),
    test::CaseName<RectCase>);

TEST(DrawPlotTest, BlendsOnePixelInside) {
  auto image = Canvas(4, 4);
  // Cleared first so the test sees that the draw itself set it.
  image->dirtyCRC = 0;
  image->DrawPlot(2, 3, 10, 20, 30, 255, 1);
  EXPECT_EQ(PixelAt(*image, 2, 3), Argb(255, 10, 20, 30));
  EXPECT_EQ(image->dirtyCRC, 1);
  EXPECT_EQ(DrawnPoints(*image), (Points{{2, 3}}));
}

TEST(DrawingTest, RefusalsChangeNothing) {
  struct Refusal {
    const char* name;
    std::function<void(QuorImageToolKit&)> draw;
  };
  // Each refusal either lies outside the 4 x 4 image or blends with alpha 0.
  const std::vector<Refusal> refusals = {
      {"PlotLeftOfImage", [](QuorImageToolKit& i) { i.DrawPlot(-1, 0, 1, 1, 1, 255, 0); }},
      {"PlotBelowImage", [](QuorImageToolKit& i) { i.DrawPlot(0, 4, 1, 1, 1, 255, 0); }},
      {"PlotBlendNoAlpha", [](QuorImageToolKit& i) { i.DrawPlot(0, 0, 1, 1, 1, 0, 1); }},
      {"LineBlendNoAlpha", [](QuorImageToolKit& i) { i.DrawLine(0, 0, 3, 3, 1, 1, 1, 0, 1); }},
      {"RectBlendNoAlpha", [](QuorImageToolKit& i) { i.DrawRect(0, 0, 3, 3, 1, 1, 1, 1, 0, 1); }},
  };
  for (const Refusal& refusal : refusals) {
    auto image = Canvas(4, 4);
    image->dirtyCRC = 0;
    refusal.draw(*image);
    EXPECT_EQ(DrawnPoints(*image), Points{}) << refusal.name;
    // A refused draw must not mark the image dirty.
    EXPECT_EQ(image->dirtyCRC, 0) << refusal.name;
  }
}

TEST(DrawingTest, ReadOnlyAndOtherDepthsAreNotDrawnOn) {
  auto readOnly = Canvas(4, 4);
  readOnly->readOnly = 1;
  // An 8-bit image holds one byte a pixel: drawing 4 bytes would run off
  // its rows.
  auto grey = Canvas(4, 4);
  // GreyScale(0) turns the canvas into 8 bits a pixel, as the next assert checks.
  grey->GreyScale(0);
  ASSERT_EQ(FreeImage_GetBPP(grey->Bitmap()), 8u);
  for (const auto& image : {readOnly, grey}) {
    // Copies the first four rows of raw bytes, padding included. With blend 0 and alpha 255, the
    // draws below would overwrite any pixel they reached, so any change shows.
    const std::vector<std::uint8_t> before(FreeImage_GetBits(image->Bitmap()),
                                           FreeImage_GetBits(image->Bitmap()) +
                                               FreeImage_GetPitch(image->Bitmap()) * 4);
    image->dirtyCRC = 0;
    image->DrawPlot(1, 1, 255, 255, 255, 255, 0);
    image->DrawLine(0, 0, 3, 3, 255, 255, 255, 255, 0);
    image->DrawRect(0, 0, 4, 4, 1, 255, 255, 255, 255, 0);
    const std::vector<std::uint8_t> after(FreeImage_GetBits(image->Bitmap()),
                                          FreeImage_GetBits(image->Bitmap()) +
                                              FreeImage_GetPitch(image->Bitmap()) * 4);
    EXPECT_EQ(after, before);
    EXPECT_EQ(image->dirtyCRC, 0);
  }
}

}  // namespace
}  // namespace ornivel
