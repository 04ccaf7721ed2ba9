// In-memory pixel buffers with direct access to their pixels, and the bridge
// between them and FreeImage bitmaps. Rows run top row first; rows are
// aligned to 4 bytes. Format 5 is 32 bits per pixel, bytes blue, green, red,
// alpha (the word alpha << 24 | red << 16 | green << 8 | blue).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pixmap/FreeImageHandles.h"

struct FIBITMAP;

namespace ornivel::platform {

enum PixmapFormat : int {
  PF_I8 = 1,        // 8-bit grey (or palette index)
  PF_RGB888 = 4,    // 24 bits, bytes blue, green, red
  PF_BGRA8888 = 5,  // 32 bits, bytes blue, green, red, alpha
};

// Bytes per pixel of a format; 0 for one we do not know.
int PixmapBytesPerPixel(int format);

class Pixmap {
 public:
  // A pixmap of width x height pixels, every byte 0. Nothing (nullptr) when a
  // side is negative, the format is unknown, a row's bytes do not fit an int
  // or the memory cannot be had.
  static std::shared_ptr<Pixmap> Create(int width, int height, int format = PF_BGRA8888);

  int width() const { return width_; }
  int height() const { return height_; }
  int pitch() const { return pitch_; }
  int format() const { return format_; }

  std::uint8_t* PixelPtr(int x, int y) { return pixels_.data() + y * pitch_ + x * bytesPerPixel_; }
  const std::uint8_t* PixelPtr(int x, int y) const {
    return pixels_.data() + y * pitch_ + x * bytesPerPixel_;
  }
  std::uint8_t* data() { return pixels_.data(); }
  const std::uint8_t* data() const { return pixels_.data(); }

  // Sets every pixel of a 32-bit pixmap to the word (alpha << 24 | ...); of
  // other formats to the low bytes of the word.
  void Fill(std::uint32_t word);
  std::shared_ptr<Pixmap> Copy() const;
  // A copy scaled to the new size by nearest pixel; nothing for a size below
  // 1 or one that Create refuses.
  std::shared_ptr<Pixmap> Resize(int width, int height) const;

 private:
  Pixmap(int width, int height, int format);
  int width_ = 0;
  int height_ = 0;
  int pitch_ = 0;
  int format_ = PF_BGRA8888;
  int bytesPerPixel_ = 4;
  std::vector<std::uint8_t> pixels_;
};

// Fills height rows of width pixels, each bytesPerPixel bytes of word (its
// low bytes first), the first row at first and each next one pitch bytes
// on: the one fill of pixmaps and bitmaps.
void FillRows(std::uint8_t* first, std::ptrdiff_t pitch, int width, int height, int bytesPerPixel,
              std::uint32_t word);

// A new FreeImage bitmap with the pixmap's pixels (same depth); empty on
// failure.
BitmapHandle BitmapFromPixmap(const Pixmap& pixmap);

// A new pixmap holding a copy of an 8-, 24- or 32-bit bitmap's pixels, top
// row first; nullptr for other depths.
std::shared_ptr<Pixmap> PixmapFromBitmap(FIBITMAP* bitmap);

}  // namespace ornivel::platform
