#include "toolkit/image/GifScreen.h"

#include <cstddef>
#include <cstdint>

#include "platform/bytes/ByteOrder.h"

namespace ornivel {

namespace {

// Reads the GIF's little-endian fields and blocks; every read past the end
// leaves the walk at its end.
class GifWalk {
 public:
  explicit GifWalk(std::string_view bytes) : bytes_(bytes) {}

  bool AtEnd() const { return position_ >= bytes_.size(); }
  bool Has(std::size_t n) const { return bytes_.size() - position_ >= n && !AtEnd(); }

  std::uint8_t Byte() { return static_cast<std::uint8_t>(bytes_[position_++]); }
  std::uint32_t Short() {
    const auto value = static_cast<std::uint32_t>(platform::LoadLittleEndian(bytes_.data() + position_, 2));
    position_ += 2;
    return value;
  }
  void Skip(std::size_t n) { position_ = n > bytes_.size() - position_ ? bytes_.size() : position_ + n; }

  // A colour table of 3 * 2^(size + 1) bytes when the flags say there is one.
  void SkipColourTable(std::uint8_t flags) {
    if (flags & 0x80u) Skip(std::size_t{3} << ((flags & 7u) + 1));
  }

  // Data sub-blocks up to the empty block that ends them.
  void SkipSubBlocks() {
    while (!AtEnd()) {
      const std::uint8_t length = Byte();
      if (length == 0) return;
      Skip(length);
    }
  }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

}  // namespace

bool GifFramesInsideScreen(std::string_view bytes) {
  constexpr std::size_t kHeaderBytes = 13;  // signature, version, screen descriptor
  if (bytes.size() < kHeaderBytes) return false;
  const std::string_view signature = bytes.substr(0, 6);
  if (signature != "GIF87a" && signature != "GIF89a") return false;
  GifWalk walk(bytes);
  walk.Skip(6);
  const std::uint32_t screenWidth = walk.Short();
  const std::uint32_t screenHeight = walk.Short();
  const std::uint8_t flags = walk.Byte();
  walk.Skip(2);
  walk.SkipColourTable(flags);

  while (!walk.AtEnd()) {
    const std::uint8_t block = walk.Byte();
    if (block == 0x21) {  // extension: a label, then sub-blocks
      if (walk.AtEnd()) break;
      walk.Byte();
      walk.SkipSubBlocks();
    } else if (block == 0x2C) {  // image descriptor
      if (!walk.Has(9)) break;
      const std::uint32_t left = walk.Short();
      const std::uint32_t top = walk.Short();
      const std::uint32_t width = walk.Short();
      const std::uint32_t height = walk.Short();
      if (left + width > screenWidth || top + height > screenHeight) return false;
      walk.SkipColourTable(walk.Byte());
      walk.Skip(1);  // the LZW minimum code size
      walk.SkipSubBlocks();
    } else {  // the trailer, or a byte that starts no block
      break;
    }
  }
  return true;
}

}  // namespace ornivel
