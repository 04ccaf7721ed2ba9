// The banded PNG encoder against the libraries it must agree with: its files
// decode (through FreeImage) to exactly the pixels of FreeImage's own save,
// libpng reads them without a warning, their rows carry the filters libpng
// chooses, and they stay within 1 % of one deflate stream of the same rows.
#include "toolkit/png/PngEncoder.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ornivel {
namespace {

// ---- Test pages ---------------------------------------------------------------

// A bitmap of 32-bit pixels, freed with the object.
class Bitmap {
 public:
  Bitmap(int width, int height, const std::function<std::uint32_t(int x, int y)>& argb)
      : bitmap_(FreeImage_Allocate(width, height, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK)) {
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(FreeImage_GetScanLine(bitmap_, height - 1 - y));
      for (int x = 0; x < width; ++x) row[x] = argb(x, y);
    }
  }
  explicit Bitmap(FIBITMAP* bitmap) : bitmap_(bitmap) {}
  ~Bitmap() {
    if (bitmap_) FreeImage_Unload(bitmap_);
  }
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  FIBITMAP* get() const { return bitmap_; }
  int width() const { return static_cast<int>(FreeImage_GetWidth(bitmap_)); }
  int height() const { return static_cast<int>(FreeImage_GetHeight(bitmap_)); }
  // The pixel words, top row first.
  std::vector<std::uint32_t> Pixels() const {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height(); ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(FreeImage_GetScanLine(bitmap_, height() - 1 - y));
      pixels.insert(pixels.end(), row, row + width());
    }
    return pixels;
  }
  BgraPixels View() const {
    return BgraPixels{FreeImage_GetScanLine(bitmap_, height() - 1),
                      -static_cast<std::ptrdiff_t>(FreeImage_GetPitch(bitmap_)), width(), height()};
  }

 private:
  FIBITMAP* bitmap_;
};

std::uint32_t Hash(std::uint32_t x, std::uint32_t y) {
  std::uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return a << 24 | (r & 255) << 16 | (g & 255) << 8 | (b & 255);
}

// Drawn-looking art: smooth shading with a little grain and soft alpha.
std::uint32_t Shaded(int x, int y) {
  const std::uint32_t grain = Hash(x, y) & 7;
  return Argb(128 + ((x + y) & 127), x + grain, y * 2 + grain, (x ^ y) + grain);
}

// An atlas page: transparent magenta with opaque and soft-edged sprites.
std::uint32_t AtlasPage(int x, int y) {
  const int cellX = x / 96;
  const int cellY = y / 96;
  const int inX = x % 96;
  const int inY = y % 96;
  const int size = 40 + static_cast<int>(Hash(cellX, cellY) % 50);
  if (inX < 3 || inY < 3 || inX >= size || inY >= size) return Argb(0, 255, 0, 255);
  return Shaded(x, y);
}

struct PageCase {
  const char* name;
  int width;
  int height;
  std::uint32_t (*argb)(int x, int y);
};

const PageCase kPages[] = {
    {"OneRow", 3000, 1, Shaded},
    // Narrow and tall: many rows per band.
    {"OneColumn", 1, 30000, Shaded},
    {"OddWidth", 333, 517, Shaded},
    {"OddWidthPage", 1023, 1001, AtlasPage},
    // Compresses a thousandfold: the worst case for the cost of the bands.
    {"FullyTransparent", 4096, 4096, [](int, int) { return Argb(0, 255, 0, 255); }},
    {"FullyOpaque", 777, 600, [](int x, int y) { return Argb(255, x, y, x + y); }},
    {"Noisy", 640, 480, [](int x, int y) { return Hash(x, y); }},
    {"Page4096", 4096, 4096, AtlasPage},
};

// ---- Reading files back -----------------------------------------------------

std::optional<std::vector<std::uint32_t>> DecodeWithFreeImage(const std::string& file) {
  FIMEMORY* memory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(file.data())),
                                          static_cast<DWORD>(file.size()));
  FIBITMAP* loaded = FreeImage_LoadFromMemory(FIF_PNG, memory, 0);
  FreeImage_CloseMemory(memory);
  if (!loaded) return std::nullopt;
  Bitmap bitmap(FreeImage_ConvertTo32Bits(loaded));
  FreeImage_Unload(loaded);
  if (!bitmap.get()) return std::nullopt;
  return bitmap.Pixels();
}

std::string SaveWithFreeImage(const Bitmap& bitmap) {
  FIMEMORY* memory = FreeImage_OpenMemory();
  EXPECT_TRUE(FreeImage_SaveToMemory(FIF_PNG, bitmap.get(), memory, PNG_DEFAULT));
  BYTE* data = nullptr;
  DWORD size = 0;
  FreeImage_AcquireMemory(memory, &data, &size);
  std::string file(reinterpret_cast<const char*>(data), size);
  FreeImage_CloseMemory(memory);
  return file;
}

// What libpng made of a file: its pixels as words (top row first), the
// number of warnings, and the error that stopped it (empty when none did).
struct LibpngRead {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  int warnings = 0;
  std::string error;
};

struct LibpngSource {
  const std::string* file = nullptr;
  std::size_t position = 0;
  LibpngRead* result = nullptr;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<LibpngSource*>(png_get_io_ptr(png));
  if (source->file->size() - source->position < count) png_error(png, "read past the end");
  std::memcpy(out, source->file->data() + source->position, count);
  source->position += count;
}

void OnLibpngError(png_structp png, png_const_charp message) {
  static_cast<LibpngSource*>(png_get_error_ptr(png))->result->error = message;
  png_longjmp(png, 1);
}

void OnLibpngWarning(png_structp png, png_const_charp) {
  ++static_cast<LibpngSource*>(png_get_error_ptr(png))->result->warnings;
}

// Reads the whole file with libpng, end chunk and stream checksum included;
// asks for 8-bit RGBA output with the bytes in FreeImage's order.
LibpngRead ReadWithLibpng(const std::string& file) {
  LibpngRead result;
  LibpngSource source{&file, 0, &result};
  std::vector<png_bytep> rows;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnLibpngError, OnLibpngWarning);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &source, ReadFromMemory);
    png_read_info(png, info);
    result.width = static_cast<int>(png_get_image_width(png, info));
    result.height = static_cast<int>(png_get_image_height(png, info));
    if (png_get_bit_depth(png, info) != 8 || png_get_color_type(png, info) != PNG_COLOR_TYPE_RGBA ||
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
      png_error(png, "not 8-bit RGBA without interlace");
    }
    png_set_bgr(png);
    result.pixels.resize(static_cast<std::size_t>(result.width) * result.height);
    rows.resize(result.height);
    for (int y = 0; y < result.height; ++y) {
      rows[y] = reinterpret_cast<png_bytep>(result.pixels.data() + static_cast<std::size_t>(y) * result.width);
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return result;
}

void WriteToMemory(png_structp png, png_bytep data, png_size_t count) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), count);
}

// The pixels written by libpng itself with its default settings (adaptive
// filtering, zlib level 6), for comparing the filtered rows.
std::string WriteWithLibpng(const Bitmap& bitmap) {
  std::string file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows(bitmap.height());
  for (int y = 0; y < bitmap.height(); ++y) rows[y] = FreeImage_GetScanLine(bitmap.get(), bitmap.height() - 1 - y);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &file, WriteToMemory, nullptr);
    png_set_IHDR(png, info, bitmap.width(), bitmap.height(), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
  } else {
    file.clear();
  }
  png_destroy_write_struct(&png, &info);
  return file;
}

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// The file's chunk types in order, and its IDAT data inflated as one zlib
// stream (nullopt when it does not inflate whole, checksum included).
struct Chunks {
  std::vector<std::string> types;
  std::optional<std::string> imageData;
};

Chunks ReadChunks(const std::string& file) {
  Chunks chunks;
  std::string deflated;
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t length = BigEndian32(file, at);
    const std::string type = file.substr(at + 4, 4);
    chunks.types.push_back(type);
    if (type == "IDAT") deflated += file.substr(at + 8, length);
    at += 12 + length;
  }
  std::string inflated(1 << 16, '\0');
  z_stream stream{};
  inflateInit(&stream);
  stream.next_in = reinterpret_cast<Bytef*>(deflated.data());
  stream.avail_in = static_cast<uInt>(deflated.size());
  int status = Z_OK;
  std::size_t produced = 0;
  while (status == Z_OK) {
    if (produced == inflated.size()) inflated.resize(inflated.size() * 2);
    stream.next_out = reinterpret_cast<Bytef*>(inflated.data() + produced);
    stream.avail_out = static_cast<uInt>(inflated.size() - produced);
    status = inflate(&stream, Z_NO_FLUSH);
    produced = inflated.size() - stream.avail_out;
  }
  const bool whole = status == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  if (whole) chunks.imageData = inflated.substr(0, produced);
  return chunks;
}

// ---- The cases --------------------------------------------------------------

// A page of the table with its file from the default bands, made once for
// all the tests of the suite (the large pages cost seconds under the
// sanitizers).
struct EncodedPage {
  explicit EncodedPage(const PageCase& page) : bitmap(page.width, page.height, page.argb) {
    WorkerPool pool(HardwareWorkerCount());
    file = EncodePng(bitmap.View(), pool);
  }
  Bitmap bitmap;
  std::optional<std::string> file;
};

class EncodedPages : public ::testing::TestWithParam<PageCase> {
 protected:
  static void TearDownTestSuite() { made_.clear(); }
  const EncodedPage& Page() {
    std::unique_ptr<EncodedPage>& page = made_[GetParam().name];
    if (!page) page = std::make_unique<EncodedPage>(GetParam());
    return *page;
  }
  WorkerPool pool{HardwareWorkerCount()};

 private:
  static inline std::map<std::string, std::unique_ptr<EncodedPage>> made_;
};

TEST_P(EncodedPages, DecodeToThePixelsOfFreeImagesOwnSave) {
  const EncodedPage& page = Page();
  ASSERT_TRUE(page.file);
  const auto ours = DecodeWithFreeImage(*page.file);
  const auto theirs = DecodeWithFreeImage(SaveWithFreeImage(page.bitmap));
  ASSERT_TRUE(ours);
  ASSERT_TRUE(theirs);
  EXPECT_TRUE(*ours == *theirs);
  EXPECT_TRUE(*ours == page.bitmap.Pixels());
}

TEST_P(EncodedPages, LibpngReadsThemWithoutAWarning) {
  const EncodedPage& page = Page();
  ASSERT_TRUE(page.file);
  std::vector<std::string> files{*page.file};
  // A page that fits one default band is read again from the smallest bands,
  // so every shape is also joined from several.
  const std::size_t filtered = PngFilteredLineBytes(page.bitmap.width()) * page.bitmap.height();
  if (filtered <= kPngBandBytes) {
    const std::optional<std::string> smallBands = PngEncoding(page.bitmap.View(), pool, 32 * 1024).Finish();
    ASSERT_TRUE(smallBands);
    files.push_back(*smallBands);
  }
  const std::vector<std::uint32_t> pixels = page.bitmap.Pixels();
  for (std::size_t i = 0; i < files.size(); ++i) {
    const LibpngRead read = ReadWithLibpng(files[i]);
    EXPECT_EQ(read.error, "") << i;
    EXPECT_EQ(read.warnings, 0) << i;
    EXPECT_EQ(read.width, page.bitmap.width());
    EXPECT_EQ(read.height, page.bitmap.height());
    EXPECT_TRUE(read.pixels == pixels) << i;
    EXPECT_EQ(ReadChunks(files[i]).types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  }
}

TEST_P(EncodedPages, RowsCarryTheFiltersLibpngChooses) {
  const EncodedPage& page = Page();
  ASSERT_TRUE(page.file);
  const std::optional<std::string> ours = ReadChunks(*page.file).imageData;
  const std::optional<std::string> libpngs = ReadChunks(WriteWithLibpng(page.bitmap)).imageData;
  ASSERT_TRUE(ours);
  ASSERT_TRUE(libpngs);
  ASSERT_EQ(ours->size(), libpngs->size());
  // Compared line by line, so a mismatch names the row.
  const std::size_t line = PngFilteredLineBytes(page.bitmap.width());
  for (std::size_t row = 0; row < static_cast<std::size_t>(page.bitmap.height()); ++row) {
    ASSERT_EQ(ours->compare(row * line, line, *libpngs, row * line, line), 0)
        << "row " << row << ": filter " << int((*ours)[row * line]) << ", libpng's " << int((*libpngs)[row * line]);
  }
}

TEST_P(EncodedPages, StayWithinOnePercentOfOneDeflateStream) {
  const EncodedPage& page = Page();
  ASSERT_TRUE(page.file);
  const std::optional<std::string> single = PngEncoding(page.bitmap.View(), pool, kPngOneBand).Finish();
  ASSERT_TRUE(single);
  const double difference = static_cast<double>(page.file->size()) - static_cast<double>(single->size());
  EXPECT_LE(std::abs(difference), 0.01 * static_cast<double>(single->size()))
      << page.file->size() << " bytes against " << single->size();
}

INSTANTIATE_TEST_SUITE_P(Table, EncodedPages, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngEncoder, BytesDoNotDependOnTheNumberOfWorkers) {
  const Bitmap page(1500, 1400, AtlasPage);
  WorkerPool alone(1);
  const std::optional<std::string> reference = EncodePng(page.View(), alone);
  ASSERT_TRUE(reference);
  for (const unsigned workers : {2u, 3u, 8u}) {
    WorkerPool pool(workers);
    EXPECT_TRUE(EncodePng(page.View(), pool) == reference) << workers;
  }
}

TEST(PngEncoder, SeveralImagesEncodeSideBySideOnOnePool) {
  const Bitmap first(900, 1300, AtlasPage);
  const Bitmap second(1300, 900, Shaded);
  WorkerPool pool(HardwareWorkerCount());
  PngEncoding a(first.View(), pool);
  PngEncoding b(second.View(), pool);
  const std::optional<std::string> fileB = b.Finish();
  const std::optional<std::string> fileA = a.Finish();
  ASSERT_TRUE(fileA);
  ASSERT_TRUE(fileB);
  EXPECT_TRUE(DecodeWithFreeImage(*fileA) == first.Pixels());
  EXPECT_TRUE(DecodeWithFreeImage(*fileB) == second.Pixels());
}

TEST(PngEncoder, NoImageGivesNoFile) {
  const std::uint8_t pixel[4] = {1, 2, 3, 4};
  WorkerPool pool(2);
  for (const BgraPixels& pixels : {BgraPixels{nullptr, 4, 1, 1}, BgraPixels{pixel, 4, 0, 1},
                                   BgraPixels{pixel, 4, 1, 0}, BgraPixels{pixel, 4, -1, 1}}) {
    EXPECT_FALSE(EncodePng(pixels, pool));
  }
  // A pixel view that does not run top-down works as well: one pixel.
  const std::optional<std::string> one = EncodePng(BgraPixels{pixel, 4, 1, 1}, pool);
  ASSERT_TRUE(one);
  EXPECT_EQ(DecodeWithFreeImage(*one), (std::vector<std::uint32_t>{0x04030201u}));
}

}  // namespace
}  // namespace ornivel
