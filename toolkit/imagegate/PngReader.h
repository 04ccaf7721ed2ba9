// The one reader of PNG files: walks the chunks once, from the signature to
// the end chunk and no further, and builds the copy the image library
// decodes. Kept are the chunks that make the pixels: IHDR, PLTE, IDAT and
// IEND, and tRNS, gAMA, sRGB and cHRM, which change them (the decode applies
// the gamma, an sRGB chunk overrides it, and an invalid cHRM makes libpng
// drop both); each checked whole with its CRC. A tRNS chunk that libpng
// drops (after the image data, a second one, of the wrong length, before a
// palette or longer than it) and a cHRM of the wrong length are left out.
// Every other ancillary chunk (text, colour profiles, Exif, time, ...) is
// passed over unread; any other critical chunk makes the file no image.
// IDAT chunks that follow one another in the copy become one. The image
// data are read, their CRCs checked and their length bounded, but never
// inflated: what they inflate to is the decode's verdict (PngDecode.h).
// The gate over all formats is CheckedImage.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "toolkit/imagegate/CheckedImage.h"
#include "toolkit/imagegate/ImageInput.h"

namespace ornivel {

// Bits per pixel of a PNG bit depth and colour type; 0 for a combination
// the format does not allow.
int PngBitsPerPixel(int depth, int colourType);

// The filtered rows of a PNG's image data and the bytes they hold, over the
// seven passes of Adam7 interlacing or one pass.
struct PngPasses {
  std::uint64_t bytes = 0;
  std::uint64_t rows = 0;
};
PngPasses PngPassSizes(std::uint64_t width, std::uint64_t height, int bitsPerPixel, bool interlaced);

// The bytes a PNG's inflated image data hold: per row a filter byte and the
// row's pixels, over the seven passes of Adam7 interlacing or one pass.
std::uint64_t PngInflatedSize(std::uint64_t width, std::uint64_t height, int bitsPerPixel,
                              bool interlaced);

// Walks a PNG from its signature (the input's first byte). Nothing when the
// file is not whole (a chunk cut short, a CRC that does not match, no IEND),
// its header is of a size IsDecodableSize refuses or of an invalid
// combination, a palette image lacks its palette, a kept chunk is longer
// than its kind can be, a second palette or a palette image's palette of no
// whole entries, a critical chunk is unknown, it holds no image data, or
// its image data are longer than any encoder makes of its rows (flushing
// its stream after every row, at any level, in chunks of any size).
std::optional<CheckedImage> CheckPng(ImageInput& input);

}  // namespace ornivel
