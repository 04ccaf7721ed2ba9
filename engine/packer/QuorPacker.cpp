// The abstract packer: the sorted rectangle list and the page-size search.
#include "engine/packer/QuorPacker.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "toolkit/numbers/Numbers.h"

namespace ornivel {

namespace {

// Bounds of the page-size shortcut of BestFit: the total area is held at
// 2^62, and only usable sides up to 2^31 (whose squares stay within 2^62) are
// compared with it.
constexpr std::int64_t kAreaCap = std::int64_t{1} << 62;
constexpr std::int64_t kUsableCap = std::int64_t{1} << 31;

int ClampToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// What the page search knows of the rectangles before it tries a side.
struct RectBounds {
  bool none = true;
  int longestSide = 0;
  int shortestSide = std::numeric_limits<int>::max();
  // The sum of the areas of the rectangles with both sides above 0, held at
  // kAreaCap.
  std::int64_t totalArea = 0;
};

RectBounds MeasureRects(const std::vector<std::unique_ptr<QuorPackerRect>>& rects) {
  RectBounds bounds;
  bounds.none = rects.empty();
  for (const auto& rect : rects) {
    bounds.longestSide = std::max({bounds.longestSide, rect->width, rect->Height});
    bounds.shortestSide = std::min({bounds.shortestSide, rect->width, rect->Height});
    // Held at kAreaCap: one area is below it, so the sum cannot overflow.
    if (rect->width > 0 && rect->Height > 0) {
      bounds.totalArea =
          std::min(kAreaCap, bounds.totalArea + static_cast<std::int64_t>(rect->width) * rect->Height);
    }
  }
  return bounds;
}

// False when a square page whose usable side (its side less the border and
// spacing on both edges) is usable cannot hold every rectangle, so it needs
// no try: on a square page a rectangle fits the usable area in either
// orientation exactly when its longer side does, and the placed rectangles
// cannot cover more than the usable area. With a negative spacing placed
// rectangles may overlap, so the area bound does not hold and every side is
// tried.
bool MayHoldAll(const RectBounds& bounds, int spacing, std::int64_t usable) {
  if (bounds.none || spacing < 0) return true;
  if (bounds.shortestSide < 1 || bounds.longestSide > usable) return false;
  // The square of a usable side beyond 2^31 (a border far below 0) would
  // leave the 64-bit range; such a side is simply tried.
  return usable > kUsableCap || bounds.totalArea <= usable * usable;
}

// The packer's state that BestFit puts back when it finds no layout.
struct PackerState {
  int width = 0;
  int height = 0;
  int canSplit = 0;
  int sheetTotal = 0;
  int errorsTotal = 0;
  std::vector<QuorPackerRect> rects;
};

PackerState SaveState(const QuorPacker& packer) {
  return {packer.Width, packer.Height, packer.canSplit, packer.sheetTotal, packer.errorsTotal, packer.CopyRects()};
}

void RestoreState(QuorPacker& packer, const PackerState& state) {
  packer.Width = state.width;
  packer.Height = state.height;
  packer.canSplit = state.canSplit;
  packer.sheetTotal = state.sheetTotal;
  // The error count goes back with the rectangles' errors (and a subclass
  // puts its sheets back), so that it still counts the rectangles that carry
  // an error and the sheets still hold what the rectangles say.
  packer.errorsTotal = state.errorsTotal;
  // The same rectangle objects get their old fields back, so the callers'
  // pointers to them stay good.
  for (std::size_t i = 0; i < packer.rects.size(); ++i) *packer.rects[i] = state.rects[i];
}

}  // namespace

int QuorPacker::CompareByArea(const QuorPackerRect& a, const QuorPackerRect& b) {
  if (a.area < b.area) return -1;
  if (a.area > b.area) return 1;
  return 0;
}

QuorPackerRect* QuorPacker::AddRect(int width, int height, void* extra, int packNow) {
  auto rect = std::make_unique<QuorPackerRect>();
  rect->width = width;
  rect->Height = height;
  rect->area = ClampToInt(static_cast<std::int64_t>(width) * height);
  rect->extra = extra;
  QuorPackerRect* added = rect.get();
  // rects is kept sorted largest area first, so putting the new rectangle
  // after every one of larger or equal area gives what a stable sort of the
  // list with it appended gives, without sorting again.
  auto position = std::upper_bound(rects.begin(), rects.end(), added->area,
                                   [](int area, const std::unique_ptr<QuorPackerRect>& other) {
                                     return area > other->area;
                                   });
  rects.insert(position, std::move(rect));
  if (packNow != 0) AttemptPack(*added);
  return added;
}

std::vector<QuorPackerRect> QuorPacker::CopyRects() const {
  std::vector<QuorPackerRect> copies;
  copies.reserve(rects.size());
  for (const auto& rect : rects) copies.push_back(rect->copy());
  return copies;
}

int QuorPacker::RemoveRect(const QuorPackerRect* rect, int repack) {
  auto found = std::find_if(rects.begin(), rects.end(),
                            [rect](const std::unique_ptr<QuorPackerRect>& held) { return held.get() == rect; });
  if (found == rects.end()) return 0;
  if ((*found)->error != 0) --errorsTotal;
  rects.erase(found);
  if (repack != 0) Repack();
  return 0;
}

int QuorPacker::hasError(int n) const {
  if (n == 0) return errorsTotal > 0 ? 1 : 0;
  return std::any_of(rects.begin(), rects.end(),
                     [n](const std::unique_ptr<QuorPackerRect>& rect) { return rect->error == n; })
             ? 1
             : 0;
}

int QuorPacker::BestFit(int smallestSide, int largestSide) {
  const int smallest = PowerOfTwoFloor(smallestSide);
  const int largest = PowerOfTwoFloor(largestSide);
  const PackerState kept = SaveState(*this);
  canSplit = 0;
  if (FitOnOnePage(smallest, largest) != 0) return 1;
  if (kept.canSplit != 0 && FitOnSplitPages(largest) != 0) return 1;
  RestoreState(*this, kept);
  return 0;
}

int QuorPacker::FitOnOnePage(int smallest, int largest) {
  const RectBounds bounds = MeasureRects(rects);
  // What the border and the spacing take off a page side.
  const std::int64_t margin = -UsableSide(0, border, spacing);
  const int start = std::max(PowerOfTwoFloor(ClampToInt(bounds.longestSide + margin)), smallest);
  // A start of 0 (nothing to place and no margin) is followed by 1, so the
  // sides always grow.
  for (std::int64_t side = start; side <= largest; side = side == 0 ? 1 : 2 * side) {
    Width = Height = static_cast<int>(side);
    if (MayHoldAll(bounds, spacing, UsableSide(side, border, spacing)) && RepackOnOnePage() != 0) return 1;
  }
  return 0;
}

int QuorPacker::FitOnSplitPages(int largest) {
  Width = Height = largest;
  canSplit = 1;
  Repack();
  return errorsTotal == 0 ? 1 : 0;
}

std::int64_t UsableSide(std::int64_t pageSide, int border, int spacing) {
  return pageSide - 2 * static_cast<std::int64_t>(border) - 2 * static_cast<std::int64_t>(spacing);
}

std::int64_t LargestPlaceableSide(int largestSide, int border, int spacing) {
  return UsableSide(PowerOfTwoFloor(largestSide), border, spacing);
}

}  // namespace ornivel
