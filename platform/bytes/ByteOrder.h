// Unsigned numbers packed into bytes in a fixed byte order and read back:
// the one home of the byte packing that the file formats (PNG and JPEG are
// big-endian, GIF little-endian), the checksums, the settings store and the
// streams use. Header only. Reading numbers from a stream is Stream.h's
// EndianReader, which reads its bytes and unpacks them here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ornivel::platform {

// The number held in count bytes (at most 8) at bytes, the first byte the
// most significant. Each byte counts as unsigned, whatever the type of the
// buffer.
inline std::uint64_t LoadBigEndian(const void* bytes, std::size_t count) {
  const auto* byte = static_cast<const unsigned char*>(bytes);
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) value = value << 8 | byte[i];
  return value;
}

// The number held in count bytes (at most 8) at bytes, the first byte the
// least significant.
inline std::uint64_t LoadLittleEndian(const void* bytes, std::size_t count) {
  const auto* byte = static_cast<const unsigned char*>(bytes);
  std::uint64_t value = 0;
  for (std::size_t i = count; i > 0; --i) value = value << 8 | byte[i - 1];
  return value;
}

// The 16-bit and 32-bit big-endian numbers at pos of bytes; the caller makes
// sure that the 2 or 4 bytes are there.
inline std::uint32_t BigEndian16(std::string_view bytes, std::size_t pos) {
  return static_cast<std::uint32_t>(LoadBigEndian(bytes.data() + pos, 2));
}
inline std::uint32_t BigEndian32(std::string_view bytes, std::size_t pos) {
  return static_cast<std::uint32_t>(LoadBigEndian(bytes.data() + pos, 4));
}

// Writes the low count bytes (at most 8) of value to bytes, the least
// significant first.
inline void StoreLittleEndian(std::uint64_t value, void* bytes, std::size_t count) {
  auto* byte = static_cast<unsigned char*>(bytes);
  for (std::size_t i = 0; i < count; ++i) byte[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Appends the low count bytes (at most 8) of value to out, the most
// significant first (big-endian) or the least significant first
// (little-endian).
inline void AppendBigEndian(std::string& out, std::uint64_t value, std::size_t count) {
  for (std::size_t i = count; i > 0; --i) out += static_cast<char>(value >> (8 * (i - 1)) & 0xFF);
}
inline void AppendLittleEndian(std::string& out, std::uint64_t value, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

}  // namespace ornivel::platform
