// The gate and the decode path of a make on any bytes: for every input the
// format's reader accepts, FreeImage's bitmap has exactly the size and depth
// the reader stated, for frame 0 and, for a GIF, frame 1 as played back;
// then the file is loaded as a make loads it and every pixel of a loaded
// image is read by the trim analysis. Nothing may crash, hang or take memory
// beyond the limits a make sets for one image (scripts/fuzz.sh runs it under
// a time and memory limit).
#include <FreeImage.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "toolkit/image/CheckedImage.h"
#include "toolkit/image/ImageDecode.h"
#include "toolkit/image/ImageToolKit.h"

namespace {

// The bitmap a decode gave has the reader's size and depth.
void RequireAsStated(const ornivel::CheckedImage& image, int frame) {
  const ornivel::platform::BitmapHandle bitmap = ornivel::DecodeCheckedImage(image, frame);
  if (!bitmap) return;
  ornivel::fuzz::Require(FreeImage_GetWidth(bitmap.get()) == image.extent.width &&
                             FreeImage_GetHeight(bitmap.get()) == image.extent.height,
                         "the decoded size is the size the reader stated");
  ornivel::fuzz::Require(static_cast<int>(FreeImage_GetBPP(bitmap.get())) == image.bitsPerPixel,
                         "the decoded depth is the depth the reader stated");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = ornivel::fuzz::ScratchFolder() + "/input.png";
  const std::string_view bytes = ornivel::fuzz::AsText(data, size);
  const std::optional<ornivel::CheckedImage> checked = ornivel::CheckImageBytes(bytes);
  const int frames = checked && checked->format == ornivel::DecodableFormat::Gif ? 2 : 1;
  if (checked) {
    for (int frame = 0; frame < frames; ++frame) RequireAsStated(*checked, frame);
  }

  ornivel::fuzz::WriteInput(path, data, size);
  for (int frame = 0; frame < frames; ++frame) {
    const std::shared_ptr<ornivel::QuorImageToolKit> image = ornivel::LoadImageToolKit(path, frame, 0);
    if (!image) continue;
    ornivel::fuzz::Require(checked.has_value(), "only what the reader accepts loads");
    const std::int64_t width = image->Width();
    const std::int64_t height = image->Height();
    ornivel::fuzz::Require(width >= 1 && height >= 1, "a loaded image has pixels");
    ornivel::fuzz::Require(width <= ornivel::kMaxImageSide && height <= ornivel::kMaxImageSide &&
                               width * height <= ornivel::kMaxImagePixels,
                           "a loaded image lies within the size limits");
    image->GetTrimProps(1, 0, 0, 0, 0, 0, 0, -1, -1);
  }
  return 0;
}
