/*
 * Exercises the toolkit's pixel operations on images built from a position gradient, so that a
 * pixel that has moved shows where it came from. Canvas changes are checked as offsets into that
 * gradient. Trim, FitToRect, recolouring, grey scale, brightness, paste2 and Clear each have their
 * own cases, several of them compared with FreeImage's own result. Many cases set dirtyCRC to 0
 * before an edit, so the flag afterwards shows whether the edit counted as a change. A shared test
 * checks that read-only toolkits, toolkits without an image and, for per-pixel edits, 8-bit images
 * are left as they were.
 */
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/ImageTestFiles.h"
#include "toolkit/image/Crc32.h"
#include "toolkit/image/ImageToolKit.h"

namespace ornivel {
namespace {

using test::AllPixels;
using test::Argb;
using test::MakeImage;
using test::PixelAt;

// Every pixel different: red and green from the position, opaque.
std::uint32_t Gradient(int x, int y) { return Argb(255, x & 0xFF, y & 0xFF, (x + y) & 0xFF); }

// The channels are masked to a byte, so pixels repeat every 256 columns and rows; within 256 x 256
// every pixel is distinct, which is enough for the 10 x 10 canvas cases.
std::shared_ptr<QuorImageToolKit> GradientImage(int width, int height) {
  return MakeImage(width, height, Gradient);
}

// Pixel (x, y) of the image holds the gradient pixel (x + dx, y + dy).
void ExpectGradientFrom(const QuorImageToolKit& image, int dx, int dy) {
  // The ASSERT inside this void helper stops only the helper at the first wrong pixel; the calling
  // test still carries on to its end.
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      ASSERT_EQ(PixelAt(image, x, y), Gradient(x + dx, y + dy)) << x << "," << y;
    }
  }
}

// ---- Canvas: Crop, Enlarge, Shrink ----

struct CanvasCase {
  const char* name;
  // Applied to a fresh 10 x 10 gradient with its dirty flag cleared.
  std::function<void(QuorImageToolKit&)> change;
  int width, height;  // 0 x 0: no image left
  int dx, dy;         // where the kept pixels came from
};

class CanvasTest : public ::testing::TestWithParam<CanvasCase> {};

TEST_P(CanvasTest, KeepsThePixelsOfTheRectangle) {
  const CanvasCase& c = GetParam();
  auto image = GradientImage(10, 10);
  // Cleared so the check below shows whether the change itself marked the CRC stale.
  image->dirtyCRC = 0;
  c.change(*image);
  EXPECT_EQ(image->Width(), c.width);
  EXPECT_EQ(image->Height(), c.height);
  // A toolkit counts as valid exactly when some pixels are left.
  EXPECT_EQ(image->isValid(), c.width > 0 ? 1 : 0);
  // A change that keeps all 10 x 10 pixels at offset 0, such as a crop over every edge, must leave
  // the flag clear.
  const bool unchanged = c.width == 10 && c.height == 10 && c.dx == 0 && c.dy == 0;
  EXPECT_EQ(image->dirtyCRC, unchanged ? 0 : 1);
  if (c.width > 0) ExpectGradientFrom(*image, c.dx, c.dy);
}

// Enlarge takes left, right, top and bottom counts, then the fill's red, green, blue and alpha;
// Shrink's counts take the same order. A negative count only takes effect while another side
// changes, so ShrinkNothing and EnlargeNothing leave the image as it is. CropOverLeftEdge: columns
// -3 to 1 clip to 0 and 1, rows 4 and 5, which makes 2 x 2 from (0, 4). CropFarOff and
// EnlargeBeyondIntRange give sizes past int's range, and the expected result is no image.
INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasTest,
    ::testing::Values(
        CanvasCase{"CropInside", [](QuorImageToolKit& i) { i.Crop(2, 2, 3, 3); }, 3, 3, 2, 2},
        CanvasCase{"CropBeyondEveryEdge", [](QuorImageToolKit& i) { i.Crop(-5, -5, 100, 100); }, 10, 10, 0, 0},
        CanvasCase{"CropRightOfImage", [](QuorImageToolKit& i) { i.Crop(10, 0, 5, 5); }, 0, 0, 0, 0},
        CanvasCase{"CropOverLeftEdge", [](QuorImageToolKit& i) { i.Crop(-3, 4, 5, 2); }, 2, 2, 0, 4},
        CanvasCase{"CropFarOff", [](QuorImageToolKit& i) { i.Crop(2147483647, 0, 2147483647, 5); }, 0, 0, 0, 0},
        CanvasCase{"ShrinkEachSide", [](QuorImageToolKit& i) { i.Shrink(1, 1, 1, 1); }, 8, 8, 1, 1},
        CanvasCase{"ShrinkLeftAndBottom", [](QuorImageToolKit& i) { i.Shrink(3, 0, 0, 2); }, 7, 8, 3, 0},
        CanvasCase{"ShrinkNothing", [](QuorImageToolKit& i) { i.Shrink(0, -2, 0, 0); }, 10, 10, 0, 0},
        CanvasCase{"ShrinkAway", [](QuorImageToolKit& i) { i.Shrink(5, 5, 0, 0); }, 0, 0, 0, 0},
        CanvasCase{"EnlargeNothing", [](QuorImageToolKit& i) { i.Enlarge(0, 0, -1, 0, 1, 2, 3, 4); }, 10, 10, 0, 0},
        CanvasCase{"EnlargeBeyondIntRange", [](QuorImageToolKit& i) { i.Enlarge(2147483647, 2147483647, 0, 0, 0, 0, 0, 0); }, 0, 0, 0, 0}),
    test::CaseName<CanvasCase>);

TEST(CanvasTest, NewColumnsAndRowsTakeTheFillColour) {
  auto image = GradientImage(10, 10);
  // Two columns on the left, filled with opaque black because alpha comes last in the arguments.
  image->Enlarge(2, 0, 0, 0, 0, 0, 0, 255);
  ASSERT_EQ(image->Width(), 12);
  ASSERT_EQ(image->Height(), 10);
  for (int y = 0; y < 10; ++y) {
    EXPECT_EQ(PixelAt(*image, 0, y), Argb(255, 0, 0, 0));
    EXPECT_EQ(PixelAt(*image, 1, y), Argb(255, 0, 0, 0));
    for (int x = 2; x < 12; ++x) ASSERT_EQ(PixelAt(*image, x, y), Gradient(x - 2, y));
  }

  // A negative side is cut while another grows.
  auto cut = GradientImage(10, 10);
  // Right edge cut by 4 and one row added on top, so row 0 is the fill and row 10 is the old row
  // 9.
  cut->Enlarge(0, -4, 1, 0, 9, 8, 7, 6);
  ASSERT_EQ(cut->Width(), 6);
  ASSERT_EQ(cut->Height(), 11);
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(PixelAt(*cut, x, 0), Argb(6, 9, 8, 7));
    EXPECT_EQ(PixelAt(*cut, x, 10), Gradient(x, 9));
  }

  // Shrink grows a side of negative width with transparent black.
  auto grown = GradientImage(10, 10);
  // Two transparent columns grow on the left and the rightmost column is cut: 10 + 2 - 1 = 11, and
  // new column 10 is old column 8.
  grown->Shrink(-2, 1, 0, 0);
  ASSERT_EQ(grown->Width(), 11);
  for (int y = 0; y < 10; ++y) {
    EXPECT_EQ(PixelAt(*grown, 0, y), 0u);
    EXPECT_EQ(PixelAt(*grown, 1, y), 0u);
    EXPECT_EQ(PixelAt(*grown, 10, y), Gradient(8, y));
  }
}

// ---- Trim ----

TEST(TrimTest, CutsEmptyEdgesAndReleasesEmptyImages) {
  // Opaque only at (2, 3) and (6, 5) of a 10 x 8 image.
  auto dots = [](int x, int y) {
    // Every other pixel is fully transparent, with colour bytes that are not zero, so trimming
    // must go by alpha alone.
    return (x == 2 && y == 3) || (x == 6 && y == 5) ? Argb(255, 9, 9, 9) : Argb(0, 1, 1, 1);
  };
  auto image = MakeImage(10, 8, dots);
  // The bounding box of the two dots is columns 2 to 6 and rows 3 to 5, which gives 5 x 3 with the
  // dots at opposite corners.
  image->Trim(1, 0, 0, 0, 0, 0, 0, -1, -1, 0);
  ASSERT_EQ(image->Width(), 5);
  ASSERT_EQ(image->Height(), 3);
  EXPECT_EQ(PixelAt(*image, 0, 0), Argb(255, 9, 9, 9));
  EXPECT_EQ(PixelAt(*image, 4, 2), Argb(255, 9, 9, 9));

  auto empty = MakeImage(100, 100, [](int, int) { return Argb(0, 5, 5, 5); });
  empty->dirtyCRC = 0;
  // With no opaque pixel at all the image is released rather than cut to nothing, and the CRC is
  // still marked stale.
  empty->Trim(1, 0, 0, 0, 0, 0, 0, -1, -1, 0);
  EXPECT_EQ(empty->isValid(), 0);
  EXPECT_EQ(empty->dirtyCRC, 1);

  // Mode 1 leaves images above 512 x 512 pixels alone, mode 2 every image.
  auto large = MakeImage(600, 600, [](int, int) { return Argb(0, 0, 0, 0); });
  // 600 x 600 is above the mode-1 limit, so even a fully transparent image keeps its size.
  large->Trim(1, 0, 0, 0, 0, 0, 0, -1, -1, 1);
  EXPECT_EQ(large->Width(), 600);
  auto small = MakeImage(10, 8, dots);
  small->Trim(1, 0, 0, 0, 0, 0, 0, -1, -1, 2);
  EXPECT_EQ(small->Width(), 10);
  // The same 10 x 8 image that mode 2 left alone is trimmed by mode 1.
  small->Trim(1, 0, 0, 0, 0, 0, 0, -1, -1, 1);
  EXPECT_EQ(small->Width(), 5);
}

TEST(TrimTest, RegionCountsAreCutFromTheImageEdges) {
  // Only column 5 of a 10-wide image is opaque. The region of columns 4 to 7
  // has 1 empty column on its left and 2 on its right; they are cut from the
  // image's own left and right edges, keeping columns 1 to 7.
  auto image = MakeImage(10, 4, [](int x, int y) { return x == 5 ? Gradient(x, y) : Argb(0, 0, 0, 0); });
  image->Trim(1, 0, 0, 0, 0, 4, 0, 4, -1, 0);
  ASSERT_EQ(image->Width(), 7);
  EXPECT_EQ(image->Height(), 4);
  // New column 4 is old column 5, which confirms that the kept columns start at old column 1.
  EXPECT_EQ(PixelAt(*image, 4, 0), Gradient(5, 0));
}

// ---- FitToRect ----

struct FitCase {
  const char* name;
  int width, height;
  int boxWidth, boxHeight, mode;
  int expectedWidth, expectedHeight;
};

class FitToRectTest : public ::testing::TestWithParam<FitCase> {};

// The side matched follows the image's shape rather than the box's. In WideInFlatBox a 120 x 90
// image matches the width 100, and its height becomes 90 x 100 / 120 = 75, taller than the box's
// 50. Images that already fit, and boxes without a positive side, keep their size.
TEST_P(FitToRectTest, MatchesOneSideOfTheBox) {
  const FitCase& c = GetParam();
  auto image = GradientImage(c.width, c.height);
  image->FitToRect(c.boxWidth, c.boxHeight, c.mode);
  EXPECT_EQ(image->Width(), c.expectedWidth);
  EXPECT_EQ(image->Height(), c.expectedHeight);
  // Every case, whichever mode it used, leaves a 32-bit bitmap.
  EXPECT_EQ(FreeImage_GetBPP(image->Bitmap()), 32u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitToRectTest,
    ::testing::Values(
        FitCase{"Wide", 200, 100, 64, 64, 0, 64, 32},
        FitCase{"High", 100, 200, 64, 64, 0, 32, 64},
        FitCase{"FitsAlready", 50, 50, 64, 64, 0, 50, 50},
        FitCase{"WideInFlatBox", 120, 90, 100, 50, 0, 100, 75},
        // A side that would round to nothing keeps one pixel.
        FitCase{"ThinWide", 1000, 1, 64, 64, 0, 64, 1},
        FitCase{"ThinHigh", 1, 1000, 64, 64, 1, 1, 64},
        FitCase{"BoxWithoutWidth", 200, 100, 0, 64, 0, 200, 100},
        FitCase{"BoxOfNegativeHeight", 200, 100, 64, -3, 0, 200, 100},
        // Above 512 x 512 mode 1 resizes the pixmap.
        FitCase{"LargeByPixmap", 600, 500, 60, 60, 1, 60, 50}),
    test::CaseName<FitCase>);

TEST(FitToRectTest, ResizeBeyondWhatAPixmapHoldsLeavesNoImage) {
  // A wide image matched to a box 2^29 pixels wide: no pixmap row can hold
  // that, so the resize fails and the toolkit is left without an image.
  auto image = GradientImage(700, 600);
  // The height would become about 2^29 x 600 / 700. The dirty flag is set even though no image is
  // left.
  image->FitToRect(536870912, 500, 1);
  EXPECT_EQ(image->isValid(), 0);
  EXPECT_EQ(image->dirtyCRC, 1);
}

TEST(FitToRectTest, PixmapResizeTakesNearestPixels) {
  auto image = GradientImage(600, 600);
  // 600 to 60 is a factor of 10, so pixel (x, y) must be the source's (10x, 10y). Gradient masks
  // both sides of the comparison alike, so the wrapped values at 590 still match.
  image->FitToRect(60, 60, 1);
  ASSERT_EQ(image->Width(), 60);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{59, 59}, std::pair{13, 41}}) {
    EXPECT_EQ(PixelAt(*image, x, y), Gradient(10 * x, 10 * y)) << x << "," << y;
  }
}

// ---- Recolouring, grey scale and brightness ----

TEST(ReplacePixelsTest, RecoloursMatchingPixels) {
  // Pixels 0 to 2 are magenta at alpha 255, 10 and 0; pixels 3 and 4 differ from magenta only by
  // one blue step, so they test that the match is exact.
  auto magenta = [](int x, int) {
    const unsigned alphas[] = {255, 10, 0};
    return x < 3 ? Argb(alphas[x], 255, 0, 255) : Argb(255, 255, 0, 254);
  };
  auto image = MakeImage(5, 1, magenta);
  image->dirtyCRC = 0;
  // An alpha of -1 matches any alpha, so all three magenta pixels become 0, transparent black, and
  // the count returned is 3.
  EXPECT_EQ(image->ReplacePixels(255, 0, 255, -1, 0, 0, 0, 0), 3);
  EXPECT_EQ(image->dirtyCRC, 1);
  EXPECT_EQ(AllPixels(*image), (std::vector<std::uint32_t>{0, 0, 0, Argb(255, 255, 0, 254), Argb(255, 255, 0, 254)}));

  auto keepAlpha = MakeImage(5, 1, magenta);
  // Matching alpha 10 picks only pixel 1; a new alpha of -1 keeps the pixel's own alpha, giving
  // Argb(10, 1, 2, 3).
  EXPECT_EQ(keepAlpha->ReplacePixels(255, 0, 255, 10, 1, 2, 3, -1), 1);
  EXPECT_EQ(PixelAt(*keepAlpha, 1, 0), Argb(10, 1, 2, 3));

  auto none = MakeImage(5, 1, magenta);
  none->dirtyCRC = 0;
  // No pixel matches, so the count is 0 and the CRC stays valid.
  EXPECT_EQ(none->ReplacePixels(1, 2, 3, -1, 0, 0, 0, 0), 0);
  EXPECT_EQ(none->dirtyCRC, 0);
}

TEST(GreyScaleTest, LuminanceKeepsAlpha) {
  const std::vector<std::uint32_t> colours = {Argb(200, 255, 0, 0), Argb(255, 0, 255, 0),
                                              Argb(7, 0, 0, 255), Argb(255, 255, 255, 255)};
  auto image = MakeImage(4, 1, [&](int x, int) { return colours[x]; });
  // Each colour channel becomes the pixel's luminance and alpha is left as it was. Pure red gives
  // 76, green 149 and blue 29, which are about 0.299, 0.587 and 0.114 of 255, and white stays 255.
  image->GreyScale(1);
  EXPECT_EQ(AllPixels(*image), (std::vector<std::uint32_t>{Argb(200, 76, 76, 76), Argb(255, 149, 149, 149),
                                                          Argb(7, 29, 29, 29), Argb(255, 255, 255, 255)}));

  auto converted = MakeImage(4, 1, [&](int x, int) { return colours[x]; });
  // Mode 0 converts the bitmap to 8 bits a pixel instead of writing grey into 32-bit pixels.
  converted->GreyScale(0);
  EXPECT_EQ(FreeImage_GetBPP(converted->Bitmap()), 8u);
  EXPECT_EQ(converted->Width(), 4);
}

// The pixels after FreeImage's own brightness adjustment by percent.
std::vector<std::uint32_t> AdjustedBy(double percent) {
  auto image = GradientImage(6, 4);
  FreeImage_AdjustBrightness(image->Bitmap(), percent);
  return AllPixels(*image);
}

TEST(BrightnessTest, PercentIsHeldToItsRange) {
  struct Case {
    const char* name;
    std::function<void(QuorImageToolKit&)> adjust;
    double expectedPercent;
  };
  const std::vector<Case> cases = {
      {"BrightenAbove100", [](QuorImageToolKit& i) { i.Brighten(150); }, 100},
      {"Brighten40", [](QuorImageToolKit& i) { i.Brighten(40); }, 40},
      {"BrightenNegative", [](QuorImageToolKit& i) { i.Brighten(-5); }, 0},
      {"BrightenNaN", [](QuorImageToolKit& i) { i.Brighten(std::nan("")); }, 0},
      {"DarkenPositive", [](QuorImageToolKit& i) { i.Darken(5); }, 0},
      {"DarkenBelow100", [](QuorImageToolKit& i) { i.Darken(-150); }, -100},
      {"DarkenNaN", [](QuorImageToolKit& i) { i.Darken(std::nan("")); }, -100},
      {"Darken30", [](QuorImageToolKit& i) { i.Darken(-30); }, -30},
  };
  const std::vector<std::uint32_t> original = AllPixels(*GradientImage(6, 4));
  for (const Case& c : cases) {
    auto image = GradientImage(6, 4);
    c.adjust(*image);
    // A clamped percent of 0 is expected to leave the pixels untouched, so it is compared with the
    // original and not with FreeImage's adjustment by 0.
    EXPECT_EQ(AllPixels(*image), c.expectedPercent == 0 ? original : AdjustedBy(c.expectedPercent))
        << c.name;
  }
  // These two checks show that the extremes really change pixels, so the clamp cases above do not
  // pass merely because nothing happened.
  EXPECT_NE(AdjustedBy(100), original);
  EXPECT_NE(AdjustedBy(-100), original);
}

// ---- paste2 and Clear ----

TEST(Paste2Test, PastesThroughFreeImage) {
  auto page = MakeImage(8, 8, [](int, int) { return Argb(255, 100, 100, 100); });
  auto source = GradientImage(4, 4);
  // Arguments are the source, the destination x and y, the source piece's x, y, width and height
  // (-1 for the whole side), then the blend factor, where 256 copies outright. The 4 x 4 source
  // lands on columns 2 to 5 and rows 1 to 4, so (6, 4) keeps the page's grey.
  EXPECT_EQ(page->paste2(source, 2, 1, 0, 0, -1, -1, 256), 1);
  EXPECT_EQ(PixelAt(*page, 2, 1), Gradient(0, 0));
  EXPECT_EQ(PixelAt(*page, 5, 4), Gradient(3, 3));
  EXPECT_EQ(PixelAt(*page, 6, 4), Argb(255, 100, 100, 100));

  // Factor 255: every byte becomes (255 x source + destination) >> 8.
  auto blended = MakeImage(4, 4, [](int, int) { return Argb(255, 100, 100, 100); });
  EXPECT_EQ(blended->paste2(source, 0, 0, 0, 0, -1, -1, 255), 1);
  const std::uint32_t s = Gradient(3, 1);
  auto byteOf = [](std::uint32_t word, int shift) { return (word >> shift) & 0xFF; };
  EXPECT_EQ(PixelAt(*blended, 3, 1),
            Argb((255 * 255 + 255) >> 8, (255 * byteOf(s, 16) + 100) >> 8,
                 (255 * byteOf(s, 8) + 100) >> 8, (255 * byteOf(s, 0) + 100) >> 8));

  // A piece of the source.
  auto piece = MakeImage(8, 8, [](int, int) { return Argb(0, 0, 0, 0); });
  // A 3 x 2 piece from source (1, 2) lands on columns 5 to 7 and rows 6 and 7, ending exactly at
  // the page's corner.
  EXPECT_EQ(piece->paste2(source, 5, 6, 1, 2, 3, 2, 256), 1);
  EXPECT_EQ(PixelAt(*piece, 5, 6), Gradient(1, 2));
  EXPECT_EQ(PixelAt(*piece, 7, 7), Gradient(3, 3));
  EXPECT_EQ(PixelAt(*piece, 4, 7), 0u);
  // -1 stands for the source's whole width, wherever the piece starts.
  EXPECT_EQ(piece->paste2(source, 0, 0, 1, 0, -1, 1, 256), 0);
}

TEST(Paste2Test, RefusalsChangeNothing) {
  auto source = GradientImage(4, 4);
  struct Refusal {
    const char* name;
    std::function<int(QuorImageToolKit&)> paste;
  };
  // Each refusal fails a different check: DoesNotFit puts 4 columns at x 3 of a 6-wide page,
  // PieceBeyondSource needs columns 2 to 4 of a 4-wide source, and PieceClippedAway clips columns
  // -2 and -1 down to nothing.
  const std::vector<Refusal> refusals = {
      {"NoSource", [&](QuorImageToolKit& p) { return p.paste2(nullptr, 0, 0, 0, 0, -1, -1, 256); }},
      {"NegativeX", [&](QuorImageToolKit& p) { return p.paste2(source, -1, 0, 0, 0, -1, -1, 256); }},
      {"DoesNotFit", [&](QuorImageToolKit& p) { return p.paste2(source, 3, 0, 0, 0, -1, -1, 256); }},
      {"PieceBeyondSource", [&](QuorImageToolKit& p) { return p.paste2(source, 0, 0, 2, 0, 3, 1, 256); }},
      {"SourceXAtWidth", [&](QuorImageToolKit& p) { return p.paste2(source, 0, 0, 4, 0, -1, -1, 256); }},
      {"PieceClippedAway", [&](QuorImageToolKit& p) { return p.paste2(source, 0, 0, -2, 0, 2, 1, 256); }},
      {"ReadOnly", [&](QuorImageToolKit& p) {
         p.readOnly = 1;
         return p.paste2(source, 0, 0, 0, 0, -1, -1, 256);
       }},
  };
  for (const Refusal& refusal : refusals) {
    auto page = MakeImage(6, 6, [](int, int) { return Argb(1, 2, 3, 4); });
    page->dirtyCRC = 0;
    EXPECT_EQ(refusal.paste(*page), 0) << refusal.name;
    EXPECT_EQ(page->dirtyCRC, 0) << refusal.name;
    // Compared with a freshly built page, so the check catches a pixel written before the call was
    // refused.
    EXPECT_EQ(AllPixels(*page), AllPixels(*MakeImage(6, 6, [](int, int) { return Argb(1, 2, 3, 4); })))
        << refusal.name;
  }
}

TEST(ClearTest, RefillsAtTheSameSize) {
  auto image = GradientImage(5, 3);
  image->path = "from/file.png";
  // The colour is given as red, green, blue, alpha and stored as Argb(4, 1, 2, 3); the path is
  // cleared along with the pixels.
  EXPECT_EQ(image->Clear(1, 2, 3, 4), 1);
  EXPECT_EQ(image->Width(), 5);
  EXPECT_EQ(image->path, "");
  EXPECT_EQ(AllPixels(*image), std::vector<std::uint32_t>(15, Argb(4, 1, 2, 3)));
  QuorImageToolKit empty;
  // Without an image there is no size to refill at, so Clear returns 0.
  EXPECT_EQ(empty.Clear(1, 2, 3, 4), 0);
  EXPECT_EQ(empty.isValid(), 0);
}

// ---- Refusals common to every pixel operation ----

TEST(PixelOpsTest, ReadOnlyAndOtherDepthsRefuseEveryPixelEdit) {
  struct Edit {
    const char* name;
    std::function<void(QuorImageToolKit&)> apply;
    bool refusesOtherDepths;  // reads or writes single pixels
  };
  const std::vector<Edit> edits = {
      {"Trim", [](QuorImageToolKit& i) { i.Trim(1, 0, 0, 0, 0, 0, 0, -1, -1, 0); }, true},
      {"ReplacePixels", [](QuorImageToolKit& i) { i.ReplacePixels(-1, -1, -1, -1, 1, 1, 1, 1); }, true},
      {"GreyScale32", [](QuorImageToolKit& i) { i.GreyScale(1); }, true},
      {"FitToRectByPixmap", [](QuorImageToolKit& i) { i.FitToRect(10, 10, 1); }, true},
      {"Crop", [](QuorImageToolKit& i) { i.Crop(1, 1, 2, 2); }, false},
      {"Enlarge", [](QuorImageToolKit& i) { i.Enlarge(1, 1, 1, 1, 0, 0, 0, 0); }, false},
      {"Shrink", [](QuorImageToolKit& i) { i.Shrink(1, 1, 1, 1); }, false},
      {"FitToRect", [](QuorImageToolKit& i) { i.FitToRect(10, 10, 0); }, false},
      {"GreyScale8", [](QuorImageToolKit& i) { i.GreyScale(0); }, false},
      {"Brighten", [](QuorImageToolKit& i) { i.Brighten(50); }, false},
      {"Darken", [](QuorImageToolKit& i) { i.Darken(-50); }, false},
      {"Clear", [](QuorImageToolKit& i) { i.Clear(1, 1, 1, 1); }, false},
  };
  for (const Edit& edit : edits) {
    // 600 x 600 is above 512 x 512, so the mode-dependent edits take their per-pixel paths.
    auto readOnly = GradientImage(600, 600);
    readOnly->readOnly = 1;
    readOnly->dirtyCRC = 0;
    // A forced CRC reads the pixels themselves, so an edit that wrote pixels without setting the
    // flag would still show up.
    const std::uint32_t before = readOnly->CRC(1);
    edit.apply(*readOnly);
    // The flag is checked before the second CRC call, because computing a CRC clears it.
    EXPECT_EQ(readOnly->dirtyCRC, 0) << edit.name;
    EXPECT_EQ(readOnly->CRC(1), before) << edit.name;

    QuorImageToolKit empty;
    edit.apply(empty);
    EXPECT_EQ(empty.isValid(), 0) << edit.name;

    if (!edit.refusesOtherDepths) continue;
    // An 8-bit grey image: one byte a pixel, 600 x 600 so that every mode
    // takes its pixel path.
    auto grey = GradientImage(600, 600);
    grey->GreyScale(0);
    grey->dirtyCRC = 0;
    const std::uint32_t greyBefore = grey->CRC(1);
    edit.apply(*grey);
    EXPECT_EQ(grey->Width(), 600) << edit.name;
    EXPECT_EQ(FreeImage_GetBPP(grey->Bitmap()), 8u) << edit.name;
    EXPECT_EQ(grey->dirtyCRC, 0) << edit.name;
    EXPECT_EQ(grey->CRC(1), greyBefore) << edit.name;
  }
}

// ---- IsEfficient and CRC ----

TEST(IsEfficientTest, UpTo512By512) {
  // A toolkit without an image counts as efficient; the limit is 512 x 512 pixels, and one column
  // more is not.
  EXPECT_EQ(QuorImageToolKit().IsEfficient(), 1);
  EXPECT_EQ(GradientImage(512, 512)->IsEfficient(), 1);
  EXPECT_EQ(GradientImage(513, 512)->IsEfficient(), 0);
}

TEST(CrcTest, CachedUntilThePixelsChange) {
  auto image = GradientImage(5, 3);
  // A new image starts with a stale CRC.
  ASSERT_EQ(image->dirtyCRC, 1);
  const std::int32_t first = image->CRC(0);
  EXPECT_EQ(static_cast<std::uint32_t>(first), Crc32Pixmap(*image->Pixmap(1)));
  EXPECT_EQ(image->dirtyCRC, 0);

  // A hit returns the cache without reading the pixels; force reads them.
  image->crcCache = 12345;
  EXPECT_EQ(image->CRC(0), 12345);
  EXPECT_EQ(image->CRC(1), first);

  // Any edit makes the cache stale.
  image->DrawPlot(0, 0, 1, 2, 3, 4, 0);
  EXPECT_EQ(image->dirtyCRC, 1);
  const std::int32_t edited = image->CRC(0);
  EXPECT_NE(edited, first);
  EXPECT_EQ(static_cast<std::uint32_t>(edited), Crc32Pixmap(*image->Pixmap(1)));

  image->OnFree();
  // With the image freed the CRC is 0.
  EXPECT_EQ(image->CRC(0), 0);
}

TEST(CrcTest, CoversRowsWithoutTheirPadding) {
  // 3 pixels of 8 bits: rows of 3 bytes, padded to 4 in the bitmap.
  auto grey = GradientImage(3, 2);
  grey->GreyScale(0);
  // The bitmap's padded rows hold a fourth byte that the pixmap's 3-byte rows do not, so the two
  // sums agree only if CRC reads the same bytes as the pixmap.
  EXPECT_EQ(static_cast<std::uint32_t>(grey->CRC(1)), Crc32Pixmap(*grey->Pixmap(1)));
}

}  // namespace
}  // namespace ornivel
