// Decoding image files through FreeImage with the checks that keep bad files
// out: the format is told by the content, never by the name; the size is read
// from the header before any pixel is decoded; PNG and JPEG files must be
// whole; and an image that FreeImage reports trouble with is refused rather
// than returned half decoded. Holding and editing images is ImageToolKit.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct FIBITMAP;

namespace ornivel {

// Images wider or taller than this, or with more pixels than
// kMaxImagePixels, are refused before decoding.
inline constexpr std::int64_t kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 28;

// The size an image file's header states.
struct ImageExtent {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

// The IHDR size of a whole PNG file: the signature, an IHDR chunk first,
// every chunk complete with a matching CRC, up to an IEND chunk (bytes after
// it are ignored). Nothing when the file is not whole.
std::optional<ImageExtent> CompletePngExtent(std::string_view bytes);

// The frame size of a whole JPEG file: SOI, well-formed segments with a
// frame header, entropy-coded data after each scan header, up to an EOI
// marker (bytes after it are ignored). Nothing when the file is not whole.
std::optional<ImageExtent> CompleteJpegExtent(std::string_view bytes);

// Decodes an image held in memory. frame selects the frame of a GIF,
// composed as during playback when the GIF has more than one; it selects
// nothing in other formats. name is only used in debug-log lines. The
// bitmap has the depth FreeImage gives (the caller converts it); the caller
// owns it. nullptr when frame is negative or beyond the GIF's frames, or
// the bytes are empty, of no format FreeImage reads, of a size the header
// does not state or that is beyond the limits, not whole, or reported bad by
// FreeImage while decoding.
FIBITMAP* DecodeImage(std::string_view bytes, int frame, const std::string& name);

}  // namespace ornivel
