// The abstract packer: the sorted rectangle list and the page-size search.
#include "engine/packer/QuorPacker.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "toolkit/helpers/Numbers.h"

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
  const int keptWidth = Width;
  const int keptHeight = Height;
  const int keptSplit = canSplit;
  const int keptSheetTotal = sheetTotal;
  const int keptErrors = errorsTotal;
  const std::vector<QuorPackerRect> keptRects = CopyRects();

  int longestSide = 0;
  int shortestSide = std::numeric_limits<int>::max();
  std::int64_t totalArea = 0;
  for (const auto& rect : rects) {
    longestSide = std::max({longestSide, rect->width, rect->Height});
    shortestSide = std::min({shortestSide, rect->width, rect->Height});
    // Held at kAreaCap: one area is below it, so the sum cannot overflow.
    if (rect->width > 0 && rect->Height > 0) {
      totalArea = std::min(kAreaCap, totalArea + static_cast<std::int64_t>(rect->width) * rect->Height);
    }
  }
  const std::int64_t margin = 2 * static_cast<std::int64_t>(border) + 2 * static_cast<std::int64_t>(spacing);
  const int start = std::max(PowerOfTwoFloor(ClampToInt(longestSide + margin)), smallest);

  // A page that cannot hold every rectangle needs no try: on a square page a
  // rectangle fits the usable area in either orientation exactly when its
  // longer side does, and the placed rectangles cannot cover more than the
  // usable area. With a negative spacing placed rectangles may overlap, so
  // the area bound does not hold and every side is tried.
  const auto mayHoldAll = [&](std::int64_t side) {
    if (rects.empty() || spacing < 0) return true;
    // The square of a usable side beyond 2^31 (a border far below 0) would
    // leave the 64-bit range; such a side is simply tried.
    const std::int64_t usable = side - margin;
    if (shortestSide < 1 || longestSide > usable) return false;
    return usable > kUsableCap || totalArea <= usable * usable;
  };

  canSplit = 0;
  // A start of 0 (nothing to place and no margin) is followed by 1, so the
  // sides always grow.
  for (std::int64_t side = start; side <= largest; side = side == 0 ? 1 : 2 * side) {
    Width = Height = static_cast<int>(side);
    if (mayHoldAll(side) && RepackOnOnePage() != 0) return 1;
  }
  if (keptSplit != 0) {
    Width = Height = largest;
    canSplit = 1;
    Repack();
    if (errorsTotal == 0) return 1;
  }

  Width = keptWidth;
  Height = keptHeight;
  canSplit = keptSplit;
  sheetTotal = keptSheetTotal;
  // The error count goes back with the rectangles' errors (and a subclass
  // puts its sheets back), so that it still counts the rectangles that carry
  // an error and the sheets still hold what the rectangles say.
  errorsTotal = keptErrors;
  // The same rectangle objects get their old fields back, so the callers'
  // pointers to them stay good.
  for (std::size_t i = 0; i < rects.size(); ++i) *rects[i] = keptRects[i];
  return 0;
}

std::int64_t LargestPlaceableSide(int largestSide, int border, int spacing) {
  return static_cast<std::int64_t>(PowerOfTwoFloor(largestSide)) - 2 * static_cast<std::int64_t>(border) -
         2 * static_cast<std::int64_t>(spacing);
}

}  // namespace ornivel
