#include "toolkit/image/Crc32.h"

#include <array>
#include <vector>

#include "platform/bytes/ByteOrder.h"
#include "platform/http/PathStream.h"

namespace ornivel {

namespace {

// Eight tables for slicing-by-8: table[0] is the classic byte table; table[k]
// advances a byte that is followed by k more bytes, so eight bytes are folded
// in per step. The PNG checks of every load hash whole files with it.
using Crc32Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Crc32Tables MakeTables() {
  Crc32Tables tables{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit) {
      value = (value & 1u) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
    }
    tables[0][i] = value;
  }
  for (std::uint32_t i = 0; i < 256; ++i) {
    for (std::size_t k = 1; k < 8; ++k) {
      const std::uint32_t previous = tables[k - 1][i];
      tables[k][i] = (previous >> 8) ^ tables[0][previous & 0xFFu];
    }
  }
  return tables;
}

constexpr Crc32Tables kTables = MakeTables();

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

std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size >= 8) {
    const std::uint32_t low = crc ^ static_cast<std::uint32_t>(platform::LoadLittleEndian(bytes, 4));
    crc = kTables[7][low & 0xFFu] ^ kTables[6][(low >> 8) & 0xFFu] ^
          kTables[5][(low >> 16) & 0xFFu] ^ kTables[4][low >> 24] ^ kTables[3][bytes[4]] ^
          kTables[2][bytes[5]] ^ kTables[1][bytes[6]] ^ kTables[0][bytes[7]];
    bytes += 8;
    size -= 8;
  }
  while (size-- > 0) {
    crc = (crc >> 8) ^ kTables[0][(crc ^ *bytes++) & 0xFFu];
  }
  return crc;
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
    if (got == 0 || stream.Eof()) break;
  }
  return crc;
}

std::uint32_t Crc32File(const std::string& path) {
  std::unique_ptr<platform::Stream> stream = platform::ReadStream(path);
  if (!stream) return kCrc32Start;
  const std::uint32_t crc = Crc32Stream(*stream, kCrc32DefaultBufferSize);
  stream->Close();
  return crc;
}

std::uint32_t Crc32Pixmap(const platform::Pixmap& pixmap) {
  const std::size_t rowBytes =
      static_cast<std::size_t>(pixmap.width()) * static_cast<std::size_t>(PixmapFormatBytes(pixmap.format()));
  std::uint32_t crc = kCrc32Start;
  if (rowBytes == 0) return crc;
  for (int y = 0; y < pixmap.height(); ++y) {
    crc = Crc32Update(crc, pixmap.PixelPtr(0, y), rowBytes);
  }
  return crc;
}

}  // namespace ornivel
