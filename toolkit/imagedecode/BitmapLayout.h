// The shape of the bitmap a format decoder fills, in FreeImage's terms: its
// image type, depth, colour masks, palette and transparency table. The
// decoders (PngDecode.h, JpegDecode.h, GifDecode.h) state it once their
// headers are read, and give their rows in that layout; bitmaps of that
// layout are made here, and rows of it turned into 32-bit rows.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <vector>

#include "platform/pixmap/FreeImageHandles.h"

namespace ornivel {

struct BitmapLayout {
  FREE_IMAGE_TYPE type = FIT_BITMAP;
  int bitsPerPixel = 0;
  // The colour masks of a 24- or 32-bit standard bitmap; 0 for none.
  unsigned redMask = 0;
  unsigned greenMask = 0;
  unsigned blueMask = 0;
  // The entries that replace the first ones of the default palette of a
  // bitmap of at most 8 bits.
  std::vector<RGBQUAD> palette;
  // The transparency table; none when empty.
  std::vector<BYTE> transparency;
  // Marks a 32-bit bitmap as holding alpha.
  bool transparent = false;

  // The bytes of one row of width pixels, without padding.
  std::int64_t RowBytes(std::int64_t width) const { return (width * bitsPerPixel + 7) / 8; }
};

// A bitmap of the layout, width x height, its rows zero; empty when
// FreeImage cannot make it.
platform::BitmapHandle AllocateBitmap(const BitmapLayout& layout, int width, int height);

// Whether rows of a bitmap of that type turn into 32-bit rows one at a time
// exactly as FreeImage's conversion of the whole bitmap turns them: every
// type but 16-bit grey, whose conversion scales by the whole image's range.
bool ConvertsRowByRow(FREE_IMAGE_TYPE type);

// Turns rows of one layout and width into 32-bit rows (bytes blue, green,
// red, alpha) exactly as FreeImage's conversion of a whole bitmap of that
// layout turns each of them: through a one-row bitmap of the layout.
class RowsTo32 {
 public:
  RowsTo32(const BitmapLayout& layout, int width);
  // False when the layout is not converted row by row (ConvertsRowByRow)
  // or the row bitmap could not be made.
  bool IsReady() const;
  // The 32-bit row of a row of the layout; nullptr when FreeImage fails.
  // Valid until the next call.
  const BYTE* Convert(const std::uint8_t* row);

 private:
  bool direct_ = false;
  platform::BitmapHandle row_;
  platform::BitmapHandle converted_;
};

}  // namespace ornivel
