#include "toolkit/imagegate/PngReader.h"

#include <zlib.h>

#include <algorithm>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/bytes/ByteOrder.h"

namespace ornivel {

namespace {

using platform::BigEndian32;

// The largest chunk length the format allows.
constexpr std::uint32_t kLargestChunk = 0x7FFFFFFF;
// Image data are read in pieces of at most this many bytes.
constexpr std::uint64_t kDataPiece = 65536;

std::uint8_t ByteAt(std::string_view bytes, std::size_t pos) {
  return static_cast<std::uint8_t>(bytes[pos]);
}

// An ancillary chunk's type starts with a lower-case letter.
bool IsAncillary(std::string_view type) { return (ByteAt(type, 0) & 0x20) != 0; }

// The longest data a kept chunk other than IDAT can have; none for a type
// that is not kept.
std::optional<std::uint32_t> LongestKept(std::string_view type) {
  if (type == "IHDR") return 13;
  if (type == "PLTE") return 3 * 256;
  if (type == "tRNS") return 256;
  if (type == "gAMA") return 4;
  if (type == "sRGB") return 1;
  if (type == "cHRM") return 32;
  if (type == "IEND") return 0;
  return std::nullopt;
}

// The depth FreeImage decodes a PNG to: palettes and grey of 2 bits become
// 8, and a tRNS chunk turns grey and RGB into RGBA (palettes into 8 bits).
int DecodedBitsPerPixel(int depth, int colourType, bool transparency) {
  switch (colourType) {
    case 0:
      if (transparency) return depth == 16 ? 64 : 8;
      return depth == 2 ? 8 : depth;
    case 2:
      if (depth == 16) return transparency ? 64 : 48;
      return transparency ? 32 : 24;
    case 3:
      if (transparency) return 8;
      return depth == 2 ? 8 : depth;
    case 4:
    case 6:
      return depth == 16 ? 64 : 32;
    default:
      return 0;
  }
}

// The header's fields, and what they promise.
struct PngHeader {
  ImageExtent extent;
  int depth = 0;
  int colourType = 0;
  bool interlaced = false;
  std::uint64_t promised = 0;
  // The filtered rows, over every pass.
  std::uint64_t rows = 0;
};

std::optional<PngHeader> ReadHeader(std::string_view data) {
  PngHeader header;
  header.extent = ImageExtent{BigEndian32(data, 0), BigEndian32(data, 4)};
  header.depth = ByteAt(data, 8);
  header.colourType = ByteAt(data, 9);
  const int bitsPerPixel = PngBitsPerPixel(header.depth, header.colourType);
  if (!IsDecodableSize(header.extent.width, header.extent.height) || bitsPerPixel == 0 ||
      ByteAt(data, 10) != 0 || ByteAt(data, 11) != 0 || ByteAt(data, 12) > 1) {
    return std::nullopt;
  }
  header.interlaced = ByteAt(data, 12) == 1;
  const PngPasses passes = PngPassSizes(static_cast<std::uint64_t>(header.extent.width),
                                       static_cast<std::uint64_t>(header.extent.height), bitsPerPixel,
                                       header.interlaced);
  header.promised = passes.bytes;
  header.rows = passes.rows;
  return header;
}

// The most compressed image data any encoder makes of a header's rows:
// zlib's stored blocks add 5 bytes to every 65,535, and the stream a few
// more; an encoder that flushes the stream after every row (libpng's
// png_set_flush) ends each row's block there and adds an empty stored
// block of 5 bytes, up to 12 bytes a row at level 0.
std::uint64_t LongestImageData(const PngHeader& header) {
  return header.promised + header.promised / 8192 + 16 * header.rows + 65536;
}

// Whether libpng takes a tRNS chunk of length bytes: the first one, before
// the image data, of the length its colour type has (a palette image's
// after its palette, no longer than the palette nor empty), and none in an
// image with an alpha channel. Any other it drops, and the pixels are as
// without it.
bool TakesTransparency(const PngHeader& header, std::uint32_t length, bool afterImageData, bool seenBefore,
                       std::uint32_t paletteEntries) {
  if (afterImageData || seenBefore) return false;
  switch (header.colourType) {
    case 0:
      return length == 2;
    case 2:
      return length == 6;
    case 3:
      return length >= 1 && length <= paletteEntries;
    default:
      return false;
  }
}

// The standard CRC-32 of a chunk's type and data, running on from crc (0 to
// start): zlib's, called directly as the toolkit's CRC-32 (Crc32.h) sits
// above this module.
std::uint32_t ChunkCrc(std::uint32_t crc, std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// The CRC of bytes whose first part has CRC first and whose last length
// bytes have CRC second.
std::uint32_t CombinedCrc(std::uint32_t first, std::uint32_t second, std::uint64_t length) {
  return static_cast<std::uint32_t>(crc32_combine64(first, second, static_cast<z_off64_t>(length)));
}

// Reads the chunk's data and CRC after its head, appends all three to copy
// and tests the CRC; false when the file cannot hold them or it fails.
bool TakeChunk(ImageInput& input, std::string_view head, std::uint32_t length, std::string& copy) {
  std::string chunk(head);
  if (!input.Take(std::uint64_t{length} + 4, chunk)) return false;
  const std::string_view typeAndData = std::string_view(chunk).substr(4, 4 + std::size_t{length});
  if (ChunkCrc(0, typeAndData) != BigEndian32(chunk, 8 + length)) {
    return false;
  }
  copy += chunk;
  return true;
}

// The copy's chunk of image data that the next IDAT chunk of the file
// continues: the copy holds consecutive IDAT chunks as one, so that a
// decode reads any byte after the end of their stream as such.
struct ImageDataChunk {
  static constexpr std::size_t kNone = std::string::npos;
  // Where its length stands in the copy; kNone once another chunk follows.
  std::size_t lengthAt = kNone;
  std::uint64_t length = 0;
  std::uint32_t crc = 0;
};

// Reads an IDAT chunk's data piece by piece into the copy's chunk of image
// data, then its CRC; false when the file cannot hold it or the CRC does not
// match.
bool TakeImageData(ImageInput& input, std::uint32_t length, std::string& copy, ImageDataChunk& chunk) {
  if (std::uint64_t{length} + 4 > input.Left()) return false;
  const std::uint32_t typeCrc = ChunkCrc(0, "IDAT");
  if (chunk.lengthAt == ImageDataChunk::kNone) {
    chunk = ImageDataChunk{copy.size(), 0, typeCrc};
    copy += std::string_view("\0\0\0\0IDAT", 8);
  } else {
    // Its CRC goes after the new data.
    copy.resize(copy.size() - 4);
  }
  std::uint32_t dataCrc = 0;
  for (std::uint64_t left = length; left > 0;) {
    const std::size_t start = copy.size();
    const std::uint64_t piece = std::min(left, kDataPiece);
    if (!input.Take(piece, copy)) return false;
    const std::string_view data = std::string_view(copy).substr(start);
    dataCrc = ChunkCrc(dataCrc, data);
    left -= piece;
  }
  std::string crc;
  if (!input.Take(4, crc) || CombinedCrc(typeCrc, dataCrc, length) != BigEndian32(crc, 0)) return false;
  chunk.length += length;
  chunk.crc = CombinedCrc(chunk.crc, dataCrc, length);
  for (int i = 0; i < 4; ++i) copy[chunk.lengthAt + i] = static_cast<char>(chunk.length >> (24 - 8 * i));
  platform::AppendBigEndian(copy, chunk.crc, 4);
  return true;
}

}  // namespace

int PngBitsPerPixel(int depth, int colourType) {
  auto depthIn = [depth](std::initializer_list<int> allowed) {
    for (const int d : allowed) {
      if (d == depth) return true;
    }
    return false;
  };
  switch (colourType) {
    case 0: return depthIn({1, 2, 4, 8, 16}) ? depth : 0;
    case 2: return depthIn({8, 16}) ? 3 * depth : 0;
    case 3: return depthIn({1, 2, 4, 8}) ? depth : 0;
    case 4: return depthIn({8, 16}) ? 2 * depth : 0;
    case 6: return depthIn({8, 16}) ? 4 * depth : 0;
    default: return 0;
  }
}

std::uint64_t PngInflatedSize(std::uint64_t width, std::uint64_t height, int bitsPerPixel,
                              bool interlaced) {
  return PngPassSizes(width, height, bitsPerPixel, interlaced).bytes;
}

PngPasses PngPassSizes(std::uint64_t width, std::uint64_t height, int bitsPerPixel, bool interlaced) {
  struct Pass {
    std::uint64_t x0, y0, dx, dy;
  };
  static constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  static constexpr Pass kWhole[] = {{0, 0, 1, 1}};
  PngPasses total;
  for (const Pass& pass : interlaced ? std::span<const Pass>(kAdam7) : std::span<const Pass>(kWhole)) {
    if (width <= pass.x0 || height <= pass.y0) continue;
    const std::uint64_t passWidth = (width - pass.x0 + pass.dx - 1) / pass.dx;
    const std::uint64_t passHeight = (height - pass.y0 + pass.dy - 1) / pass.dy;
    total.bytes += passHeight * (1 + (passWidth * bitsPerPixel + 7) / 8);
    total.rows += passHeight;
  }
  return total;
}

std::optional<CheckedImage> CheckPng(ImageInput& input) {
  CheckedImage image;
  image.format = DecodableFormat::Png;
  std::string& copy = image.bytes;
  if (!input.Take(kPngSignature.size(), copy) || copy != kPngSignature) return std::nullopt;

  std::optional<PngHeader> header;
  bool palette = false;
  // The entries of the palette that libpng keeps (no more than the bit
  // depth can index).
  std::uint32_t paletteEntries = 0;
  bool transparency = false;
  bool imageDataSeen = false;
  std::uint64_t imageData = 0;
  ImageDataChunk imageDataChunk;
  for (;;) {
    std::string head;
    if (!input.Take(8, head)) return std::nullopt;
    const std::uint32_t length = BigEndian32(head, 0);
    const std::string_view type = std::string_view(head).substr(4);
    if (length > kLargestChunk) return std::nullopt;
    if (!header && type != "IHDR") return std::nullopt;
    if (type == "IDAT") {
      if (!header || (header->colourType == 3 && !palette)) return std::nullopt;
      imageDataSeen = true;
      imageData += length;
      if (imageData > LongestImageData(*header)) return std::nullopt;
      if (!TakeImageData(input, length, copy, imageDataChunk)) return std::nullopt;
      continue;
    }
    const bool dropped =
        (type == "tRNS" && !TakesTransparency(*header, length, imageDataSeen, transparency, paletteEntries)) ||
        (type == "cHRM" && length != 32);
    const std::optional<std::uint32_t> longest = LongestKept(type);
    if (!longest || dropped) {
      // Chunks that do not change the pixels, and those libpng drops, are
      // never read.
      if (!IsAncillary(type) || !input.Pass(std::uint64_t{length} + 4)) return std::nullopt;
      continue;
    }
    if (length > *longest || (type == "IHDR" && (header || length != 13))) return std::nullopt;
    // libpng takes one palette, and a palette image's must hold whole
    // entries.
    if (type == "PLTE" && (palette || (header->colourType == 3 && (length == 0 || length % 3 != 0)))) {
      return std::nullopt;
    }
    const std::size_t dataAt = copy.size() + 8;
    if (!TakeChunk(input, head, length, copy)) return std::nullopt;
    imageDataChunk = ImageDataChunk();
    const std::string_view data = std::string_view(copy).substr(dataAt, length);
    if (type == "IHDR") {
      header = ReadHeader(data);
      if (!header) return std::nullopt;
    } else if (type == "PLTE") {
      palette = true;
      paletteEntries = length / 3;
      if (header->colourType == 3) paletteEntries = std::min(paletteEntries, std::uint32_t{1} << header->depth);
    } else if (type == "tRNS") {
      transparency = true;
    } else if (type == "IEND") {
      break;
    }
  }
  if (!imageDataSeen) return std::nullopt;
  image.extent = header->extent;
  image.interlaced = header->interlaced;
  image.bitsPerPixel = DecodedBitsPerPixel(header->depth, header->colourType, transparency);
  image.storedBitsPerPixel = PngBitsPerPixel(header->depth, header->colourType);
  image.mayBeTransparent = transparency || header->colourType == 4 || header->colourType == 6;
  return image;
}

}  // namespace ornivel
