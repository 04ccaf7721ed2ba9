// PNG row filtering of 32-bit pixels written as 8-bit RGBA: each row gets the
// filter that libpng's default adaptive filtering gives it, the one of the
// five (none, sub, up, average, Paeth) whose filtered bytes, read as signed
// bytes, have the smallest sum of absolute values, a tie going to the
// earlier filter; an image of one row tries none and sub only, one of one
// column none and up only. Compressing the filtered rows is PngEncoder.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ornivel {

// A read-only view of width x height pixels of 4 bytes each, in the order
// blue, green, red, alpha. Row y starts at topRow + y * rowStride; the
// stride is negative for images kept bottom row first.
struct BgraPixels {
  const std::uint8_t* topRow = nullptr;
  std::ptrdiff_t rowStride = 0;
  int width = 0;
  int height = 0;
};

// Bytes of one filtered line: the filter type byte and 4 bytes per pixel.
std::size_t PngFilteredLineBytes(int width);

// Writes the filtered lines of rows firstRow to endRow - 1 one after another
// into out, which holds (endRow - firstRow) * PngFilteredLineBytes(width)
// bytes. Each line is filtered against the row above it (zeros above the top
// row), so any range of rows gives the same lines as the whole image does.
// Needs 0 <= firstRow <= endRow <= height.
void FilterPngRows(const BgraPixels& pixels, int firstRow, int endRow, std::uint8_t* out);

}  // namespace ornivel
