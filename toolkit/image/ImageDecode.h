// Decoding images through FreeImage, which sees only what the gate passed:
// the copy a format's reader built of the parts it checked (CheckedImage.h),
// never the file. An image that FreeImage reports trouble with is refused
// rather than returned half decoded. Holding and editing images is
// ImageToolKit.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/pixmap/FreeImageHandles.h"
#include "toolkit/image/CheckedImage.h"
#include "toolkit/image/ImageToolKit.h"

namespace ornivel {

// Decodes the checked copy. frame selects the frame of a GIF: composed as
// during playback when image.composed(), else only frame 0 exists; it
// selects nothing in other formats.
// The bitmap has the size and depth the reader stated (extent,
// bitsPerPixel; the caller converts it). Empty when frame is negative or
// beyond the image's frames, or FreeImage reported anything while decoding.
// Threads may decode distinct images side by side; the lines it logs go
// through DebugLog on the thread that decodes.
platform::BitmapHandle DecodeCheckedImage(const CheckedImage& image, int frame);

// The gate and the decode over bytes in memory: empty as well when the
// gate refuses them.
platform::BitmapHandle DecodeImage(std::string_view bytes, int frame);

// ---- Frame 0 kept in part: measuring its edges, decoding a rectangle ----

// The fully transparent edges of frame 0 (as a load gives it: a GIF composed
// as during playback), exactly what TransparentEdges gives on its whole
// 32-bit decode. nullopt when the image gives no bitmap.
std::optional<TrimProps> MeasureTransparentEdges(const CheckedImage& image);

// Frame 0 decoded to 32 bits per pixel, keeping only `rect` (inside
// image.extent): its pixels are exactly those of the same rectangle of the
// whole 32-bit decode. Empty when the decode fails or rect is empty or
// outside the extent.
platform::BitmapHandle DecodeCheckedRect(const CheckedImage& image, const ContentRect& rect);

// The bytes a decode of `image` holds at its peak when it keeps only a rect
// of width x height (the checked copy, the library's working buffers and the
// kept 32-bit rect), and the bytes MeasureTransparentEdges holds (the copy
// included).
std::int64_t DecodeRectBytes(const CheckedImage& image, std::int64_t width, std::int64_t height);
std::int64_t MeasureEdgesBytes(const CheckedImage& image);

}  // namespace ornivel
