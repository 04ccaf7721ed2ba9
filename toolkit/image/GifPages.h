// The frames of an animated GIF read one page at a time through FreeImage's
// multi-page reader with GIF playback, so that every page is the full frame
// as composed on the GIF's canvas. The file is read once, and refused before
// any page is decoded when its content is no GIF or its frames would
// together decode beyond kMaxAnimationPixels or kMaxAnimationComposedPixels. Holding the frames is
// AnimationToolKit.h.
#pragma once

#include <cstdint>
#include <string>

struct FIBITMAP;
struct FIMEMORY;
struct FIMULTIBITMAP;

namespace ornivel {

// The pixel budget of one animation: every frame is decoded at the GIF's
// canvas size, so a canvas of w x h with n frames (the more of the header's
// image descriptors and FreeImage's pages) decodes w x h x n pixels; more
// than 2^26 in all (8192 x 8192 once) is refused, as is a canvas or frame
// wider or taller than kMaxImageSide.
inline constexpr std::int64_t kMaxAnimationPixels = std::int64_t{1} << 26;

// The work budget of one animation: FreeImage's playback composes page i
// again from earlier frames, so paging through n frames of a canvas of c
// pixels composes up to about n x n x c / 2 pixels. Animations of many small
// frames stay inside the pixel budget yet would take hours; n x n x c above
// 2^35 (about a second of composing) is refused.
inline constexpr std::int64_t kMaxAnimationComposedPixels = std::int64_t{1} << 35;

class GifPages {
 public:
  // Reads the regular file at path and opens its pages. IsOpen() is false
  // when the file cannot be read, its content is not GIF, FreeImage cannot
  // open it, or it is beyond the budget.
  explicit GifPages(const std::string& path);
  ~GifPages();
  GifPages(const GifPages&) = delete;
  GifPages& operator=(const GifPages&) = delete;

  bool IsOpen() const { return pages_ != nullptr; }
  // The number of pages FreeImage gives; 0 when not open.
  int PageCount() const { return pageCount_; }
  // A clone of page index as composed during playback, owned by the caller;
  // the page itself is unlocked unchanged. nullptr when the page is beyond
  // PageCount() or FreeImage cannot decode it.
  FIBITMAP* ClonePage(int index);

 private:
  std::string bytes_;
  FIMEMORY* memory_ = nullptr;
  FIMULTIBITMAP* pages_ = nullptr;
  int pageCount_ = 0;
};

}  // namespace ornivel
