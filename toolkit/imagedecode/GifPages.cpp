// The pages of a GIF: the checked copy held to the budget, each frame's own
// pixels decoded row by row (GifDecode.h) and laid straight onto a canvas
// kept from page to page.
#include "toolkit/imagedecode/GifPages.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/pixmap/Pixmap.h"
#include "toolkit/imagedecode/GifDecode.h"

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
  background_ = GifBackground(gif);
}

std::uint32_t GifBackground(const CheckedImage& gif) {
  // The global table's entry, transparent; black without such an entry.
  const GifStructure& walked = gif.gif;
  if (walked.backgroundIndex >= walked.globalTableEntries) return 0;
  const std::size_t at = walked.globalTableOffset + 3 * std::size_t{walked.backgroundIndex};
  const auto channel = [&](std::size_t i) { return static_cast<std::uint8_t>(gif.bytes[at + i]); };
  return std::uint32_t{channel(0)} << FI_RGBA_RED_SHIFT | std::uint32_t{channel(1)} << FI_RGBA_GREEN_SHIFT |
         std::uint32_t{channel(2)} << FI_RGBA_BLUE_SHIFT;
}

int GifPages::PageCount() const { return gif_ ? static_cast<int>(gif_->gif.frames.size()) : 0; }

platform::BitmapHandle GifPages::ClonePage(int index) {
  if (!gif_ || index < 0 || index >= PageCount()) return nullptr;
  if (!AdvanceCanvasTo(index)) return nullptr;
  platform::BitmapHandle page(FreeImage_Clone(canvas_.get()));
  if (!page || !DrawFrame(index, page.get())) return nullptr;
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
    } else if (!DrawFrame(canvasFrame_, canvas_.get())) {
      canvas_.reset();
      return false;
    }
  }
  return true;
}

bool GifPages::DrawFrame(int index, FIBITMAP* canvas) {
  const GifFrameLayout& layout = gif_->gif.frames[static_cast<std::size_t>(index)];
  // A frame of no pixels draws nothing.
  if (layout.width == 0 || layout.height == 0) return true;
  GifFrameIndices frame(*gif_, layout);
  if (!frame.Start()) return false;
  const GifPalette palette = GifFramePalette(frame);
  std::int64_t y = 0;
  while (const std::uint8_t* indices = frame.NextRow(y)) {
    // Rows below the screen are read, as the frame's data go on, but not
    // shown.
    if (y + layout.top >= gif_->gif.screenHeight) continue;
    // The canvas keeps its rows bottom-up.
    auto* row = reinterpret_cast<std::uint32_t*>(FreeImage_GetScanLine(
                    canvas, static_cast<int>(gif_->gif.screenHeight - (y + layout.top) - 1))) +
                layout.left;
    LayFrameRow(indices, layout.width, frame.transparent(), palette, row);
  }
  return frame.Finish();
}

void GifPages::ClearFrame(int index) {
  const GifFrameLayout& layout = gif_->gif.frames[static_cast<std::size_t>(index)];
  for (std::uint64_t y = 0; y < layout.height && y + layout.top < gif_->gif.screenHeight; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(FreeImage_GetScanLine(
                    canvas_.get(), static_cast<int>(gif_->gif.screenHeight - (y + layout.top) - 1))) +
                layout.left;
    std::fill_n(row, layout.width, background_);
  }
}

}  // namespace ornivel
