// What a trim finds of an image: the empty columns and rows at each of its
// edges, and the content rectangle they leave. Measured on a held bitmap
// in ImageToolKit.h, and on rows as a decode gives them in ImageDecode.h;
// it sits with the decode, below the image toolkit.
#pragma once

#include <array>
#include <cstdint>

namespace ornivel {

// The result of GetTrimProps: [0] hasContent, [1] left, [2] right, [3] top,
// [4] bottom (empty columns and rows at each edge of the region).
using TrimProps = std::array<std::int32_t, 5>;
enum TrimIndex { kTrimHasContent = 0, kTrimLeft = 1, kTrimRight = 2, kTrimTop = 3, kTrimBottom = 4 };

// The content that trim leaves of an image of width x height; all 0 when
// the trim found no content.
struct ContentRect {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
};

}  // namespace ornivel
