// The frames of animated GIFs composed page by page (GifPages, and single
// frames through DecodeImage) against FreeImage's own playback, which
// composes each page again from the first frame: every page must be the
// same, pixel for pixel. The GIFs are built byte by byte here: disposal
// methods, transparency, frames smaller than the screen at offsets or
// reaching below it, local and missing palettes, interlacing, and a
// fixed-seed run of random ones; and ImageMagick's animation of a frame
// taller than its screen. Beside them, committed GIF files are loaded as animations and frames the
// way a user loads them, against their pages as playback composed them when
// the files were made (one PNG each, the pages stacked from the top).
#include "toolkit/imagedecode/GifPages.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/CraftedImages.h"
#include "tests/support/Golden.h"
#include "tests/support/ImageTestFiles.h"
#include "toolkit/image/AnimationToolKit.h"
#include "toolkit/imagedecode/BitmapEdit.h"
#include "toolkit/imagedecode/ImageDecode.h"

namespace ornivel {
namespace {

struct FramePlan {
  unsigned left = 0, top = 0, width = 1, height = 1;
  // width x height palette indices, rows from the top; empty: index
  // (x + y) % 4.
  std::vector<std::uint8_t> indices;
  // Colours 0xRRGGBB of a local colour table; none when empty.
  std::vector<std::uint32_t> localPalette;
  // The disposal method of its graphic control; no control when nothing.
  std::optional<int> disposal;
  // The transparent index of its graphic control; -1 for none.
  int transparent = -1;
  bool interlaced = false;
};

struct GifPlan {
  unsigned width = 1, height = 1;
  // Colours 0xRRGGBB of the global colour table; none when empty.
  std::vector<std::uint32_t> globalPalette;
  unsigned background = 0;
  std::vector<FramePlan> frames;
};

// The three bits that give a table of 2 << bits entries holding n colours.
unsigned TableBits(std::size_t n) {
  unsigned bits = 0;
  while ((std::size_t{2} << bits) < n) ++bits;
  return bits;
}

void PutTable(test::ByteWriter& out, const std::vector<std::uint32_t>& colours) {
  for (unsigned i = 0; i < 2u << TableBits(colours.size()); ++i) {
    const std::uint32_t c = i < colours.size() ? colours[i] : 0;
    out.u8(c >> 16 & 0xFF).u8(c >> 8 & 0xFF).u8(c & 0xFF);
  }
}

// The rows of an interlaced frame in the order they are stored.
std::vector<unsigned> RowOrder(unsigned height, bool interlaced) {
  std::vector<unsigned> rows;
  if (!interlaced) {
    for (unsigned y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  const unsigned passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
  for (const auto& pass : passes) {
    for (unsigned y = pass[0]; y < height; y += pass[1]) rows.push_back(y);
  }
  return rows;
}

std::string BuildGif(const GifPlan& plan) {
  test::ByteWriter out;
  out.text("GIF89a").le16(plan.width).le16(plan.height);
  const bool global = !plan.globalPalette.empty();
  out.u8(global ? 0xF0 | TableBits(plan.globalPalette.size()) : 0x70).u8(plan.background).u8(0);
  if (global) PutTable(out, plan.globalPalette);
  for (const FramePlan& frame : plan.frames) {
    if (frame.disposal) {
      const unsigned packed = static_cast<unsigned>(*frame.disposal) << 2 | (frame.transparent >= 0 ? 1 : 0);
      out.u8(0x21).u8(0xF9).u8(4).u8(packed).le16(10).u8(frame.transparent >= 0 ? frame.transparent : 0).u8(0);
    }
    const bool local = !frame.localPalette.empty();
    out.u8(0x2C).le16(frame.left).le16(frame.top).le16(frame.width).le16(frame.height);
    out.u8((local ? 0x80 | TableBits(frame.localPalette.size()) : 0) | (frame.interlaced ? 0x40 : 0));
    if (local) PutTable(out, frame.localPalette);
    std::vector<std::uint8_t> indices;
    for (const unsigned y : RowOrder(frame.height, frame.interlaced)) {
      for (unsigned x = 0; x < frame.width; ++x) {
        indices.push_back(frame.indices.empty() ? static_cast<std::uint8_t>((x + y) % 4)
                                                : frame.indices[y * frame.width + x]);
      }
    }
    const std::string data = crafted::GifLzw(indices);
    out.u8(8);
    for (std::size_t at = 0; at < data.size(); at += 255) {
      const std::string piece = data.substr(at, 255);
      out.u8(static_cast<unsigned>(piece.size())).text(piece);
    }
    out.u8(0);
  }
  out.u8(0x3B);
  return out.bytes();
}

// The pixels of a 32-bit bitmap, rows from the bottom as FreeImage keeps
// them; empty for nullptr.
std::vector<std::uint32_t> Words(FIBITMAP* bitmap) {
  std::vector<std::uint32_t> words;
  if (!bitmap) return words;
  const unsigned width = FreeImage_GetWidth(bitmap);
  for (unsigned y = 0; y < FreeImage_GetHeight(bitmap); ++y) {
    const BYTE* row = FreeImage_GetScanLine(bitmap, static_cast<int>(y));
    for (unsigned x = 0; x < width; ++x) {
      std::uint32_t word;
      std::memcpy(&word, row + 4 * x, 4);
      words.push_back(word);
    }
  }
  return words;
}

// Every page as FreeImage's playback composes it.
std::vector<std::vector<std::uint32_t>> PlaybackPages(std::string bytes) {
  std::vector<std::vector<std::uint32_t>> pages;
  FIMEMORY* memory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
  FIMULTIBITMAP* multi = FreeImage_LoadMultiBitmapFromMemory(FIF_GIF, memory, GIF_PLAYBACK);
  for (int i = 0; multi && i < FreeImage_GetPageCount(multi); ++i) {
    FIBITMAP* page = FreeImage_LockPage(multi, i);
    pages.push_back(FreeImage_GetBPP(page) == 32 ? Words(page) : std::vector<std::uint32_t>{});
    FreeImage_UnlockPage(multi, page, FALSE);
  }
  if (multi) FreeImage_CloseMultiBitmap(multi, 0);
  FreeImage_CloseMemory(memory);
  return pages;
}

// Compares every page that GifPages composes of the GIF's frames, in order
// and once more from the last page back, and every frame DecodeImage gives
// of a composed GIF (of several frames, or of one without pixels), with
// playback.
void ExpectSameAsPlayback(const std::string& bytes, std::size_t frames) {
  const std::vector<std::vector<std::uint32_t>> expected = PlaybackPages(bytes);
  ASSERT_EQ(expected.size(), frames);
  const std::optional<CheckedImage> checked = CheckImageBytes(bytes);
  ASSERT_TRUE(checked);
  GifPages pages(*checked, GifUse::EveryFrame);
  ASSERT_TRUE(pages.IsOpen());
  ASSERT_EQ(pages.PageCount(), static_cast<int>(expected.size()));
  auto compare = [&](int i, const platform::BitmapHandle& page, const char* how) {
    EXPECT_EQ(Words(page.get()), expected[static_cast<std::size_t>(i)]) << how << " page " << i;
  };
  for (int i = 0; i < pages.PageCount(); ++i) compare(i, pages.ClonePage(i), "in order");
  for (int i = pages.PageCount() - 1; i >= 0; --i) compare(i, pages.ClonePage(i), "backwards");
  if (checked->composed()) {
    for (int i = 0; i < pages.PageCount(); ++i) compare(i, DecodeImage(bytes, i), "decoded");
    // The first page's trim read row by row is the trim of the page.
    const platform::BitmapHandle first = pages.ClonePage(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(MeasureTransparentEdges(*checked), TransparentEdges(first.get()));
  }
}

void ExpectSameAsPlayback(const GifPlan& plan) { ExpectSameAsPlayback(BuildGif(plan), plan.frames.size()); }

const std::vector<std::uint32_t> kFour = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
const std::vector<std::uint32_t> kOther = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0};

// A frame of the rectangle with the disposal and transparent index given.
FramePlan Frame(unsigned left, unsigned top, unsigned width, unsigned height,
                std::optional<int> disposal, int transparent = -1) {
  FramePlan frame;
  frame.left = left;
  frame.top = top;
  frame.width = width;
  frame.height = height;
  frame.disposal = disposal;
  frame.transparent = transparent;
  return frame;
}

struct ComposeCase {
  const char* name;
  GifPlan plan;
};

class GifComposeTest : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(GifComposeTest, PagesAreThoseOfPlayback) { ExpectSameAsPlayback(GetParam().plan); }

GifPlan Plan(unsigned width, unsigned height, std::vector<FramePlan> frames,
             std::vector<std::uint32_t> global = kFour, unsigned background = 1) {
  return GifPlan{width, height, std::move(global), background, std::move(frames)};
}

FramePlan WithLocal(FramePlan frame, std::vector<std::uint32_t> palette) {
  frame.localPalette = std::move(palette);
  return frame;
}

FramePlan Interlaced(FramePlan frame) {
  frame.interlaced = true;
  return frame;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GifComposeTest,
    ::testing::Values(
        ComposeCase{"DisposalNone", Plan(6, 5, {Frame(0, 0, 6, 5, 1), Frame(1, 1, 3, 2, 1), Frame(4, 3, 2, 2, 1)})},
        // A frame of no pixels draws nothing: alone, its page is the
        // background, as between others.
        ComposeCase{"FrameOfNoPixelsAlone", Plan(6, 5, {Frame(0, 0, 0, 0, 1)})},
        ComposeCase{"FrameOfNoPixelsBetween", Plan(6, 5, {Frame(0, 0, 6, 5, 1), Frame(2, 2, 0, 0, 1), Frame(1, 1, 2, 2, 1)})},
        ComposeCase{"DisposalNotGiven", Plan(6, 5, {Frame(0, 0, 4, 4, 0), Frame(2, 1, 4, 4, 0)})},
        ComposeCase{"DisposalBackground", Plan(6, 5, {Frame(0, 0, 6, 5, 1), Frame(1, 1, 3, 2, 2), Frame(2, 2, 3, 3, 1)})},
        ComposeCase{"DisposalPrevious", Plan(6, 5, {Frame(0, 0, 6, 5, 1), Frame(1, 1, 3, 2, 3), Frame(2, 2, 3, 3, 3), Frame(0, 0, 2, 2, 1)})},
        ComposeCase{"FullScreenBackgroundThenSmall", Plan(5, 4, {Frame(0, 0, 5, 4, 1), Frame(0, 0, 5, 4, 2), Frame(1, 1, 2, 2, 1)})},
        ComposeCase{"Transparency", Plan(6, 5, {Frame(0, 0, 6, 5, 1, 2), Frame(0, 0, 6, 5, 1, 0), Frame(1, 0, 4, 5, 1, 3)})},
        ComposeCase{"TransparentOverBackground", Plan(6, 5, {Frame(1, 1, 4, 3, 2, 1), Frame(0, 0, 6, 5, 1, 1)})},
        ComposeCase{"SmallFramesAtOffsets", Plan(9, 7, {Frame(2, 3, 3, 2, 1), Frame(6, 0, 3, 7, 1), Frame(0, 6, 9, 1, 1)})},
        ComposeCase{"LocalPalettes", Plan(6, 5, {WithLocal(Frame(0, 0, 6, 5, 1), kOther), Frame(1, 1, 3, 3, 1), WithLocal(Frame(3, 2, 3, 3, 2, 4), kOther), Frame(0, 0, 2, 2, 1)})},
        ComposeCase{"NoGlobalPalette", Plan(6, 5, {WithLocal(Frame(0, 0, 6, 5, 1), kOther), WithLocal(Frame(2, 2, 2, 2, 2), kFour), Frame(1, 1, 2, 2, 1)}, {})},
        ComposeCase{"BackgroundBeyondThePalette", Plan(6, 5, {Frame(0, 0, 6, 5, 2), Frame(1, 1, 2, 2, 1)}, kFour, 9)},
        ComposeCase{"NoGraphicControl", Plan(6, 5, {Frame(0, 0, 6, 5, std::nullopt), Frame(1, 1, 3, 3, std::nullopt), Frame(2, 0, 2, 2, 1)})},
        ComposeCase{"UnknownDisposals", Plan(6, 5, {Frame(0, 0, 6, 5, 4), Frame(1, 1, 3, 3, 7), Frame(2, 0, 2, 2, 5)})},
        ComposeCase{"Interlaced", Plan(7, 11, {Interlaced(Frame(0, 0, 7, 11, 1)), Interlaced(Frame(1, 2, 5, 9, 2)), Frame(0, 0, 3, 3, 1)})},
        // Frames that reach below the screen, as real encoders write them:
        // drawn, disposed of to the background, wholly below it, interlaced,
        // and first.
        ComposeCase{"FramesPastTheBottom", Plan(6, 5, {Frame(0, 0, 6, 5, 1), Frame(1, 3, 3, 4, 1), Frame(0, 2, 6, 5, 2), Frame(2, 7, 2, 2, 1), Interlaced(Frame(0, 1, 6, 9, 1))})},
        ComposeCase{"FirstFramePastTheBottom", Plan(6, 5, {Frame(1, 2, 4, 8, 2), Frame(0, 0, 2, 2, 1)})}),
    test::CaseName<ComposeCase>);

class GifComposeFileTest : public ::testing::TestWithParam<const char*> {};

TEST_P(GifComposeFileTest, FramesAreThePagesRecorded) {
  const std::string base = std::string(ORNIVEL_TEST_DATA_DIR) + "/image/gif-compose-" + GetParam();
  const auto recorded = LoadImageToolKit(base + "-pages.png", 0, 0);
  ASSERT_TRUE(recorded);
  const auto animation = LoadAnimationToolKit(base + ".gif", 0, 0);
  ASSERT_TRUE(animation);
  ASSERT_GT(animation->Length, 1);
  const int width = recorded->Width();
  const int height = recorded->Height() / animation->Length;
  ASSERT_EQ(height * animation->Length, recorded->Height());
  for (int i = 0; i < animation->Length; ++i) {
    const auto& frame = animation->frames[static_cast<std::size_t>(i)];
    const auto decoded = LoadImageToolKit(base + ".gif", i, 0);
    ASSERT_TRUE(frame && decoded);
    ASSERT_EQ(frame->Width(), width);
    ASSERT_EQ(frame->Height(), height);
    ASSERT_EQ(decoded->Width(), width);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t expected = test::PixelAt(*recorded, x, i * height + y);
        EXPECT_EQ(test::PixelAt(*frame, x, y), expected) << "frame " << i << " at " << x << ", " << y;
        EXPECT_EQ(test::PixelAt(*decoded, x, y), expected) << "frame " << i << " at " << x << ", " << y;
      }
    }
  }
}

// ImageMagick's animation of a 16 x 4 screen whose second frame is 16 x 9
// (convert -delay 10 -size 16x4 gradient:red-blue \( -size 16x9
// gradient:green-yellow \)).
TEST(GifComposeTest, ARealEncodersFramePastItsScreenIsPlayedBack) {
  const std::string bytes = test::ReadTestData("image/imagemagick-frame-past-screen.gif");
  ASSERT_FALSE(bytes.empty());
  ExpectSameAsPlayback(bytes, 2);
}

// A GIF of one frame decodes the frame alone, as FreeImage loads it,
// whether it reaches past its screen or not.
TEST(GifComposeTest, AFrameAloneIsDecodedAtItsOwnSize) {
  for (const FramePlan& frame : {Frame(0, 0, 4, 9, 1), Frame(0, 2, 4, 3, 1)}) {
    const std::string bytes = BuildGif(Plan(4, 4, {frame}));
    const platform::BitmapHandle decoded = DecodeImage(bytes, 0);
    ASSERT_NE(decoded, nullptr) << frame.height;
    EXPECT_TRUE(test::SamePixels(decoded, test::LibraryDecode(bytes))) << frame.height;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, GifComposeFileTest,
                         ::testing::Values("disposals", "transparency-local-palettes",
                                           "offsets-interlaced", "no-control"));

TEST(GifComposeRandomTest, RandomAnimationsComposeAsPlayback) {
  std::mt19937 random(20261216);
  auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    GifPlan plan;
    plan.width = 1 + below(12);
    plan.height = 1 + below(12);
    if (below(4) != 0) plan.globalPalette = below(2) ? kFour : kOther;
    plan.background = below(7);
    const unsigned frames = 2 + below(6);
    for (unsigned f = 0; f < frames; ++f) {
      FramePlan frame;
      frame.width = 1 + below(plan.width);
      frame.height = 1 + below(plan.height);
      frame.left = below(plan.width - frame.width + 1);
      frame.top = below(plan.height - frame.height + 1);
      // Now and then a frame that reaches below the screen.
      if (below(5) == 0) frame.height += 1 + below(4);
      if (plan.globalPalette.empty() || below(4) == 0) frame.localPalette = below(2) ? kFour : kOther;
      const std::size_t colours = frame.localPalette.empty() ? plan.globalPalette.size() : frame.localPalette.size();
      if (below(6) != 0) frame.disposal = static_cast<int>(below(4));
      if (frame.disposal && below(2)) frame.transparent = static_cast<int>(below(static_cast<unsigned>(colours)));
      frame.interlaced = below(5) == 0;
      for (unsigned i = 0; i < frame.width * frame.height; ++i) {
        frame.indices.push_back(static_cast<std::uint8_t>(below(static_cast<unsigned>(colours))));
      }
      plan.frames.push_back(frame);
    }
    ExpectSameAsPlayback(plan);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace ornivel
