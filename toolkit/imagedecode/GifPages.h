// The frames of a GIF composed on its logical screen as during playback:
// each frame's own pixels decoded row by row from the copy the GIF reader
// checked (GifDecode.h), and laid one after the other onto a canvas kept
// between calls, so that paging through n frames
// decodes and composes each of them once. Holding the frames of an
// animation is AnimationToolKit.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/pixmap/FreeImageHandles.h"
#include "toolkit/imagegate/CheckedImage.h"

namespace ornivel {

// The pixel budget of one animation: every frame is held at the GIF's
// canvas size, so a canvas of w x h with n frames holds w x h x n pixels;
// more than 2^26 in all (8192 x 8192 once) is refused. Paging through them
// decodes each frame once and copies the canvas once a page, so the work
// stays within a small multiple of the budget as well.
inline constexpr std::int64_t kMaxAnimationPixels = std::int64_t{1} << 26;

// What the pages are opened for: one frame (a single decode), or every
// frame of the animation, which the pixel budget holds to.
enum class GifUse { OneFrame, EveryFrame };

// The background of a GIF's screen as a 32-bit pixel word: the global
// table's entry, alpha 0; black without such an entry.
std::uint32_t GifBackground(const CheckedImage& gif);

class GifPages {
 public:
  // Checks the regular file at path and opens its pages for every frame.
  explicit GifPages(const std::string& path);
  // Opens the pages of a checked GIF, which must outlive this object.
  GifPages(const CheckedImage& gif, GifUse use);
  GifPages(const GifPages&) = delete;
  GifPages& operator=(const GifPages&) = delete;

  // False when the file gave no checked GIF or (EveryFrame) its frames are
  // beyond the budget.
  bool IsOpen() const { return gif_ != nullptr; }
  // The number of frames the reader found; 0 when not open.
  int PageCount() const;
  // A 32-bit bitmap of page index as composed during playback. Pages asked
  // for in rising order compose each frame once; an earlier page composes
  // again from the first. Empty when the page is beyond PageCount() or the
  // canvas cannot be made or a frame up to it gives no pixels (its data
  // run out before its pixels do).
  platform::BitmapHandle ClonePage(int index);

 private:
  void Open(const CheckedImage& gif, GifUse use);
  // The canvas as the frames before frame index leave it for those after.
  bool AdvanceCanvasTo(int index);
  // Lays frame index's own pixels onto canvas, where they are not
  // transparent; false when its data give no pixels.
  bool DrawFrame(int index, FIBITMAP* canvas);
  // Fills frame index's rectangle of the canvas with the background.
  void ClearFrame(int index);

  std::optional<CheckedImage> owned_;
  const CheckedImage* gif_ = nullptr;
  // The background colour (alpha 0) as a 32-bit pixel word.
  std::uint32_t background_ = 0;
  // The canvas as frames 0 .. canvasFrame_ - 1 leave it; empty until made.
  platform::BitmapHandle canvas_;
  int canvasFrame_ = 0;
};

}  // namespace ornivel
