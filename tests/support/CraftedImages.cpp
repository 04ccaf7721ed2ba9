#include "tests/support/CraftedImages.h"

#include <FreeImage.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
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

// A progressive 8192 x 8192 frame whose last scan is repeated up to 1,000
// scans.
bool ThousandScansOfALargeFrame(const std::string& path) {
  const std::string jpeg = WithFrameSize(GreyJpeg(16, 8, JPEG_PROGRESSIVE), 8192, 8192);
  const std::size_t lastScan = jpeg.rfind("\xFF\xDA");
  const std::size_t end = jpeg.rfind("\xFF\xD9");
  std::string file = jpeg.substr(0, end);
  int scans = 0;
  for (std::size_t at = file.find("\xFF\xDA"); at != std::string::npos; at = file.find("\xFF\xDA", at + 2)) ++scans;
  for (; scans < 1000; ++scans) file += jpeg.substr(lastScan, end - lastScan);
  return WriteFile(path, file + "\xFF\xD9");
}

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

std::string PngHeader(std::uint32_t width, std::uint32_t height, int depth, int colourType) {
  std::string fields;
  Big32(fields, width);
  Big32(fields, height);
  fields += static_cast<char>(depth);
  fields += static_cast<char>(colourType);
  fields += std::string(3, '\0');
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", fields);
}

// count zero bytes deflated and flushed to a byte boundary, without the
// zlib header: a piece that any stream may repeat, as it refers to nothing
// before it.
std::string FlushedZeros(std::size_t count) {
  const std::string zeros(count, '\0');
  z_stream stream{};
  deflateInit(&stream, 9);
  std::string piece(deflateBound(&stream, count) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
  stream.avail_in = static_cast<uInt>(count);
  stream.next_out = reinterpret_cast<Bytef*>(piece.data());
  stream.avail_out = static_cast<uInt>(piece.size());
  deflate(&stream, Z_FULL_FLUSH);
  piece.resize(piece.size() - stream.avail_out);
  deflateEnd(&stream);
  return piece.substr(2);
}

// A zlib stream of count zero bytes built from one deflated mebibyte of
// zeros repeated: a kilobyte of stream for every mebibyte, written in no
// time whatever the count.
std::string DeflatedZeros(std::uint64_t count) {
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  const std::string block = FlushedZeros(kBlock);
  const std::string zeros(kBlock, '\0');
  const uLong blockAdler = adler32(1, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(kBlock));
  // The header of a stream deflated at level 9.
  std::string out = "\x78\xDA";
  uLong adler = 1;
  for (std::uint64_t left = count / kBlock; left > 0; --left) {
    out += block;
    adler = adler32_combine(adler, blockAdler, static_cast<z_off_t>(kBlock));
  }
  const std::size_t rest = static_cast<std::size_t>(count % kBlock);
  if (rest > 0) {
    out += FlushedZeros(rest);
    adler = adler32_combine(adler, adler32(1, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(rest)),
                            static_cast<z_off_t>(rest));
  }
  // An empty final block, then the checksum of all the zeros.
  out += std::string("\x03\x00", 2);
  Big32(out, static_cast<std::uint32_t>(adler));
  return out;
}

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

// An 8192 x 8192 16-bit RGBA image, every row zero.
bool LargeSixteenBitPng(const std::string& path) {
  const std::uint64_t rows = std::uint64_t{8192} * (1 + 8192 * 8);
  return WriteFile(path, PngHeader(8192, 8192, 16, 6) + PngChunk("IDAT", DeflatedZeros(rows)) + PngChunk("IEND", ""));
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

}  // namespace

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

std::string JfxxThumbnail(const std::string& jpeg) { return JpegSegment(0xE0, std::string("JFXX\0\x10", 6) + jpeg); }

const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = {
      {"ThumbnailWithCraftedExif", "thumbnail-exif.jpg", ThumbnailWithCraftedExif, "Success!"},
      {"ThumbnailOfHugeFrame", "thumbnail-huge.jpg", ThumbnailOfHugeFrame, "Success!"},
      {"TwoFrameHeaders", "two-frames.jpg", TwoFrameHeaders, ""},
      {"ThousandScansOfALargeFrame", "thousand-scans.jpg", ThousandScansOfALargeFrame, ""},
      {"PrivateChunkOf2GiB", "private-chunk.png", PrivateChunkOf2GiB, "Success!"},
      {"InflateBomb", "inflate-bomb.png", InflateBomb, ""},
      {"JpegBeforeSparseTail", "sparse-tail.jpg", JpegBeforeSparseTail, "Success!"},
      {"HugeScreenOfEmptyFrames", "empty-frames.png", HugeScreenOfEmptyFrames,
       "Failed: Not enough space, increase the size!"},
      {"LargeSixteenBitPng", "sixteen-bit.png", LargeSixteenBitPng, "Failed: Not enough space, increase the size!"},
  };
  return shapes;
}

}  // namespace ornivel::crafted
