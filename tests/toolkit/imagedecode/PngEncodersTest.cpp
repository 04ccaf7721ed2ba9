// The bound on a PNG's compressed image data against the files real
// encoders write: libpng flushing its stream after every row at every
// level, zlib at every level in one-byte IDAT chunks, and files Pillow and
// ImageMagick wrote. ImageMagick's keep the chunks it adds by default: gAMA
// and cHRM, which the gate keeps, and bKGD, tIME and tEXt, which it skips,
// as it skips the iCCP profile one of them holds. Each is an image, with the
// pixels FreeImage gives the file.
#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/Golden.h"
#include "tests/support/ImageTestFiles.h"
#include "toolkit/imagedecode/ImageDecode.h"

namespace ornivel {
namespace {

void AppendWritten(png_structp png, png_bytep data, png_size_t count) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), count);
}
void NoFlush(png_structp) {}

// A grey image of width x height written by libpng at level, its stream
// flushed after every row.
std::string FlushedEveryRow(std::uint32_t width, std::uint32_t height, int level) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, AppendWritten, NoFlush);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, level);
  png_set_flush(png, 1);
  png_write_info(png, info);
  std::vector<png_byte> row(width);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) row[x] = static_cast<png_byte>((x * 31 + y * 7) % 256);
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string DeflateAt(const std::string& bytes, int level) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
            static_cast<uLong>(bytes.size()), level);
  out.resize(size);
  return out;
}

// Expects the file to be an image, decoding to FreeImage's pixels.
void ExpectImage(const std::string& file, const std::string& what) {
  ASSERT_FALSE(file.empty()) << what;
  const std::optional<CheckedImage> checked = CheckImageBytes(file);
  ASSERT_TRUE(checked) << what;
  EXPECT_TRUE(test::SamePixels(DecodeCheckedImage(*checked, 0), test::LibraryDecode(file))) << what;
}

TEST(PngEncodersTest, LibpngFlushingEveryRowAtEveryLevel) {
  for (int level = 0; level <= 9; ++level) {
    ExpectImage(FlushedEveryRow(1, 16384, level), "1 x 16384 at level " + std::to_string(level));
    ExpectImage(FlushedEveryRow(300, 200, level), "300 x 200 at level " + std::to_string(level));
  }
}

TEST(PngEncodersTest, ZlibAtEveryLevelInOneByteChunks) {
  const test::PngHeader header{64, 48, 8, 6, 0};
  std::string rows;
  for (std::uint32_t y = 0; y < header.height; ++y) {
    rows += '\0';
    for (std::uint32_t x = 0; x < 4 * header.width; ++x) rows += static_cast<char>((x * 2654435761u + y * 40503u) >> 24);
  }
  for (int level = 0; level <= 9; ++level) {
    const std::string data = DeflateAt(rows, level);
    ExpectImage(test::BuildPng(header, data), "level " + std::to_string(level));
    ExpectImage(test::BuildPng(header, data, 1), "level " + std::to_string(level) + " in one-byte chunks");
  }
}

TEST(PngEncodersTest, FilesPillowWrote) {
  for (const char* name : {"pillow-grey-level0.png", "pillow-rgba-level9.png", "pillow-palette-transparent.png",
                           "pillow-rgb-optimized.png"}) {
    ExpectImage(test::ReadTestData(std::string("image/") + name), name);
  }
}

TEST(PngEncodersTest, FilesImageMagickWrote) {
  for (const char* name : {"imagemagick-rgba-level0.png", "imagemagick-rgba-level9.png",
                           "imagemagick-rgba-interlaced.png", "imagemagick-rgba16.png",
                           "imagemagick-palette-transparent.png", "imagemagick-grey.png",
                           "imagemagick-grey-alpha16.png", "imagemagick-rgba-profile.png"}) {
    ExpectImage(test::ReadTestData(std::string("image/") + name), name);
  }
}

}  // namespace
}  // namespace ornivel
