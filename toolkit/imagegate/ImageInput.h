// The bytes of one image file as its format's reader walks them: taken in
// order, or passed over unread, from a regular file (never past the size it
// had when opened) or from bytes in memory. What the reader keeps of them is
// the reader's; the walks themselves are PngReader.h, JpegReader.h and
// GifReader.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/filesystem/FileReader.h"

namespace ornivel {

class ImageInput {
 public:
  // The bytes in memory, which must outlive the input.
  explicit ImageInput(std::string_view bytes) : memory_(bytes) {}
  // Nothing until Open.
  ImageInput() = default;
  ImageInput(const ImageInput&) = delete;
  ImageInput& operator=(const ImageInput&) = delete;

  // Opens the regular file at path (see FileReader::Open); false when it
  // cannot be opened or is no regular file.
  bool Open(const std::string& path);

  // The bytes not yet taken or passed.
  std::uint64_t Left() const { return buffered() + (file_ ? reader_.Left() : 0); }

  // Appends exactly count next bytes to out; false when fewer are Left or
  // a read fails (out may then hold part of them).
  bool Take(std::uint64_t count, std::string& out);
  // The next byte; false when none is left or a read fails.
  bool Byte(std::uint8_t& byte);
  // Moves past count bytes without reading those that are not read yet;
  // false when fewer are Left or the move fails.
  bool Pass(std::uint64_t count);
  // The next bytes read so far and not taken, at least one unless the input
  // is used up or a read fails (then empty); Consume takes count of them
  // (at most their number). For walks that look for a marker.
  std::string_view Ahead();
  void Consume(std::size_t count) { position_ += count; }

 private:
  std::size_t buffered() const { return (file_ ? buffer_.size() : memory_.size()) - position_; }
  std::string_view view() const { return file_ ? std::string_view(buffer_) : memory_; }
  // Reads the next block of the file into the buffer when every buffered
  // byte was taken; false when nothing more can be read.
  bool Refill();

  std::string_view memory_;
  bool file_ = false;
  platform::FileReader reader_;
  std::string buffer_;
  std::size_t position_ = 0;
};

}  // namespace ornivel
