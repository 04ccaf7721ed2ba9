// Small image fixtures that the image tests build themselves: byte strings
// put together field by field (for headers), 32-bit images made pixel by
// pixel, and PNG, JPEG and GIF files written through FreeImage.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pixmap/FreeImageHandles.h"
#include "toolkit/image/ImageToolKit.h"

namespace ornivel::test {

// Builds a byte string field by field in either byte order.
class ByteWriter {
 public:
  ByteWriter& u8(unsigned value);
  ByteWriter& le16(unsigned value);
  ByteWriter& le32(std::uint32_t value);
  ByteWriter& be16(unsigned value);
  ByteWriter& be32(std::uint32_t value);
  ByteWriter& text(std::string_view text);
  ByteWriter& zeros(std::size_t count);
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// A pixel word alpha << 24 | red << 16 | green << 8 | blue.
constexpr std::uint32_t Argb(unsigned a, unsigned r, unsigned g, unsigned b) {
  return a << 24 | r << 16 | g << 8 | b;
}

// A toolkit holding a width x height 32-bit image whose pixel (x, y), from
// the top-left, is pixel(x, y).
std::shared_ptr<QuorImageToolKit> MakeImage(int width, int height,
                                            const std::function<std::uint32_t(int, int)>& pixel);

// The word of pixel (x, y) from the top-left, read straight from the bitmap.
std::uint32_t PixelAt(const QuorImageToolKit& image, int x, int y);

// Every pixel of an image, rows from the top.
std::vector<std::uint32_t> AllPixels(const QuorImageToolKit& image);

// The bytes of a bitmap saved by FreeImage in a format (a FREE_IMAGE_FORMAT)
// with its flags.
std::string Encode(FIBITMAP* bitmap, int format, int flags);

// The bytes of a PNG of the image, or of a JPEG (without alpha; flags are
// FreeImage's JPEG save flags, quality 90 by default).
std::string EncodePng(const QuorImageToolKit& image);
std::string EncodeJpeg(const QuorImageToolKit& image, int flags = 90);

// The bytes of a GIF with one full-size frame per colour, each frame a
// width x height block of that colour (r, g, b of the words). One colour
// gives a plain GIF, more an animation.
std::string EncodeGif(int width, int height, const std::vector<std::uint32_t>& frameColours);

// An 18-byte TGA header that states a 16 x 16 image of 32 bits, with no
// pixels after it.
std::string TgaHeaderOnly();

// The zlib stream of bytes.
std::string Deflate(std::string_view bytes);

// What a PNG's IHDR chunk states.
struct PngHeader {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  int depth = 8;
  int colourType = 6;
  int interlace = 0;
};

// A PNG file built chunk by chunk with right checksums: the signature, the
// header, imageData in IDAT chunks of at most idatSize bytes each (one empty
// IDAT when imageData is empty), and IEND.
std::string BuildPng(const PngHeader& header, std::string_view imageData,
                     std::size_t idatSize = std::string_view::npos);

// One PNG chunk: its length, type, data and checksum.
std::string PngChunk(std::string_view type, std::string_view data);

// The PNG with chunks put right after its IHDR chunk.
std::string WithChunksAfterHeader(std::string_view png, std::string_view chunks);

// A whole non-interlaced PNG whose rows, filter bytes included, are all
// zero bytes: any size compresses to about a thousandth of its rows.
std::string ZeroPng(const PngHeader& header);

// FreeImage's own decode of the bytes as they are, with no check of ours
// (the format told by FreeImage from the content).
platform::BitmapHandle LibraryDecode(std::string_view bytes);

// Success when both bitmaps have one size, type and depth, the same palette
// and transparency table, and the same bytes on every row.
::testing::AssertionResult SamePixels(const platform::BitmapHandle& actual,
                                      const platform::BitmapHandle& expected);

// Names parameterised cases after their `name` field.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

}  // namespace ornivel::test
