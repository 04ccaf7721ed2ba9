// Decoding images: the copy a format's reader built of the parts it checked
// (CheckedImage.h), never the file, decoded row by row through the format's
// library (PngDecode.h, JpegDecode.h, GifDecode.h) into bitmaps of the
// depths FreeImage gives those formats. The decode owns three things the
// gate leaves to it: its verdict (a decode whose data run out before its
// pixels do, or that its library reports trouble with, gives no image, at
// the moment it does), its rows (every decoder gives each row with where
// its pixels lie) and its cost (what a decode of a checked image holds).
// Every bitmap of frame 0 is made once its first row came, so data that run
// out at once cost a few rows, whatever size the header claims. Whole bitmaps are
// made here; trimming reads rows as they come and keeps none or only a
// rectangle of them. Holding and editing images is ImageToolKit.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/pixmap/FreeImageHandles.h"
#include "toolkit/imagedecode/TrimEdges.h"
#include "toolkit/imagegate/CheckedImage.h"

namespace ornivel {

// Decodes the checked copy. frame selects the frame of a GIF: composed as
// during playback when image.composed(), else only frame 0 exists; it
// selects nothing in other formats.
// The bitmap has the size and depth the reader stated (extent,
// bitsPerPixel; the caller converts it). Empty when frame is negative or
// beyond the image's frames, or the decode failed. Threads may decode
// distinct images side by side.
platform::BitmapHandle DecodeCheckedImage(const CheckedImage& image, int frame);

// The gate and the decode over bytes in memory: empty as well when the
// gate refuses them.
platform::BitmapHandle DecodeImage(std::string_view bytes, int frame);

// Whether the image's data are whole as far as that can be told without
// decoding its pixels: a PNG's image data inflate (counted, none kept) to
// what its header promises, within the margin, and end as a whole stream.
// True for JPEG and GIF, whose data only a decode can judge. A decode of an
// image this refuses gives no image.
bool ImageDataWhole(const CheckedImage& image);

// Whether the libraries take the headers of the image as the reader stated
// them, every one its decode reads before the pixel data: the size and the
// depth of frame 0 decoded alone, or each frame with pixels of a composed
// GIF. A decode of an image whose headers they take fails only on its data
// (cut short, damaged).
bool DecodeTakesHeaders(const CheckedImage& image);

// Reads frame 0 (as a load gives it: a GIF composed as during playback) row
// by row, holding a few rows at a time, and gives the fully transparent edges
// of its 32-bit image: exactly what TransparentEdges gives on the whole 32-bit
// decode. nullopt when the image gives no bitmap (its data run out before its
// pixels, the library reports trouble, ...).
std::optional<TrimProps> MeasureTransparentEdges(const CheckedImage& image);

// What MeasureContent finds: the transparent edges, and the pixels of the
// content rectangle they leave when these could be kept on the way.
struct MeasuredContent {
  TrimProps trim{};
  platform::BitmapHandle pixels;
};

// MeasureTransparentEdges, keeping on the way the 32-bit pixels of the
// content it finds (exactly what DecodeCheckedRect gives of it) when these
// take no more than keepBytes and the rows allow it: rows that come from the
// top down, every row's content within the columns of the first row's. The
// pixels are nullptr otherwise, and for an image without content.
std::optional<MeasuredContent> MeasureContent(const CheckedImage& image, std::int64_t keepBytes);

// Frame 0 decoded to 32 bits per pixel, keeping only `rect` (which lies
// inside image.extent): the rows above and below and the columns beside it
// are read and dropped, never held whole. Pixels are exactly those of the
// same rectangle of the whole 32-bit decode. Empty when the decode fails or
// rect is empty or outside the extent.
platform::BitmapHandle DecodeCheckedRect(const CheckedImage& image, const ContentRect& rect);

// The bytes DecodeCheckedImage of frame 0 and the conversion of its bitmap
// to 32 bits hold together at their peak: the copy, the library's working
// rows and buffers, the bitmap, and the 32-bit one.
std::int64_t DecodeImageBytes(const CheckedImage& image);
// The bytes a decode that reads the rows of frame 0 at 32 bits holds beside
// the copy: the library's working rows and buffers (a progressive JPEG's
// coefficients among them) and each row turned to 32 bits; for an image
// whose conversion needs the whole image (16-bit grey), its whole decode.
std::int64_t RowDecodeBytes(const CheckedImage& image);

// The bytes a decode of `image` holds at its peak when it keeps only a rect
// of width x height (the checked copy, the library's working rows/buffers and
// the kept 32-bit rect), and the bytes MeasureTransparentEdges holds.
std::int64_t DecodeRectBytes(const CheckedImage& image, std::int64_t width, std::int64_t height);
std::int64_t MeasureEdgesBytes(const CheckedImage& image);
// The bytes MeasureContent holds at its peak with keepBytes.
std::int64_t MeasureContentBytes(const CheckedImage& image, std::int64_t keepBytes);

}  // namespace ornivel
