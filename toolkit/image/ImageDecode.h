// Decoding image files through FreeImage with the checks that keep bad files
// out: only PNG, JPEG and GIF content is decoded, its format told by the
// content, never by the name (FreeImage's other decoders are where crafted
// files crash or hang it); the size is read from the header before any pixel
// is decoded; PNG and JPEG files must be whole, a PNG's image data must
// inflate to the size its header promises, a JPEG has at most 1,000 scans
// and reaches FreeImage without its metadata; and an image that FreeImage
// reports trouble with is refused rather than returned half decoded. Holding
// and editing images is ImageToolKit.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct FIBITMAP;

namespace ornivel {

// Images wider or taller than this, or with more pixels than
// kMaxImagePixels (8192 x 8192), are refused before decoding.
inline constexpr std::int64_t kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 26;

// True for a size of 1 to kMaxImageSide a side and at most kMaxImagePixels.
bool IsDecodableSize(std::int64_t width, std::int64_t height);

// The eight bytes every PNG file begins with.
inline constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// The formats that are decoded at all.
enum class DecodableFormat { None, Png, Jpeg, Gif };

// The format the first bytes show: the PNG signature, a JPEG start of image
// followed by a marker (0xFF 0xD8 0xFF), or "GIF87a" / "GIF89a". None for
// every other content.
DecodableFormat DecodableFormatOf(std::string_view bytes);

// The size an image file's header states.
struct ImageExtent {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

// The IHDR size of a whole PNG file: the signature, an IHDR chunk first,
// every chunk complete with a matching CRC, up to an IEND chunk (bytes after
// it are ignored). Nothing when the file is not whole.
std::optional<ImageExtent> CompletePngExtent(std::string_view bytes);

// True when the image data of a whole PNG (see CompletePngExtent) inflate to
// at least the bytes that its header promises: the filtered rows of its size,
// bit depth and colour type, of every interlace pass. Counts the inflated
// bytes in one small buffer without keeping them, and stops once the
// promised count is reached. False as well for a header of an invalid
// combination or of a size IsDecodableSize refuses.
bool PngImageDataComplete(std::string_view bytes);

// A JPEG of more scans than this is no image: every scan makes the decoder
// pass over the whole image again, so a few bytes a scan keep it busy for
// minutes.
inline constexpr int kMaxJpegScans = 1000;

// What the marker walk of a whole JPEG file finds.
struct JpegStructure {
  // The size of its frame header.
  ImageExtent extent;
  // The number of its scan headers (SOS markers).
  int scans = 0;
  // The file up to its EOI marker without the segments that only carry
  // metadata (APP1 to APP13, APP15 and COM, wherever they stand). APP0
  // (JFIF) and APP14 (Adobe, the colour transform of CMYK and YCCK images)
  // stay, and so does every byte of the image's own segments and scans.
  std::string withoutMetadata;
};

// The structure of a whole JPEG file: SOI, well-formed segments with a frame
// header, entropy-coded data after each scan header, up to an EOI marker
// (bytes after it are ignored). Nothing when the file is not whole.
std::optional<JpegStructure> CompleteJpeg(std::string_view bytes);

// Decodes a PNG, JPEG or GIF image held in memory. frame selects the frame
// of a GIF, composed as during playback when the GIF has more than one; it
// selects nothing in other formats. name is only used in debug-log lines.
// The bitmap has the depth FreeImage gives (the caller converts it); the
// caller owns it. nullptr when frame is negative or beyond the GIF's frames,
// or the bytes are empty, of another format, of a size beyond the limits
// (refused from the header, before any pixel buffer is made), not whole, a
// PNG whose image data inflate short, a JPEG of more than kMaxJpegScans
// scans, or reported bad by FreeImage while decoding. A JPEG reaches
// FreeImage without its metadata segments (see JpegStructure), whose
// readers there trust the sizes a crafted file states. Threads may decode distinct bytes side by side; the lines it
// logs go through DebugLog on the thread that decodes.
FIBITMAP* DecodeImage(std::string_view bytes, int frame, const std::string& name);

}  // namespace ornivel
