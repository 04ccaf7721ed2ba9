// The pages of an animated GIF: the file read once, its header walked and
// held to the pixel budget, then FreeImage's multi-page reader with playback.
#include "toolkit/image/GifPages.h"

#include <FreeImage.h>

#include <algorithm>
#include <optional>

#include "platform/filesystem/FileSystem.h"
#include "platform/stream/Stream.h"
#include "toolkit/image/GifScreen.h"
#include "toolkit/image/ImageDecode.h"
#include "toolkit/image/ImageInfo.h"

namespace ornivel {

namespace {

bool WithinSide(std::int64_t side) { return side >= 0 && side <= kMaxImageSide; }

// Both budgets for frames pages of canvas pixels each; frames x canvas is
// checked first, so the product with frames again stays far inside 64 bits.
bool WithinBudgets(std::int64_t canvas, int frames) {
  const std::int64_t pages = std::max(frames, 1);
  return canvas * pages <= kMaxAnimationPixels &&
         canvas * pages * pages <= kMaxAnimationComposedPixels;
}

}  // namespace

GifPages::GifPages(const std::string& path) {
  std::optional<std::string> bytes = platform::ReadWholeFile(path);
  if (!bytes || bytes->empty()) return;
  bytes_ = std::move(*bytes);
  memory_ = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(bytes_.data()),
                                 static_cast<DWORD>(bytes_.size()));
  if (!memory_ || FreeImage_GetFileTypeFromMemory(memory_, 0) != FIF_GIF) return;

  // The canvas and the descriptors from the header walk, before FreeImage
  // reads anything.
  platform::MemoryStream stream(reinterpret_cast<const std::uint8_t*>(bytes_.data()), bytes_.size());
  GifLayout layout;
  const std::unique_ptr<QuorImageInfo> info = ReadGifInfoFrom(stream, path, &layout);
  if (!info || !WithinSide(info->width) || !WithinSide(info->height) ||
      !WithinSide(layout.largestWidth) || !WithinSide(layout.largestHeight)) {
    return;
  }
  // Playback composes frames on the canvas and would write past it.
  if (!GifFramesInsideScreen(bytes_)) return;
  const std::int64_t canvas = std::int64_t{info->width} * info->height;
  if (!WithinBudgets(canvas, info->frames)) return;

  FreeImage_SeekMemory(memory_, 0, SEEK_SET);
  pages_ = FreeImage_LoadMultiBitmapFromMemory(FIF_GIF, memory_, GIF_PLAYBACK);
  if (!pages_) return;
  pageCount_ = std::max(FreeImage_GetPageCount(pages_), 0);
  if (!WithinBudgets(canvas, pageCount_)) {
    FreeImage_CloseMultiBitmap(pages_, 0);
    pages_ = nullptr;
    pageCount_ = 0;
  }
}

GifPages::~GifPages() {
  if (pages_) FreeImage_CloseMultiBitmap(pages_, 0);
  if (memory_) FreeImage_CloseMemory(memory_);
}

FIBITMAP* GifPages::ClonePage(int index) {
  if (!pages_ || index < 0 || index >= pageCount_) return nullptr;
  FIBITMAP* page = FreeImage_LockPage(pages_, index);
  if (!page) return nullptr;
  FIBITMAP* clone = FreeImage_Clone(page);
  FreeImage_UnlockPage(pages_, page, FALSE);
  return clone;
}

}  // namespace ornivel
