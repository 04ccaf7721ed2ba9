/*
 * Builds test fixtures. ByteWriter appends fixed-width fields to a string, from which the TGA and
 * PNG bytes are put together. MakeImage, PixelAt and AllPixels map top-left coordinates onto
 * FreeImage's bottom-up scan lines. The PNG, JPEG and GIF encoders go through FreeImage, while the
 * hand-built PNG chunks get their checksums from zlib. LibraryDecode and SamePixels let a test set
 * FreeImage's own decode against the toolkit's result.
 */
#include "tests/support/ImageTestFiles.h"

#include <FreeImage.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/TempDir.h"

namespace ornivel::test {

ByteWriter& ByteWriter::u8(unsigned value) {
  // Only the low 8 bits are kept, so the wider writers can pass shifted values unmasked.
  bytes_ += static_cast<char>(value & 0xFF);
  return *this;
}
ByteWriter& ByteWriter::le16(unsigned value) { return u8(value).u8(value >> 8); }
// The low half goes first: 0x11223344 becomes the bytes 44 33 22 11.
ByteWriter& ByteWriter::le32(std::uint32_t value) { return le16(value & 0xFFFF).le16(value >> 16); }
ByteWriter& ByteWriter::be16(unsigned value) { return u8(value >> 8).u8(value); }
// The high half goes first: 0x11223344 becomes the bytes 11 22 33 44.
ByteWriter& ByteWriter::be32(std::uint32_t value) { return be16(value >> 16).be16(value & 0xFFFF); }
ByteWriter& ByteWriter::text(std::string_view text) {
  bytes_ += text;
  return *this;
}
ByteWriter& ByteWriter::zeros(std::size_t count) {
  bytes_.append(count, '\0');
  return *this;
}

std::shared_ptr<QuorImageToolKit> MakeImage(int width, int height,
                                            const std::function<std::uint32_t(int, int)>& pixel) {
  FIBITMAP* bitmap = FreeImage_Allocate(width, height, 32);
  for (int y = 0; y < height; ++y) {
    // FreeImage stores rows bottom up, so the top row y = 0 is scan line height - 1. Each row is
    // read as 32-bit words, one per pixel.
    auto* row = reinterpret_cast<std::uint32_t*>(FreeImage_GetScanLine(bitmap, height - 1 - y));
    for (int x = 0; x < width; ++x) row[x] = pixel(x, y);
  }
  auto image = std::make_shared<QuorImageToolKit>();
  // A bitmap the toolkit refuses throws, which fails the test that builds the fixture.
  if (!image->InjectFreeImage(bitmap, "")) throw std::runtime_error("fixture image not made");
  return image;
}

std::uint32_t PixelAt(const QuorImageToolKit& image, int x, int y) {
  FIBITMAP* bitmap = image.Bitmap();
  const int height = static_cast<int>(FreeImage_GetHeight(bitmap));
  // The same row flip applies here. The bitmap must be 32 bits per pixel for x to index a whole
  // pixel.
  return reinterpret_cast<const std::uint32_t*>(FreeImage_GetScanLine(bitmap, height - 1 - y))[x];
}

std::vector<std::uint32_t> AllPixels(const QuorImageToolKit& image) {
  std::vector<std::uint32_t> pixels;
  // Rows run from the top and pixels left to right, so pixel (x, y) sits at index y * width + x.
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) pixels.push_back(PixelAt(image, x, y));
  }
  return pixels;
}

std::string Encode(FIBITMAP* bitmap, int format, int flags) {
  FIMEMORY* memory = FreeImage_OpenMemory();
  if (!FreeImage_SaveToMemory(static_cast<FREE_IMAGE_FORMAT>(format), bitmap, memory, flags)) {
    FreeImage_CloseMemory(memory);
    throw std::runtime_error("fixture not encoded");
  }
  BYTE* data = nullptr;
  DWORD size = 0;
  // The data point into the memory stream, so they are copied into the string before CloseMemory
  // releases the stream.
  FreeImage_AcquireMemory(memory, &data, &size);
  std::string bytes(reinterpret_cast<const char*>(data), size);
  FreeImage_CloseMemory(memory);
  return bytes;
}

std::string EncodePng(const QuorImageToolKit& image) {
  return Encode(image.Bitmap(), FIF_PNG, PNG_DEFAULT);
}

std::string EncodeJpeg(const QuorImageToolKit& image, int flags) {
  // JPEG holds no alpha, so a 24-bit copy is encoded and then unloaded.
  FIBITMAP* rgb = FreeImage_ConvertTo24Bits(image.Bitmap());
  std::string bytes = Encode(rgb, FIF_JPEG, flags);
  FreeImage_Unload(rgb);
  return bytes;
}

std::string EncodeGif(int width, int height, const std::vector<std::uint32_t>& frameColours) {
  // FreeImage writes multi-page files only to a path.
  TempDir dir;
  const std::string path = dir.File("fixture.gif");
  // As FreeImage's signature goes, these arguments create a new file that is not read-only and
  // keep the page cache in memory.
  FIMULTIBITMAP* pages = FreeImage_OpenMultiBitmap(FIF_GIF, path.c_str(), TRUE, FALSE, TRUE, 0);
  if (!pages) throw std::runtime_error("fixture GIF not opened");
  for (const std::uint32_t colour : frameColours) {
    FIBITMAP* frame = FreeImage_Allocate(width, height, 8);
    // Each frame is an 8-bit palette image in which only entry 1 is set and every index is 1, so
    // the whole frame is that colour.
    RGBQUAD* palette = FreeImage_GetPalette(frame);
    palette[1].rgbRed = static_cast<BYTE>(colour >> 16);
    palette[1].rgbGreen = static_cast<BYTE>(colour >> 8);
    palette[1].rgbBlue = static_cast<BYTE>(colour);
    for (int y = 0; y < height; ++y) {
      BYTE* row = FreeImage_GetScanLine(frame, y);
      for (int x = 0; x < width; ++x) row[x] = 1;
    }
    FreeImage_AppendPage(pages, frame);
    FreeImage_Unload(frame);
  }
  // Closing writes the file, so it must happen before the bytes are read back.
  FreeImage_CloseMultiBitmap(pages, 0);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string TgaHeaderOnly() {
  ByteWriter w;
  w.u8(0).u8(0).u8(2).le16(0).le16(0).u8(0).le16(0).le16(0).le16(16).le16(16).u8(32).u8(8);
  return w.bytes();
}

std::string Deflate(std::string_view bytes) {
  // compressBound gives the largest possible stream. compress2 lowers size to the real length, to
  // which the string is then cut.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string stream(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(stream.data()), &size,
                reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    throw std::runtime_error("fixture not deflated");
  }
  stream.resize(size);
  return stream;
}

namespace {

void AppendChunk(ByteWriter& file, std::string_view type, std::string_view data) {
  std::string typeAndData(type);
  typeAndData += data;
  // The length counts only the data, while the CRC covers both type and data.
  file.be32(static_cast<std::uint32_t>(data.size())).text(typeAndData);
  // zlib's CRC-32, not the toolkit's: a fault in the code under test must
  // not make the fixtures agree with it.
  file.be32(static_cast<std::uint32_t>(
      crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(typeAndData.data()), typeAndData.size())));
}

}  // namespace

std::string PngChunk(std::string_view type, std::string_view data) {
  ByteWriter chunk;
  AppendChunk(chunk, type, data);
  return chunk.bytes();
}

std::string WithChunksAfterHeader(std::string_view png, std::string_view chunks) {
  // The signature, then IHDR: its length, type, 13 bytes of data and CRC.
  constexpr std::size_t kHeaderEnd = 8 + 12 + 13;
  std::string file(png.substr(0, kHeaderEnd));
  file += chunks;
  file += png.substr(kHeaderEnd);
  return file;
}

std::string BuildPng(const PngHeader& header, std::string_view imageData, std::size_t idatSize) {
  ByteWriter file;
  file.text("\x89PNG\r\n\x1a\n");
  ByteWriter fields;
  fields.be32(header.width).be32(header.height).u8(header.depth).u8(header.colourType);
  // Compression and filter method are both 0, the only values PNG defines.
  fields.u8(0).u8(0).u8(header.interlace);
  AppendChunk(file, "IHDR", fields.bytes());
  std::size_t pos = 0;
  // The do-while writes one empty IDAT even for empty data. With 10 bytes and idatSize 4, the
  // chunks hold 4, 4 and 2 bytes. The min keeps pos from overflowing when idatSize is npos.
  do {
    AppendChunk(file, "IDAT", imageData.substr(pos, idatSize));
    pos += std::min(idatSize, imageData.size() - pos);
  } while (pos < imageData.size());
  AppendChunk(file, "IEND", "");
  return file.bytes();
}

std::string ZeroPng(const PngHeader& header) {
  // These are samples per pixel, indexed by PNG colour type: grey 1, RGB 3, palette 1, grey with
  // alpha 2, RGBA 4. For width 3, depth 8 and RGBA, a row is 1 + (96 + 7) / 8 = 13 bytes.
  const int channels[] = {1, 0, 3, 1, 2, 0, 4};
  const std::size_t rowBytes =
      1 + (std::size_t{header.width} * header.depth * channels[header.colourType] + 7) / 8;
  // Every filter byte is 0, meaning no filter, so all decoded samples are zero.
  return BuildPng(header, Deflate(std::string(rowBytes * header.height, '\0')));
}

platform::BitmapHandle LibraryDecode(std::string_view bytes) {
  const platform::MemoryHandle memory = platform::OpenMemoryView(bytes);
  // A view that cannot be opened gives a null bitmap without calling FreeImage.
  if (!memory) return nullptr;
  const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory.get(), 0);
  return platform::BitmapHandle(FreeImage_LoadFromMemory(format, memory.get(), 0));
}

::testing::AssertionResult SamePixels(const platform::BitmapHandle& actual,
                                      const platform::BitmapHandle& expected) {
  if (!actual || !expected) return ::testing::AssertionFailure() << "a bitmap is missing";
  // Width, height, depth and image type go into one string, so a single message shows every way
  // the shapes differ.
  const auto shape = [](FIBITMAP* bitmap) {
    return std::to_string(FreeImage_GetWidth(bitmap)) + "x" + std::to_string(FreeImage_GetHeight(bitmap)) +
           "x" + std::to_string(FreeImage_GetBPP(bitmap)) + " type " +
           std::to_string(FreeImage_GetImageType(bitmap));
  };
  if (shape(actual.get()) != shape(expected.get())) {
    return ::testing::AssertionFailure() << shape(actual.get()) << " against " << shape(expected.get());
  }
  // Indices mean what their palette and transparency table say.
  const unsigned colours = FreeImage_GetColorsUsed(actual.get());
  // Bitmaps without a palette report 0 colours, which skips the palette comparison.
  if (colours != FreeImage_GetColorsUsed(expected.get()) ||
      (colours > 0 && std::memcmp(FreeImage_GetPalette(actual.get()), FreeImage_GetPalette(expected.get()),
                                  colours * sizeof(RGBQUAD)) != 0)) {
    return ::testing::AssertionFailure() << "the palettes differ";
  }
  const unsigned transparent = FreeImage_GetTransparencyCount(actual.get());
  // The transparency table holds one byte per entry, so the count is also its length in bytes.
  if (transparent != FreeImage_GetTransparencyCount(expected.get()) ||
      (transparent > 0 && std::memcmp(FreeImage_GetTransparencyTable(actual.get()),
                                      FreeImage_GetTransparencyTable(expected.get()), transparent) != 0)) {
    return ::testing::AssertionFailure() << "the transparency tables differ: " << transparent << " against "
                                         << FreeImage_GetTransparencyCount(expected.get()) << " entries";
  }
  // GetLine is the pixel bytes of a row without any padding. The shapes already match, so expected
  // rows have the same length.
  const unsigned rowBytes = FreeImage_GetLine(actual.get());
  for (unsigned y = 0; y < FreeImage_GetHeight(actual.get()); ++y) {
    if (std::memcmp(FreeImage_GetScanLine(actual.get(), y), FreeImage_GetScanLine(expected.get(), y),
                    rowBytes) != 0) {
      return ::testing::AssertionFailure() << "row " << y << " from the bottom differs";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace ornivel::test
