#include "toolkit/image/ImageDecode.h"

#include <FreeImage.h>

#include <string>

#include "platform/state/ModuleState.h"
#include "platform/text/DebugLog.h"
#include "toolkit/image/BitmapEdit.h"
#include "toolkit/image/GifPages.h"

namespace ornivel {

namespace {

// Messages FreeImage reports while it decodes; any message during a decode
// means the image is damaged or was not read whole. FreeImage calls its
// handler on the thread that decodes, so each thread counts its own and
// files decoded side by side do not fail each other.
thread_local int freeImageMessages = 0;

void CountFreeImageMessage(FREE_IMAGE_FORMAT, const char* message) {
  ++freeImageMessages;
  platform::DebugLog(std::string("FreeImage: ") + (message ? message : ""));
}

struct DecodeState {
  platform::OnceFlag handlerInstalled;
};

// FreeImage keeps one handler for the process: it is installed once, by the
// first decode, not by every decode (two threads would race to set it).
void InstallMessageCounter() {
  platform::RunOnce(platform::ModuleState<DecodeState>().handlerInstalled,
                    [] { FreeImage_SetOutputMessage(CountFreeImageMessage); });
}

// Runs decode with the message counter installed; a decode during which
// FreeImage reported anything is thrown away.
template <typename Decode>
platform::BitmapHandle DecodeWatched(Decode decode) {
  InstallMessageCounter();
  const int before = freeImageMessages;
  platform::BitmapHandle bitmap(decode());
  if (freeImageMessages != before) bitmap.reset();
  return bitmap;
}

FREE_IMAGE_FORMAT LibraryFormat(DecodableFormat format) {
  switch (format) {
    case DecodableFormat::Png:
      return FIF_PNG;
    case DecodableFormat::Jpeg:
      return FIF_JPEG;
    case DecodableFormat::Gif:
      return FIF_GIF;
    case DecodableFormat::None:
      break;
  }
  return FIF_UNKNOWN;
}

}  // namespace

platform::BitmapHandle DecodeCheckedImage(const CheckedImage& image, int frame) {
  // Only a GIF has frames to select.
  if (frame < 0 || (image.format == DecodableFormat::Gif && frame >= image.frames())) return nullptr;
  if (image.composed()) {
    return DecodeWatched([&] { return GifPages(image, GifUse::OneFrame).ClonePage(frame).release(); });
  }
  const platform::MemoryHandle memory = platform::OpenMemoryView(image.bytes);
  if (!memory) return nullptr;
  return DecodeWatched([&] { return FreeImage_LoadFromMemory(LibraryFormat(image.format), memory.get(), 0); });
}

platform::BitmapHandle DecodeImage(std::string_view bytes, int frame) {
  const std::optional<CheckedImage> image = CheckImageBytes(bytes);
  if (!image) return nullptr;
  return DecodeCheckedImage(*image, frame);
}

// ---- Frame 0 kept in part, over the whole decode ----

std::optional<TrimProps> MeasureTransparentEdges(const CheckedImage& image) {
  const platform::BitmapHandle whole = TakeAs32Bits(DecodeCheckedImage(image, 0));
  if (!whole) return std::nullopt;
  return TransparentEdges(whole.get());
}

platform::BitmapHandle DecodeCheckedRect(const CheckedImage& image, const ContentRect& rect) {
  if (rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 ||
      rect.x + rect.width > image.extent.width || rect.y + rect.height > image.extent.height) {
    return nullptr;
  }
  platform::BitmapHandle whole = TakeAs32Bits(DecodeCheckedImage(image, 0));
  if (!whole) return nullptr;
  if (rect.width == image.extent.width && rect.height == image.extent.height) return whole;
  return CopyRect(whole.get(), rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
}

std::int64_t DecodeRectBytes(const CheckedImage& image, std::int64_t width, std::int64_t height) {
  // The whole decode is kept as it is; a smaller rect is a copy beside it.
  const bool whole = width == image.extent.width && height == image.extent.height;
  return image.decodeBytes + (whole ? 0 : 4 * width * height);
}

std::int64_t MeasureEdgesBytes(const CheckedImage& image) { return image.decodeBytes; }

}  // namespace ornivel
