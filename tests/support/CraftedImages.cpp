#include "tests/support/CraftedImages.h"

#include <FreeImage.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace ornivel::crafted {
namespace {

void Big16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value);
}
void Big32(std::string& out, std::uint32_t value) {
  Big16(out, value >> 16);
  Big16(out, value & 0xFFFF);
}

bool WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Extends the file at path to size bytes with a sparse tail.
bool WithSparseTail(const std::string& path, std::uintmax_t size) {
  std::error_code error;
  std::filesystem::resize_file(path, size, error);
  return !error;
}

// A grey JPEG of width x height encoded by FreeImage (progressive with
// JPEG_PROGRESSIVE in flags).
std::string GreyJpeg(int width, int height, int flags) {
  FIBITMAP* bitmap = FreeImage_Allocate(width, height, 8);
  if (!bitmap) return {};
  RGBQUAD* palette = FreeImage_GetPalette(bitmap);
  for (int i = 0; i < 256; ++i) palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i);
  for (int y = 0; y < height; ++y) {
    BYTE* row = FreeImage_GetScanLine(bitmap, y);
    for (int x = 0; x < width; ++x) row[x] = static_cast<BYTE>((x * 7 + y * 13) % 256);
  }
  FIMEMORY* memory = FreeImage_OpenMemory();
  std::string bytes;
  BYTE* data = nullptr;
  DWORD size = 0;
  if (FreeImage_SaveToMemory(FIF_JPEG, bitmap, memory, flags | 90) && FreeImage_AcquireMemory(memory, &data, &size)) {
    bytes.assign(reinterpret_cast<const char*>(data), size);
  }
  FreeImage_CloseMemory(memory);
  FreeImage_Unload(bitmap);
  return bytes;
}

// An Exif block whose directory claims 65,535 entries in a few bytes.
std::string CraftedExif() {
  return JpegSegment(0xE1, std::string_view("Exif\0\0II*\0\x08\0\0\0\xFF\xFF\0\0\0\0", 20));
}


bool ThumbnailWithCraftedExif(const std::string& path) {
  const std::string thumbnail = WithSegmentAfterFirst(GreyJpeg(8, 8, 0), CraftedExif());
  return WriteFile(path, WithSegmentAfterFirst(GreyJpeg(16, 8, 0), JfxxThumbnail(thumbnail)));
}

bool ThumbnailOfHugeFrame(const std::string& path) {
  const std::string thumbnail = WithFrameSize(GreyJpeg(8, 8, 0), 40000, 40000);
  return WriteFile(path, WithSegmentAfterFirst(GreyJpeg(16, 8, 0), JfxxThumbnail(thumbnail)));
}

// A grey frame of 65500 x 65500 with its scan, then a second one of 8 x 8.
bool TwoFrameHeaders(const std::string& path) {
  const std::string small = GreyJpeg(8, 8, 0);
  const std::size_t frameAt = small.find("\xFF\xC0");
  const std::size_t frameLength = 2 + (static_cast<std::uint8_t>(small[frameAt + 2]) << 8 |
                                       static_cast<std::uint8_t>(small[frameAt + 3]));
  const std::string huge = WithFrameSize(small, 65500, 65500);
  const std::size_t end = huge.rfind("\xFF\xD9");
  return WriteFile(path, huge.substr(0, end) + small.substr(frameAt, frameLength) + "\xFF\xD9");
}

// A progressive grey frame of side x side over the scans of a 16 x 8
// image, its last scan repeated up to count scans.
std::string ProgressiveWithScans(unsigned side, int count) {
  const std::string jpeg = WithFrameSize(GreyJpeg(16, 8, JPEG_PROGRESSIVE), side, side);
  const std::size_t lastScan = jpeg.rfind("\xFF\xDA");
  const std::size_t end = jpeg.rfind("\xFF\xD9");
  std::string file = jpeg.substr(0, end);
  int scans = 0;
  for (std::size_t at = file.find("\xFF\xDA"); at != std::string::npos; at = file.find("\xFF\xDA", at + 2)) ++scans;
  for (; scans < count; ++scans) file += jpeg.substr(lastScan, end - lastScan);
  return file + "\xFF\xD9";
}

// A progressive 8192 x 8192 frame of 1,000 scans.
bool ThousandScansOfALargeFrame(const std::string& path) { return WriteFile(path, ProgressiveWithScans(8192, 1000)); }

bool JpegBeforeSparseTail(const std::string& path) {
  return WriteFile(path, GreyJpeg(33, 17, 0)) && WithSparseTail(path, std::uintmax_t{3} << 30);
}

std::string PngChunk(std::string_view type, std::string_view data) {
  std::string chunk;
  Big32(chunk, static_cast<std::uint32_t>(data.size()));
  std::string typeAndData(type);
  typeAndData += data;
  chunk += typeAndData;
  Big32(chunk, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()),
                                                  static_cast<uInt>(typeAndData.size()))));
  return chunk;
}

std::string PngHeader(std::uint32_t width, std::uint32_t height, int depth, int colourType, bool interlaced = false) {
  std::string fields;
  Big32(fields, width);
  Big32(fields, height);
  fields += static_cast<char>(depth);
  fields += static_cast<char>(colourType);
  fields += std::string(2, '\0');
  fields += static_cast<char>(interlaced ? 1 : 0);
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", fields);
}

// Bytes deflated and flushed to a byte boundary, without the zlib header: a
// piece that any stream may hold anywhere, as it refers to nothing before
// it.
std::string FlushedBytes(std::string_view bytes) {
  const std::size_t count = bytes.size();
  z_stream stream{};
  deflateInit(&stream, 9);
  std::string piece(deflateBound(&stream, count) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(count);
  stream.next_out = reinterpret_cast<Bytef*>(piece.data());
  stream.avail_out = static_cast<uInt>(piece.size());
  deflate(&stream, Z_FULL_FLUSH);
  piece.resize(piece.size() - stream.avail_out);
  deflateEnd(&stream);
  return piece.substr(2);
}

uLong Adler(std::string_view bytes) {
  return adler32(1, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
}

// Appends the deflated pieces of count zero bytes to a stream: one
// deflated mebibyte of zeros repeated, a kilobyte of stream for every
// mebibyte, written in no time whatever the count.
void AppendZeros(std::string& out, uLong& adler, std::uint64_t count) {
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  static const std::string zeros(kBlock, '\0');
  static const std::string block = FlushedBytes(zeros);
  static const uLong blockAdler = Adler(zeros);
  for (std::uint64_t left = count / kBlock; left > 0; --left) {
    out += block;
    adler = adler32_combine(adler, blockAdler, static_cast<z_off_t>(kBlock));
  }
  const std::size_t rest = static_cast<std::size_t>(count % kBlock);
  if (rest > 0) {
    const std::string_view tail(zeros.data(), rest);
    out += FlushedBytes(tail);
    adler = adler32_combine(adler, Adler(tail), static_cast<z_off_t>(rest));
  }
}

// A zlib stream of count bytes, all zero but for patch at offset.
std::string DeflatedZerosWith(std::uint64_t count, std::uint64_t offset, std::string_view patch) {
  // The header of a stream deflated at level 9.
  std::string out = "\x78\xDA";
  uLong adler = 1;
  AppendZeros(out, adler, offset);
  if (!patch.empty()) {
    out += FlushedBytes(patch);
    adler = adler32_combine(adler, Adler(patch), static_cast<z_off_t>(patch.size()));
  }
  AppendZeros(out, adler, count - offset - patch.size());
  // An empty final block, then the checksum of all the bytes.
  out += std::string("\x03\x00", 2);
  Big32(out, static_cast<std::uint32_t>(adler));
  return out;
}

std::string DeflatedZeros(std::uint64_t count) { return DeflatedZerosWith(count, 0, ""); }

bool PrivateChunkOf2GiB(const std::string& path) {
  const std::string head = PngHeader(4, 4, 8, 6);
  const std::uint32_t length = 0x7FFFFFFF;
  std::string chunkHead;
  Big32(chunkHead, length);
  chunkHead += "prVt";
  std::ofstream out(path, std::ios::binary);
  out << head << chunkHead;
  out.seekp(static_cast<std::streamoff>(head.size() + chunkHead.size() + length + 4));
  // The rows of 4 x 4 RGBA: four of a filter byte and 16 zeros.
  out << PngChunk("IDAT", DeflatedZeros(4 * 17)) << PngChunk("IEND", "");
  return static_cast<bool>(out);
}

// A 1 x 1 RGBA image whose data inflate to 16 GiB of zeros.
bool InflateBomb(const std::string& path) {
  return WriteFile(path, PngHeader(1, 1, 8, 6) + PngChunk("IDAT", DeflatedZeros(std::uint64_t{16} << 30)) +
                             PngChunk("IEND", ""));
}

// A 4096 x 4096 RGBA image, every row zero, whose data go on past the last
// row for 4 GiB more of zeros: within the length any encoder could make of
// its rows, so only inflating them past the last row tells.
bool ZerosPastTheLastRow(const std::string& path) {
  const std::uint64_t rows = std::uint64_t{4096} * (1 + 4096 * 4);
  return WriteFile(path, PngHeader(4096, 4096, 8, 6) + PngChunk("IDAT", DeflatedZeros(rows + (std::uint64_t{4} << 30))) +
                             PngChunk("IEND", ""));
}

// An 8192 x 8192 16-bit RGBA image, every row zero.
bool LargeSixteenBitPng(const std::string& path) {
  const std::uint64_t rows = std::uint64_t{8192} * (1 + 8192 * 8);
  return WriteFile(path, PngHeader(8192, 8192, 16, 6) + PngChunk("IDAT", DeflatedZeros(rows)) + PngChunk("IEND", ""));
}

// An interlaced RGBA PNG of 8192 x 8192, every pixel transparent: the
// seven passes of Adam7, their rows all zero.
bool LargeInterlacedRgbaPng(const std::string& path) {
  constexpr std::uint64_t kSide = 8192;
  // Each pass's columns and rows as fractions of the side: 1/8 x 1/8,
  // 1/8 x 1/8, 1/4 x 1/8, 1/4 x 1/4, 1/2 x 1/4, 1/2 x 1/2, 1 x 1/2.
  constexpr std::uint64_t kPasses[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
  std::uint64_t rows = 0;
  for (const auto& pass : kPasses) rows += kSide / pass[1] * (1 + 4 * (kSide / pass[0]));
  return WriteFile(path, PngHeader(8192, 8192, 8, 6, true) + PngChunk("IDAT", DeflatedZeros(rows)) +
                             PngChunk("IEND", ""));
}

// A GIF of an 8192 x 8192 screen with two frames of no pixels.
bool HugeScreenOfEmptyFrames(const std::string& path) {
  std::string gif = "GIF89a";
  gif += std::string("\x00\x20\x00\x20\x80\x00\x00", 7);
  gif += std::string("\0\0\0\xFF\xFF\xFF", 6);
  for (int frame = 0; frame < 2; ++frame) {
    gif += std::string("\x2C\0\0\0\0\0\0\0\0\0", 10);
    gif += std::string("\x02\x01\x44\x00", 4);
  }
  return WriteFile(path, gif + ";");
}

// A PNG of width x height RGBA pixels, all transparent black but the one
// at (x, y), opaque white; depth 8 or 16.
std::string OneOpaquePixel(std::uint32_t width, std::uint32_t height, int depth, std::uint32_t x, std::uint32_t y) {
  const std::uint64_t pixelBytes = 4 * static_cast<std::uint64_t>(depth) / 8;
  const std::uint64_t rowBytes = 1 + width * pixelBytes;
  const std::string white(pixelBytes, '\xFF');
  const std::string stream = DeflatedZerosWith(rowBytes * height, y * rowBytes + 1 + x * pixelBytes, white);
  return PngHeader(width, height, depth, 6) + PngChunk("IDAT", stream) + PngChunk("IEND", "");
}

bool RgbaOneOpaquePixel(const std::string& path) { return WriteFile(path, OneOpaquePixel(8192, 8192, 8, 4000, 5000)); }
bool Rgba16OneOpaquePixel(const std::string& path) {
  return WriteFile(path, OneOpaquePixel(8192, 8192, 16, 4000, 5000));
}

// A 1-bit palette image of 8192 x 8192, every index 0, its first colour
// transparent.
bool OneBitPaletteWithTransparency(const std::string& path) {
  const std::uint64_t rows = std::uint64_t{8192} * (1 + 8192 / 8);
  return WriteFile(path, PngHeader(8192, 8192, 1, 3) + PngChunk("PLTE", std::string("\0\0\0\xFF\xFF\xFF", 6)) +
                             PngChunk("tRNS", std::string(1, '\0')) + PngChunk("IDAT", DeflatedZeros(rows)) +
                             PngChunk("IEND", ""));
}

// An 8180 x 8180 frame of a 256-colour GIF with no image data at all.
bool GifFrameWithoutData(const std::string& path) { return WriteFile(path, GifOfOneFrame(8180, 8180, "")); }

// A progressive 8176 x 8176 frame of 32 scans over the data of a 16 x 8
// image: its first scan holds far fewer bits than blocks.
bool ProgressiveJpegCutShort(const std::string& path) { return WriteFile(path, ProgressiveWithScans(8176, 32)); }

// A baseline grey 8176 x 8176 frame over the scan of an 8 x 8 image: far
// fewer bits than blocks.
bool BaselineJpegCutShort(const std::string& path) {
  return WriteFile(path, WithFrameSize(GreyJpeg(8, 8, 0), 8176, 8176));
}

// A real encoder's JPEG of a few KB from the test data, its frame header
// claiming 8192 x 8192: its data run out at once.
bool FixtureClaiming8192(const std::string& path, const char* name) {
  std::ifstream in(std::string(ORNIVEL_TEST_DATA_DIR) + "/image/" + name, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return !bytes.empty() && WriteFile(path, WithFrameSize(bytes, 8192, 8192));
}
bool BaselineJpegClaimingLargeFrame(const std::string& path) { return FixtureClaiming8192(path, "cjpeg-baseline.jpg"); }
bool ProgressiveJpegClaimingLargeFrame(const std::string& path) {
  return FixtureClaiming8192(path, "cjpeg-progressive.jpg");
}
bool CmykJpegClaimingLargeFrame(const std::string& path) { return FixtureClaiming8192(path, "imagemagick-ycck.jpg"); }

bool ArithmeticJpegWithoutData(const std::string& path) { return WriteFile(path, ArithmeticJpeg(0xC9, 8176, 8176)); }

// A 333 x 177 JPEG with 200 MiB of fill bytes before its end marker.
bool JpegFillBytes(const std::string& path) {
  const std::string jpeg = GreyJpeg(333, 177, 0);
  std::ofstream out(path, std::ios::binary);
  out.write(jpeg.data(), static_cast<std::streamsize>(jpeg.size() - 2));
  const std::string fill(std::size_t{1} << 20, '\xFF');
  for (int i = 0; i < 200; ++i) out.write(fill.data(), static_cast<std::streamsize>(fill.size()));
  out.write("\xFF\xD9", 2);
  return static_cast<bool>(out);
}

}  // namespace

std::string GifLzw(const std::vector<std::uint8_t>& indices) {
  std::string out;
  std::uint32_t pending = 0;
  int bits = 0;
  auto put = [&](unsigned code) {
    pending |= code << bits;
    for (bits += 9; bits >= 8; bits -= 8) {
      out.push_back(static_cast<char>(pending & 0xFF));
      pending >>= 8;
    }
  };
  put(256);
  int run = 0;
  for (const std::uint8_t index : indices) {
    if (run == 250) {
      put(256);
      run = 0;
    }
    put(index);
    ++run;
  }
  put(257);
  if (bits > 0) out.push_back(static_cast<char>(pending & 0xFF));
  return out;
}

std::string GifOfOneFrame(unsigned width, unsigned height, std::string_view lzw) {
  std::string gif = "GIF89a";
  const auto little16 = [&](unsigned value) {
    gif += static_cast<char>(value & 0xFF);
    gif += static_cast<char>(value >> 8);
  };
  little16(width);
  little16(height);
  gif += std::string("\xF7\0\0", 3);
  for (int i = 0; i < 256; ++i) gif += std::string(3, static_cast<char>(i));
  gif += '\x2C';
  little16(0);
  little16(0);
  little16(width);
  little16(height);
  gif += '\0';
  gif += '\x08';
  for (std::size_t at = 0; at < lzw.size(); at += 255) {
    const std::string_view piece = lzw.substr(at, 255);
    gif += static_cast<char>(piece.size());
    gif += piece;
  }
  gif += '\0';
  return gif + ";";
}

std::string ArithmeticJpeg(unsigned frameMarker, unsigned width, unsigned height) {
  std::string quantisation(1, '\0');
  quantisation += std::string(64, '\x01');
  std::string frame = "\x08";
  Big16(frame, height);
  Big16(frame, width);
  frame += std::string("\x01\x01\x11\x00", 4);
  return "\xFF\xD8" + JpegSegment(0xDB, quantisation) + JpegSegment(frameMarker, frame) +
         JpegSegment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6)) + "\xFF\xD9";
}

std::string JpegSegment(unsigned marker, std::string_view body) {
  std::string segment = "\xFF";
  segment += static_cast<char>(marker);
  Big16(segment, static_cast<std::uint32_t>(body.size() + 2));
  segment += body;
  return segment;
}

std::string WithSegmentAfterFirst(const std::string& jpeg, std::string_view segment) {
  const std::size_t firstEnd = 4 + (static_cast<std::uint8_t>(jpeg[4]) << 8 | static_cast<std::uint8_t>(jpeg[5]));
  return jpeg.substr(0, firstEnd) + std::string(segment) + jpeg.substr(firstEnd);
}

std::string WithFrameSize(std::string jpeg, unsigned width, unsigned height) {
  for (const char* frame : {"\xFF\xC0", "\xFF\xC2"}) {
    const std::size_t at = jpeg.find(frame);
    if (at == std::string::npos) continue;
    jpeg[at + 5] = static_cast<char>(height >> 8);
    jpeg[at + 6] = static_cast<char>(height);
    jpeg[at + 7] = static_cast<char>(width >> 8);
    jpeg[at + 8] = static_cast<char>(width);
    break;
  }
  return jpeg;
}

std::size_t ScanDataEnd(const std::string& jpeg, std::size_t scanAt) {
  std::size_t at = scanAt + 2 + (static_cast<std::uint8_t>(jpeg[scanAt + 2]) << 8 | static_cast<std::uint8_t>(jpeg[scanAt + 3]));
  while (jpeg[at] != '\xFF' || jpeg[at + 1] == '\0' || (jpeg[at + 1] >= '\xD0' && jpeg[at + 1] <= '\xD7')) ++at;
  return at;
}

std::string JfxxThumbnail(const std::string& jpeg) { return JpegSegment(0xE0, std::string("JFXX\0\x10", 6) + jpeg); }

const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = {
      {"ThumbnailWithCraftedExif", "thumbnail-exif.jpg", ThumbnailWithCraftedExif, "Success!"},
      {"ThumbnailOfHugeFrame", "thumbnail-huge.jpg", ThumbnailOfHugeFrame, "Success!"},
      {"TwoFrameHeaders", "two-frames.jpg", TwoFrameHeaders, ""},
      {"ThousandScansOfALargeFrame", "thousand-scans.jpg", ThousandScansOfALargeFrame, ""},
      {"PrivateChunkOf2GiB", "private-chunk.png", PrivateChunkOf2GiB, "Success!"},
      {"InflateBomb", "inflate-bomb.png", InflateBomb, ""},
      {"ZerosPastTheLastRow", "zeros-past.png", ZerosPastTheLastRow, ""},
      {"JpegBeforeSparseTail", "sparse-tail.jpg", JpegBeforeSparseTail, "Success!"},
      {"HugeScreenOfEmptyFrames", "empty-frames.png", HugeScreenOfEmptyFrames,
       "Failed: Not enough space, increase the size!", "Success!"},
      {"LargeSixteenBitPng", "sixteen-bit.png", LargeSixteenBitPng, "Failed: Not enough space, increase the size!",
       "Success!"},
      {"LargeInterlacedRgbaPng", "interlaced.png", LargeInterlacedRgbaPng,
       "Failed: Not enough space, increase the size!", "Success!"},
      {"GifFrameWithoutData", "no-data.png", GifFrameWithoutData, "Failed: Not enough space, increase the size!"},
      {"ArithmeticJpegWithoutData", "arithmetic.jpg", ArithmeticJpegWithoutData, ""},
      {"ProgressiveJpegCutShort", "progressive-cut.jpg", ProgressiveJpegCutShort, ""},
      {"BaselineJpegCutShort", "baseline-cut.jpg", BaselineJpegCutShort, ""},
      {"BaselineJpegClaimingLargeFrame", "baseline-large.jpg", BaselineJpegClaimingLargeFrame, ""},
      {"ProgressiveJpegClaimingLargeFrame", "progressive-large.jpg", ProgressiveJpegClaimingLargeFrame, ""},
      {"CmykJpegClaimingLargeFrame", "cmyk-large.jpg", CmykJpegClaimingLargeFrame, ""},
      {"OneBitPaletteWithTransparency", "one-bit-transparent.png", OneBitPaletteWithTransparency,
       "Failed: Not enough space, increase the size!", "Success!"},
      {"RgbaOneOpaquePixel", "one-opaque-pixel.png", RgbaOneOpaquePixel, "Failed: Not enough space, increase the size!",
       "Success!"},
      {"Rgba16OneOpaquePixel", "one-opaque-pixel-16.png", Rgba16OneOpaquePixel,
       "Failed: Not enough space, increase the size!", "Success!"},
      {"JpegFillBytes", "fill-bytes.jpg", JpegFillBytes, ""},
  };
  return shapes;
}

}  // namespace ornivel::crafted
