// The gate and the decode over PNG, JPEG and GIF bytes: what each reader
// takes, states and refuses, and that the library decodes what it stated.
#include "toolkit/imagedecode/ImageDecode.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "tests/support/Golden.h"
#include "tests/support/ImageTestFiles.h"
#include "toolkit/imagedecode/GifPages.h"

namespace ornivel {
namespace {

using test::Argb;

std::shared_ptr<QuorImageToolKit> Gradient(int width, int height) {
  return test::MakeImage(width, height, [](int x, int y) { return Argb(255, x * 3, y * 2, (x + y) % 256); });
}

// A PNG and three JPEG encodings of one 37 x 21 gradient must each report that size; each JPEG
// must also decode, and still decode to the same pixels with its last two bytes, the end of image
// marker, removed.
TEST(ImageDecodeTest, WholeFilesReportTheirHeaderSize) {
  const auto image = Gradient(37, 21);
  const std::optional<CheckedImage> png = CheckImageBytes(test::EncodePng(*image));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->extent.width, 37);
  EXPECT_EQ(png->extent.height, 21);

  // Three encoder settings: normal quality, progressive at good quality, and optimized coding.
  // Each must pass the same checks, so the gate's result does not depend on how the scans were
  // written.
  for (const int flags : {JPEG_QUALITYNORMAL, JPEG_PROGRESSIVE | JPEG_QUALITYGOOD, JPEG_OPTIMIZE}) {
    const std::string jpeg = test::EncodeJpeg(*image, flags);
    const std::optional<CheckedImage> structure = CheckImageBytes(jpeg);
    ASSERT_TRUE(structure) << "flags " << flags;
    EXPECT_EQ(structure->extent.width, 37);
    EXPECT_EQ(structure->extent.height, 21);
    const platform::BitmapHandle decoded = DecodeImage(jpeg, 0);
    ASSERT_NE(decoded, nullptr) << "flags " << flags;
    EXPECT_EQ(FreeImage_GetWidth(decoded.get()), 37u);
    // Every pixel is there without the end marker.
    EXPECT_TRUE(test::SamePixels(DecodeImage(jpeg.substr(0, jpeg.size() - 2), 0), decoded)) << "flags " << flags;
  }
}

TEST(ImageDecodeTest, RestartMarkersInsideScanData) {
  // A hand-made scan: stuffed 0xFF 0x00, a restart marker and fill bytes
  // before the end marker all belong to the entropy-coded data, and a file
  // that ends among them ends within the scan: the copy is what it holds.
  test::ByteWriter w;
  w.u8(0xFF).u8(0xD8);
  // Frame header: length 11, 8-bit precision, height 5, width 7, and one component numbered 1 with
  // sampling 0x11 and table 0. This gives the 7 x 5 extent expected below.
  w.u8(0xFF).u8(0xC0).be16(11).u8(8).be16(5).be16(7).u8(1).u8(1).u8(0x11).u8(0);
  // Scan header of length 8 for that one component, with spectral selection 0 to 63 and no
  // approximation.
  w.u8(0xFF).u8(0xDA).be16(8).u8(1).u8(1).u8(0).u8(0).u8(63).u8(0);
  w.u8(0x12).u8(0xFF).u8(0x00).u8(0x34).u8(0xFF).u8(0xD3).u8(0x56).u8(0xFF).u8(0xFF);
  w.u8(0xFF).u8(0xD9);
  const std::optional<CheckedImage> structure = CheckImageBytes(w.bytes());
  ASSERT_TRUE(structure);
  EXPECT_EQ(structure->extent.width, 7);
  EXPECT_EQ(structure->extent.height, 5);
  // The last four bytes are the final two fill bytes and the end marker (FF FF FF D9), so the cut
  // file stops right after 0x56 inside the scan. It must be kept byte for byte, with no end marker
  // added.
  const std::string cut = w.bytes().substr(0, w.bytes().size() - 4);
  const std::optional<CheckedImage> cutStructure = CheckImageBytes(cut);
  ASSERT_TRUE(cutStructure);
  EXPECT_EQ(cutStructure->bytes, cut);
}

TEST(ImageDecodeTest, MalformedStructuresAreNotWhole) {
  const std::string png = test::EncodePng(*Gradient(4, 4));
  std::string noHeaderFirst = png;
  // Bytes 12 to 15 are the first chunk's type, after the 8-byte signature and the 4-byte length.
  // Renaming it means the file no longer starts with IHDR.
  noHeaderFirst.replace(12, 4, "IHDX");
  EXPECT_FALSE(CheckImageBytes(noHeaderFirst));
  std::string hugeLength = png;
  // Offset 33 is 8 signature bytes plus the 25-byte IHDR chunk (length, type, 13 data bytes, CRC).
  // So this sets the next chunk's length to nearly 4 GiB, far past the file's end.
  hugeLength.replace(33, 4, "\xFF\xFF\xFF\xF0");
  EXPECT_FALSE(CheckImageBytes(hugeLength));
  EXPECT_FALSE(CheckImageBytes(""));

  test::ByteWriter shortSegment;
  // An APP0 whose length of 1 is less than the two bytes the length field itself takes.
  shortSegment.u8(0xFF).u8(0xD8).u8(0xFF).u8(0xE0).be16(1).u8(0xFF).u8(0xD9);
  EXPECT_FALSE(CheckImageBytes(shortSegment.bytes()));
  test::ByteWriter scanWithoutFrame;
  // A start of scan that comes before any frame header.
  scanWithoutFrame.u8(0xFF).u8(0xD8).u8(0xFF).u8(0xDA).be16(2).u8(0xFF).u8(0xD9);
  EXPECT_FALSE(CheckImageBytes(scanWithoutFrame.bytes()));
}

TEST(ImageDecodeTest, FormatIsToldByTheFirstBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    DecodableFormat format;
  };
  // Each signature appears whole, cut short and in a wrong variant, next to other formats' first
  // bytes. "GIF89a..." shows that bytes after the six-byte signature do not matter. A JPEG needs
  // FF D8 FF; FF D8 alone is not enough.
  const Case cases[] = {
      {"png", std::string("\x89PNG\r\n\x1a\n", 8), DecodableFormat::Png},
      {"jpeg", "\xFF\xD8\xFF\xE0", DecodableFormat::Jpeg},
      {"gif87a", "GIF87a", DecodableFormat::Gif},
      {"gif89a", "GIF89a...", DecodableFormat::Gif},
      {"pngCutSignature", "\x89PNG\r\n", DecodableFormat::None},
      {"jpegWithoutMarker", "\xFF\xD8", DecodableFormat::None},
      {"gifOtherVersion", "GIF88a", DecodableFormat::None},
      {"bmp", "BM\x36\x00", DecodableFormat::None},
      {"tiff", std::string("II*\0", 4), DecodableFormat::None},
      {"openExr", "\x76\x2f\x31\x01", DecodableFormat::None},
      {"empty", "", DecodableFormat::None},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodableFormatOf(c.bytes), c.format) << c.name;
}

TEST(ImageDecodeTest, OnlyPngJpegAndGifContentIsDecoded) {
  const auto image = Gradient(6, 3);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"bmp", test::Encode(image->Bitmap(), FIF_BMP, 0)},
      {"tiff", test::Encode(image->Bitmap(), FIF_TIFF, 0)},
      {"targa", test::Encode(image->Bitmap(), FIF_TARGA, 0)},
      {"targaHeaderOnly", test::TgaHeaderOnly()},
      {"pnm", "P6\n1 1\n255\n\x10\x20\x30"},
  };
  for (const Case& c : cases) {
    // Checked first so that a refusal below comes from the format, not from an empty encoder
    // result.
    ASSERT_FALSE(c.bytes.empty()) << c.name;
    EXPECT_EQ(DecodeImage(c.bytes, 0), nullptr) << c.name;
  }
}

// Two fuzzed animations whose frames reach far past their 28 x 28 screen:
// the first in its first frame, the other in a later one. Composing them
// wrote out of bounds before such files were refused.
const char* const kGifsBeyondTheirScreen[] = {
    "image/gif-frame-far-right-of-screen.gif",
    "image/gif-second-frame-far-right-of-screen.gif",
};

TEST(ImageDecodeTest, AnimationsWithFramesBeyondTheirScreenAreNoImage) {
  for (const char* name : kGifsBeyondTheirScreen) {
    const std::string bytes = test::ReadTestData(name);
    ASSERT_FALSE(bytes.empty()) << name;
    EXPECT_FALSE(CheckImageBytes(bytes)) << name;
    for (int frame = 0; frame < 3; ++frame) {
      EXPECT_EQ(DecodeImage(bytes, frame), nullptr) << name << " frame " << frame;
    }
    // GifPages opens a path rather than bytes, so the fixture's full path is built from the test
    // data directory.
    EXPECT_FALSE(GifPages(std::string(ORNIVEL_TEST_DATA_DIR) + "/" + name).IsOpen()) << name;
  }
}

TEST(ImageDecodeTest, GifFramesAreThoseTheReaderFinds) {
  const std::string animation = test::EncodeGif(6, 4, {0xFF0000, 0x00FF00});
  const std::optional<CheckedImage> checked = CheckImageBytes(animation);
  ASSERT_TRUE(checked);
  // One frame per colour given to EncodeGif; an animation is reported as composed.
  EXPECT_EQ(checked->frames(), 2);
  EXPECT_TRUE(checked->composed());
  EXPECT_EQ(CheckImageBytes(test::EncodeGif(6, 4, {0x0000FF}))->frames(), 1);
  // A file cut one byte after the signature is refused rather than read as a zero-frame GIF.
  EXPECT_FALSE(CheckImageBytes("GIF89a\x06"));
  const platform::BitmapHandle second = DecodeImage(animation, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(FreeImage_GetWidth(second.get()), 6u);
  // Frames are numbered from 0, so index 2 is one past the two frames and gives no bitmap.
  EXPECT_EQ(DecodeImage(animation, 2), nullptr);
}

TEST(ImageDecodeTest, SizeLimitsFromTheHeader) {
  struct Case {
    std::int64_t width, height;
    bool decodable;
  };
  // Both a pixel count and a side length are bounded. 8192 x 8192 = 16384 x 4096 = 67,108,864
  // pixels pass, and one more row or column fails. A side of 16385 fails even at height 1. Zero or
  // negative sides fail.
  const Case cases[] = {
      {1, 1, true},        {8192, 8192, true},      {16384, 4096, true}, {4096, 16384, true},
      {8193, 8192, false}, {16384, 4097, false},    {16385, 1, false},   {1, 16385, false},
      {0, 1, false},       {1, 0, false},           {-1, 5, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDecodableSize(c.width, c.height), c.decodable) << c.width << " x " << c.height;
  }
}

// ---- PNG image data --------------------------------------------------------

struct PngDataCase {
  // Used by test::CaseName to name each instantiated case.
  const char* name;
  // Built only when the case runs, so each case's encoding is not done when the suite is
  // instantiated.
  std::function<std::string()> bytes;
  // Whether DecodeImage is expected to return a bitmap for these bytes.
  bool complete;
};

// The filtered rows a non-interlaced header promises, each byte from pattern.
std::string Rows(const test::PngHeader& header, int bitsPerPixel) {
  // One filter byte plus the row's pixel bits rounded up to whole bytes. For kRgba64 at 32 bits
  // that is 1 + 64 * 32 / 8 = 257 bytes, times 64 rows = 16,448.
  const std::size_t rowBytes = 1 + (std::size_t{header.width} * bitsPerPixel + 7) / 8;
  std::string rows(rowBytes * header.height, '\0');
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The filter byte of each row stays 0, the None filter, so the pattern bytes become the pixels
    // unchanged.
    if (i % rowBytes != 0) rows[i] = static_cast<char>(i * 37 % 251);
  }
  return rows;
}

// Width, height, bit depth, PNG colour type and interlace method: 6 is RGBA, read here at 32 bits
// per pixel, and 0 is grey.
const test::PngHeader kRgba64{64, 64, 8, 6, 0};
const test::PngHeader kGrey16{16, 16, 8, 0, 0};

// A noisy image, so its data need several IDAT chunks.
std::string NoisyPng(int flags) {
  // A fixed seed keeps the noise, and so the encoded size, the same on every run.
  std::mt19937 random(20240612);
  const auto image = test::MakeImage(128, 128, [&](int, int) { return static_cast<std::uint32_t>(random()); });
  const std::string png = test::Encode(image->Bitmap(), FIF_PNG, flags);
  EXPECT_GT(png.size(), 3 * 8192u) << "noise compresses, so its data fill several chunks";
  return png;
}

// The plain rows of kGrey16 under a header of that interlace method.
std::string PlainGreyRowsSaidInterlaced(int interlace) {
  test::PngHeader header = kGrey16;
  header.interlace = interlace;
  return test::BuildPng(header, test::Deflate(Rows(kGrey16, 8)));
}

class PngDataTest : public ::testing::TestWithParam<PngDataCase> {};

TEST_P(PngDataTest, InflatesToWhatTheHeaderPromises) {
  // A bitmap must come back exactly when the case's data cover every row the header promises.
  EXPECT_EQ(DecodeImage(GetParam().bytes(), 0) != nullptr, GetParam().complete);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PngDataTest,
    ::testing::Values(
        PngDataCase{"Encoded", [] { return test::EncodePng(*Gradient(37, 21)); }, true},
        PngDataCase{"SeveralDataChunks", [] { return NoisyPng(PNG_DEFAULT); }, true},
        PngDataCase{"Interlaced", [] { return NoisyPng(PNG_INTERLACED); }, true},
        PngDataCase{"ExactRows", [] { return test::BuildPng(kRgba64, test::Deflate(Rows(kRgba64, 32))); }, true},
        PngDataCase{"StreamSplitAcrossChunks",
                    [] { return test::BuildPng(kRgba64, test::Deflate(Rows(kRgba64, 32)), 7); }, true},
        PngDataCase{"GreyRowsOfOneBit",
                    [] { return test::ZeroPng({8192, 8192, 1, 0, 0}); }, true},
        PngDataCase{"OneRowShort",
                    [] {
                      std::string rows = Rows(kRgba64, 32);
                      // Drops exactly one RGBA row: its filter byte plus 64 * 4 sample bytes, 257
                      // in all.
                      rows.resize(rows.size() - (1 + 64 * 4));
                      return test::BuildPng(kRgba64, test::Deflate(rows));
                    },
                    false},
        PngDataCase{"OneByteShort",
                    [] {
                      std::string rows = Rows(kGrey16, 8);
                      rows.pop_back();
                      return test::BuildPng(kGrey16, test::Deflate(rows));
                    },
                    false},
        // The 30 rows of the Adam7 passes of 16 x 16 grey take 14 more
        // filter bytes than the 16 plain rows.
        PngDataCase{"InterlacedHeaderOverPlainRows", [] { return PlainGreyRowsSaidInterlaced(1); }, false},
        PngDataCase{"StreamCutShort",
                    [] {
                      const std::string stream = test::Deflate(Rows(kRgba64, 32));
                      return test::BuildPng(kRgba64, stream.substr(0, stream.size() / 2));
                    },
                    false},
        PngDataCase{"NoImageData", [] { return test::BuildPng(kGrey16, ""); }, false},
        PngDataCase{"StreamWithoutItsChecksum",
                    [] {
                      const std::string stream = test::Deflate(Rows(kGrey16, 8));
                      // Drops the last four bytes of the stream, which in a zlib stream are its
                      // Adler-32 checksum.
                      return test::BuildPng(kGrey16, stream.substr(0, stream.size() - 4));
                    },
                    false},
        PngDataCase{"DataThatAreNoStream",
                    [] { return test::BuildPng(kGrey16, std::string(300, '\x5A')); }, false},
        PngDataCase{"PaletteOfSixteenBits",
                    [] {
                      // Colour type 3 is a palette; PNG allows palette depths only up to 8 bits.
                      const test::PngHeader header{16, 16, 16, 3, 0};
                      return test::BuildPng(header, test::Deflate(Rows(header, 16)));
                    },
                    false},
        PngDataCase{"UnknownInterlace", [] { return PlainGreyRowsSaidInterlaced(2); }, false},
        PngDataCase{"BeyondThePixelLimit", [] { return test::ZeroPng({8193, 8192, 1, 0, 0}); }, false}),
    test::CaseName<PngDataCase>);

TEST(ImageDecodeTest, ImageDataOfExactlyThePromisedRowsDecode) {
  const std::string rows = Rows(kGrey16, 8);
  const platform::BitmapHandle decoded = DecodeImage(test::BuildPng(kGrey16, test::Deflate(rows)), 0);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(FreeImage_GetWidth(decoded.get()), 16u);
  // Row 0 from the top holds the first row's bytes after its filter byte.
  EXPECT_EQ(FreeImage_GetScanLine(decoded.get(), 15)[3], static_cast<BYTE>(rows[4]));
  // A negative frame index gives no bitmap even for a valid one-frame PNG.
  EXPECT_EQ(DecodeImage(test::EncodePng(*Gradient(4, 4)), -1), nullptr);
}

}  // namespace
}  // namespace ornivel
