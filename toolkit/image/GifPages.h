// The frames of an animated GIF, each composed on the GIF's logical screen
// as during playback: FreeImage's reader counts the pages and decodes each
// frame's own pixels, and the frames are laid one after the other onto a
// canvas kept between calls, so that paging through n frames decodes and
// composes each of them once. The checks that
// every GIF of several frames meets before any pixel is decoded live here
// too: the content is GIF, the screen and frame sizes are decodable, every
// frame lies inside the screen and, for a whole animation, its frames
// together stay within kMaxAnimationPixels. Holding the frames is
// AnimationToolKit.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/image/GifScreen.h"
#include "toolkit/image/ImageInfo.h"

struct FIBITMAP;
struct FIMEMORY;
struct FIMULTIBITMAP;

namespace ornivel {

// The pixel budget of one animation: every frame is held at the GIF's
// canvas size, so a canvas of w x h with n frames (the more of the header's
// image descriptors and FreeImage's pages) holds w x h x n pixels; more than
// 2^26 in all (8192 x 8192 once) is refused. Paging through them decodes
// each frame once and copies the canvas once a page, so the work stays
// within a small multiple of the budget as well.
inline constexpr std::int64_t kMaxAnimationPixels = std::int64_t{1} << 26;

// True when the screen that the header reader found, and its largest frame
// (a frame of no pixels counting as one pixel), have sizes IsDecodableSize
// takes.
bool GifSizesDecodable(const QuorImageInfo& info, const GifLayout& layout);

// What the pages are opened for: one frame (DecodeImage's), or every frame
// of the animation, which the pixel budget holds to.
enum class GifUse { OneFrame, EveryFrame };

class GifPages {
 public:
  // Reads the regular file at path and opens its pages for every frame.
  explicit GifPages(const std::string& path);
  // Opens the pages of bytes, which must outlive this object; name is only
  // used in log lines. IsOpen() is false when the content is not GIF, the
  // screen or a frame has a size IsDecodableSize refuses, a frame reaches
  // past the screen, FreeImage cannot open it, or (EveryFrame) it is beyond
  // the budget.
  GifPages(std::string_view bytes, const std::string& name, GifUse use);
  ~GifPages();
  GifPages(const GifPages&) = delete;
  GifPages& operator=(const GifPages&) = delete;

  bool IsOpen() const { return pages_ != nullptr; }
  // The number of pages FreeImage gives; 0 when not open.
  int PageCount() const { return pageCount_; }
  // A 32-bit clone of page index as composed during playback, owned by the
  // caller. Pages asked for in rising order compose each frame once; an
  // earlier page composes again from the first. nullptr when the page is
  // beyond PageCount() or the canvas cannot be made.
  FIBITMAP* ClonePage(int index);

 private:
  void Open(const std::string& name, GifUse use);
  // The canvas as the frames before frame index leave it for those after.
  bool AdvanceCanvasTo(int index);
  // Lays frame index's own pixels onto canvas, where they are not
  // transparent.
  void DrawFrame(int index, FIBITMAP* canvas);
  // Fills frame index's rectangle of the canvas with the background.
  void ClearFrame(int index);

  std::string owned_;
  std::string_view bytes_;
  GifStructure gif_;
  FIMEMORY* memory_ = nullptr;
  FIMULTIBITMAP* pages_ = nullptr;
  int pageCount_ = 0;
  // The background colour (alpha 0) as a 32-bit pixel word.
  std::uint32_t background_ = 0;
  // The canvas as frames 0 .. canvasFrame_ - 1 leave it; nullptr until made.
  FIBITMAP* canvas_ = nullptr;
  int canvasFrame_ = 0;
};

}  // namespace ornivel
