/*
 * Runs a zlib inflate whose output goes into one reused 16 KiB buffer and is only counted. The
 * Stream sits behind a pointer, which keeps zlib types out of the header. If inflateInit fails,
 * started stays false and every Feed fails. Once the end is reached, every later non-empty piece
 * fails.
 */
#include "toolkit/png/InflateCount.h"

#include <zlib.h>

#include <array>

namespace ornivel {

struct InflateCount::Stream {
  z_stream zlib{};
  std::array<Bytef, 16384> buffer{};
  std::uint64_t count = 0;
  bool started = false;
  bool ended = false;
};

InflateCount::InflateCount() : stream_(std::make_unique<Stream>()) {
  stream_->started = inflateInit(&stream_->zlib) == Z_OK;
}

InflateCount::~InflateCount() {
  if (stream_->started) inflateEnd(&stream_->zlib);
}

bool InflateCount::Feed(std::string_view piece, std::uint64_t limit) {
  Stream& s = *stream_;
  if (!s.started) return false;
  if (piece.empty()) return true;
  if (s.ended) return false;
  s.zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
  s.zlib.avail_in = static_cast<uInt>(piece.size());
  for (;;) {
    s.zlib.next_out = s.buffer.data();
    s.zlib.avail_out = static_cast<uInt>(s.buffer.size());
    const int result = inflate(&s.zlib, Z_NO_FLUSH);
    s.count += s.buffer.size() - s.zlib.avail_out;
    if (s.count > limit) return false;
    if (result == Z_STREAM_END) {
      s.ended = true;
      // Input left over after Z_STREAM_END is data past the stream's end, so this piece fails even
      // though ended is now set.
      return s.zlib.avail_in == 0;
    }
    if (result != Z_OK && result != Z_BUF_ERROR) return false;
    if (s.zlib.avail_in == 0 && s.zlib.avail_out > 0) return true;
    // No progress with input left: the stream is stuck.
    if (result == Z_BUF_ERROR) return false;
  }
}

std::uint64_t InflateCount::count() const { return stream_->count; }

bool InflateCount::ended() const { return stream_->ended; }

}  // namespace ornivel
