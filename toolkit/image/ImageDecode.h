// Decoding images through FreeImage, which sees only what the gate passed:
// the copy a format's reader built of the parts it checked (CheckedImage.h),
// never the file. An image that FreeImage reports trouble with is refused
// rather than returned half decoded. Holding and editing images is
// ImageToolKit.h.
#pragma once

#include <string_view>

#include "platform/pixmap/FreeImageHandles.h"
#include "toolkit/image/CheckedImage.h"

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

}  // namespace ornivel
