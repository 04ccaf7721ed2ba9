// The PNG reader: every kind keeps the pixels FreeImage gives for the file
// as it is, chunks that do not change pixels never reach FreeImage (and are
// not even read), and image data that inflate past their promise are
// refused as soon as they do.
#include "toolkit/imagegate/PngReader.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/ImageTestFiles.h"
#include "tests/support/TempDir.h"
#include "toolkit/imagedecode/ImageDecode.h"

namespace ornivel {
namespace {

using test::PngChunk;
using test::PngHeader;

// Non-interlaced rows of a header, each with filter byte 0 and pattern
// bytes after it.
std::string Rows(const PngHeader& header) {
  const std::size_t rowBytes = 1 + (std::size_t{header.width} * PngBitsPerPixel(header.depth, header.colourType) + 7) / 8;
  std::string rows(rowBytes * header.height, '\0');
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i % rowBytes != 0) rows[i] = static_cast<char>(i * 37 % 251);
  }
  return rows;
}

std::string Png(const PngHeader& header, const std::string& chunks = "") {
  return test::WithChunksAfterHeader(test::BuildPng(header, test::Deflate(Rows(header))), chunks);
}

std::string Gamma(std::uint32_t gamma) {
  test::ByteWriter data;
  data.be32(gamma);
  return PngChunk("gAMA", data.bytes());
}

std::string Palette(int entries) {
  std::string colours;
  for (int i = 0; i < 3 * entries; ++i) colours += static_cast<char>(i * 53 % 256);
  return PngChunk("PLTE", colours);
}

// The PNG with chunks put right before its IEND chunk.
std::string WithChunksBeforeEnd(const std::string& png, const std::string& chunks) {
  return png.substr(0, png.size() - 12) + chunks + png.substr(png.size() - 12);
}

// Chromaticities: the white point and the red, green and blue primaries.
std::string Chromaticities(std::uint32_t value) {
  test::ByteWriter data;
  for (int i = 0; i < 8; ++i) data.be32(value + 1000 * static_cast<std::uint32_t>(i));
  return PngChunk("cHRM", data.bytes());
}

std::string Interlaced(int flags) {
  const auto image = test::MakeImage(13, 9, [](int x, int y) { return test::Argb(40 + 10 * y, 20 * x, 7 * y, 99); });
  return test::Encode(image->Bitmap(), FIF_PNG, flags);
}

// An interlaced PNG of 13 x 9 pixels of FreeImage's conversion of a
// gradient: rows of every pass of fewer than 8 bits a pixel end mid-byte.
std::string InterlacedAs(FIBITMAP* (*convert)(FIBITMAP*)) {
  const auto image = test::MakeImage(13, 9, [](int x, int y) { return test::Argb(255, 19 * x, 27 * y, 9 * (x + y)); });
  const platform::BitmapHandle converted(convert(image->Bitmap()));
  return test::Encode(converted.get(), FIF_PNG, PNG_INTERLACED);
}
FIBITMAP* ToOneBit(FIBITMAP* bitmap) { return FreeImage_Threshold(bitmap, 100); }
FIBITMAP* ToGrey16(FIBITMAP* bitmap) {
  const platform::BitmapHandle grey(FreeImage_ConvertToGreyscale(bitmap));
  return FreeImage_ConvertToType(grey.get(), FIT_UINT16);
}

struct KindCase {
  const char* name;
  std::function<std::string()> file;
  // What the copy must not hold.
  const char* left = "";
};

class PngKindTest : public ::testing::TestWithParam<KindCase> {};

// The reader states the size and depth of FreeImage's bitmap, and the copy
// decodes to exactly the pixels of FreeImage's decode of the whole file.
TEST_P(PngKindTest, KeepsThePixelsOfTheWholeFile) {
  const std::string file = GetParam().file();
  const platform::BitmapHandle reference = test::LibraryDecode(file);
  ASSERT_NE(reference, nullptr) << "FreeImage decodes the file as it is";
  const std::optional<CheckedImage> checked = CheckImageBytes(file);
  ASSERT_TRUE(checked);
  EXPECT_EQ(checked->extent.width, FreeImage_GetWidth(reference.get()));
  EXPECT_EQ(checked->extent.height, FreeImage_GetHeight(reference.get()));
  EXPECT_EQ(checked->bitsPerPixel, static_cast<int>(FreeImage_GetBPP(reference.get())));
  if (*GetParam().left) {
    EXPECT_EQ(checked->bytes.find(GetParam().left), std::string::npos);
  }
  EXPECT_TRUE(test::SamePixels(DecodeCheckedImage(*checked, 0), reference));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PngKindTest,
    ::testing::Values(
        KindCase{"Rgb", [] { return Png({7, 5, 8, 2, 0}); }},
        // FreeImage applies the gamma, so the chunk changes the pixels.
        KindCase{"Gamma", [] { return Png({7, 5, 8, 2, 0}, Gamma(100000)); }},
        // An sRGB chunk overrides the gamma.
        KindCase{"SrgbOverGamma", [] { return Png({7, 5, 8, 2, 0}, Gamma(100000) + PngChunk("sRGB", "\0")); }},
        KindCase{"ColourProfile",
                 [] { return Png({7, 5, 8, 2, 0}, Gamma(100000) + PngChunk("iCCP", "x\0\0" + test::Deflate("profile"))); },
                 "iCCP"},
        KindCase{"Text", [] { return Png({7, 5, 8, 6, 0}, PngChunk("tEXt", std::string("Comment\0hi", 10))); }, "tEXt"},
        KindCase{"Rgb16", [] { return Png({7, 5, 16, 2, 0}); }},
        KindCase{"Rgba16", [] { return Png({7, 5, 16, 6, 0}, Gamma(100000)); }},
        KindCase{"Grey16", [] { return Png({7, 5, 16, 0, 0}); }},
        KindCase{"GreyOfTwoBits", [] { return Png({7, 5, 2, 0, 0}); }},
        KindCase{"GreyTransparent", [] { return Png({7, 5, 8, 0, 0}, PngChunk("tRNS", std::string("\0\7", 2))); }},
        KindCase{"GreyAlpha", [] { return Png({7, 5, 8, 4, 0}); }},
        KindCase{"GreyAlpha16", [] { return Png({7, 5, 16, 4, 0}); }},
        KindCase{"RgbTransparent", [] { return Png({7, 5, 8, 2, 0}, PngChunk("tRNS", std::string("\0\1\0\2\0\3", 6))); }},
        KindCase{"Palette", [] { return Png({7, 5, 8, 3, 0}, Palette(256)); }},
        KindCase{"PaletteOfFourBitsTransparent",
                 [] { return Png({7, 5, 4, 3, 0}, Palette(16) + PngChunk("tRNS", "\x10\x80\xFF")); }},
        KindCase{"PaletteTransparent",
                 [] { return Png({7, 5, 8, 3, 0}, Palette(256) + PngChunk("tRNS", "\x10\x80\xFF")); }},
        KindCase{"Interlaced", [] { return Interlaced(PNG_INTERLACED); }},
        KindCase{"InterlacedOneBit", [] { return InterlacedAs(ToOneBit); }},
        KindCase{"InterlacedPaletteOfFourBits", [] { return InterlacedAs(FreeImage_ConvertTo4Bits); }},
        KindCase{"InterlacedRgb", [] { return InterlacedAs(FreeImage_ConvertTo24Bits); }},
        KindCase{"InterlacedGrey16", [] { return InterlacedAs(ToGrey16); }},
        KindCase{"GreyOfOneBitTransparent", [] { return Png({7, 5, 1, 0, 0}, PngChunk("tRNS", std::string("\0\1", 2))); }},
        KindCase{"Grey16Transparent", [] { return Png({7, 5, 16, 0, 0}, PngChunk("tRNS", std::string("\0\7", 2))); }},
        KindCase{"PaletteOfTwoBits", [] { return Png({7, 5, 2, 3, 0}, Palette(4)); }},
        KindCase{"PaletteShorterThanItsIndices", [] { return Png({7, 5, 8, 3, 0}, Palette(5)); }},
        KindCase{"GreyAlphaWithGamma", [] { return Png({7, 5, 8, 4, 0}, Gamma(100000)); }},
        // tRNS chunks that libpng drops leave the image as without them.
        KindCase{"GreyTransparencyOfTheWrongLength", [] { return Png({7, 5, 4, 0, 0}, PngChunk("tRNS", std::string("\0\7\0", 3))); }},
        KindCase{"RgbTransparencyOfTheWrongLength", [] { return Png({7, 5, 8, 2, 0}, PngChunk("tRNS", std::string("\0\1\0\2\0", 5))); }},
        KindCase{"TransparencyAfterTheImageData",
                 [] { return WithChunksBeforeEnd(Png({7, 5, 4, 0, 0}), PngChunk("tRNS", std::string("\0\7", 2))); }},
        KindCase{"SecondTransparency",
                 [] { return Png({7, 5, 4, 0, 0}, PngChunk("tRNS", std::string("\0\7", 2)) + PngChunk("tRNS", std::string("\0\3", 2))); }},
        KindCase{"PaletteTransparencyBeforeThePalette",
                 [] { return Png({7, 5, 4, 3, 0}, PngChunk("tRNS", "\x10\x80\xFF") + Palette(16)); }},
        KindCase{"EmptyPaletteTransparency", [] { return Png({7, 5, 4, 3, 0}, Palette(16) + PngChunk("tRNS", "")); }},
        KindCase{"PaletteTransparencyLongerThanThePalette",
                 [] { return Png({7, 5, 4, 3, 0}, Palette(16) + PngChunk("tRNS", std::string(17, '\x80'))); }},
        KindCase{"PaletteTransparencyLongerThanTheDepthIndexes",
                 [] { return Png({7, 5, 1, 3, 0}, Palette(4) + PngChunk("tRNS", std::string(3, '\x80'))); }},
        KindCase{"TransparencyWithAnAlphaChannel", [] { return Png({7, 5, 8, 6, 0}, PngChunk("tRNS", std::string("\0\1\0\2\0\3", 6))); }},
        // An invalid cHRM makes libpng drop the gamma as well; a valid one
        // changes nothing.
        KindCase{"GammaOfOneWithChromaticitiesOfZero", [] { return Png({7, 5, 8, 2, 0}, Gamma(100000) + PngChunk("cHRM", std::string(32, '\0'))); }},
        KindCase{"GammaWithChromaticities", [] { return Png({7, 5, 8, 2, 0}, Gamma(45455) + Chromaticities(30000)); }},
        KindCase{"ChromaticitiesOfTheWrongLength",
                 [] { return Png({7, 5, 8, 2, 0}, Gamma(100000) + PngChunk("cHRM", std::string(31, '\0'))); }},
        KindCase{"PrivateChunk", [] { return Png({7, 5, 8, 6, 0}, PngChunk("prVt", std::string(5000, 'x'))); }, "prVt"}),
    test::CaseName<KindCase>);

TEST(PngReaderTest, UnknownCriticalChunksAreNoImage) {
  EXPECT_TRUE(CheckImageBytes(Png({7, 5, 8, 2, 0}, PngChunk("prVt", "x"))));
  // A chunk passed over unread is never tested: its checksum is of no
  // account, as FreeImage never sees it.
  std::string badText = PngChunk("tEXt", std::string("Title\0abc", 9));
  badText.replace(badText.size() - 4, 4, "\x12\x34\x56\x78");
  EXPECT_TRUE(CheckImageBytes(Png({7, 5, 8, 2, 0}, badText)));
  EXPECT_FALSE(CheckImageBytes(Png({7, 5, 8, 2, 0}, PngChunk("PRVT", "x"))));
  // A kept chunk longer than its kind can be.
  EXPECT_FALSE(CheckImageBytes(Png({7, 5, 8, 2, 0}, PngChunk("gAMA", "12345"))));
  // A palette image without its palette.
  EXPECT_FALSE(CheckImageBytes(Png({7, 5, 8, 3, 0})));
}

// One private chunk of 2 GiB before the end chunk, in a sparse file of a
// few kilobytes on disk: passed over unread, so the file checks at once.
TEST(PngReaderTest, ChunksThatDoNotChangePixelsAreNotRead) {
  test::TempDir dir;
  const std::string png = Png({4, 4, 8, 6, 0});
  const std::string path = dir.path() + "/private.png";
  const std::uint64_t length = 0x7FFFFFFF;
  {
    std::ofstream out(path, std::ios::binary);
    const std::size_t headerEnd = 8 + 25;
    test::ByteWriter head;
    head.be32(static_cast<std::uint32_t>(length)).text("prVt");
    out << png.substr(0, headerEnd) << head.bytes();
    out.seekp(static_cast<std::streamoff>(headerEnd + 8 + length + 4));
    out << png.substr(headerEnd);
  }
  ASSERT_GT(std::filesystem::file_size(path), length);
  const std::optional<CheckedImage> checked = CheckImageFile(path);
  ASSERT_TRUE(checked);
  EXPECT_EQ(checked->bytes, png);
  QuorImageToolKit image;
  EXPECT_EQ(image.Load(path, 0), 1);
}

// A 1 x 1 image whose data are longer than any encoder makes of its 5
// promised bytes is no image, its data never inflated; what data within
// that bound inflate to is the decode's verdict.
TEST(PngReaderTest, ImageDataLongerThanAnyEncoderMakesAreNoImage) {
  const PngHeader one{1, 1, 8, 6, 0};
  const auto withRows = [&](std::size_t extra) {
    return test::BuildPng(one, test::Deflate(Rows(one) + std::string(extra, '\0')));
  };
  EXPECT_TRUE(CheckImageBytes(withRows(0)));
  EXPECT_TRUE(CheckImageBytes(withRows(1024)));
  // 256 MiB of zeros in about a quarter of a megabyte.
  EXPECT_FALSE(CheckImageBytes(withRows(std::size_t{1} << 28)));
}

}  // namespace
}  // namespace ornivel
