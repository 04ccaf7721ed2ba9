// The gate and the decode path of a make on any bytes: for every input the
// format's reader accepts, the libraries take the headers the reader stated
// (size and depth), so that a decode can fail only on damaged data, and a
// bitmap a decode gives has exactly that size and depth, for frame 0 and,
// for a GIF, frame 1 as played back; the trim read row by row is that of
// the whole 32-bit image; a decode gives an image only of data that the
// decode's own verdict without pixels takes. Then the file is loaded as a make loads it and
// every pixel of a loaded image is read by the trim analysis. Nothing may
// crash, hang or take memory beyond the limits a make sets for one image
// (scripts/fuzz.sh runs it under a time and memory limit).
#include <FreeImage.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "toolkit/image/ImageToolKit.h"
#include "toolkit/imagedecode/BitmapEdit.h"
#include "toolkit/imagedecode/ImageDecode.h"
#include "toolkit/imagegate/CheckedImage.h"

namespace {

// The bitmap a decode gave has the reader's size and depth; frame 0's trim
// read row by row is the whole image's.
void RequireAsStated(const ornivel::CheckedImage& image, int frame) {
  const ornivel::platform::BitmapHandle bitmap = ornivel::DecodeCheckedImage(image, frame);
  if (frame == 0) {
    const std::optional<ornivel::TrimProps> measured = ornivel::MeasureTransparentEdges(image);
    ornivel::fuzz::Require(measured.has_value() == (bitmap != nullptr),
                           "the trim read row by row gives an answer exactly when the decode gives a bitmap");
    if (bitmap) {
      const ornivel::platform::BitmapHandle whole =
          ornivel::TakeAs32Bits(ornivel::platform::BitmapHandle(FreeImage_Clone(bitmap.get())));
      ornivel::fuzz::Require(*measured == ornivel::TransparentEdges(whole.get()),
                             "the trim read row by row is the trim of the whole image");
      ornivel::fuzz::Require(ornivel::ImageDataWhole(image), "a decode gives an image only of data found whole");
    }
  }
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
    ornivel::fuzz::Require(ornivel::DecodeTakesHeaders(*checked),
                           "the libraries take every header the reader accepts, as it states it");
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
