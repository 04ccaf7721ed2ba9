/*
 * Serves bytes from a memory view or from a file read in blocks of up to 64 KiB; position_ indexes
 * whichever of the two view() returns. Refill reads only once the buffer is used up, so Take
 * copies in pieces across blocks. Pass moves past the bytes already buffered and has the reader
 * skip the rest unread.
 */
#include "toolkit/imagegate/ImageInput.h"

#include <algorithm>

namespace ornivel {
namespace {

// How much of a file is read at once: walks of many small fields and of
// long entropy-coded runs then cost few reads.
constexpr std::uint64_t kBlock = 65536;

}  // namespace

bool ImageInput::Open(const std::string& path) {
  // Clearing the memory view and the buffer stops a reused input from serving earlier bytes.
  memory_ = {};
  buffer_.clear();
  position_ = 0;
  file_ = reader_.Open(path);
  return file_;
}

bool ImageInput::Refill() {
  // In memory mode, or while bytes remain buffered, nothing is read and the result only tells
  // whether bytes remain.
  if (!file_ || buffered() > 0) return buffered() > 0;
  buffer_.clear();
  position_ = 0;
  std::uint64_t appended = 0;
  return reader_.Append(buffer_, std::min(kBlock, reader_.Left()), appended) && appended > 0;
}

bool ImageInput::Take(std::uint64_t count, std::string& out) {
  // Checking Left first means a count beyond the input appends nothing; only a failed read can
  // leave part of it appended.
  if (count > Left()) return false;
  while (count > 0) {
    if (!Refill()) return false;
    const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, buffered()));
    out.append(view().substr(position_, piece));
    position_ += piece;
    count -= piece;
  }
  return true;
}

bool ImageInput::Byte(std::uint8_t& byte) {
  if (!Refill()) return false;
  byte = static_cast<std::uint8_t>(view()[position_++]);
  return true;
}

bool ImageInput::Pass(std::uint64_t count) {
  if (count > Left()) return false;
  const std::uint64_t inBuffer = std::min<std::uint64_t>(count, buffered());
  position_ += static_cast<std::size_t>(inBuffer);
  count -= inBuffer;
  return count == 0 || reader_.Skip(count);
}

std::string_view ImageInput::Ahead() {
  if (!Refill()) return {};
  return view().substr(position_);
}

}  // namespace ornivel
