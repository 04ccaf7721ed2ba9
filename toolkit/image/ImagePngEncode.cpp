#include "toolkit/image/ImagePngEncode.h"

#include <FreeImage.h>

#include "toolkit/image/ImageToolKit.h"

namespace ornivel {

PngEncoding StartPngEncoding(const QuorImageToolKit& image, WorkerPool& pool) {
  FIBITMAP* bitmap = image.Bitmap();
  BgraPixels pixels;
  if (bitmap && FreeImage_GetImageType(bitmap) == FIT_BITMAP && FreeImage_GetBPP(bitmap) == 32) {
    // FreeImage keeps the bottom row first: the view starts at the last
    // scan line and steps back.
    pixels.width = static_cast<int>(FreeImage_GetWidth(bitmap));
    pixels.height = static_cast<int>(FreeImage_GetHeight(bitmap));
    pixels.topRow = FreeImage_GetScanLine(bitmap, pixels.height - 1);
    pixels.rowStride = -static_cast<std::ptrdiff_t>(FreeImage_GetPitch(bitmap));
  }
  return PngEncoding(pixels, pool);
}

}  // namespace ornivel
