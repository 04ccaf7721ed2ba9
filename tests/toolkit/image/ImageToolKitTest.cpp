/*
 * Exercises QuorImageToolKit with gtest: creating and measuring images, finding empty edges,
 * cutting, copying, pasting and blending pixels, bleeding edges outward, saving PNGs and loading
 * several formats, injecting pixmaps and FreeImage bitmaps, and sharing loaded images through a
 * registry. Most tests build a small image with MakeImage from a pixel function such as
 * SourcePixel, act on it, then compare pixels through PixelAt or AllPixels against the same
 * function. The trim, blend and bad-file cases are tables run by parameterised suites. File tests
 * write into a TempDir of their own, and the registry tests free each shared toolkit and check its
 * key is gone.
 */
#include "toolkit/image/ImageToolKit.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/AllocationFailures.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ImageTestFiles.h"
#include "tests/support/PipeOpener.h"
#include "tests/support/TempDir.h"
#include "toolkit/image/ImagePngEncode.h"
#include "toolkit/parallel/WorkerPool.h"

namespace ornivel {
namespace {

using test::Argb;
using test::MakeImage;
using test::PixelAt;

// Page colour for PasteTest and the first Create test: Create's arguments after the size are red,
// green, blue and alpha, so Create(…, 255, 0, 255, 0) fills with magenta at alpha 0.
constexpr std::uint32_t kMagentaClear = Argb(0, 255, 0, 255);

// A 4 x 4 source whose every pixel differs, with one fully transparent and
// one half-transparent pixel.
std::uint32_t SourcePixel(int x, int y) {
  // Colour channels grow with x and y, so no two pixels of the 4 x 4 grid match; e.g. (3, 1) gives
  // red 49, green 18, blue 44. The two special pixels show whether alpha is carried as stored.
  if (x == 1 && y == 2) return Argb(0, 10, 20, 30);
  if (x == 2 && y == 1) return Argb(128, 200, 100, 50);
  return Argb(255, 16 * x + 1, 16 * y + 2, 40 + x + y);
}

// ---- Create and measures ----

TEST(ImageToolKitTest, CreateFillsEveryPixelAndClearsPath) {
  QuorImageToolKit page;
  page.path = "old.png";
  // Create replaces whatever the toolkit held: the stale path goes back to empty and dirtyCRC is
  // set to 1.
  ASSERT_EQ(page.Create(16, 16, 255, 0, 255, 0), 1);
  EXPECT_EQ(page.isValid(), 1);
  EXPECT_EQ(page.Width(), 16);
  EXPECT_EQ(page.Height(), 16);
  EXPECT_EQ(page.Area(), 256);
  EXPECT_EQ(page.path, "");
  EXPECT_EQ(page.dirtyCRC, 1);
  const std::vector<std::uint32_t> pixels = test::AllPixels(page);
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p == kMagentaClear; }));

  // A pixmap of the image gives the bytes blue, green, red, alpha.
  const auto pixmap = page.Pixmap(1);
  ASSERT_TRUE(pixmap);
  const std::uint8_t* first = pixmap->PixelPtr(0, 0);
  EXPECT_EQ(std::vector<int>(first, first + 4), (std::vector<int>{255, 0, 255, 0}));
}

TEST(ImageToolKitTest, EmptyToolkitMeasuresZeroAndRefusesEverything) {
  QuorImageToolKit empty;
  EXPECT_EQ(empty.isValid(), 0);
  EXPECT_EQ(empty.Width(), 0);
  EXPECT_EQ(empty.Height(), 0);
  EXPECT_EQ(empty.Area(), 0);
  // Trim on no image returns all zeros, including the first element, which otherwise flags that
  // content was found.
  EXPECT_EQ(empty.GetTrimProps(1, 0, 0, 0, 0, 0, 0, -1, -1), (TrimProps{0, 0, 0, 0, 0}));
  EXPECT_EQ(empty.copy(), nullptr);
  // On an empty toolkit Cut gives no object at all, unlike a valid image cut outside its bounds,
  // which gives an object holding no image.
  EXPECT_EQ(empty.Cut(0, 0, 1, 1), nullptr);
  EXPECT_EQ(empty.Pixmap(0), nullptr);
  EXPECT_EQ(empty.save("unused.png"), 0);
  EXPECT_EQ(empty.paste(MakeImage(1, 1, SourcePixel), 0, 0, 255, 0, 0, 0, -1, -1), 0);
  empty.Bleed(2, 0, 0, 0, 0);
  EXPECT_EQ(empty.isValid(), 0);

  QuorImageToolKit none;
  // A zero width is refused with 0 and leaves the toolkit empty.
  EXPECT_EQ(none.Create(0, 5, 1, 2, 3, 4), 0);
  EXPECT_EQ(none.isValid(), 0);
}

// ---- GetTrimProps ----

struct TrimCase {
  const char* name;
  int width;
  int height;
  std::function<std::uint32_t(int, int)> pixel;
  // alphaTest treats alpha 0 as empty; colourTest treats the key colour as empty whatever its
  // alpha. With both at 0 every pixel counts as content.
  int alphaTest;
  int colourTest;
  // Region to scan; a width or height of -1 runs to the image edge, and parts outside the image
  // are clipped.
  int x, y, w, h;
  // A found flag, then the empty columns on the left and on the right, then the empty rows at the
  // top and at the bottom of the region.
  TrimProps expected;
};

// Only (2, 3) and (6, 5) are opaque, so in a 10 x 8 image the content spans columns 2–6 and rows
// 3–5: left 2, right 10 − 1 − 6 = 3, top 3, bottom 8 − 1 − 5 = 2, giving {1, 2, 3, 3, 2}.
std::uint32_t TwoOpaqueDots(int x, int y) {
  return (x == 2 && y == 3) || (x == 6 && y == 5) ? Argb(255, 9, 9, 9) : Argb(0, 9, 9, 9);
}

// Opaque magenta border two pixels wide around a 2 x 2 red block, with one
// transparent blue pixel in the border.
std::uint32_t KeyedBorder(int x, int y) {
  // With the colour test alone, content spans columns and rows 1–3 of the 6 x 6 image, because the
  // blue pixel at (1, 1) is not the key: left 1, right 2, top 1, bottom 2.
  if (x == 1 && y == 1) return Argb(0, 0, 0, 255);
  if (x >= 2 && x <= 3 && y >= 2 && y <= 3) return Argb(255, 255, 0, 0);
  return Argb(255, 255, 0, 255);
}

// Opaque columns 5 and 9; every other pixel is transparent black, for the region cases.
std::uint32_t ColumnsFiveAndNine(int x, int) { return x == 5 || x == 9 ? Argb(255, 1, 1, 1) : 0; }

class TrimPropsTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimPropsTest, CountsEmptyEdges) {
  const TrimCase& c = GetParam();
  const auto image = MakeImage(c.width, c.height, c.pixel);
  // Every case passes magenta 255, 0, 255 as the key colour.
  EXPECT_EQ(image->GetTrimProps(c.alphaTest, c.colourTest, 255, 0, 255, c.x, c.y, c.w, c.h), c.expected);
}

// A region from x = 10 that runs to the edge returns all zeros, while one from x = 12 with width 3
// reports all 8 rows empty at the top. In NegativeOriginClips the columns −2..6 clip to 0–6, so
// left 5 and right 6 − 5 = 1. RegionRowsOnly scans rows 4–7 and keeps only the dot at (6, 5): top
// 1, bottom 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrimPropsTest,
    ::testing::Values(
        TrimCase{"TwoDots", 10, 8, TwoOpaqueDots, 1, 0, 0, 0, -1, -1, {1, 2, 3, 3, 2}},
        TrimCase{"FullyTransparent", 10, 8, [](int, int) { return Argb(0, 50, 50, 50); }, 1, 0, 0, 0, -1, -1,
                 {0, 0, 0, 8, 0}},
        TrimCase{"NeitherTest", 10, 8, TwoOpaqueDots, 0, 0, 0, 0, -1, -1, {1, 0, 0, 0, 0}},
        TrimCase{"RegionClippedToZeroWidth", 10, 8, TwoOpaqueDots, 1, 0, 10, 0, -1, -1, {0, 0, 0, 0, 0}},
        TrimCase{"RegionBeyondImage", 10, 8, TwoOpaqueDots, 1, 0, 12, 0, 3, -1, {0, 0, 0, 8, 0}},
        // The colour test alone sees the transparent blue pixel as content.
        TrimCase{"ColourKeyBorderIsEmpty", 6, 6, KeyedBorder, 0, 1, 0, 0, -1, -1, {1, 1, 2, 1, 2}},
        TrimCase{"BothTestsTransparentIsEmpty", 6, 6, KeyedBorder, 1, 1, 0, 0, -1, -1, {1, 2, 2, 2, 2}},
        TrimCase{"AlphaOnlyKeepsOpaqueBorder", 6, 6, KeyedBorder, 1, 0, 0, 0, -1, -1, {1, 0, 0, 0, 0}},
        TrimCase{"ColourOnlyIgnoresAlpha", 3, 1, [](int x, int) { return x == 1 ? Argb(0, 1, 2, 3) : Argb(255, 255, 0, 255); },
                 0, 1, 0, 0, -1, -1, {1, 1, 1, 0, 0}},
        TrimCase{"RegionColumnsOnly", 10, 4, ColumnsFiveAndNine, 1, 0, 4, 0, 4, -1, {1, 1, 2, 0, 0}},
        TrimCase{"NegativeOriginClips", 10, 4, ColumnsFiveAndNine, 1, 0, -2, -1, 9, 10, {1, 5, 1, 0, 0}},
        TrimCase{"RegionRowsOnly", 10, 8, TwoOpaqueDots, 1, 0, 0, 4, -1, 4, {1, 6, 3, 1, 2}}),
    test::CaseName<TrimCase>);

TEST(ImageToolKitTest, CutOfTrimmedRectangleHoldsTheContent) {
  const auto image = MakeImage(10, 8, TwoOpaqueDots);
  // TwoOpaqueDots trims to {1, 2, 3, 3, 2}, so the cut starts at (2, 3) with width 10 − 2 − 3 = 5
  // and height 8 − 3 − 2 = 3.
  const TrimProps trim = image->GetTrimProps(1, 0, 0, 0, 0, 0, 0, -1, -1);
  const auto cut = image->Cut(trim[kTrimLeft], trim[kTrimTop],
                              image->Width() - trim[kTrimLeft] - trim[kTrimRight],
                              image->Height() - trim[kTrimTop] - trim[kTrimBottom]);
  ASSERT_TRUE(cut);
  ASSERT_EQ(cut->isValid(), 1);
  EXPECT_EQ(cut->Width(), 5);
  EXPECT_EQ(cut->Height(), 3);
  EXPECT_EQ(cut->path, "");
  EXPECT_EQ(cut->Frame, 0);
  // A cut is a new toolkit with no path, frame 0 and one use.
  EXPECT_EQ(cut->refCount, 1);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(*cut, x, y), TwoOpaqueDots(x + 2, y + 3)) << x << "," << y;
  }
}

TEST(ImageToolKitTest, CutOutsideImageHoldsNoImage) {
  const auto image = MakeImage(10, 8, TwoOpaqueDots);
  // Each rectangle reaches past an edge or has zero width. Cut does not clip such a rectangle: it
  // still returns a toolkit, but one with no image.
  for (const auto& [x, y, w, h] : std::vector<std::array<int, 4>>{{8, 0, 3, 1}, {-1, 0, 2, 2}, {0, 7, 1, 2}, {0, 0, 0, 3}}) {
    const auto cut = image->Cut(x, y, w, h);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->isValid(), 0) << x << "," << y << "," << w << "," << h;
  }
}

TEST(ImageToolKitTest, CopyIsIndependent) {
  auto image = MakeImage(4, 4, SourcePixel);
  image->path = "a.png";
  // copy drops the path and shares no pixels with the original: bleeding the original afterward
  // leaves the copy 4 wide.
  const auto copied = image->copy();
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->path, "");
  EXPECT_EQ(test::AllPixels(*copied), test::AllPixels(*image));
  image->Bleed(1, 0, 0, 0, 0);
  EXPECT_EQ(copied->Width(), 4);
}

// ---- paste ----

class PasteTest : public ::testing::Test {
 protected:
  // Each test starts from a 16 x 16 page of kMagentaClear; BlendLaysSourceOver recreates it
  // smaller.
  void SetUp() override { ASSERT_EQ(page->Create(16, 16, 255, 0, 255, 0), 1); }

  // Every page pixel outside the rectangle still holds the page colour.
  void ExpectPageElsewhere(int left, int top, int width, int height) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        if (x >= left && x < left + width && y >= top && y < top + height) continue;
        EXPECT_EQ(PixelAt(*page, x, y), kMagentaClear) << x << "," << y;
      }
    }
  }

  std::shared_ptr<QuorImageToolKit> page = std::make_shared<QuorImageToolKit>();
  std::shared_ptr<QuorImageToolKit> source = MakeImage(4, 4, SourcePixel);
};

TEST_F(PasteTest, WholeSourceIsCopiedExactly) {
  // Of the pastes here, only this one returns 1: the whole source at alpha 255 without blending.
  // Clipped, scaled, blended and self pastes below still write their pixels but return 0, so 0
  // alone does not mean the page is unchanged.
  EXPECT_EQ(page->paste(source, 3, 3, 255, 0, 0, 0, -1, -1), 1);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(*page, x + 3, y + 3), SourcePixel(x, y)) << x << "," << y;
  }
  ExpectPageElsewhere(3, 3, 4, 4);
}

TEST_F(PasteTest, NegativeOriginLosesFirstRowsAndColumns) {
  // At (−1, −1) the source's first row and column fall off the page, so page (0, 0) receives
  // source (1, 1) and a 3 x 3 piece lands.
  EXPECT_EQ(page->paste(source, -1, -1, 255, 0, 0, 0, -1, -1), 0);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(*page, x, y), SourcePixel(x + 1, y + 1)) << x << "," << y;
  }
  ExpectPageElsewhere(0, 0, 3, 3);
}

TEST_F(PasteTest, PieceCutAtPageEdge) {
  // From (14, 13) only 16 − 14 = 2 columns and 16 − 13 = 3 rows fit on the page.
  EXPECT_EQ(page->paste(source, 14, 13, 255, 0, 0, 0, -1, -1), 0);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 2; ++x) EXPECT_EQ(PixelAt(*page, 14 + x, 13 + y), SourcePixel(x, y));
  }
  ExpectPageElsewhere(14, 13, 2, 3);
}

TEST_F(PasteTest, SourceRectangle) {
  // The source rectangle starts at (1, 2) with width 2 and height 5. The height is clipped to the
  // 4 − 2 = 2 rows the source has, so a 2 x 2 piece lands at (0, 0).
  EXPECT_EQ(page->paste(source, 0, 0, 255, 0, 1, 2, 2, 5), 0);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) EXPECT_EQ(PixelAt(*page, x, y), SourcePixel(x + 1, y + 2));
  }
  ExpectPageElsewhere(0, 0, 2, 2);
}

TEST_F(PasteTest, RefusalsChangeNothing) {
  struct Refusal {
    const char* name;
    std::function<int(QuorImageToolKit&)> call;
  };
  const std::shared_ptr<QuorImageToolKit> emptySource = std::make_shared<QuorImageToolKit>();
  // Each call is refused before any pixel moves. The cases are an origin at the page's width or
  // height, blending at alpha 0, a null or empty source, a source x equal to its width, a piece
  // wholly left of the page, a zero width, and a read-only page.
  const std::vector<Refusal> refusals = {
      {"XAtWidth", [&](QuorImageToolKit& p) { return p.paste(source, 16, 0, 255, 0, 0, 0, -1, -1); }},
      {"YAtHeight", [&](QuorImageToolKit& p) { return p.paste(source, 0, 16, 255, 0, 0, 0, -1, -1); }},
      {"BlendWithZeroAlpha", [&](QuorImageToolKit& p) { return p.paste(source, 0, 0, 0, 1, 0, 0, -1, -1); }},
      {"NoSource", [&](QuorImageToolKit& p) { return p.paste(nullptr, 0, 0, 255, 0, 0, 0, -1, -1); }},
      {"EmptySource", [&](QuorImageToolKit& p) { return p.paste(emptySource, 0, 0, 255, 0, 0, 0, -1, -1); }},
      {"SourceXBeyond", [&](QuorImageToolKit& p) { return p.paste(source, 0, 0, 255, 0, 4, 0, -1, -1); }},
      {"EntirelyLeftOfPage", [&](QuorImageToolKit& p) { return p.paste(source, -4, 0, 255, 0, 0, 0, -1, -1); }},
      {"ZeroWidthPiece", [&](QuorImageToolKit& p) { return p.paste(source, 0, 0, 255, 0, 0, 0, 0, 3); }},
      {"ReadOnly", [&](QuorImageToolKit& p) {
         p.readOnly = 1;
         const int result = p.paste(source, 0, 0, 255, 0, 0, 0, -1, -1);
         p.readOnly = 0;
         return result;
       }},
  };
  for (const Refusal& refusal : refusals) {
    // dirtyCRC is reset before each call, so a refusal that still marked the page would show.
    page->dirtyCRC = 0;
    EXPECT_EQ(refusal.call(*page), 0) << refusal.name;
    EXPECT_EQ(page->dirtyCRC, 0) << refusal.name;
  }
  // An empty rectangle here means every page pixel must still hold the page colour after all the
  // refusals.
  ExpectPageElsewhere(0, 0, 0, 0);
}

TEST_F(PasteTest, AlphaScalesCopiedAlpha) {
  const auto opaque = MakeImage(1, 1, [](int, int) { return Argb(255, 200, 100, 50); });
  // Copy mode multiplies the source alpha by the factor: 255 × 128 / 255 = 128, with the colours
  // unchanged.
  EXPECT_EQ(page->paste(opaque, 2, 2, 128, 0, 0, 0, -1, -1), 0);
  EXPECT_EQ(PixelAt(*page, 2, 2), Argb(128, 200, 100, 50));
  ExpectPageElsewhere(2, 2, 1, 1);
}

TEST_F(PasteTest, BlendLaysSourceOver) {
  // A 2 x 1 page of opaque black, since the arguments after the size are red, green, blue and
  // alpha.
  ASSERT_EQ(page->Create(2, 1, 0, 0, 0, 255), 1);
  const auto red = MakeImage(2, 1, [](int x, int) { return x == 0 ? Argb(128, 255, 0, 0) : Argb(255, 1, 2, 3); });
  EXPECT_EQ(page->paste(red, 0, 0, 255, 1, 0, 0, -1, -1), 0);
  // Half red over opaque black: red is 255 × 128 / 255 ≈ 128 and alpha stays 255.
  EXPECT_EQ(PixelAt(*page, 0, 0), Argb(255, 128, 0, 0));
  // An opaque source pixel replaces the destination.
  EXPECT_EQ(PixelAt(*page, 1, 0), Argb(255, 1, 2, 3));
}

TEST_F(PasteTest, OntoItselfReadsTheOriginalPixels) {
  auto image = MakeImage(4, 4, SourcePixel);
  // Pasting one column to the right onto itself. If paste read pixels it had already written,
  // column 0 would smear along the row; instead each column must hold the original column to its
  // left.
  EXPECT_EQ(image->paste(image, 1, 0, 255, 0, 0, 0, -1, -1), 0);
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(PixelAt(*image, 0, y), SourcePixel(0, y));
    for (int x = 1; x < 4; ++x) EXPECT_EQ(PixelAt(*image, x, y), SourcePixel(x - 1, y)) << x << "," << y;
  }
}

// Destination and source pixels as blue, green, red, alpha bytes.
struct BlendCase {
  const char* name;
  std::array<std::uint8_t, 4> destination;
  std::array<std::uint8_t, 4> source;
  // 1 lays the source over the destination; 0 copies the source with its alpha scaled.
  int blend;
  // Factor multiplied into the source alpha. Results outside 0–255 are held to that range, as the
  // last two cases show.
  int alpha;
  std::array<std::uint8_t, 4> expected;
};

class BlendPixelTest : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendPixelTest, GivesExpectedBytes) {
  const BlendCase& c = GetParam();
  std::array<std::uint8_t, 4> destination = c.destination;
  // BlendPixelPtrWithPixelPtr needs no image, so a default toolkit serves; it writes its result
  // into the destination bytes.
  QuorImageToolKit toolkit;
  toolkit.BlendPixelPtrWithPixelPtr(destination.data(), c.source.data(), c.blend, c.alpha);
  EXPECT_EQ(destination, c.expected);
}

// In HalfRedOverFaintBlack the output alpha is 128 + 100 × 127 / 255 ≈ 178 and red is 255 × 128 /
// 178 ≈ 184. In HalfRedOverHalfWhite the output alpha is 128 + 128 × 127 / 255 ≈ 192, each white
// channel is 128 × 127 / 192 ≈ 85, and red stays 255. A transparent destination takes the source
// as is, with its alpha scaled.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlendPixelTest,
    ::testing::Values(
        BlendCase{"HalfRedOverOpaqueBlack", {0, 0, 0, 255}, {0, 0, 255, 128}, 1, 255, {0, 0, 128, 255}},
        BlendCase{"HalfRedOverOpaqueWhite", {255, 255, 255, 255}, {0, 0, 255, 128}, 1, 255, {127, 127, 255, 255}},
        BlendCase{"HalfRedOverFaintBlack", {0, 0, 0, 100}, {0, 0, 255, 128}, 1, 255, {0, 0, 184, 178}},
        BlendCase{"HalfRedOverHalfWhite", {255, 255, 255, 128}, {0, 0, 255, 128}, 1, 255, {85, 85, 255, 192}},
        BlendCase{"CopyScalesAlpha", {9, 9, 9, 9}, {10, 20, 30, 255}, 0, 128, {10, 20, 30, 128}},
        BlendCase{"BlendOntoTransparentCopies", {9, 9, 9, 0}, {10, 20, 30, 255}, 1, 128, {10, 20, 30, 128}},
        BlendCase{"TransparentSourceLeavesDestination", {9, 8, 7, 6}, {10, 20, 30, 0}, 1, 128, {9, 8, 7, 6}},
        BlendCase{"OpaqueEffectiveAlphaCopies", {9, 8, 7, 6}, {10, 20, 30, 255}, 1, 255, {10, 20, 30, 255}},
        BlendCase{"CopyKeepsTransparentSource", {9, 8, 7, 6}, {10, 20, 30, 0}, 0, 255, {10, 20, 30, 0}},
        // outA (255 + 254 + 127) / 255 = 2, each colour (255 + 255 + 127) / 2
        // = 318: held at 255 rather than wrapped to 62.
        BlendCase{"FaintWhiteOverFaintWhite", {255, 255, 255, 1}, {255, 255, 255, 1}, 1, 255, {255, 255, 255, 2}},
        // An alpha factor above 255 would scale the effective alpha to 300,
        // stored as 44; it is held to 255, so the source's own alpha shows.
        BlendCase{"AlphaAbove255KeepsSourceAlpha", {9, 9, 9, 9}, {10, 20, 30, 255}, 0, 300, {10, 20, 30, 255}},
        BlendCase{"NegativeAlphaCopiesTransparent", {9, 9, 9, 9}, {10, 20, 30, 255}, 0, -40, {10, 20, 30, 0}}),
    test::CaseName<BlendCase>);

// ---- Bleed ----

TEST(BleedTest, RepeatsEdgeAndCornerPixels) {
  // Alpha and colours both depend on x and y, so each of the 6 pixels is distinct and every
  // repeated copy can be traced to its origin.
  const auto pixel = [](int x, int y) { return Argb(100 + 50 * y, 10 * x + 1, 20 * y + 2, 3 + x); };
  auto image = MakeImage(3, 2, pixel);
  // Bleed(2, …) adds 2 pixels on every side, so 3 x 2 becomes 7 x 6. Each new pixel copies the
  // nearest original one: (0, 0) to (2, 2) all hold original (0, 0), and (6, 5) holds (2, 1).
  EXPECT_EQ(image->Bleed(2, 9, 9, 9, 9), 1);
  ASSERT_EQ(image->Width(), 7);
  ASSERT_EQ(image->Height(), 6);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 7; ++x) {
      EXPECT_EQ(PixelAt(*image, x, y), pixel(std::clamp(x - 2, 0, 2), std::clamp(y - 2, 0, 1))) << x << "," << y;
    }
  }
}

TEST(BleedTest, SinglePixelBecomesBlock) {
  auto image = MakeImage(1, 1, [](int, int) { return Argb(0x80, 0x11, 0x22, 0x33); });
  image->Bleed(2, 0, 0, 0, 0);
  ASSERT_EQ(image->Width(), 5);
  ASSERT_EQ(image->Height(), 5);
  const std::vector<std::uint32_t> pixels = test::AllPixels(*image);
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p == Argb(0x80, 0x11, 0x22, 0x33); }));
}

TEST(BleedTest, RefusalsChangeNothing) {
  auto image = MakeImage(3, 2, SourcePixel);
  const std::vector<std::uint32_t> before = test::AllPixels(*image);
  image->dirtyCRC = 0;
  // A width of zero or below, or a read-only image, is refused with 0, and no pixel, size or
  // dirtyCRC changes.
  EXPECT_EQ(image->Bleed(0, 1, 1, 1, 1), 0);
  EXPECT_EQ(image->Bleed(-3, 1, 1, 1, 1), 0);
  image->readOnly = 1;
  EXPECT_EQ(image->Bleed(2, 1, 1, 1, 1), 0);
  EXPECT_EQ(image->Width(), 3);
  EXPECT_EQ(test::AllPixels(*image), before);
  EXPECT_EQ(image->dirtyCRC, 0);
}

TEST(BleedTest, ImageWhoseLargerCanvasCannotBeMadeStaysAsItWas) {
  // 2^27 + 3 pixels a side: more memory than any machine gives.
  auto image = MakeImage(3, 2, SourcePixel);
  const std::vector<std::uint32_t> before = test::AllPixels(*image);
  image->dirtyCRC = 0;
  // The larger canvas cannot be allocated, so Bleed returns 0 and keeps the old bitmap, size and
  // dirtyCRC whole.
  EXPECT_EQ(image->Bleed(1 << 26, 0, 0, 0, 0), 0);
  ASSERT_EQ(image->isValid(), 1);
  EXPECT_EQ(image->Width(), 3);
  EXPECT_EQ(image->Height(), 2);
  EXPECT_EQ(test::AllPixels(*image), before);
  EXPECT_EQ(image->dirtyCRC, 0);
}

// ---- save and Load ----

class FileTest : public ::testing::Test {
 protected:
  // Each file test gets its own temporary folder.
  test::TempDir dir;
};

TEST_F(FileTest, SavedPngReadsBackPixelForPixel) {
  const auto image = MakeImage(4, 4, SourcePixel);
  const std::string path = dir.File("out.png");
  ASSERT_EQ(image->save(path), 1);

  QuorImageToolKit loaded;
  ASSERT_EQ(loaded.Load(path, 0), 1);
  EXPECT_EQ(test::AllPixels(loaded), test::AllPixels(*image));
  // A successful load sets dirtyCRC to 1, as Create does.
  EXPECT_EQ(loaded.dirtyCRC, 1);
}

// The toolkit saves with the encoder that writes the pages, so a saved image
// and a page of the same pixels are the same file; a grey image of 8 bits is
// saved as its 32-bit conversion and reads back as it was.
TEST_F(FileTest, SaveWritesThePageEncodersBytes) {
  const auto image = MakeImage(5, 3, SourcePixel);
  const std::string path = dir.File("out.png");
  ASSERT_EQ(image->save(path), 1);
  WorkerPool pool(2);
  // Encodes the same image with the page PNG encoder on a pool of 2 workers; Finish yields the
  // bytes, or nothing on failure.
  const std::optional<std::string> page = StartPngEncoding(*image, pool).Finish();
  ASSERT_TRUE(page);
  std::ifstream saved(path, std::ios::binary);
  // The saved file must equal those bytes exactly.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), *page);

  const auto grey = MakeImage(4, 2, SourcePixel);
  grey->GreyScale(0);
  // GreyScale(0) leaves a bitmap that is not 32-bit, so save has to convert it before encoding.
  ASSERT_NE(FreeImage_GetBPP(grey->Bitmap()), 32u);
  const std::string greyPath = dir.File("grey.png");
  ASSERT_EQ(grey->save(greyPath), 1);
  QuorImageToolKit loaded;
  ASSERT_EQ(loaded.Load(greyPath, 0), 1);
  const auto expected = std::make_shared<QuorImageToolKit>();
  // The expected pixels come from FreeImage's own 32-bit conversion of the grey bitmap.
  ASSERT_EQ(expected->InjectFreeImage(FreeImage_ConvertTo32Bits(grey->Bitmap()), ""), 1);
  EXPECT_EQ(test::AllPixels(loaded), test::AllPixels(*expected));
}

TEST_F(FileTest, SaveReplacesExistingFile) {
  // Starts from a file holding plain text, which save must replace with a loadable PNG.
  const std::string path = dir.Write("out.png", "old contents");
  const auto image = MakeImage(2, 3, SourcePixel);
  ASSERT_EQ(image->save(path), 1);
  QuorImageToolKit loaded;
  ASSERT_EQ(loaded.Load(path, 0), 1);
  EXPECT_EQ(loaded.Width(), 2);
  EXPECT_EQ(loaded.Height(), 3);
}

TEST_F(FileTest, SaveRefusesFolderAndUnwritablePath) {
  const auto image = MakeImage(2, 2, SourcePixel);
  const std::string folder = dir.File("folder.png");
  std::filesystem::create_directory(folder);
  // A folder at the target path is refused and left empty.
  EXPECT_EQ(image->save(folder), 0);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(std::filesystem::is_empty(folder));

  const std::string unwritable = dir.File("missing/out.png");
  // A path under a missing folder is refused, and nothing is created.
  EXPECT_EQ(image->save(unwritable), 0);
  EXPECT_FALSE(std::filesystem::exists(unwritable));
}

TEST_F(FileTest, SaveThatCannotWriteTheWholeFileFailsAndLeavesNone) {
  // A PNG small enough to sit in a write buffer until the file is closed.
  const auto image = MakeImage(4, 4, SourcePixel);
  const std::string path = dir.Write("out.png", "old page");
  {
    // While the limit holds, the PNG cannot be written out in full. save reports 0, and the file
    // already at that path is gone as well.
    const test::FileSizeLimit limit(16);
    EXPECT_EQ(image->save(path), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(FileTest, LoadStoresNormalisedPathAndReadsAbsolutePath) {
  const std::string path = dir.Write("a.png", test::EncodePng(*MakeImage(3, 2, SourcePixel)));
  // The temporary folder gives an absolute path; Load stores it without its leading slash.
  ASSERT_EQ(path.front(), '/');

  QuorImageToolKit image;
  ASSERT_EQ(image.Load(path, 0), 1);
  EXPECT_EQ(image.path, path.substr(1));
  EXPECT_EQ(image.Frame, 0);
  EXPECT_EQ(image.Width(), 3);

  // The same path written with backslashes and a trailing blank is stored
  // as the same path, but names no file: "\" is part of a file name.
  std::string windowsStyle = path + " ";
  std::replace(windowsStyle.begin(), windowsStyle.end(), '/', '\\');
  QuorImageToolKit again;
  EXPECT_EQ(again.Load(windowsStyle, 0), 0);
  EXPECT_EQ(again.path, path.substr(1));
  EXPECT_EQ(again.isValid(), 0);
}

TEST_F(FileTest, LoadOfMissingWindowsPathStoresItNormalised) {
  QuorImageToolKit image;
  // Even a missing file stores the path, with backslashes turned to slashes, and the frame before
  // failing.
  EXPECT_EQ(image.Load("C:\\img\\a.png", 4), 0);
  EXPECT_EQ(image.path, "C:/img/a.png");
  EXPECT_EQ(image.Frame, 4);
  EXPECT_EQ(image.isValid(), 0);
}

TEST_F(FileTest, NegativeFrameLeavesPathAndFrameButReleasesImage) {
  const std::string path = dir.Write("a.png", test::EncodePng(*MakeImage(3, 2, SourcePixel)));
  QuorImageToolKit image;
  ASSERT_EQ(image.Load(path, 0), 1);
  // A negative frame fails before the path is stored, yet the image loaded earlier is still
  // released.
  EXPECT_EQ(image.Load(dir.File("other.png"), -1), 0);
  EXPECT_EQ(image.path, path.substr(1));
  EXPECT_EQ(image.isValid(), 0);
}

TEST_F(FileTest, FormatIsToldByContent) {
  const auto image = MakeImage(5, 4, SourcePixel);
  QuorImageToolKit loaded;
  // A PNG named .jpg and a JPEG named .png both load, because the decoder is chosen from the
  // bytes. JPEG is lossy, so the grey value is only checked to within 3.
  ASSERT_EQ(loaded.Load(dir.Write("png.jpg", test::EncodePng(*image)), 0), 1);
  EXPECT_EQ(test::AllPixels(loaded), test::AllPixels(*image));

  const auto grey = MakeImage(16, 8, [](int, int) { return Argb(255, 90, 90, 90); });
  ASSERT_EQ(loaded.Load(dir.Write("jpeg.png", test::EncodeJpeg(*grey)), 0), 1);
  EXPECT_EQ(loaded.Width(), 16);
  EXPECT_EQ(loaded.Height(), 8);
  const std::uint32_t pixel = PixelAt(loaded, 3, 3);
  EXPECT_EQ(pixel >> 24, 255u);
  EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 90, 3);
}

TEST_F(FileTest, OtherDepthsLoadAsThirtyTwoBits) {
  // 16-bit grey and paletted with a transparent entry.
  FIBITMAP* grey16 = FreeImage_AllocateT(FIT_UINT16, 3, 2);
  for (int y = 0; y < 2; ++y) {
    auto* row = reinterpret_cast<std::uint16_t*>(FreeImage_GetScanLine(grey16, y));
    for (int x = 0; x < 3; ++x) row[x] = 0xFFFF;
  }
  const std::string greyPath = dir.File("grey16.png");
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, grey16, greyPath.c_str(), 0));
  FreeImage_Unload(grey16);

  FIBITMAP* paletted = FreeImage_Allocate(2, 1, 8);
  RGBQUAD& entry = FreeImage_GetPalette(paletted)[1];
  entry.rgbRed = 200;
  entry.rgbGreen = 0;
  entry.rgbBlue = 0;
  // Palette entry 0 is fully transparent and entry 1 opaque; pixel 1 is set to index 1, red 200.
  BYTE transparency[2] = {0, 255};
  FreeImage_SetTransparencyTable(paletted, transparency, 2);
  FreeImage_GetScanLine(paletted, 0)[1] = 1;
  const std::string palettePath = dir.File("paletted.png");
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, paletted, palettePath.c_str(), 0));
  FreeImage_Unload(paletted);

  QuorImageToolKit image;
  ASSERT_EQ(image.Load(greyPath, 0), 1);
  // Both load as 32 bits: full 16-bit grey becomes opaque white, and the palette's transparency
  // table becomes per-pixel alpha.
  EXPECT_EQ(FreeImage_GetBPP(image.Bitmap()), 32u);
  EXPECT_EQ(PixelAt(image, 2, 1), Argb(255, 255, 255, 255));
  ASSERT_EQ(image.Load(palettePath, 0), 1);
  EXPECT_EQ(PixelAt(image, 0, 0) >> 24, 0u);
  EXPECT_EQ(PixelAt(image, 1, 0), Argb(255, 200, 0, 0));
}

struct BadFileCase {
  const char* name;
  std::function<std::string()> bytes;
  const char* fileName;
  // Frame passed to Load; it is non-zero only in the GIF cases.
  int frame;
};

std::string GoodPng() { return test::EncodePng(*MakeImage(40, 30, SourcePixel)); }
std::string GoodJpeg() {
  return test::EncodeJpeg(*MakeImage(64, 48, [](int x, int y) { return Argb(255, x * 4, y * 5, 7); }));
}
// Keeps the first keep bytes. For example, 8 keeps only the PNG signature, and 33 keeps the
// signature plus the 25-byte header chunk (length, type, 13 data bytes, checksum).
std::string Cut(std::string bytes, std::size_t keep) { return bytes.substr(0, keep); }

// A good PNG with a text chunk after its header whose checksum is wrong;
// decoders skip such a chunk, so only the whole-file check refuses it.
// A gAMA chunk (one that changes the pixels, so it is read) with a wrong
// checksum.
std::string PngWithBadGammaChunk() {
  std::string bytes = GoodPng();
  test::ByteWriter chunk;
  chunk.be32(4).text("gAMA").be32(100000).be32(0x12345678);
  // Inserted at byte 33, directly after the header chunk: a length of 4, the type gAMA, one 4-byte
  // value, then a checksum that does not match.
  return bytes.insert(33, chunk.bytes());
}

// A PNG whose IHDR states the given size (the image itself is tiny).
std::string WidePng(int width, int height) {
  FIBITMAP* grey = FreeImage_Allocate(width, height, 8);
  std::string bytes = test::Encode(grey, FIF_PNG, 0);
  FreeImage_Unload(grey);
  return bytes;
}

class BadFileTest : public ::testing::TestWithParam<BadFileCase> {};

// A good image is loaded first, so the test also sees that a failed Load drops the image already
// held; LoadImageToolKit must then give null for the same file.
TEST_P(BadFileTest, LoadsAsNoImage) {
  const BadFileCase& c = GetParam();
  test::TempDir dir;
  const std::string good = dir.Write("good.png", GoodPng());
  const std::string bad = dir.Write(c.fileName, c.bytes());
  QuorImageToolKit image;
  ASSERT_EQ(image.Load(good, 0), 1);
  EXPECT_EQ(image.Load(bad, c.frame), 0);
  EXPECT_EQ(image.isValid(), 0);
  EXPECT_EQ(LoadImageToolKit(bad, c.frame, 0), nullptr);
}

// A PNG's end chunk is 12 bytes, so size − 12 drops it whole and size − 1 cuts its checksum. Sides
// of 16384 load and 16385 are refused, for PNG and GIF alike. Each side of PngBeyondPixelLimit is
// below that limit, so the refusal comes from the pixel count, 8193 × 8192.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadFileTest,
    ::testing::Values(
        BadFileCase{"EmptyFile", [] { return std::string(); }, "empty.png", 0},
        BadFileCase{"TextNamedPng", [] { return std::string("not an image at all\n"); }, "text.png", 0},
        BadFileCase{"PngSignatureOnly", [] { return Cut(GoodPng(), 8); }, "cut.png", 0},
        BadFileCase{"PngCutAfterHeader", [] { return Cut(GoodPng(), 33); }, "cut.png", 0},
        BadFileCase{"PngCutInData", [] { return Cut(GoodPng(), GoodPng().size() / 2); }, "cut.png", 0},
        BadFileCase{"PngWithoutEndChunk", [] { return Cut(GoodPng(), GoodPng().size() - 12); }, "cut.png", 0},
        BadFileCase{"PngCutInEndChunk", [] { return Cut(GoodPng(), GoodPng().size() - 1); }, "cut.png", 0},
        BadFileCase{"PngBadChecksum",
                    [] {
                      std::string bytes = GoodPng();
                      // Flips one bit 20 bytes from the end, ahead of the 12-byte end chunk, so a
                      // stored checksum no longer matches its data.
                      bytes[bytes.size() - 20] ^= 0x40;
                      return bytes;
                    },
                    "crc.png", 0},
        BadFileCase{"PngKeptAncillaryChunkBadChecksum", PngWithBadGammaChunk, "gamma.png", 0},
        BadFileCase{"PngTooWide", [] { return WidePng(16385, 1); }, "wide.png", 0},
        BadFileCase{"PngTooTall", [] { return WidePng(1, 16385); }, "tall.png", 0},
        BadFileCase{"JpegCutInHalf", [] { return Cut(GoodJpeg(), GoodJpeg().size() / 2); }, "cut.jpg", 0},
        // Its scan ends short, its end marker follows.
        BadFileCase{"JpegScanCutInHalf",
                    [] {
                      const std::string jpeg = GoodJpeg();
                      // 0xFF 0xDA starts a scan and 0xFF 0xD9 ends a JPEG. The cut falls halfway
                      // between the last scan marker and the end of the file, and a proper end
                      // marker is appended.
                      return Cut(jpeg, (jpeg.rfind("\xFF\xDA") + jpeg.size()) / 2) + "\xFF\xD9";
                    },
                    "cut.jpg", 0},
        BadFileCase{"JpegHeaderOnly", [] { return Cut(GoodJpeg(), 200); }, "cut.jpg", 0},
        BadFileCase{"RandomBytes",
                    [] {
                      std::string bytes;
                      // 500 bytes fixed by their index, so every run feeds the same noise.
                      for (int i = 0; i < 500; ++i) bytes += static_cast<char>((i * 7919 + 13) % 251);
                      return bytes;
                    },
                    "noise.png", 0},
        BadFileCase{"GifFrameBeyondCount", [] { return test::EncodeGif(4, 4, {Argb(255, 255, 0, 0), Argb(255, 0, 255, 0), Argb(255, 0, 0, 255)}); },
                    "anim.gif", 3},
        BadFileCase{"PlainGifSecondFrame", [] { return test::EncodeGif(4, 4, {Argb(255, 255, 0, 0)}); }, "one.gif", 1},
        BadFileCase{"GifTooWide", [] { return test::EncodeGif(16385, 1, {Argb(255, 1, 2, 3)}); }, "wide.gif", 0},
        BadFileCase{"BmpNamedPng", [] { return test::Encode(MakeImage(4, 4, SourcePixel)->Bitmap(), FIF_BMP, 0); },
                    "bmp.png", 0},
        BadFileCase{"TgaHeaderNamedPng", test::TgaHeaderOnly, "x.png", 0},
        BadFileCase{"PngBeyondPixelLimit", [] { return test::ZeroPng({8193, 8192, 1, 0, 0}); }, "bomb.png", 0},
        BadFileCase{"PngDataInflateShort",
                    [] { return test::BuildPng({4096, 4096, 8, 6, 0}, test::Deflate(std::string(100, '\0'))); },
                    "short.png", 0},
        BadFileCase{"GifCut", [] { const std::string gif = test::EncodeGif(40, 40, {Argb(255, 1, 2, 3)}); return Cut(gif, gif.size() - 6); },
                    "cut.gif", 0}),
    test::CaseName<BadFileCase>);

TEST_F(FileTest, BytesAfterEndChunkOrEndMarkerAreIgnored) {
  QuorImageToolKit image;
  // Trailing text after the PNG end chunk, or 16 zero bytes after the JPEG end marker, does not
  // fail the load.
  EXPECT_EQ(image.Load(dir.Write("tail.png", GoodPng() + "trailing"), 0), 1);
  EXPECT_EQ(image.Load(dir.Write("tail.jpg", GoodJpeg() + std::string(16, '\0')), 0), 1);
}

TEST_F(FileTest, LargestAllowedSideLoads) {
  QuorImageToolKit image;
  // 16384 is the widest side that loads; 16385 is among the bad files.
  ASSERT_EQ(image.Load(dir.Write("edge.png", WidePng(16384, 1)), 0), 1);
  EXPECT_EQ(image.Width(), 16384);
}

TEST_F(FileTest, DevicesAndPipesAreNeverRead) {
  // A pipe that would hand a reader a good image; a device of endless bytes.
  const std::string pipe = dir.File("pipe.png");
  // mkfifo makes a named pipe, and /dev/zero is reached through a symlink named .png. Load must
  // refuse both without reading, so neither a blocked read nor an endless one happens.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const test::PipeOpener opener(pipe, GoodPng());
  const std::string zero = dir.File("zero.png");
  std::filesystem::create_symlink("/dev/zero", zero);
  for (const std::string& path : {pipe, zero}) {
    QuorImageToolKit image;
    EXPECT_EQ(image.Load(path, 0), 0) << path;
    EXPECT_EQ(image.isValid(), 0) << path;
  }
  // A link to a regular file is read as the file.
  const std::string link = dir.File("link.png");
  // A symlink to a regular file is followed and loads.
  std::filesystem::create_symlink(dir.Write("good.png", GoodPng()), link);
  QuorImageToolKit image;
  EXPECT_EQ(image.Load(link, 0), 1);
}

TEST_F(FileTest, MissingFileAndFolderGiveNoImage) {
  QuorImageToolKit image;
  EXPECT_EQ(image.Load(dir.File("missing.png"), 0), 0);
  // A folder path fails like a missing file.
  EXPECT_EQ(image.Load(dir.path(), 0), 0);
  EXPECT_EQ(image.isValid(), 0);
}

TEST_F(FileTest, GifFramesAreComposedAsDuringPlayback) {
  const std::vector<std::uint32_t> colours = {Argb(255, 255, 0, 0), Argb(255, 0, 255, 0), Argb(255, 0, 0, 255)};
  const std::string gif = test::EncodeGif(6, 5, colours);
  // The frame is chosen by content, whatever the name.
  for (const char* name : {"anim.gif", "anim.png"}) {
    const std::string path = dir.Write(name, gif);
    for (int frame = 0; frame < 3; ++frame) {
      QuorImageToolKit image;
      ASSERT_EQ(image.Load(path, frame), 1) << name << " frame " << frame;
      EXPECT_EQ(image.Frame, frame);
      EXPECT_EQ(image.Width(), 6);
      EXPECT_EQ(image.Height(), 5);
      // The bottom-right pixel shows the colour of the frame that was asked for.
      EXPECT_EQ(PixelAt(image, 5, 4), colours[frame]) << name << " frame " << frame;
    }
  }
}

TEST_F(FileTest, FrameSelectsNothingInOtherFormats) {
  QuorImageToolKit image;
  // A frame number has no effect on a PNG: it loads, and the number is still stored in Frame.
  EXPECT_EQ(image.Load(dir.Write("a.png", GoodPng()), 7), 1);
  EXPECT_EQ(image.Frame, 7);
}

// ---- Injecting, pixmaps and releasing ----

TEST(ImageToolKitTest, InjectPixmapAndFreeImage) {
  QuorImageToolKit image;
  // Null inputs are refused with 0 and leave no image.
  EXPECT_EQ(image.InjectPixmap(nullptr, "x.png"), 0);
  EXPECT_EQ(image.InjectFreeImage(nullptr, "x.png"), 0);
  EXPECT_EQ(image.isValid(), 0);

  auto pixmap = platform::Pixmap::Create(2, 2, platform::PF_BGRA8888);
  pixmap->Fill(Argb(1, 2, 3, 4));
  *reinterpret_cast<std::uint32_t*>(pixmap->PixelPtr(1, 0)) = Argb(5, 6, 7, 8);
  // The path has its backslashes turned to slashes and its leading separator dropped.
  ASSERT_EQ(image.InjectPixmap(pixmap, "\\dir\\p.png"), 1);
  EXPECT_EQ(image.path, "dir/p.png");
  EXPECT_EQ(PixelAt(image, 1, 0), Argb(5, 6, 7, 8));
  EXPECT_EQ(PixelAt(image, 0, 1), Argb(1, 2, 3, 4));

  FIBITMAP* rgb = FreeImage_Allocate(3, 1, 24);
  FreeImage_GetScanLine(rgb, 0)[FI_RGBA_RED] = 77;
  // The 24-bit bitmap is converted to 32 bits with opaque alpha; the path loses its leading slash.
  ASSERT_EQ(image.InjectFreeImage(rgb, "/f.png"), 1);
  EXPECT_EQ(image.path, "f.png");
  EXPECT_EQ(FreeImage_GetBPP(image.Bitmap()), 32u);
  EXPECT_EQ(PixelAt(image, 0, 0), Argb(255, 77, 0, 0));
}

TEST(ImageToolKitTest, TrimPropsReadNoPixelsOfOtherDepths) {
  // An 8-bit image holds 1 byte per pixel: reading 4 would run off its rows.
  QuorImageToolKit grey;
  ASSERT_EQ(grey.InjectPixmap(platform::Pixmap::Create(3, 2, platform::PF_I8), "grey.png"), 1);
  // Trim on an image that is not 32-bit returns all zeros instead of reading its pixels.
  EXPECT_EQ(grey.GetTrimProps(1, 1, 0, 0, 0, 0, 0, -1, -1), (TrimProps{0, 0, 0, 0, 0}));
}

TEST(ImageToolKitTest, InjectFreeImageTakesOverItsOwnBitmap) {
  auto image = MakeImage(3, 2, SourcePixel);
  // Injecting the toolkit's own bitmap keeps it: the pixels survive and only the path changes.
  ASSERT_EQ(image->InjectFreeImage(image->Bitmap(), "\\own.png"), 1);
  EXPECT_EQ(image->path, "own.png");
  EXPECT_EQ(image->Width(), 3);
  EXPECT_EQ(PixelAt(*image, 2, 1), SourcePixel(2, 1));
}

TEST(ImageToolKitTest, PixmapViewIsSharedUntilImageChanges) {
  auto image = MakeImage(3, 2, SourcePixel);
  // Pixmap(0) returns one cached view, the same object on each call, while Pixmap(1) returns a
  // separate copy whose edits never reach the image.
  const auto view = image->Pixmap(0);
  ASSERT_TRUE(view);
  EXPECT_EQ(image->Pixmap(0), view);
  EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(view->PixelPtr(2, 1)), SourcePixel(2, 1));

  const auto copied = image->Pixmap(1);
  EXPECT_NE(copied, view);
  *reinterpret_cast<std::uint32_t*>(copied->PixelPtr(0, 0)) = 0;
  EXPECT_EQ(PixelAt(*image, 0, 0), SourcePixel(0, 0));

  // Edits to the view reach the bitmap only when it is rebuilt.
  *reinterpret_cast<std::uint32_t*>(view->PixelPtr(0, 0)) = Argb(255, 1, 1, 1);
  EXPECT_EQ(PixelAt(*image, 0, 0), SourcePixel(0, 0));

  // Bleed replaces the bitmap, so the next Pixmap(0) builds a new view of the 5-pixel-wide image.
  image->Bleed(1, 0, 0, 0, 0);
  EXPECT_NE(image->Pixmap(0), view);
  EXPECT_EQ(image->Pixmap(0)->width(), 5);
}

TEST(ImageToolKitTest, UnsharedFreeReleasesAtLastUse) {
  auto image = MakeImage(2, 2, SourcePixel);
  // After Use, two Free(0) calls are needed: the first leaves the image, and the second releases
  // it and sets dirtyCRC.
  image->Use();
  image->Free(0);
  EXPECT_EQ(image->isValid(), 1);
  image->Free(0);
  EXPECT_EQ(image->isValid(), 0);
  EXPECT_EQ(image->dirtyCRC, 1);

  auto forced = MakeImage(2, 2, SourcePixel);
  forced->Use();
  // Free(1) releases at once, whatever the use count.
  forced->Free(1);
  EXPECT_EQ(forced->isValid(), 0);
  // A released toolkit can hold an image again.
  EXPECT_EQ(forced->Create(1, 1, 0, 0, 0, 0), 1);
}

// ---- LoadImageToolKit and the shared registry ----

TEST_F(FileTest, SharedLoadsGiveOneObjectReleasedAtLastFree) {
  const std::string path = dir.Write("s.png", GoodPng());
  // With the last argument 1, both loads return one registered object. Its key is the path as
  // given followed by the frame, each in brackets, and CountOf counts the loads.
  const auto first = LoadImageToolKit(path, 0, 1);
  ASSERT_TRUE(first);
  const auto second = LoadImageToolKit(path, 0, 1);
  EXPECT_EQ(first, second);
  const std::string key = "[" + path + "][0]";
  EXPECT_EQ(first->shared, 1);
  EXPECT_EQ(first->sharedKey, key);
  EXPECT_EQ(SharedImageToolKits->CountOf(key), 2);
  // GetSharedImageToolKit finds the object without adding a use; a different frame finds nothing.
  EXPECT_EQ(GetSharedImageToolKit(path, 0), first);
  EXPECT_EQ(SharedImageToolKits->CountOf(key), 2);
  EXPECT_EQ(GetSharedImageToolKit(path, 1), nullptr);

  // Each Free(0) drops one use; the second releases the image and removes the key.
  first->Free(0);
  EXPECT_EQ(first->isValid(), 1);
  second->Free(0);
  EXPECT_EQ(first->isValid(), 0);
  EXPECT_EQ(SharedImageToolKits->Has(key), 0);

  // A later shared load makes a new object, and Free(1) removes its key at once.
  const auto third = LoadImageToolKit(path, 0, 1);
  ASSERT_TRUE(third);
  EXPECT_NE(third, first);
  third->Free(1);
  EXPECT_EQ(SharedImageToolKits->Has(key), 0);
}

TEST_F(FileTest, SharedKeyUsesPathAsGivenAndFrame) {
  const std::string path = dir.Write("k.png", GoodPng());
  // The other spelling names a file of its own: the blank is part of its name.
  dir.Write("k.png ", GoodPng());
  // Frame and spelling each make a key of their own: the path with a trailing blank names the
  // second file written above, yet both toolkits store the same trimmed path.
  const auto plain = LoadImageToolKit(path, 0, 1);
  const auto otherFrame = LoadImageToolKit(path, 1, 1);
  const auto otherSpelling = LoadImageToolKit(path + " ", 0, 1);
  ASSERT_TRUE(plain && otherFrame && otherSpelling);
  EXPECT_NE(plain, otherFrame);
  EXPECT_NE(plain, otherSpelling);
  EXPECT_EQ(otherSpelling->path, plain->path);
  // Free(1) on each toolkit so that no key stays registered.
  for (const auto& toolkit : {plain, otherFrame, otherSpelling}) toolkit->Free(1);
}

TEST_F(FileTest, FailedLoadsGiveNoneAndRegisterNothing) {
  const std::string missing = dir.File("missing.png");
  // A failed shared load registers nothing.
  EXPECT_EQ(LoadImageToolKit(missing, 0, 1), nullptr);
  EXPECT_EQ(SharedImageToolKits->Has("[" + missing + "][0]"), 0);
  EXPECT_EQ(LoadImageToolKit(missing, 0, 0), nullptr);

  const std::string path = dir.Write("u.png", GoodPng());
  // Unshared loads give separate objects that are not marked shared and are not registered.
  const auto one = LoadImageToolKit(path, 0, 0);
  const auto two = LoadImageToolKit(path, 0, 0);
  ASSERT_TRUE(one && two);
  EXPECT_NE(one, two);
  EXPECT_EQ(one->shared, 0);
  EXPECT_EQ(SharedImageToolKits->Has("[" + path + "][0]"), 0);
}

}  // namespace
}  // namespace ornivel
