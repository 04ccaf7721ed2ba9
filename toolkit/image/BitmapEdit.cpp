// Rectangle copies, filled bitmaps and canvas changes over FreeImage, their
// edges checked in 64 bits before FreeImage sees them; 32-bit conversion.
#include "toolkit/image/BitmapEdit.h"

#include <FreeImage.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>

#include "toolkit/colour/Colour.h"

namespace ornivel {

namespace {

// Guards every narrowing to int below.
bool FitsInt(std::int64_t value) { return value >= INT_MIN && value <= INT_MAX; }

}  // namespace

FIBITMAP* CopyRect(FIBITMAP* bitmap, std::int64_t left, std::int64_t top, std::int64_t right,
                   std::int64_t bottom) {
  // An edge outside int gives nullptr before FreeImage_Copy sees it.
  for (const std::int64_t edge : {left, top, right, bottom}) {
    if (!FitsInt(edge)) return nullptr;
  }
  return FreeImage_Copy(bitmap, static_cast<int>(left), static_cast<int>(top),
                        static_cast<int>(right), static_cast<int>(bottom));
}

FIBITMAP* AllocateFilled(int width, int height, int r, int g, int b, int a) {
  // A zero or negative size gives nullptr.
  if (width < 1 || height < 1) return nullptr;
  FIBITMAP* bitmap = FreeImage_Allocate(width, height, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                        FI_RGBA_BLUE_MASK);
  if (!bitmap) return nullptr;
  // The colour is packed once; its bytes go into memory low byte first.
  const std::uint32_t word = PackARGB(r, g, b, a);
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                                 static_cast<std::uint8_t>(word >> 16),
                                 static_cast<std::uint8_t>(word >> 24)};
  BYTE* firstRow = FreeImage_GetScanLine(bitmap, 0);
  // Only the first row is filled pixel by pixel; every further row is copied from it whole.
  for (int x = 0; x < width; ++x) std::memcpy(firstRow + 4 * x, bytes, 4);
  for (int y = 1; y < height; ++y) {
    std::memcpy(FreeImage_GetScanLine(bitmap, y), firstRow, 4 * static_cast<std::size_t>(width));
  }
  return bitmap;
}

FIBITMAP* ChangeCanvas(FIBITMAP* bitmap, std::int64_t left, std::int64_t top, std::int64_t right,
                       std::int64_t bottom, int r, int g, int b, int a) {
  if (!bitmap) return nullptr;
  // A positive margin adds canvas on that side, a negative one crops it.
  for (const std::int64_t margin : {left, top, right, bottom}) {
    if (!FitsInt(margin)) return nullptr;
  }
  const std::int64_t oldWidth = FreeImage_GetWidth(bitmap);
  const std::int64_t oldHeight = FreeImage_GetHeight(bitmap);
  const std::int64_t width = oldWidth + left + right;
  const std::int64_t height = oldHeight + top + bottom;
  // A 100-wide bitmap with left -30 and right -80 would be -10 wide, so nullptr.
  if (width < 1 || height < 1 || width > INT_MAX || height > INT_MAX) return nullptr;
  // The kept rectangle of the bitmap, and where it lands.
  const std::int64_t keptLeft = std::max<std::int64_t>(-left, 0);
  const std::int64_t keptTop = std::max<std::int64_t>(-top, 0);
  const std::int64_t keptRight = oldWidth - std::max<std::int64_t>(-right, 0);
  const std::int64_t keptBottom = oldHeight - std::max<std::int64_t>(-bottom, 0);
  // Margins can leave a valid size yet crop everything: width 100, left -150, right 60 gives width
  // 10 but keptLeft 150 past keptRight 100.
  if (keptRight <= keptLeft || keptBottom <= keptTop) return nullptr;

  // Bitmaps other than 32-bit go to FreeImage_EnlargeCanvas, which gets r, g and b but not a.
  if (FreeImage_GetImageType(bitmap) != FIT_BITMAP || FreeImage_GetBPP(bitmap) != 32) {
    RGBQUAD colour{};
    colour.rgbRed = static_cast<BYTE>(r);
    colour.rgbGreen = static_cast<BYTE>(g);
    colour.rgbBlue = static_cast<BYTE>(b);
    return FreeImage_EnlargeCanvas(bitmap, static_cast<int>(left), static_cast<int>(top),
                                   static_cast<int>(right), static_cast<int>(bottom), &colour,
                                   FI_COLOR_IS_RGB_COLOR);
  }
  FIBITMAP* canvas = AllocateFilled(static_cast<int>(width), static_cast<int>(height), r, g, b, a);
  FIBITMAP* kept = canvas ? CopyRect(bitmap, keptLeft, keptTop, keptRight, keptBottom) : nullptr;
  // Alpha 256 asks FreeImage_Paste for a plain copy with no blending.
  const bool pasted = kept && FreeImage_Paste(canvas, kept, static_cast<int>(std::max<std::int64_t>(left, 0)),
                                              static_cast<int>(std::max<std::int64_t>(top, 0)), 256);
  // The kept copy is always freed; on failure the new canvas is freed too. The caller's bitmap is
  // never freed here.
  if (kept) FreeImage_Unload(kept);
  if (!pasted && canvas) {
    FreeImage_Unload(canvas);
    return nullptr;
  }
  return canvas;
}

FIBITMAP* TakeAs32Bits(FIBITMAP* bitmap) {
  if (!bitmap) return nullptr;
  if (FreeImage_GetImageType(bitmap) == FIT_BITMAP && FreeImage_GetBPP(bitmap) == 32) return bitmap;
  FIBITMAP* converted = FreeImage_ConvertTo32Bits(bitmap);
  if (!converted) {
    // 16-bit grey and other non-standard types go through 8 bits first.
    if (FIBITMAP* standard = FreeImage_ConvertToStandardType(bitmap, TRUE)) {
      converted = FreeImage_ConvertTo32Bits(standard);
      FreeImage_Unload(standard);
    }
  }
  // The input is unloaded whether or not conversion worked, so the caller must not use it
  // afterwards.
  FreeImage_Unload(bitmap);
  return converted;
}

// True only for standard bitmaps under 32 bits per pixel that FreeImage reports as not
// transparent.
bool ConvertsOpaque(FIBITMAP* bitmap) {
  return bitmap && FreeImage_GetImageType(bitmap) == FIT_BITMAP && FreeImage_GetBPP(bitmap) < 32 &&
         !FreeImage_IsTransparent(bitmap);
}

}  // namespace ornivel
