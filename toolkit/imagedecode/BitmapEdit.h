// FreeImage rectangle copies and canvas changes with their arguments held in
// 64 bits, so that edges and sizes computed from int arguments cannot
// overflow on the way into FreeImage, and the conversion of decoded bitmaps
// to 32 bits per pixel. Used by the decode (ImageDecode.h), which is why it
// sits with it, and by the image toolkit's loading, cutting, bleeding and
// canvas operations; the toolkit itself is ImageToolKit.h.
#pragma once

#include <cstdint>

#include "platform/pixmap/FreeImageHandles.h"

struct FIBITMAP;

namespace ornivel {

// FreeImage's copy of the rectangle left, top to right, bottom (right column
// and bottom row excluded); nullptr when an edge leaves the int range or the
// rectangle does not lie inside the bitmap.
platform::BitmapHandle CopyRect(FIBITMAP* bitmap, std::int64_t left, std::int64_t top, std::int64_t right,
                   std::int64_t bottom);

// A new 32-bit bitmap of width x height pixels, each the word
// PackARGB(r, g, b, a); nullptr when a side is below 1 or FreeImage cannot
// allocate it.
platform::BitmapHandle AllocateFilled(int width, int height, int r, int g, int b, int a);

// The canvas change: adds (or, negative, cuts) left columns on the left, top
// rows at the top, right columns on the right and bottom rows at the bottom.
// On a 32-bit bitmap the new pixels hold exactly r, g, b, a; FreeImage's own
// canvas change fills 32-bit canvases with opaque colours only, so the kept
// pixels are copied and pasted onto a canvas filled here. Other depths go
// through FreeImage's canvas change with the colour r, g, b. A new bitmap;
// empty when FreeImage fails, when nothing of the bitmap
// is kept, or when a side of the result would be below 1 or beyond the int
// range.
platform::BitmapHandle ChangeCanvas(FIBITMAP* bitmap, std::int64_t left, std::int64_t top, std::int64_t right,
                       std::int64_t bottom, int r, int g, int b, int a);

// Takes over bitmap and gives its 32-bit conversion (the bitmap itself when
// it is one already); empty when FreeImage cannot convert it (the bitmap is
// released all the same).
platform::BitmapHandle TakeAs32Bits(platform::BitmapHandle bitmap);

}  // namespace ornivel
