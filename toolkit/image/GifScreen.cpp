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
  std::size_t Position() const { return position_; }
  // The byte n places on, not read; within the data (see Has).
  std::uint8_t Ahead(std::size_t n) const { return static_cast<std::uint8_t>(bytes_[position_ + n]); }

  std::uint8_t Byte() { return static_cast<std::uint8_t>(bytes_[position_++]); }
  std::uint32_t Short() {
    const auto value = static_cast<std::uint32_t>(platform::LoadLittleEndian(bytes_.data() + position_, 2));
    position_ += 2;
    return value;
  }
  void Skip(std::size_t n) { position_ = n > bytes_.size() - position_ ? bytes_.size() : position_ + n; }

  // The entries of the colour table that the flags announce (0 for none).
  static std::uint32_t TableEntries(std::uint8_t flags) {
    return flags & 0x80u ? std::uint32_t{2} << (flags & 7u) : 0;
  }
  void SkipColourTable(std::uint8_t flags) { Skip(std::size_t{3} * TableEntries(flags)); }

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

constexpr std::uint8_t kGraphicControlLabel = 0xF9;

}  // namespace

std::optional<GifStructure> WalkGif(std::string_view bytes) {
  constexpr std::size_t kHeaderBytes = 13;  // signature, version, screen descriptor
  if (bytes.size() < kHeaderBytes) return std::nullopt;
  const std::string_view signature = bytes.substr(0, 6);
  if (signature != "GIF87a" && signature != "GIF89a") return std::nullopt;
  GifStructure gif;
  GifWalk walk(bytes);
  walk.Skip(6);
  gif.screenWidth = walk.Short();
  gif.screenHeight = walk.Short();
  const std::uint8_t flags = walk.Byte();
  gif.backgroundIndex = walk.Byte();
  walk.Skip(1);
  gif.globalTableOffset = walk.Position();
  gif.globalTableEntries = GifWalk::TableEntries(flags);
  walk.SkipColourTable(flags);
  gif.headerEnd = walk.Position();

  // The graphic control for the next image: a later one before the same
  // image replaces an earlier one.
  GifFrameLayout next;
  while (!walk.AtEnd()) {
    const std::size_t blockBegin = walk.Position();
    const std::uint8_t block = walk.Byte();
    if (block == 0x21) {  // extension: a label, then sub-blocks
      if (walk.AtEnd()) break;
      const std::uint8_t label = walk.Byte();
      const bool control = label == kGraphicControlLabel && walk.Has(2);
      // Its packed byte follows the block size.
      if (control) next.control = walk.Ahead(1);
      walk.SkipSubBlocks();
      if (control) {
        next.controlBegin = blockBegin;
        next.controlEnd = walk.Position();
      }
    } else if (block == 0x2C) {  // image descriptor
      if (!walk.Has(9)) break;
      GifFrameLayout frame = next;
      next = GifFrameLayout();
      frame.imageBegin = blockBegin;
      frame.left = walk.Short();
      frame.top = walk.Short();
      frame.width = walk.Short();
      frame.height = walk.Short();
      walk.SkipColourTable(walk.Byte());
      walk.Skip(1);  // the LZW minimum code size
      walk.SkipSubBlocks();
      frame.imageEnd = walk.Position();
      gif.frames.push_back(frame);
    } else {  // the trailer, or a byte that starts no block
      break;
    }
  }
  return gif;
}

bool GifFramesInsideScreen(const GifStructure& gif) {
  for (const GifFrameLayout& frame : gif.frames) {
    if (frame.left + frame.width > gif.screenWidth || frame.top + frame.height > gif.screenHeight) {
      return false;
    }
  }
  return true;
}

bool GifFramesInsideScreen(std::string_view bytes) {
  const std::optional<GifStructure> gif = WalkGif(bytes);
  return gif && GifFramesInsideScreen(*gif);
}

}  // namespace ornivel
