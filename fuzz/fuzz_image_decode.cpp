// The decode path of a make on any bytes: the file loaded as a make loads
// it, frame 0 and, for GIF content, frame 1 as played back; every pixel of a
// loaded image is then read by the trim analysis. Nothing may crash, hang or
// take memory beyond the limits a make sets for one image.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "toolkit/image/ImageDecode.h"
#include "toolkit/image/ImageToolKit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = ornivel::fuzz::ScratchFolder() + "/input.png";
  ornivel::fuzz::WriteInput(path, data, size);
  const bool gif = ornivel::fuzz::AsText(data, size).starts_with("GIF");
  for (int frame = 0; frame <= (gif ? 1 : 0); ++frame) {
    const std::shared_ptr<ornivel::QuorImageToolKit> image = ornivel::LoadImageToolKit(path, frame, 0);
    if (!image) continue;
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
