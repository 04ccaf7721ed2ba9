// Pixel buffers and their bridge to FreeImage bitmaps. FreeImage keeps rows
// bottom-up; pixmaps keep them top row first, so the bridge flips rows.
#include "platform/pixmap/Pixmap.h"

#include <FreeImage.h>

#include <climits>
#include <cstring>
#include <new>

namespace ornivel::platform {

// Returning 0 for an unknown format is what makes Create refuse it and BitmapFromPixmap give back
// an empty handle.
int PixmapBytesPerPixel(int format) {
  switch (format) {
    case PF_I8: return 1;
    case PF_RGB888: return 3;
    case PF_BGRA8888: return 4;
    default: return 0;
  }
}

Pixmap::Pixmap(int width, int height, int format)
    : width_(width), height_(height), format_(format), bytesPerPixel_(PixmapBytesPerPixel(format)) {
  // Rounds each row up to a multiple of 4 bytes: a 5-pixel PF_RGB888 row has 15 bytes, and (15 +
  // 3) & ~3 gives a pitch of 16.
  pitch_ = (width * bytesPerPixel_ + 3) & ~3;
  // Pitch times height bytes, all zero, so the padding at the end of each row starts at 0 too.
  pixels_.assign(static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(height), 0);
}

std::shared_ptr<Pixmap> Pixmap::Create(int width, int height, int format) {
  if (width < 0 || height < 0 || PixmapBytesPerPixel(format) == 0) return nullptr;
  // The pitch is an int: a row that does not fit would wrap it.
  if ((std::int64_t{width} * PixmapBytesPerPixel(format) + 3) > INT_MAX) return nullptr;
  try {
    // Uses new directly because the constructor is private and std::make_shared could not reach
    // it; a failed allocation becomes nullptr instead of an exception.
    return std::shared_ptr<Pixmap>(new Pixmap(width, height, format));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void FillRows(std::uint8_t* first, std::ptrdiff_t pitch, int width, int height, int bytesPerPixel,
              std::uint32_t word) {
  if (height <= 0 || width <= 0) return;
  // Splits the word low byte first, so a 32-bit fill of alpha << 24 | red << 16 | green << 8 |
  // blue lays down blue, green, red, alpha.
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                                 static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
  // Builds the first row pixel by pixel, then copies that row into each following row; the padding
  // bytes past width are left as they were.
  for (int x = 0; x < width; ++x) std::memcpy(first + x * bytesPerPixel, bytes, bytesPerPixel);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerPixel;
  for (int y = 1; y < height; ++y) std::memcpy(first + y * pitch, first, rowBytes);
}

void Pixmap::Fill(std::uint32_t word) { FillRows(pixels_.data(), pitch_, width_, height_, bytesPerPixel_, word); }

std::shared_ptr<Pixmap> Pixmap::Copy() const { return std::shared_ptr<Pixmap>(new Pixmap(*this)); }

std::shared_ptr<Pixmap> Pixmap::Resize(int width, int height) const {
  if (width < 1 || height < 1) return nullptr;
  auto resized = Create(width, height, format_);
  if (!resized) return nullptr;
  for (int y = 0; y < height; ++y) {
    // Nearest pixel by integer division: shrinking a 4-pixel row to 2 maps x = 1 to 1 * 4 / 2 = 2,
    // and the 64-bit product keeps large sides from overflowing.
    int fromY = height_ == 0 ? 0 : static_cast<int>(static_cast<long long>(y) * height_ / height);
    for (int x = 0; x < width; ++x) {
      // A source with no pixels has nothing to sample, so the result stays all zero.
      if (width_ == 0 || height_ == 0) break;
      int fromX = static_cast<int>(static_cast<long long>(x) * width_ / width);
      std::memcpy(resized->PixelPtr(x, y), PixelPtr(fromX, fromY), bytesPerPixel_);
    }
  }
  return resized;
}

BitmapHandle BitmapFromPixmap(const Pixmap& pixmap) {
  int bpp = PixmapBytesPerPixel(pixmap.format()) * 8;
  if (bpp == 0) return nullptr;
  // FreeImage_ConvertFromRawBits takes a non-const pointer but only reads.
  auto* bits = const_cast<BYTE*>(pixmap.data());
  // TRUE tells FreeImage the rows come top row first, so it stores them bottom-up as it keeps
  // them.
  return BitmapHandle(FreeImage_ConvertFromRawBits(bits, pixmap.width(), pixmap.height(), pixmap.pitch(),
                                                   static_cast<unsigned>(bpp), FI_RGBA_RED_MASK,
                                                   FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, TRUE));
}

std::shared_ptr<Pixmap> PixmapFromBitmap(FIBITMAP* bitmap) {
  if (bitmap == nullptr) return nullptr;
  int format = 0;
  switch (FreeImage_GetBPP(bitmap)) {
    case 8: format = PF_I8; break;
    case 24: format = PF_RGB888; break;
    case 32: format = PF_BGRA8888; break;
    default: return nullptr;
  }
  int width = static_cast<int>(FreeImage_GetWidth(bitmap));
  int height = static_cast<int>(FreeImage_GetHeight(bitmap));
  auto pixmap = Pixmap::Create(width, height, format);
  // Only the pixel bytes of a row are copied, because the bitmap's pitch and the pixmap's may
  // differ.
  std::size_t rowBytes = static_cast<std::size_t>(width) * PixmapBytesPerPixel(format);
  for (int y = 0; y < height; ++y) {
    const BYTE* row = FreeImage_GetScanLine(bitmap, height - 1 - y);
    std::memcpy(pixmap->PixelPtr(0, y), row, rowBytes);
  }
  return pixmap;
}

}  // namespace ornivel::platform
