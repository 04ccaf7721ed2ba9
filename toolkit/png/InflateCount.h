// Counting what a zlib stream inflates to, fed piece by piece, keeping none
// of it: how a PNG decode tells image data that end whole from data that
// end short or go on past their promise, without a second decode. zlib
// stays inside; inflating for pixels is libpng's (toolkit/imagedecode).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace ornivel {

class InflateCount {
 public:
  InflateCount();
  ~InflateCount();
  InflateCount(const InflateCount&) = delete;
  InflateCount& operator=(const InflateCount&) = delete;

  // Inflates one more piece of the stream. False once the stream proves
  // bad, goes on after its end, or inflates past limit bytes in all:
  // inflating stops there.
  bool Feed(std::string_view piece, std::uint64_t limit);
  // The bytes the pieces fed so far inflated to.
  std::uint64_t count() const;
  // True once the stream came to its end, its Adler-32 checked.
  bool ended() const;

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
};

}  // namespace ornivel
