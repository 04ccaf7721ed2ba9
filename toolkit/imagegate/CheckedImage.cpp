/*
 * Tells a file's format from its first bytes and hands the input to that format's reader, which
 * walks the file and builds the CheckedImage. It also holds the size limits the readers share and
 * the rules for how many frames a GIF decode gives and when they are composed. CheckImageFile and
 * CheckImageBytes wrap a file or memory in an ImageInput and go through the same dispatch.
 */
#include "toolkit/imagegate/CheckedImage.h"

#include "toolkit/imagegate/ImageInput.h"
#include "toolkit/imagegate/JpegReader.h"
#include "toolkit/imagegate/PngReader.h"

namespace ornivel {

bool IsDecodableSize(std::int64_t width, std::int64_t height) {
  // Both sides are checked against kMaxImageSide before the product is taken, so the product is at
  // most 2^28 and cannot overflow; 16384 x 4096 passes, 16384 x 4097 fails.
  return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

DecodableFormat DecodableFormatOf(std::string_view bytes) {
  // Input shorter than a signature gives a shorter view, which matches no signature, so it falls
  // through to None.
  if (bytes.substr(0, kPngSignature.size()) == kPngSignature) return DecodableFormat::Png;
  if (bytes.substr(0, 3) == "\xFF\xD8\xFF") return DecodableFormat::Jpeg;
  const std::string_view gif = bytes.substr(0, 6);
  if (gif == "GIF87a" || gif == "GIF89a") return DecodableFormat::Gif;
  return DecodableFormat::None;
}

int CheckedImage::frames() const {
  return format == DecodableFormat::Gif ? static_cast<int>(gif.frames.size()) : 1;
}

bool CheckedImage::composed() const {
  if (format != DecodableFormat::Gif) return false;
  // No frames gives false here, and several frames give true; only a single frame goes on to the
  // zero-size test.
  if (gif.frames.size() != 1) return gif.frames.size() > 1;
  return gif.frames.front().width == 0 || gif.frames.front().height == 0;
}

std::optional<CheckedImage> CheckImage(ImageInput& input, BudgetShare* growth) {
  // Every format's signature fits the first block read.
  switch (DecodableFormatOf(input.Ahead())) {
    case DecodableFormat::Png:
      return CheckPng(input);
    case DecodableFormat::Jpeg:
      return CheckJpeg(input);
    case DecodableFormat::Gif:
      return CheckGif(input, growth);
    case DecodableFormat::None:
      break;
  }
  return std::nullopt;
}

std::optional<CheckedImage> CheckImageFile(const std::string& path) {
  ImageInput input;
  if (!input.Open(path)) return std::nullopt;
  // No growth share is passed, so a GIF's frame table is not counted on any budget.
  return CheckImage(input);
}

std::optional<CheckedImage> CheckImageBytes(std::string_view bytes) {
  ImageInput input(bytes);
  return CheckImage(input);
}

}  // namespace ornivel
