// Decodes that end where their data do, frames the decode does not take,
// fill bytes counted as data, and trimming on rows as they come: the edges
// and the content rectangle read row by row are those of the whole 32-bit
// decode.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/CraftedImages.h"
#include "tests/support/Golden.h"
#include "tests/support/ImageTestFiles.h"
#include "toolkit/imagedecode/BitmapEdit.h"
#include "toolkit/imagedecode/GifDecode.h"
#include "toolkit/imagedecode/ImageDecode.h"
#include "toolkit/imagedecode/JpegDecode.h"

namespace ornivel {
namespace {

using test::Argb;

// The indices of a 64 x 64 frame: a gradient that uses many codes.
std::vector<std::uint8_t> FrameIndices() {
  std::vector<std::uint8_t> indices;
  for (int i = 0; i < 64 * 64; ++i) indices.push_back(static_cast<std::uint8_t>(i * 7 % 256));
  return indices;
}

std::string CutInHalf(const std::string& lzw) { return lzw.substr(0, lzw.size() / 2); }

struct DamagedCase {
  const char* name;
  std::function<std::string()> file;
};

class DamagedDataTest : public ::testing::TestWithParam<DamagedCase> {};

// The reader takes each file (its structure is whole) and so do the
// libraries, and every decode of it ends as no image: the whole decode, the
// trim and the rectangle.
TEST_P(DamagedDataTest, GivesNoImage) {
  const std::optional<CheckedImage> checked = CheckImageBytes(GetParam().file());
  ASSERT_TRUE(checked);
  EXPECT_TRUE(DecodeTakesHeaders(*checked));
  EXPECT_EQ(DecodeCheckedImage(*checked, 0), nullptr);
  EXPECT_FALSE(MeasureTransparentEdges(*checked));
  EXPECT_EQ(DecodeCheckedRect(*checked, ContentRect{0, 0, 8, 8}), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedDataTest,
    ::testing::Values(
        DamagedCase{"GifFrameWithoutData", [] { return crafted::GifOfOneFrame(64, 64, ""); }},
        DamagedCase{"GifFrameCutInHalf", [] { return crafted::GifOfOneFrame(64, 64, CutInHalf(crafted::GifLzw(FrameIndices()))); }},
        DamagedCase{"GifFrameEndingTooSoon",
                    [] {
                      std::vector<std::uint8_t> half = FrameIndices();
                      half.resize(half.size() / 2);
                      return crafted::GifOfOneFrame(64, 64, crafted::GifLzw(half));
                    }},
        DamagedCase{"BaselineJpegCutShort",
                    [] { return crafted::WithFrameSize(test::EncodeJpeg(*test::MakeImage(8, 8, [](int x, int y) { return Argb(255, x * 30, y * 30, 9); })), 64, 64); }}),
    test::CaseName<DamagedCase>);

// A page of playback is as whole as the frames it is composed of: the
// first of an animation whose second frame is cut is an image, the second
// none.
TEST(DecodeRowsTest, APageNeedsTheDataOfEveryFrameUpToIt) {
  const std::string whole = crafted::GifOfOneFrame(64, 64, crafted::GifLzw(FrameIndices()));
  const std::string cut = crafted::GifOfOneFrame(64, 64, CutInHalf(crafted::GifLzw(FrameIndices())));
  // The second frame's descriptor and data follow the header and table.
  const std::size_t frameAt = 13 + 768;
  const std::optional<CheckedImage> checked = CheckImageBytes(whole.substr(0, whole.size() - 1) + cut.substr(frameAt));
  ASSERT_TRUE(checked);
  ASSERT_TRUE(checked->composed());
  EXPECT_NE(DecodeCheckedImage(*checked, 0), nullptr);
  EXPECT_EQ(DecodeCheckedImage(*checked, 1), nullptr);
  EXPECT_TRUE(MeasureTransparentEdges(*checked));
}

// A cut frame is read no further than its data reach: the rows before the
// cut, and then no more.
TEST(DecodeRowsTest, ADecodeEndsWhereItsDataDo) {
  const std::optional<CheckedImage> gif = CheckImageBytes(crafted::GifOfOneFrame(64, 64, CutInHalf(crafted::GifLzw(FrameIndices()))));
  ASSERT_TRUE(gif);
  GifFrameIndices frame(*gif, gif->gif.frames.front());
  ASSERT_TRUE(frame.Start());
  int rows = 0;
  std::int64_t y = 0;
  while (frame.NextRow(y)) ++rows;
  EXPECT_GT(rows, 16);
  EXPECT_LE(rows, 33);
  EXPECT_FALSE(frame.Finish());

  // 16 rows of data under a frame header of 256 rows.
  const std::string jpeg = crafted::WithFrameSize(
      test::EncodeJpeg(*test::MakeImage(16, 16, [](int x, int y) { return Argb(255, x * 9, y * 9, 40); })), 16, 256);
  const std::optional<CheckedImage> checked = CheckImageBytes(jpeg);
  ASSERT_TRUE(checked);
  JpegRows decoder(checked->bytes);
  ASSERT_TRUE(decoder.Start());
  rows = 0;
  RowPlace place;
  while (decoder.NextRow(place)) ++rows;
  EXPECT_LE(rows, 32);
  EXPECT_FALSE(decoder.Finish());
}

// Lossless, hierarchical and arithmetic-coded frames are no image: the
// decode takes none of the first two, and a few bytes of the last claim a
// whole frame.
TEST(DecodeRowsTest, OnlyHuffmanFramesOfTheDecodedKindsAreImages) {
  for (const unsigned marker : {0xC3u, 0xC5u, 0xC6u, 0xC7u, 0xC9u, 0xCAu, 0xCBu, 0xCDu, 0xCEu, 0xCFu}) {
    EXPECT_FALSE(CheckImageBytes(crafted::ArithmeticJpeg(marker, 8176, 8176))) << std::hex << marker;
  }
  const std::string grey = test::ReadTestData("image/jpeg-grey.jpg");
  EXPECT_TRUE(CheckImageBytes(grey));
  std::string extended = grey;
  extended[extended.find("\xFF\xC0") + 1] = '\xC1';
  EXPECT_TRUE(test::SamePixels(DecodeImage(extended, 0), DecodeImage(grey, 0)));
}

// The tables and headers the decoder reads before the pixel data are
// those it takes: whatever it would refuse there, the reader refuses.
TEST(DecodeRowsTest, HeadersTheDecoderRefusesAreNoImage) {
  const auto grey = [](std::string_view tables, unsigned sampling, unsigned scanComponent) {
    test::ByteWriter w;
    w.u8(0xFF).u8(0xD8).text(tables);
    w.u8(0xFF).u8(0xC0).be16(11).u8(8).be16(5).be16(7).u8(1).u8(1).u8(sampling).u8(0);
    w.u8(0xFF).u8(0xDA).be16(8).u8(1).u8(scanComponent).u8(0).u8(0).u8(63).u8(0);
    w.u8(0x12).u8(0xFF).u8(0xD9);
    return w.bytes();
  };
  std::string huffman(1, '\0');
  huffman += std::string(15, '\0') + '\x02';
  const std::string quantisation = std::string(1, '\0') + std::string(64, '\x01');
  EXPECT_TRUE(CheckImageBytes(grey(crafted::JpegSegment(0xC4, huffman + "\x01\x02") + crafted::JpegSegment(0xDB, quantisation) +
                                       crafted::JpegSegment(0xDD, std::string("\0\4", 2)),
                                   0x11, 1)));
  const struct {
    const char* name;
    std::string file;
  } refused[] = {
      {"Huffman codes beyond the segment", grey(crafted::JpegSegment(0xC4, huffman + "\x01"), 0x11, 1)},
      {"Huffman table of slot 4", grey(crafted::JpegSegment(0xC4, "\x04" + huffman.substr(1) + "\x01\x02"), 0x11, 1)},
      {"Huffman segment of a stray byte", grey(crafted::JpegSegment(0xC4, huffman + std::string("\x01\x02\x00", 3)), 0x11, 1)},
      {"quantisation table of slot 4", grey(crafted::JpegSegment(0xDB, "\x04" + quantisation.substr(1)), 0x11, 1)},
      {"quantisation table of two-byte entries in 64 bytes",
       grey(crafted::JpegSegment(0xDB, "\x10" + quantisation.substr(1)), 0x11, 1)},
      {"quantisation segment of a stray byte", grey(crafted::JpegSegment(0xDB, quantisation + "\x01"), 0x11, 1)},
      {"restart interval of three bytes", grey(crafted::JpegSegment(0xDD, std::string("\0\4\0", 3)), 0x11, 1)},
      {"sampling factor of 0", grey("", 0x01, 1)},
      {"sampling factor of 5", grey("", 0x15, 1)},
      {"scan of a component the frame lacks", grey("", 0x11, 2)},
      {"table found by fuzzing", test::ReadTestData("../../fuzz/corpus/image_decode/huffman-table-beyond-its-segment.jpg")},
      {"GIF of an LZW code size of 11 bits", test::ReadTestData("../../fuzz/corpus/image_decode/lzw-code-size-of-eleven-bits.gif")},
      {"GIF of an LZW code size of 9 bits",
       [] {
         std::string gif = crafted::GifOfOneFrame(4, 4, crafted::GifLzw(std::vector<std::uint8_t>(16, 1)));
         gif[13 + 768 + 10] = '\x09';
         return gif;
       }()},
  };
  for (const auto& c : refused) EXPECT_FALSE(CheckImageBytes(c.file)) << c.name;
}

// Fill bytes before a marker are data like any other: a few pass, a run
// beyond what any encoder makes of the pixels makes the file no image,
// before the end marker as between the scan's data and a restart marker.
TEST(DecodeRowsTest, FillBytesCountAgainstTheBoundOnTheData) {
  const std::string grey = test::ReadTestData("image/jpeg-grey.jpg");
  const std::size_t end = grey.rfind("\xFF\xD9");
  const auto withFill = [&](std::size_t count) { return grey.substr(0, end) + std::string(count, '\xFF') + grey.substr(end); };
  EXPECT_TRUE(CheckImageBytes(withFill(7)));
  EXPECT_FALSE(CheckImageBytes(withFill(std::size_t{4} << 20)));

  test::ByteWriter scan;
  scan.u8(0xFF).u8(0xD8);
  scan.u8(0xFF).u8(0xC0).be16(11).u8(8).be16(5).be16(7).u8(1).u8(1).u8(0x11).u8(0);
  scan.u8(0xFF).u8(0xDA).be16(8).u8(1).u8(1).u8(0).u8(0).u8(63).u8(0);
  scan.u8(0x12).text(std::string(std::size_t{4} << 20, '\xFF')).u8(0xD0).u8(0x34);
  scan.u8(0xFF).u8(0xD9);
  EXPECT_FALSE(CheckImageBytes(scan.bytes()));
}

// ---- Trimming on rows ------------------------------------------------------

struct TrimCase {
  const char* name;
  std::function<std::string()> file;
};

// Transparent but for a block at (x, y) of w x h.
std::shared_ptr<QuorImageToolKit> Block(int width, int height, int x, int y, int w, int h) {
  return test::MakeImage(width, height, [=](int px, int py) {
    const bool inside = px >= x && px < x + w && py >= y && py < y + h;
    return inside ? Argb(200, px * 9, py * 5, 77) : Argb(0, 10, 20, 30);
  });
}

std::string Png(const std::shared_ptr<QuorImageToolKit>& image, int flags = PNG_DEFAULT) {
  return test::Encode(image->Bitmap(), FIF_PNG, flags);
}

std::string ConvertedPng(const std::shared_ptr<QuorImageToolKit>& image, FREE_IMAGE_TYPE type, int flags = PNG_DEFAULT) {
  const platform::BitmapHandle converted(FreeImage_ConvertToType(image->Bitmap(), type, TRUE));
  return test::Encode(converted.get(), FIF_PNG, flags);
}

// A palette image whose index 0 is transparent, and a block of index 1.
std::string PaletteWithTransparency(int bits, int flags = PNG_DEFAULT) {
  const platform::BitmapHandle bitmap(FreeImage_Allocate(37, 23, bits));
  FreeImage_GetPalette(bitmap.get())[1].rgbRed = 200;
  for (int y = 5; y < 9; ++y) {
    for (int x = 11; x < 19; ++x) {
      BYTE* row = FreeImage_GetScanLine(bitmap.get(), 22 - y);
      if (bits == 8) row[x] = 1;
      if (bits == 4) row[x / 2] |= static_cast<BYTE>(x % 2 ? 0x01 : 0x10);
      if (bits == 1) row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
  BYTE table[2] = {0, 255};
  FreeImage_SetTransparencyTable(bitmap.get(), table, 2);
  return test::Encode(bitmap.get(), FIF_PNG, flags);
}

// A GIF of a 30 x 20 screen whose first frame (5, 3, 9 x 6) has a
// transparent index; one frame alone or two, composed.
std::string GifWithTransparency(bool twoFrames) {
  std::string gif = "GIF89a";
  gif += std::string("\x1E\0\x14\0\xF7\0\0", 7);
  for (int i = 0; i < 256; ++i) gif += std::string(3, static_cast<char>(i));
  std::vector<std::uint8_t> indices;
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 9; ++x) indices.push_back(static_cast<std::uint8_t>(x >= 2 && x < 7 && y >= 1 && y < 5 ? 40 + x : 0));
  }
  const std::string frame = crafted::GifOfOneFrame(9, 6, crafted::GifLzw(indices)).substr(13 + 768);
  for (int i = 0; i < (twoFrames ? 2 : 1); ++i) {
    gif += std::string("\x21\xF9\x04\x09\0\0\0\0", 8);
    std::string placed = frame.substr(0, frame.size() - 1);
    placed.replace(1, 4, std::string("\x05\0\x03\0", 4));
    gif += placed;
  }
  return gif + ";";
}

class RowTrimTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(RowTrimTest, EdgesAndContentAreThoseOfTheWholeDecode) {
  const std::optional<CheckedImage> checked = CheckImageBytes(GetParam().file());
  ASSERT_TRUE(checked);
  const platform::BitmapHandle whole = TakeAs32Bits(DecodeCheckedImage(*checked, 0));
  ASSERT_NE(whole, nullptr);
  const TrimProps expected = TransparentEdges(whole.get());
  EXPECT_EQ(MeasureTransparentEdges(*checked), std::optional<TrimProps>(expected));
  const ContentRect content = ContentRectOf(expected, checked->extent.width, checked->extent.height);
  if (content.width == 0) {
    EXPECT_EQ(DecodeCheckedRect(*checked, content), nullptr);
    return;
  }
  EXPECT_TRUE(test::SamePixels(DecodeCheckedRect(*checked, content),
                               CopyRect(whole.get(), content.x, content.y, content.x + content.width, content.y + content.height)));
  const ContentRect everything{0, 0, checked->extent.width, checked->extent.height};
  EXPECT_TRUE(test::SamePixels(DecodeCheckedRect(*checked, everything),
                               CopyRect(whole.get(), 0, 0, everything.width, everything.height)));
  EXPECT_LT(MeasureEdgesBytes(*checked), DecodeRectBytes(*checked, content.width, content.height));
}

INSTANTIATE_TEST_SUITE_P(
    Files, RowTrimTest,
    ::testing::Values(
        TrimCase{"Rgba", [] { return Png(Block(40, 30, 7, 4, 12, 9)); }},
        // Interlaced images are read pass by pass: pixels of every pass, of
        // packed depths, 16 bits and images too small for some passes.
        TrimCase{"RgbaInterlaced", [] { return Png(Block(40, 30, 7, 4, 12, 9), PNG_INTERLACED); }},
        TrimCase{"RgbaInterlacedOfOnePixelOfTheLastPass", [] { return Png(Block(40, 30, 38, 29, 1, 1), PNG_INTERLACED); }},
        TrimCase{"RgbaInterlacedOfOnePixelOfTheSixthPass", [] { return Png(Block(40, 30, 5, 6, 1, 1), PNG_INTERLACED); }},
        TrimCase{"RgbaInterlacedOneByOne", [] { return Png(Block(1, 1, 0, 0, 1, 1), PNG_INTERLACED); }},
        TrimCase{"RgbaInterlacedThreeByTwo", [] { return Png(Block(3, 2, 1, 1, 2, 1), PNG_INTERLACED); }},
        TrimCase{"RgbaInterlacedTwoByFive", [] { return Png(Block(2, 5, 1, 2, 1, 3), PNG_INTERLACED); }},
        TrimCase{"RgbaInterlacedWithoutContent", [] { return Png(Block(9, 9, 0, 0, 0, 0), PNG_INTERLACED); }},
        TrimCase{"Rgba16Interlaced", [] { return ConvertedPng(Block(40, 30, 3, 1, 5, 27), FIT_RGBA16, PNG_INTERLACED); }},
        TrimCase{"Grey16Interlaced", [] { return ConvertedPng(Block(40, 30, 3, 1, 5, 27), FIT_UINT16, PNG_INTERLACED); }},
        TrimCase{"PaletteOfOneBitInterlaced", [] { return PaletteWithTransparency(1, PNG_INTERLACED); }},
        TrimCase{"PaletteOfFourBitsInterlaced", [] { return PaletteWithTransparency(4, PNG_INTERLACED); }},
        TrimCase{"RgbaOfOneOpaquePixel", [] { return Png(Block(40, 30, 39, 29, 1, 1)); }},
        TrimCase{"RgbaWithoutContent", [] { return Png(Block(40, 30, 0, 0, 0, 0)); }},
        TrimCase{"Rgba16", [] { return ConvertedPng(Block(40, 30, 3, 0, 5, 30), FIT_RGBA16); }},
        TrimCase{"Grey16", [] { return ConvertedPng(Block(40, 30, 3, 0, 5, 30), FIT_UINT16); }},
        TrimCase{"PaletteOfOneBit", [] { return PaletteWithTransparency(1); }},
        TrimCase{"PaletteOfFourBits", [] { return PaletteWithTransparency(4); }},
        TrimCase{"Palette", [] { return PaletteWithTransparency(8); }},
        TrimCase{"Jpeg", [] { return test::ReadTestData("image/jpeg-progressive.jpg"); }},
        TrimCase{"GifFrameAlone", [] { return GifWithTransparency(false); }},
        TrimCase{"GifComposed", [] { return GifWithTransparency(true); }},
        TrimCase{"GifOfEmptyFrames", [] {
          std::string gif = "GIF89a";
          gif += std::string("\x40\0\x20\0\x80\x00\x00\0\0\0\xFF\xFF\xFF", 13);
          for (int frame = 0; frame < 2; ++frame) gif += std::string("\x2C\0\0\0\0\0\0\0\0\0\x02\x01\x44\x00", 14);
          return gif + ";";
        }}),
    test::CaseName<TrimCase>);

TEST(DecodeRowsTest, ARectOutsideTheImageIsNone) {
  const std::optional<CheckedImage> checked = CheckImageBytes(Png(Block(40, 30, 7, 4, 12, 9)));
  ASSERT_TRUE(checked);
  for (const ContentRect rect : {ContentRect{0, 0, 0, 5}, ContentRect{-1, 0, 5, 5}, ContentRect{36, 0, 5, 5},
                                 ContentRect{0, 26, 5, 5}}) {
    EXPECT_EQ(DecodeCheckedRect(*checked, rect), nullptr) << rect.x << ", " << rect.y << " " << rect.width << " x " << rect.height;
  }
}

}  // namespace
}  // namespace ornivel

namespace ornivel {
namespace {

// ---- A GIF frame alone -----------------------------------------------------

struct GifKindCase {
  const char* name;
  // The bits of the global colour table (0: none), of a local one (0: none).
  int globalBits;
  int localBits;
  int transparent;
  bool interlaced;
  unsigned height;
};

// A GIF of one 11 x height frame whose indices run through the table.
std::string GifOfKind(const GifKindCase& c) {
  const auto table = [](std::string& out, int bits) {
    for (int i = 0; i < (1 << bits); ++i) out += std::string{static_cast<char>(i * 40), static_cast<char>(255 - i), static_cast<char>(i * 3)};
  };
  std::string gif = "GIF89a";
  gif += std::string{'\x0B', '\0', static_cast<char>(c.height), '\0'};
  gif += static_cast<char>(c.globalBits ? 0x80 | (c.globalBits - 1) : 0);
  gif += std::string("\0\0", 2);
  if (c.globalBits) table(gif, c.globalBits);
  if (c.transparent >= 0) gif += std::string{'\x21', '\xF9', '\x04', '\x01', '\0', '\0', static_cast<char>(c.transparent), '\0'};
  gif += std::string{'\x2C', '\0', '\0', '\0', '\0', '\x0B', '\0', static_cast<char>(c.height), '\0'};
  gif += static_cast<char>((c.localBits ? 0x80 | (c.localBits - 1) : 0) | (c.interlaced ? 0x40 : 0));
  if (c.localBits) table(gif, c.localBits);
  const int colours = 1 << std::max(c.localBits ? c.localBits : c.globalBits, 1);
  std::vector<std::uint8_t> indices;
  for (unsigned i = 0; i < 11 * c.height; ++i) indices.push_back(static_cast<std::uint8_t>(i * 5 % colours));
  const std::string frame = crafted::GifOfOneFrame(11, c.height, crafted::GifLzw(indices));
  // The code size and data sub-blocks of the frame, after its descriptor.
  return gif + frame.substr(13 + 768 + 10);
}

class GifKindTest : public ::testing::TestWithParam<GifKindCase> {};

// A frame decoded alone has FreeImage's depth, palette, transparency table
// and indices.
TEST_P(GifKindTest, KeepsThePixelsFreeImageGives) {
  const std::string file = GifOfKind(GetParam());
  const std::optional<CheckedImage> checked = CheckImageBytes(file);
  ASSERT_TRUE(checked);
  const platform::BitmapHandle reference = test::LibraryDecode(file);
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(checked->bitsPerPixel, static_cast<int>(FreeImage_GetBPP(reference.get())));
  EXPECT_TRUE(test::SamePixels(DecodeCheckedImage(*checked, 0), reference));
}

INSTANTIATE_TEST_SUITE_P(Kinds, GifKindTest,
                         ::testing::Values(GifKindCase{"TwoColours", 1, 0, -1, false, 7},
                                           GifKindCase{"FourColours", 2, 0, -1, false, 7},
                                           GifKindCase{"SixteenColours", 4, 0, -1, false, 7},
                                           GifKindCase{"ThirtyTwoColours", 5, 0, -1, false, 7},
                                           GifKindCase{"FullTable", 8, 0, -1, false, 7},
                                           GifKindCase{"LocalTable", 1, 4, -1, false, 7},
                                           GifKindCase{"LocalTableAlone", 0, 3, -1, false, 7},
                                           GifKindCase{"Transparent", 4, 0, 3, false, 7},
                                           GifKindCase{"TransparentOfTwoColours", 1, 0, 1, false, 7},
                                           GifKindCase{"TransparentBeyondTheDepth", 1, 0, 5, false, 7},
                                           GifKindCase{"TransparentBeyondTheTable", 2, 0, 6, false, 7},
                                           GifKindCase{"Interlaced", 4, 0, -1, true, 13},
                                           GifKindCase{"InterlacedOfThreeRows", 4, 0, -1, true, 3}),
                         test::CaseName<GifKindCase>);

}  // namespace
}  // namespace ornivel
