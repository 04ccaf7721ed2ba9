// CRC-32 over texts, streams, files and pixmaps: the reflected polynomial
// 0xEDB88320 of the common CRC-32 (zlib, PNG), started from 0xFFFFFFFF and
// returned WITHOUT the final inversion, so every value is the bitwise NOT of
// the standard CRC-32 of the same bytes. The empty input gives 0xFFFFFFFF.
// The arithmetic is zlib's, the one CRC-32 of the program (the PNG encoder
// and the PNG reader of the image gate call zlib directly, as they sit below
// this module). Files are read from this machine: web addresses are not
// opened here, so the image toolkit links no HTTP library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pixmap/Pixmap.h"
#include "platform/stream/Stream.h"

namespace ornivel {

inline constexpr std::uint32_t kCrc32Start = 0xFFFFFFFFu;

// The block size of Crc32File, and of Crc32Stream when given none.
inline constexpr std::int64_t kCrc32DefaultBufferSize = 4194304;

// Feeds bytes into a running register (start it at kCrc32Start).
std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t size);

// The value over the text's bytes (UTF-8).
std::uint32_t Crc32String(std::string_view text);

// The value over every byte read from the stream's position until its end
// (or a read that gets nothing), in blocks of bufferSize bytes (below 1:
// kCrc32DefaultBufferSize). The stream stays open.
std::uint32_t Crc32Stream(platform::Stream& stream, std::int64_t bufferSize);

// The value over the file's bytes; 0xFFFFFFFF (the empty input) when the
// file cannot be opened.
std::uint32_t Crc32File(const std::string& path);

// The value over the pixel bytes of the pixmap, row by row from the top:
// width x bytes per pixel of each row (3 for formats 3 and 4, 4 for 5 and
// 6, else 1), never the padding between rows.
std::uint32_t Crc32Pixmap(const platform::Pixmap& pixmap);

}  // namespace ornivel
