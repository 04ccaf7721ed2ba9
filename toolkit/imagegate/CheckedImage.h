// The gate every image file passes before the image library sees a byte of
// it: the file's format told by its content, then that format's reader
// (PngReader.h, JpegReader.h, GifReader.h) walks it once, within the size it
// had when opened and no further than its image needs, and states the
// structure it found: size, depths, frames, interlacing, scans. The library
// is handed only the copy the reader builds of the parts it checked. The
// gate links no image library (zlib alone, for PNG CRCs); decoding that
// copy, what a decode costs and whether its data are whole, is
// ImageDecode.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/imagegate/GifReader.h"
#include "toolkit/png/PngSignature.h"

namespace ornivel {

class BudgetShare;
class ImageInput;

// Images wider or taller than this, or with more pixels than
// kMaxImagePixels (8192 x 8192), are refused before decoding.
inline constexpr std::int64_t kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 26;

// True for a size of 1 to kMaxImageSide a side and at most kMaxImagePixels.
bool IsDecodableSize(std::int64_t width, std::int64_t height);

// The formats that are decoded at all.
enum class DecodableFormat { None, Png, Jpeg, Gif };

// The format the first bytes show: the PNG signature, a JPEG start of image
// followed by a marker (0xFF 0xD8 0xFF), or "GIF87a" / "GIF89a". None for
// every other content.
DecodableFormat DecodableFormatOf(std::string_view bytes);

// A width and a height in pixels.
struct ImageExtent {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

// What a reader found in one file and what decoding it will give.
struct CheckedImage {
  DecodableFormat format = DecodableFormat::None;
  // The file as the library is to see it: rebuilt from the parts the
  // reader checked, without those that only carry metadata.
  std::string bytes;
  // The size of the bitmap the library decodes (a GIF of several frames,
  // or of one frame without pixels, is composed on its logical screen).
  ImageExtent extent;
  // The bits per pixel of that bitmap: 1, 4, 8, 24 or 32 for standard
  // bitmaps, 16, 48 or 64 for 16-bit grey, RGB and RGBA.
  int bitsPerPixel = 0;
  // PNG: the bits per pixel of the rows as the file stores them.
  int storedBitsPerPixel = 0;
  // False when no pixel of the image can be transparent: its 32-bit
  // conversion is opaque throughout.
  bool mayBeTransparent = true;
  // PNG: the rows are interlaced (Adam7).
  bool interlaced = false;
  // JPEG: the number of scans, whether the frame is progressive, its
  // components, and the largest horizontal and vertical sampling factors
  // among them.
  int scans = 0;
  bool progressive = false;
  int components = 0;
  int largestHorizontalSampling = 1;
  int largestVerticalSampling = 1;
  // GIF: the blocks of the copy; the frames are those a decode can give.
  GifStructure gif;

  // The frames a decode can give: a GIF's image descriptors (none for a GIF
  // without any: no image to decode, an animation of no frames), else 1.
  int frames() const;
  // True when a GIF's frames are composed as during playback (more than one
  // frame, or one without pixels) rather than decoded alone.
  bool composed() const;
};

// Walks the input with the reader of its format. Nothing when the format is
// none of PNG, JPEG and GIF, or its reader refuses the file: not whole, a
// size beyond the limits, a structure the library would not decode as
// checked, or work beyond the readers' bounds. Whether the data the
// structure holds are whole (a PNG's image data inflate to what its header
// promises, a JPEG's scans cover its frame) is the decode's verdict. With
// growth given, the walk's own tables (a GIF's frames) are counted on that
// share while they grow.
std::optional<CheckedImage> CheckImage(ImageInput& input, BudgetShare* growth = nullptr);

// CheckImage over the regular file at path, opened under exactly that name;
// nothing as well when it cannot be opened or is no regular file.
std::optional<CheckedImage> CheckImageFile(const std::string& path);
// CheckImage over bytes in memory.
std::optional<CheckedImage> CheckImageBytes(std::string_view bytes);

}  // namespace ornivel
