/*
 * Computes CRC-32 registers through zlib for texts, streams, local files and pixmap rows. Every
 * entry starts at kCrc32Start and feeds Crc32Update, which converts between this register and
 * zlib's own running value. Crc32File opens a local stream and runs Crc32Stream over it.
 */
#include "toolkit/image/Crc32.h"

#include <zlib.h>

#include <vector>

namespace ornivel {

namespace {

// Pixmap format codes mapped to bytes per pixel; any other code counts 1.
int PixmapFormatBytes(int format) {
  switch (format) {
    case 3:
    case 4:
      return 3;
    case 5:
    case 6:
      return 4;
    default:
      return 1;
  }
}

}  // namespace

// zlib's CRC-32 keeps the standard value: the register here is its bitwise
// NOT, before and after.
std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t size) {
  // Start register 0xFFFFFFFF becomes zlib's start 0; empty input returns 0 from zlib, inverted
  // back to 0xFFFFFFFF.
  return ~static_cast<std::uint32_t>(crc32_z(~crc & 0xFFFFFFFFu, static_cast<const Bytef*>(data), size));
}

std::uint32_t Crc32String(std::string_view text) {
  return Crc32Update(kCrc32Start, text.data(), text.size());
}

std::uint32_t Crc32Stream(platform::Stream& stream, std::int64_t bufferSize) {
  if (bufferSize < 1) bufferSize = kCrc32DefaultBufferSize;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(bufferSize));
  std::uint32_t crc = kCrc32Start;
  for (;;) {
    const std::size_t got = stream.Read(buffer.data(), buffer.size());
    crc = Crc32Update(crc, buffer.data(), got);
    // The last block is hashed before stopping; a read of 0 bytes adds nothing.
    if (got == 0 || stream.Eof()) break;
  }
  return crc;
}

std::uint32_t Crc32File(const std::string& path) {
  std::unique_ptr<platform::Stream> stream = platform::ReadLocalStream(path);
  // A file that cannot be opened gives the same value as an empty one.
  if (!stream) return kCrc32Start;
  const std::uint32_t crc = Crc32Stream(*stream, kCrc32DefaultBufferSize);
  stream->Close();
  return crc;
}

std::uint32_t Crc32Pixmap(const platform::Pixmap& pixmap) {
  const std::size_t rowBytes =
      static_cast<std::size_t>(pixmap.width()) * static_cast<std::size_t>(PixmapFormatBytes(pixmap.format()));
  std::uint32_t crc = kCrc32Start;
  // A zero-width pixmap reads no rows and gives the start value.
  if (rowBytes == 0) return crc;
  for (int y = 0; y < pixmap.height(); ++y) {
    crc = Crc32Update(crc, pixmap.PixelPtr(0, y), rowBytes);
  }
  return crc;
}

}  // namespace ornivel
