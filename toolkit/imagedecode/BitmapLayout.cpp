/*
 * Makes empty bitmaps of a decoder's layout and turns that layout's rows into 32-bit rows.
 * RowsTo32 passes 32-bit standard rows through unchanged and converts the others through a one-row
 * bitmap made by AllocateBitmap, so each row gets FreeImage's own conversion.
 */
#include "toolkit/imagedecode/BitmapLayout.h"

#include <algorithm>
#include <cstring>

namespace ornivel {

platform::BitmapHandle AllocateBitmap(const BitmapLayout& layout, int width, int height) {
  platform::BitmapHandle bitmap(FreeImage_AllocateT(layout.type, width, height, layout.bitsPerPixel, layout.redMask,
                                                    layout.greenMask, layout.blueMask));
  if (!bitmap) return nullptr;
  if (RGBQUAD* palette = FreeImage_GetPalette(bitmap.get())) {
    // Copies no more entries than the palette holds: 300 layout entries into an 8-bit bitmap copy
    // 256.
    const std::size_t entries = std::min<std::size_t>(layout.palette.size(), FreeImage_GetColorsUsed(bitmap.get()));
    std::copy_n(layout.palette.begin(), entries, palette);
  }
  if (!layout.transparency.empty()) {
    FreeImage_SetTransparencyTable(bitmap.get(), const_cast<BYTE*>(layout.transparency.data()),
                                   static_cast<int>(layout.transparency.size()));
  }
  if (layout.bitsPerPixel == 32 && layout.type == FIT_BITMAP) FreeImage_SetTransparent(bitmap.get(), layout.transparent);
  return bitmap;
}

bool ConvertsRowByRow(FREE_IMAGE_TYPE type) { return type != FIT_UINT16; }

RowsTo32::RowsTo32(const BitmapLayout& layout, int width) {
  direct_ = layout.type == FIT_BITMAP && layout.bitsPerPixel == 32;
  // 16-bit grey gets no row bitmap, so IsReady stays false.
  if (direct_ || !ConvertsRowByRow(layout.type)) return;
  row_ = AllocateBitmap(layout, width, 1);
}

bool RowsTo32::IsReady() const { return direct_ || row_ != nullptr; }

const BYTE* RowsTo32::Convert(const std::uint8_t* row) {
  if (direct_) return row;
  if (!row_) return nullptr;
  std::memcpy(FreeImage_GetScanLine(row_.get(), 0), row, FreeImage_GetLine(row_.get()));
  // Replacing converted_ frees the previous result, which is why each returned row lasts only
  // until the next call.
  converted_.reset(FreeImage_ConvertTo32Bits(row_.get()));
  return converted_ ? FreeImage_GetScanLine(converted_.get(), 0) : nullptr;
}

}  // namespace ornivel
