// Rectangle copies, filled bitmaps and canvas changes over FreeImage, their
// edges checked in 64 bits before FreeImage sees them; 32-bit conversion.
#include "toolkit/imagedecode/BitmapEdit.h"

#include <FreeImage.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>

#include "platform/pixmap/Pixmap.h"
#include "toolkit/colour/Colour.h"

namespace ornivel {

namespace {

// True for values an int holds; every 64-bit edge or margin passes here before it is narrowed for
// FreeImage, so none wraps.
bool FitsInt(std::int64_t value) { return value >= INT_MIN && value <= INT_MAX; }

}  // namespace

platform::BitmapHandle CopyRect(FIBITMAP* bitmap, std::int64_t left, std::int64_t top,
                                std::int64_t right, std::int64_t bottom) {
  // An edge beyond the int range gives nullptr rather than a narrowed value: right = 2^31 would
  // otherwise reach FreeImage as a negative column.
  for (const std::int64_t edge : {left, top, right, bottom}) {
    if (!FitsInt(edge)) return nullptr;
  }
  return platform::BitmapHandle(FreeImage_Copy(bitmap, static_cast<int>(left), static_cast<int>(top),
                                               static_cast<int>(right), static_cast<int>(bottom)));
}

platform::BitmapHandle AllocateFilled(int width, int height, int r, int g, int b, int a) {
  // Sides below 1 are refused before FreeImage is asked; every pixel of the 4-byte rows then gets
  // the one word PackARGB makes.
  if (width < 1 || height < 1) return nullptr;
  platform::BitmapHandle bitmap(FreeImage_Allocate(width, height, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                                   FI_RGBA_BLUE_MASK));
  if (!bitmap) return nullptr;
  platform::FillRows(FreeImage_GetBits(bitmap.get()), FreeImage_GetPitch(bitmap.get()), width, height, 4,
                     PackARGB(r, g, b, a));
  return bitmap;
}

platform::BitmapHandle ChangeCanvas(FIBITMAP* bitmap, std::int64_t left, std::int64_t top,
                                    std::int64_t right, std::int64_t bottom, int r, int g, int b, int a) {
  if (!bitmap) return nullptr;
  for (const std::int64_t margin : {left, top, right, bottom}) {
    if (!FitsInt(margin)) return nullptr;
  }
  const std::int64_t oldWidth = FreeImage_GetWidth(bitmap);
  const std::int64_t oldHeight = FreeImage_GetHeight(bitmap);
  // Summed in 64 bits: a bitmap 100 wide with left = INT_MAX and right = 1 gives a width past
  // INT_MAX, which is refused below instead of overflowing.
  const std::int64_t width = oldWidth + left + right;
  const std::int64_t height = oldHeight + top + bottom;
  if (width < 1 || height < 1 || width > INT_MAX || height > INT_MAX) return nullptr;
  // The kept rectangle of the bitmap, and where it lands.
  const std::int64_t keptLeft = std::max<std::int64_t>(-left, 0);
  const std::int64_t keptTop = std::max<std::int64_t>(-top, 0);
  // Negative margins cut: 100 wide with left -10 keeps from column 10, pasted at x 0; left 3 keeps
  // from 0, pasted at x 3.
  const std::int64_t keptRight = oldWidth - std::max<std::int64_t>(-right, 0);
  const std::int64_t keptBottom = oldHeight - std::max<std::int64_t>(-bottom, 0);
  // Also catches a canvas that lies beside the bitmap: 10 wide with left -20 and right 15 gives
  // width 5 but keptLeft 20 past keptRight 10.
  if (keptRight <= keptLeft || keptBottom <= keptTop) return nullptr;

  // Other types and depths take FreeImage's own canvas change, whose fill takes r, g, b only, so a
  // is not used there.
  if (FreeImage_GetImageType(bitmap) != FIT_BITMAP || FreeImage_GetBPP(bitmap) != 32) {
    RGBQUAD colour{};
    colour.rgbRed = static_cast<BYTE>(r);
    colour.rgbGreen = static_cast<BYTE>(g);
    colour.rgbBlue = static_cast<BYTE>(b);
    return platform::BitmapHandle(FreeImage_EnlargeCanvas(bitmap, static_cast<int>(left), static_cast<int>(top),
                                                          static_cast<int>(right), static_cast<int>(bottom),
                                                          &colour, FI_COLOR_IS_RGB_COLOR));
  }
  platform::BitmapHandle canvas = AllocateFilled(static_cast<int>(width), static_cast<int>(height), r, g, b, a);
  const platform::BitmapHandle kept = canvas ? CopyRect(bitmap, keptLeft, keptTop, keptRight, keptBottom) : nullptr;
  // Alpha 256 makes FreeImage paste the kept pixels as they are, without blending them into the
  // fill.
  const bool pasted = kept && FreeImage_Paste(canvas.get(), kept.get(), static_cast<int>(std::max<std::int64_t>(left, 0)),
                                              static_cast<int>(std::max<std::int64_t>(top, 0)), 256);
  // A failed allocation, copy or paste all end here, each later step skipped once an earlier one
  // failed.
  if (!pasted) return nullptr;
  return canvas;
}

platform::BitmapHandle TakeAs32Bits(platform::BitmapHandle bitmap) {
  if (!bitmap) return nullptr;
  if (FreeImage_GetImageType(bitmap.get()) == FIT_BITMAP && FreeImage_GetBPP(bitmap.get()) == 32) return bitmap;
  platform::BitmapHandle converted(FreeImage_ConvertTo32Bits(bitmap.get()));
  if (!converted) {
    // 16-bit grey and other non-standard types go through 8 bits first.
    if (const platform::BitmapHandle standard{FreeImage_ConvertToStandardType(bitmap.get(), TRUE)}) {
      converted.reset(FreeImage_ConvertTo32Bits(standard.get()));
    }
  }
  return converted;
}

}  // namespace ornivel
