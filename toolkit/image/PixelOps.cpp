// QuorImageToolKit's operations beyond those of the make pipeline: the
// cached CRC, the size test, FreeImage's paste, clearing, trimming,
// cropping, growing and shrinking the canvas, fitting into a box, recolouring,
// grey scale and brightness. Drawing is in Drawing.cpp, blending in
// Blend.cpp.
#include <FreeImage.h>

#include <algorithm>
#include <cmath>

#include "toolkit/image/Crc32.h"
#include "toolkit/image/ImageToolKit.h"
#include "toolkit/imagedecode/BitmapEdit.h"

namespace ornivel {

namespace {

// The product is taken in 64 bits, so two large int sides cannot overflow it. For example, 512 x
// 512 = 262144 counts as efficient, while 513 x 512 does not.
bool IsEfficientSize(std::int64_t width, std::int64_t height) {
  return width * height <= kEfficientPixels;
}

}  // namespace

bool QuorImageToolKit::CanChangeImage() const { return image_ && !readOnly; }

// An 8-bit grey image left by GreyScale(0) fails this test, so every pixel-by-pixel operation then
// refuses.
bool QuorImageToolKit::CanEditPixels() const {
  return CanChangeImage() && FreeImage_GetImageType(image_.get()) == FIT_BITMAP &&
         FreeImage_GetBPP(image_.get()) == 32;
}

// Pixmap(0) is the toolkit's own view, not a copy. Edits made through it reach the bitmap only
// when RebuildFromPixmap follows.
platform::Pixmap* QuorImageToolKit::PixelsToEdit() {
  return CanEditPixels() ? Pixmap(0).get() : nullptr;
}

void QuorImageToolKit::ChangeCanvasBy(std::int64_t left, std::int64_t top, std::int64_t right,
                                      std::int64_t bottom, int r, int g, int b, int a) {
  ReplaceBitmap(ChangeCanvas(image_.get(), left, top, right, bottom, r, g, b, a));
}

// dirtyCRC is cleared before computing. Without an image the cache becomes 0.
std::int32_t QuorImageToolKit::CRC(int force) {
  if (!dirtyCRC && !force) return crcCache;
  dirtyCRC = 0;
  std::uint32_t crc = 0;
  if (image_) {
    // The rows of the bitmap from the top, without their padding: the bytes
    // Crc32Pixmap reads from the image's pixmap, without copying them.
    crc = kCrc32Start;
    const unsigned rowBytes = FreeImage_GetLine(image_.get());
    for (int y = Height() - 1; y >= 0; --y) {
      crc = Crc32Update(crc, FreeImage_GetScanLine(image_.get(), y), rowBytes);
    }
  }
  // The unsigned register is stored as signed, so a register above 0x7FFFFFFF comes back negative.
  crcCache = static_cast<std::int32_t>(crc);
  return crcCache;
}

int QuorImageToolKit::IsEfficient() const {
  // || binds tighter than ?:, so no image also counts as efficient.
  return !image_ || IsEfficientSize(Width(), Height()) ? 1 : 0;
}

int QuorImageToolKit::paste2(const std::shared_ptr<QuorImageToolKit>& source, int x, int y,
                             int sourceX, int sourceY, int sourceW, int sourceH, int alpha) {
  if (!CanChangeImage() || !source || !source->image_) return 0;
  platform::BitmapHandle piece;
  // For the whole source, piece stays empty and FreeImage pastes straight from the source's
  // bitmap. The only exception is a paste onto itself.
  if (sourceX == 0 && sourceY == 0 && sourceW == -1 && sourceH == -1) {
    // FreeImage reads the source while it writes: an image pasted onto
    // itself is read from a clone.
    if (source.get() == this) piece.reset(FreeImage_Clone(image_.get()));
  } else {
    std::int64_t fromX = sourceX;
    std::int64_t fromY = sourceY;
    std::int64_t pieceWidth = sourceW == -1 ? source->Width() : sourceW;
    std::int64_t pieceHeight = sourceH == -1 ? source->Height() : sourceH;
    // A negative origin shrinks the piece by the part before the edge. For example, sourceX -3
    // with sourceW 10 becomes fromX 0 with width 7.
    if (fromX < 0) {
      pieceWidth += fromX;
      fromX = 0;
    }
    if (fromY < 0) {
      pieceHeight += fromY;
      fromY = 0;
    }
    // Only an origin at or past the source's far edge, or an empty size, is refused here. A
    // rectangle running past the far edge is handed to CopyRect, and an empty result from it
    // refuses below.
    if (fromX >= source->Width() || fromY >= source->Height() || pieceWidth <= 0 ||
        pieceHeight <= 0) {
      return 0;
    }
    piece = CopyRect(source->image_.get(), fromX, fromY, fromX + pieceWidth, fromY + pieceHeight);
    if (!piece) return 0;
  }
  // alpha is passed unchanged as FreeImage's paste factor.
  const BOOL pasted = FreeImage_Paste(image_.get(), piece ? piece.get() : source->image_.get(), x, y, alpha);
  if (!pasted) return 0;
  // The bitmap was written in place, so the pixmap view would show the old pixels.
  pixmap_.reset();
  dirtyCRC = 1;
  return 1;
}

int QuorImageToolKit::Clear(int r, int g, int b, int a) {
  if (!CanChangeImage()) return 0;
  // Create ignores readOnly, so the check above is what keeps a read-only image intact. Create
  // also clears path.
  return Create(Width(), Height(), r, g, b, a);
}

void QuorImageToolKit::Trim(int alphaTest, int colourTest, int r, int g, int b, int x, int y,
                            int w, int h, int mode) {
  // The trim analysis reads every pixel as 4 bytes.
  if (!CanEditPixels()) return;
  // mode 0 passes always, mode 1 only when IsEfficient, and every other mode returns here.
  if (mode != 0 && !(mode == 1 && IsEfficient())) return;
  const TrimProps props = GetTrimProps(alphaTest, colourTest, r, g, b, x, y, w, h);
  if (!props[kTrimHasContent]) {
    ReplaceBitmap(nullptr);
    return;
  }
  if (props[kTrimLeft] == 0 && props[kTrimRight] == 0 && props[kTrimTop] == 0 &&
      props[kTrimBottom] == 0) {
    return;
  }
  // The edge counts become negative margins, which cut those sides.
  ChangeCanvasBy(-std::int64_t{props[kTrimLeft]}, -std::int64_t{props[kTrimTop]},
                 -std::int64_t{props[kTrimRight]}, -std::int64_t{props[kTrimBottom]}, r, g, b, 0);
}

void QuorImageToolKit::Crop(int x, int y, int w, int h) {
  if (!CanChangeImage()) return;
  const std::int64_t width = Width();
  const std::int64_t height = Height();
  // Each margin is minus the part of the image outside the rectangle, and 0 where the rectangle
  // reaches past that side. For example, with a 100 x 80 image, Crop(10, 5, 50, 200) gives left
  // -10, right -40, top -5 and bottom 0, leaving 50 x 75.
  const std::int64_t left = x < 0 ? 0 : -std::int64_t{x};
  const std::int64_t right = std::int64_t{x} + w > width ? 0 : std::int64_t{x} + w - width;
  const std::int64_t top = y < 0 ? 0 : -std::int64_t{y};
  const std::int64_t bottom = std::int64_t{y} + h > height ? 0 : std::int64_t{y} + h - height;
  if (left == 0 && right == 0 && top == 0 && bottom == 0) return;
  // Cuts that together cover the whole width or height would leave nothing.
  if (-(left + right) >= width || -(top + bottom) >= height) {
    ReplaceBitmap(nullptr);
    return;
  }
  ChangeCanvasBy(left, top, right, bottom, 0, 0, 0, 0);
}

void QuorImageToolKit::Enlarge(int left, int right, int top, int bottom, int r, int g, int b,
                               int a) {
  // Negative sides still reach ChangeCanvasBy as cuts. For example, Enlarge(5, -3, 0, 0) adds 5
  // columns on the left and cuts 3 on the right.
  if (!CanChangeImage() || std::max({left, right, top, bottom}) <= 0) return;
  ChangeCanvasBy(left, top, right, bottom, r, g, b, a);
}

void QuorImageToolKit::Shrink(int left, int right, int top, int bottom) {
  if (!CanChangeImage() || std::max({left, right, top, bottom}) <= 0) return;
  // Negation turns a negative request into growth. For example, Shrink(2, 0, -4, 0) cuts 2 columns
  // on the left and adds 4 transparent black rows on top.
  ChangeCanvasBy(-std::int64_t{left}, -std::int64_t{top}, -std::int64_t{right},
                 -std::int64_t{bottom}, 0, 0, 0, 0);
}

void QuorImageToolKit::FitToRect(int width, int height, int mode) {
  if (!CanChangeImage() || width < 1 || height < 1) return;
  const int imageWidth = Width();
  const int imageHeight = Height();
  if (imageWidth <= width && imageHeight <= height) return;
  // The matched side takes the box's; the other keeps the aspect, at least
  // one pixel, so a thin image does not vanish.
  int newWidth = width;
  int newHeight = height;
  // A square image takes the else branch. For example, 400 x 200 into a 100 x 100 box gives 100 x
  // trunc(100 x 0.5) = 100 x 50, and 200 x 400 into 300 x 100 gives 50 x 100.
  if (imageWidth > imageHeight) {
    newHeight = static_cast<int>(width * (static_cast<double>(imageHeight) / imageWidth));
  } else {
    newWidth = static_cast<int>(height * (static_cast<double>(imageWidth) / imageHeight));
  }
  newWidth = std::max(newWidth, 1);
  newHeight = std::max(newHeight, 1);
  if (mode == 1 && !IsEfficient()) {
    platform::Pixmap* pixels = PixelsToEdit();
    // An image that is not 32 bits per pixel is left unchanged on this path. A failed resize
    // leaves no image.
    if (!pixels) return;
    const std::shared_ptr<platform::Pixmap> resized = pixels->Resize(newWidth, newHeight);
    ReplaceBitmap(resized ? platform::BitmapFromPixmap(*resized) : nullptr);
    return;
  }
  // A failed rescale yields an empty handle, so the toolkit ends without an image.
  ReplaceBitmap(platform::BitmapHandle(FreeImage_Rescale(image_.get(), newWidth, newHeight, FILTER_BILINEAR)));
}

int QuorImageToolKit::ReplacePixels(int r, int g, int b, int a, int newR, int newG, int newB,
                                    int newA) {
  platform::Pixmap* pixels = PixelsToEdit();
  if (!pixels) return 0;
  int count = 0;
  for (int y = 0; y < pixels->height(); ++y) {
    std::uint8_t* pixel = pixels->PixelPtr(0, y);
    for (int x = 0; x < pixels->width(); ++x, pixel += 4) {
      // The bytes are compared as ints, so an r, g, b or a outside 0..255 never matches.
      if (pixel[FI_RGBA_RED] != r || pixel[FI_RGBA_GREEN] != g || pixel[FI_RGBA_BLUE] != b ||
          (a != -1 && pixel[FI_RGBA_ALPHA] != a)) {
        continue;
      }
      // Conversion to uint8_t keeps the low 8 bits, so 256 stores 0.
      pixel[FI_RGBA_RED] = static_cast<std::uint8_t>(newR);
      pixel[FI_RGBA_GREEN] = static_cast<std::uint8_t>(newG);
      pixel[FI_RGBA_BLUE] = static_cast<std::uint8_t>(newB);
      if (newA != -1) pixel[FI_RGBA_ALPHA] = static_cast<std::uint8_t>(newA);
      ++count;
    }
  }
  // With no match, the bitmap is not rebuilt and the CRC stays valid.
  if (count > 0) RebuildFromPixmap();
  return count;
}

void QuorImageToolKit::GreyScale(int keep32) {
  if (!keep32) {
    // The 8-bit result replaces the bitmap. Only CanChangeImage is checked, since FreeImage
    // converts any depth.
    if (CanChangeImage()) ReplaceBitmap(platform::BitmapHandle(FreeImage_ConvertToGreyscale(image_.get())));
    return;
  }
  platform::Pixmap* pixels = PixelsToEdit();
  if (!pixels) return;
  for (int y = 0; y < pixels->height(); ++y) {
    std::uint8_t* pixel = pixels->PixelPtr(0, y);
    for (int x = 0; x < pixels->width(); ++x, pixel += 4) {
      // Single-precision weights and sum, as the luminance is defined.
      const float luminance = pixel[FI_RGBA_RED] * 0.299f + pixel[FI_RGBA_GREEN] * 0.587f +
                              pixel[FI_RGBA_BLUE] * 0.114f;
      // The cast truncates. For example, pure red 255 gives 76.245, which becomes 76.
      const auto grey = static_cast<std::uint8_t>(luminance);
      pixel[FI_RGBA_RED] = grey;
      pixel[FI_RGBA_GREEN] = grey;
      pixel[FI_RGBA_BLUE] = grey;
    }
  }
  // The bitmap is rebuilt even when every pixel was already grey.
  RebuildFromPixmap();
}

void QuorImageToolKit::Brighten(double percent) {
  // NaN fails >= 0, so negative values and NaN both return here. Values above 100 are clamped.
  if (!CanChangeImage() || !(percent >= 0)) return;
  // FreeImage edits in place, and the view is dropped and the CRC marked whatever it returns.
  FreeImage_AdjustBrightness(image_.get(), std::min(percent, 100.0));
  pixmap_.reset();
  dirtyCRC = 1;
}

void QuorImageToolKit::Darken(double percent) {
  if (!CanChangeImage() || percent > 0) return;
  // NaN passes the > 0 test, then fails >= -100 and so becomes -100.
  FreeImage_AdjustBrightness(image_.get(), percent >= -100 ? percent : -100.0);
  pixmap_.reset();
  dirtyCRC = 1;
}

}  // namespace ornivel
