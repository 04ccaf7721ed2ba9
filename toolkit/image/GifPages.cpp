// The pages of an animated GIF: the data walked and held to the checks and
// the budget, each frame's own pixels decoded by FreeImage's multi-page
// reader, and the frames composed onto a canvas kept from page to page.
#include "toolkit/image/GifPages.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/filesystem/FileSystem.h"
#include "platform/stream/Stream.h"
#include "toolkit/image/ImageDecode.h"

namespace ornivel {

namespace {

// The disposal methods of a graphic control.
constexpr int kDisposeToBackground = 2;
constexpr int kDisposeToPrevious = 3;

// Playback disposes of a frame without a graphic control to the
// background, and the pages here are to be those of playback.
int DisposalOf(const GifFrameLayout& frame) {
  return frame.control ? (*frame.control & 0x1C) >> 2 : kDisposeToBackground;
}

bool WithinBudget(std::int64_t canvas, int frames) {
  return canvas * std::max(frames, 1) <= kMaxAnimationPixels;
}

// A frame's own pixels as FreeImage's reader gives them (8 bits, a
// 256-entry palette), read from a GIF of that frame alone: the header and
// global colour table, the frame's graphic control and its image. FreeImage
// walks the whole file again for every page it locks, which would make
// paging through many frames quadratic in the file's size.
class FramePixels {
 public:
  FramePixels(std::string_view bytes, std::size_t headerEnd, const GifFrameLayout& frame) {
    std::string alone(bytes.substr(0, headerEnd));
    alone += bytes.substr(frame.controlBegin, frame.controlEnd - frame.controlBegin);
    alone += bytes.substr(frame.imageBegin, frame.imageEnd - frame.imageBegin);
    alone += ';';
    FIMEMORY* memory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(alone.data()),
                                            static_cast<DWORD>(alone.size()));
    if (!memory) return;
    pixels_ = FreeImage_LoadFromMemory(FIF_GIF, memory, GIF_LOAD256);
    FreeImage_CloseMemory(memory);
  }
  ~FramePixels() {
    if (pixels_) FreeImage_Unload(pixels_);
  }
  FramePixels(const FramePixels&) = delete;
  FramePixels& operator=(const FramePixels&) = delete;
  FIBITMAP* get() const { return pixels_; }

 private:
  FIBITMAP* pixels_ = nullptr;
};

}  // namespace

bool GifSizesDecodable(const QuorImageInfo& info, const GifLayout& layout) {
  return IsDecodableSize(info.width, info.height) &&
         IsDecodableSize(std::max<std::int64_t>(layout.largestWidth, 1),
                         std::max<std::int64_t>(layout.largestHeight, 1));
}

GifPages::GifPages(const std::string& path) {
  std::optional<std::string> bytes = platform::ReadWholeFile(path);
  if (!bytes || bytes->empty()) return;
  owned_ = std::move(*bytes);
  bytes_ = owned_;
  Open(path, GifUse::EveryFrame);
}

GifPages::GifPages(std::string_view bytes, const std::string& name, GifUse use) : bytes_(bytes) {
  Open(name, use);
}

void GifPages::Open(const std::string& name, GifUse use) {
  if (DecodableFormatOf(bytes_) != DecodableFormat::Gif) return;
  // The canvas and the descriptors from the header walks, before FreeImage
  // reads anything.
  platform::MemoryStream stream(reinterpret_cast<const std::uint8_t*>(bytes_.data()), bytes_.size());
  GifLayout layout;
  const std::unique_ptr<QuorImageInfo> info = ReadGifInfoFrom(stream, name, &layout);
  if (!info || !GifSizesDecodable(*info, layout)) return;
  std::optional<GifStructure> gif = WalkGif(bytes_);
  // Composing lays every frame on the canvas and would write past it.
  if (!gif || !GifFramesInsideScreen(*gif)) return;
  gif_ = std::move(*gif);
  const std::int64_t canvas = std::int64_t{info->width} * info->height;
  if (use == GifUse::EveryFrame && !WithinBudget(canvas, info->frames)) return;

  memory_ = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes_.data())),
                                 static_cast<DWORD>(bytes_.size()));
  if (!memory_) return;
  pages_ = FreeImage_LoadMultiBitmapFromMemory(FIF_GIF, memory_, GIF_LOAD256);
  if (!pages_) return;
  // A page needs its descriptor from the walk to be laid on the canvas.
  pageCount_ = std::clamp(FreeImage_GetPageCount(pages_), 0, static_cast<int>(gif_.frames.size()));
  if (use == GifUse::EveryFrame && !WithinBudget(canvas, pageCount_)) {
    FreeImage_CloseMultiBitmap(pages_, 0);
    pages_ = nullptr;
    pageCount_ = 0;
    return;
  }
  // The background is the global table's entry, transparent; black without
  // such an entry.
  if (gif_.backgroundIndex < gif_.globalTableEntries) {
    const std::size_t at = gif_.globalTableOffset + 3 * std::size_t{gif_.backgroundIndex};
    const auto channel = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes_[at + i]); };
    background_ = std::uint32_t{channel(0)} << FI_RGBA_RED_SHIFT |
                  std::uint32_t{channel(1)} << FI_RGBA_GREEN_SHIFT |
                  std::uint32_t{channel(2)} << FI_RGBA_BLUE_SHIFT;
  }
}

GifPages::~GifPages() {
  if (canvas_) FreeImage_Unload(canvas_);
  if (pages_) FreeImage_CloseMultiBitmap(pages_, 0);
  if (memory_) FreeImage_CloseMemory(memory_);
}

FIBITMAP* GifPages::ClonePage(int index) {
  if (!pages_ || index < 0 || index >= pageCount_) return nullptr;
  if (!AdvanceCanvasTo(index)) return nullptr;
  FIBITMAP* page = FreeImage_Clone(canvas_);
  if (!page) return nullptr;
  DrawFrame(index, page);
  // A frame left in place leaves the canvas as its page shows it, so the
  // next page need not decode it again.
  const int disposal = DisposalOf(gif_.frames[static_cast<std::size_t>(index)]);
  if (disposal != kDisposeToPrevious && disposal != kDisposeToBackground) {
    std::memcpy(FreeImage_GetBits(canvas_), FreeImage_GetBits(page),
                std::size_t{FreeImage_GetPitch(page)} * gif_.screenHeight);
    canvasFrame_ = index + 1;
  }
  return page;
}

bool GifPages::AdvanceCanvasTo(int index) {
  if (!canvas_ || index < canvasFrame_) {
    if (canvas_) FreeImage_Unload(canvas_);
    canvas_ = FreeImage_Allocate(static_cast<int>(gif_.screenWidth),
                                 static_cast<int>(gif_.screenHeight), 32);
    canvasFrame_ = 0;
    if (!canvas_) return false;
    for (unsigned y = 0; y < gif_.screenHeight; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(FreeImage_GetScanLine(canvas_, static_cast<int>(y)));
      std::fill_n(row, gif_.screenWidth, background_);
    }
  }
  // What each earlier frame leaves for the frames after it: nothing when it
  // is to be restored to what was before, its rectangle cleared to the
  // background when it is to be disposed of so, else its pixels.
  for (; canvasFrame_ < index; ++canvasFrame_) {
    const int disposal = DisposalOf(gif_.frames[static_cast<std::size_t>(canvasFrame_)]);
    if (disposal == kDisposeToPrevious) continue;
    if (disposal == kDisposeToBackground) {
      ClearFrame(canvasFrame_);
    } else {
      DrawFrame(canvasFrame_, canvas_);
    }
  }
  return true;
}

void GifPages::DrawFrame(int index, FIBITMAP* canvas) {
  const GifFrameLayout& layout = gif_.frames[static_cast<std::size_t>(index)];
  const FramePixels frame(bytes_, gif_.headerEnd, layout);
  FIBITMAP* pixels = frame.get();
  if (!pixels || FreeImage_GetBPP(pixels) != 8) return;
  const RGBQUAD* palette = FreeImage_GetPalette(pixels);
  if (!palette) return;
  // The first entry of the transparency table that is fully transparent
  // marks the colour left undrawn.
  int transparent = -1;
  if (FreeImage_IsTransparent(pixels)) {
    const BYTE* table = FreeImage_GetTransparencyTable(pixels);
    const int count = static_cast<int>(FreeImage_GetTransparencyCount(pixels));
    for (int i = 0; i < count && table; ++i) {
      if (table[i] == 0) {
        transparent = i;
        break;
      }
    }
  }
  const unsigned width = std::min<unsigned>(layout.width, FreeImage_GetWidth(pixels));
  const unsigned height = std::min<unsigned>(layout.height, FreeImage_GetHeight(pixels));
  const unsigned pixelRows = FreeImage_GetHeight(pixels);
  for (unsigned y = 0; y < height; ++y) {
    // Both bitmaps keep their rows bottom-up.
    auto* row = reinterpret_cast<RGBQUAD*>(FreeImage_GetScanLine(
                    canvas, static_cast<int>(gif_.screenHeight - (y + layout.top) - 1))) +
                layout.left;
    const BYTE* source = FreeImage_GetScanLine(pixels, static_cast<int>(pixelRows - y - 1));
    for (unsigned x = 0; x < width; ++x) {
      if (source[x] == transparent) continue;
      row[x] = palette[source[x]];
      row[x].rgbReserved = 255;
    }
  }
}

void GifPages::ClearFrame(int index) {
  const GifFrameLayout& layout = gif_.frames[static_cast<std::size_t>(index)];
  for (unsigned y = 0; y < layout.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(FreeImage_GetScanLine(
                    canvas_, static_cast<int>(gif_.screenHeight - (y + layout.top) - 1))) +
                layout.left;
    std::fill_n(row, layout.width, background_);
  }
}

}  // namespace ornivel
