#include "toolkit/image/ImageFileBytes.h"

#include <algorithm>
#include <cstdint>

#include "platform/bytes/ByteOrder.h"
#include "platform/filesystem/FileReader.h"

namespace ornivel {
namespace {

// A chunk's length and type before its data; its checksum after them.
constexpr std::uint64_t kChunkHead = 8;
constexpr std::uint64_t kChunkCrc = 4;
// The largest chunk length the format allows.
constexpr std::uint64_t kLargestChunk = 0x7FFFFFFF;

// Appends exactly count bytes; false when the file gives fewer or fails.
bool AppendExactly(platform::FileReader& reader, std::string& bytes, std::uint64_t count,
                   bool& failed) {
  std::uint64_t appended = 0;
  if (!reader.Append(bytes, count, appended)) {
    failed = true;
    return false;
  }
  return appended == count;
}

// Reads the chunks after the signature up to the end of the IEND chunk, or
// up to where the file can no longer hold the chunk that its walk reached.
// false when a read fails.
bool ReadPngChunks(platform::FileReader& reader, std::string& bytes) {
  bool failed = false;
  if (!AppendExactly(reader, bytes, kChunkHead, failed)) return !failed;
  for (;;) {
    const std::size_t head = bytes.size() - kChunkHead;
    const std::uint64_t length = platform::BigEndian32(bytes, head);
    // A chunk the file cannot hold (or the format does not allow) ends the
    // walk: what was read is no whole PNG whatever follows.
    if (length > kLargestChunk || length + kChunkCrc > reader.Left()) return true;
    const bool end = std::string_view(bytes).substr(head + 4, 4) == "IEND";
    // The chunk's data and checksum, and with them the next chunk's head.
    const std::uint64_t next = end ? 0 : std::min(kChunkHead, reader.Left() - length - kChunkCrc);
    if (!AppendExactly(reader, bytes, length + kChunkCrc + next, failed)) return !failed;
    if (end || next < kChunkHead) return true;
  }
}

}  // namespace

std::optional<std::string> ReadImageFileBytes(const std::string& path) {
  platform::FileReader reader;
  if (!reader.Open(path)) return std::nullopt;
  std::string bytes;
  std::uint64_t appended = 0;
  if (!reader.Append(bytes, kPngSignature.size(), appended)) return std::nullopt;
  const bool png = bytes == kPngSignature;
  if (png ? !ReadPngChunks(reader, bytes) : !reader.Append(bytes, reader.Left(), appended)) {
    return std::nullopt;
  }
  return bytes;
}

std::optional<ImageExtent> StatedImageExtent(std::string_view bytes) {
  switch (DecodableFormatOf(bytes)) {
    case DecodableFormat::Png:
      // The signature, then IHDR's length and type, then width and height.
      if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") return std::nullopt;
      return ImageExtent{platform::BigEndian32(bytes, 16), platform::BigEndian32(bytes, 20)};
    case DecodableFormat::Jpeg: {
      const std::optional<JpegStructure> structure = CompleteJpeg(bytes);
      if (!structure) return std::nullopt;
      return structure->extent;
    }
    case DecodableFormat::Gif:
      // The signature, then the logical screen's width and height.
      if (bytes.size() < 10) return std::nullopt;
      return ImageExtent{static_cast<std::int64_t>(platform::LoadLittleEndian(bytes.data() + 6, 2)),
                         static_cast<std::int64_t>(platform::LoadLittleEndian(bytes.data() + 8, 2))};
    case DecodableFormat::None:
      break;
  }
  return std::nullopt;
}

}  // namespace ornivel
