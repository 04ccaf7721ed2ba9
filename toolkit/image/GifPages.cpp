// The pages of a GIF: the checked copy held to the budget, each frame's own
// pixels decoded by FreeImage from a GIF of that frame alone, and the frames
// composed onto a canvas kept from page to page.
#include "toolkit/image/GifPages.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/pixmap/Pixmap.h"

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
// global colour table, the frame's graphic control and its image.
platform::BitmapHandle FramePixels(const CheckedImage& gif, const GifFrameLayout& frame) {
  const std::string_view copy = gif.bytes;
  std::string alone(copy.substr(0, gif.gif.headerEnd));
  alone += copy.substr(frame.controlBegin, frame.controlEnd - frame.controlBegin);
  alone += copy.substr(frame.imageBegin, frame.imageEnd - frame.imageBegin);
  alone += ';';
  const platform::MemoryHandle memory = platform::OpenMemoryView(alone);
  if (!memory) return nullptr;
  return platform::BitmapHandle(FreeImage_LoadFromMemory(FIF_GIF, memory.get(), GIF_LOAD256));
}

}  // namespace

GifPages::GifPages(const std::string& path) {
  owned_ = CheckImageFile(path);
  if (owned_ && owned_->format == DecodableFormat::Gif) Open(*owned_, GifUse::EveryFrame);
}

GifPages::GifPages(const CheckedImage& gif, GifUse use) {
  if (gif.format == DecodableFormat::Gif) Open(gif, use);
}

void GifPages::Open(const CheckedImage& gif, GifUse use) {
  const GifStructure& walked = gif.gif;
  const std::int64_t canvas = std::int64_t{walked.screenWidth} * walked.screenHeight;
  if (use == GifUse::EveryFrame && !WithinBudget(canvas, static_cast<int>(walked.frames.size()))) return;
  gif_ = &gif;
  // The background is the global table's entry, transparent; black without
  // such an entry.
  if (walked.backgroundIndex < walked.globalTableEntries) {
    const std::size_t at = walked.globalTableOffset + 3 * std::size_t{walked.backgroundIndex};
    const auto channel = [&](std::size_t i) { return static_cast<std::uint8_t>(gif.bytes[at + i]); };
    background_ = std::uint32_t{channel(0)} << FI_RGBA_RED_SHIFT |
                  std::uint32_t{channel(1)} << FI_RGBA_GREEN_SHIFT |
                  std::uint32_t{channel(2)} << FI_RGBA_BLUE_SHIFT;
  }
}

int GifPages::PageCount() const { return gif_ ? static_cast<int>(gif_->gif.frames.size()) : 0; }

platform::BitmapHandle GifPages::ClonePage(int index) {
  if (!gif_ || index < 0 || index >= PageCount()) return nullptr;
  if (!AdvanceCanvasTo(index)) return nullptr;
  platform::BitmapHandle page(FreeImage_Clone(canvas_.get()));
  if (!page) return nullptr;
  DrawFrame(index, page.get());
  // A frame left in place leaves the canvas as its page shows it, so the
  // next page need not decode it again.
  const int disposal = DisposalOf(gif_->gif.frames[static_cast<std::size_t>(index)]);
  if (disposal != kDisposeToPrevious && disposal != kDisposeToBackground) {
    std::memcpy(FreeImage_GetBits(canvas_.get()), FreeImage_GetBits(page.get()),
                std::size_t{FreeImage_GetPitch(page.get())} * gif_->gif.screenHeight);
    canvasFrame_ = index + 1;
  }
  return page;
}

bool GifPages::AdvanceCanvasTo(int index) {
  const GifStructure& walked = gif_->gif;
  if (!canvas_ || index < canvasFrame_) {
    canvas_.reset(FreeImage_Allocate(static_cast<int>(walked.screenWidth),
                                     static_cast<int>(walked.screenHeight), 32));
    canvasFrame_ = 0;
    if (!canvas_) return false;
    platform::FillRows(FreeImage_GetBits(canvas_.get()), FreeImage_GetPitch(canvas_.get()),
                       static_cast<int>(walked.screenWidth), static_cast<int>(walked.screenHeight), 4, background_);
  }
  // What each earlier frame leaves for the frames after it: nothing when it
  // is to be restored to what was before, its rectangle cleared to the
  // background when it is to be disposed of so, else its pixels.
  for (; canvasFrame_ < index; ++canvasFrame_) {
    const int disposal = DisposalOf(walked.frames[static_cast<std::size_t>(canvasFrame_)]);
    if (disposal == kDisposeToPrevious) continue;
    if (disposal == kDisposeToBackground) {
      ClearFrame(canvasFrame_);
    } else {
      DrawFrame(canvasFrame_, canvas_.get());
    }
  }
  return true;
}

void GifPages::DrawFrame(int index, FIBITMAP* canvas) {
  const GifFrameLayout& layout = gif_->gif.frames[static_cast<std::size_t>(index)];
  // A frame of no pixels draws nothing (FreeImage would refuse to make its
  // empty bitmap, and report it).
  if (layout.width == 0 || layout.height == 0) return;
  const platform::BitmapHandle frame = FramePixels(*gif_, layout);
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
                    canvas, static_cast<int>(gif_->gif.screenHeight - (y + layout.top) - 1))) +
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
  const GifFrameLayout& layout = gif_->gif.frames[static_cast<std::size_t>(index)];
  for (unsigned y = 0; y < layout.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(FreeImage_GetScanLine(
                    canvas_.get(), static_cast<int>(gif_->gif.screenHeight - (y + layout.top) - 1))) +
                layout.left;
    std::fill_n(row, layout.width, background_);
  }
}

}  // namespace ornivel
