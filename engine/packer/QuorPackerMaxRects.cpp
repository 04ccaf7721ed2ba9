// The maximal-rectangles packer: placement rules, the spacing split and the
// pruning of each sheet's free list.
#include "engine/packer/QuorPackerMaxRects.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>

#include "toolkit/driver/SystemDriver.h"

namespace ornivel {

namespace {

constexpr int kLargestInt = std::numeric_limits<int>::max();

QuorPackerRect MakeRect(int x, int y, int width, int height, int flipped = 0) {
  QuorPackerRect rect;
  rect.X = x;
  rect.Y = y;
  rect.width = width;
  rect.Height = height;
  rect.flipped = flipped;
  return rect;
}

// Appends to parts the pieces of free that stay free around used with a band
// of s pixels, and tells whether free meets used grown by s (then free is to
// be removed). With s = 0 every piece made has a positive size. Both
// rectangles are taken by value, since either may be an entry of parts.
bool SplitAround(const QuorPackerRect free, const QuorPackerRect used, int s, std::vector<QuorPackerRect>& parts) {
  const int freeRight = free.X + free.width;
  const int freeBottom = free.Y + free.Height;
  const int usedRight = used.X + used.width;
  const int usedBottom = used.Y + used.Height;
  if (used.X - s >= freeRight || usedRight + s <= free.X || used.Y - s >= freeBottom || usedBottom + s <= free.Y) {
    return false;
  }
  if (used.X < freeRight && usedRight > free.X) {
    if (used.Y > free.Y && used.Y < freeBottom) {
      const int height = used.Y - free.Y - s;
      if (height > 0) parts.push_back(MakeRect(free.X, free.Y, free.width, height));
    }
    if (usedBottom < freeBottom) {
      const int height = freeBottom - usedBottom - s;
      if (height > 0) parts.push_back(MakeRect(free.X, usedBottom + s, free.width, height));
    }
  }
  if (used.Y < freeBottom && usedBottom > free.Y) {
    if (used.X > free.X && used.X < freeRight) {
      const int width = used.X - free.X - s;
      if (width > 0) parts.push_back(MakeRect(free.X, free.Y, width, free.Height));
    }
    if (usedRight < freeRight) {
      const int width = freeRight - usedRight - s;
      if (width > 0) parts.push_back(MakeRect(usedRight + s, free.Y, width, free.Height));
    }
  }
  return true;
}

// Whether pruning removes entry i of list: it lies inside another entry and
// is not the later of two equal entries. Removing one by one, as each entry
// is compared with the others in list order, comes to exactly this: what
// stays is every entry no other entry strictly holds, and of equal entries
// the last.
bool PrunedAway(std::span<const QuorPackerRect> list, std::size_t i) {
  for (std::size_t j = 0; j < list.size(); ++j) {
    if (j == i || !QuorPackerMaxRects::IsContainedIn(list[i], list[j])) continue;
    if (j > i || !QuorPackerMaxRects::IsContainedIn(list[j], list[i])) return true;
  }
  return false;
}

}  // namespace

QuorPackerMaxRects::QuorPackerMaxRects() { algorithm = "maxrects"; }

void QuorPackerMaxRects::Reset() { Init(); }

void QuorPackerMaxRects::Init() {
  hasFirstInit = 1;
  sheets.clear();
  sheet = &AppendSheet(0);
  sheetTotal = 1;
  errorsTotal = 0;
  for (const auto& rect : rects) {
    rect->error = 0;
    rect->sheet = -1;
  }
}

QuorPackerMaxRectsSheet& QuorPackerMaxRects::AppendSheet(int index) {
  QuorPackerMaxRectsSheet& added = sheets.emplace_back();
  added.index = index;
  const auto clampToInt = [](std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), kLargestInt));
  };
  const int inset = clampToInt(static_cast<std::int64_t>(border) + spacing);
  added.freeList.push_back(MakeRect(inset, inset, clampToInt(UsableSide(Width, border, spacing)),
                                    clampToInt(UsableSide(Height, border, spacing))));
  return added;
}

void QuorPackerMaxRects::Repack() {
  Init();
  for (const auto& rect : rects) PlaceOnSheets(*rect);
}

int QuorPackerMaxRects::RepackOnOnePage() {
  Init();
  for (const auto& rect : rects) {
    if (AttemptPack(*rect) == 0) return 0;
  }
  return 1;
}

int QuorPackerMaxRects::PackRect(QuorPackerRect& rect) {
  if (hasFirstInit == 0) Init();
  PlaceOnSheets(rect);
  return rect.error;
}

void QuorPackerMaxRects::PlaceOnSheets(QuorPackerRect& rect) {
  std::size_t index = 0;
  sheet = &sheets[0];
  while (AttemptPack(rect) == 0 && rect.error == 0) {
    PollSystemDriver();
    ++index;
    if (index == sheets.size()) {
      AppendSheet(static_cast<int>(index));
      sheetTotal = static_cast<int>(index) + 1;
    }
    sheet = &sheets[index];
  }
}

int QuorPackerMaxRects::Fail(QuorPackerRect& rect) {
  rect.error = 1;
  rect.sheet = -1;
  rect.X = 0;
  rect.Y = 0;
  rect.flipped = 0;
  ++errorsTotal;
  return 0;
}

int QuorPackerMaxRects::AttemptPack(QuorPackerRect& rect) {
  if (sheet == nullptr) Init();
  if (rect.error != 0) {
    --errorsTotal;
    rect.error = 0;
  }
  if (rect.width < 1 || rect.Height < 1) return Fail(rect);
  const std::int64_t usableWidth = UsableSide(Width, border, spacing);
  const std::int64_t usableHeight = UsableSide(Height, border, spacing);
  const bool upright = rect.width <= usableWidth && rect.Height <= usableHeight;
  const bool turned = rect.Height <= usableWidth && rect.width <= usableHeight;
  if (!upright && !(canRotate != 0 && turned)) return Fail(rect);

  int bestShortSideFit = 0;
  int bestLongSideFit = 0;
  const QuorPackerRect node =
      FindPositionForNewNodeBestShortSideFit(rect.width, rect.Height, bestShortSideFit, bestLongSideFit);
  if (node.Height == 0) return canSplit != 0 ? 0 : Fail(rect);

  CarveFreeList(node);
  sheet->usedList.push_back(node);
  rect.sheet = sheet->index;
  rect.X = node.X;
  rect.Y = node.Y;
  rect.flipped = node.flipped;
  return 1;
}

void QuorPackerMaxRects::CarveFreeList(const QuorPackerRect& node) {
  std::vector<QuorPackerRect>& freeList = sheet->freeList;
  newParts_.clear();
  std::size_t survivors = 0;
  for (std::size_t i = 0; i < freeList.size(); ++i) {
    if (!SplitAround(freeList[i], node, spacing, newParts_)) freeList[survivors++] = freeList[i];
  }
  freeList.resize(survivors);
  // A negative spacing makes parts that reach past the rectangle they were
  // cut from, which the shortcut below relies on not happening.
  if (sheet->pruned == 0 || spacing < 0) {
    freeList.insert(freeList.end(), newParts_.begin(), newParts_.end());
    PruneFreeList();
    return;
  }
  // The list held no rectangle inside another, and every new part lies inside
  // the free rectangle it was cut from, so no survivor lies inside another
  // survivor or inside a part: only parts can be pruned away.
  const std::span<const QuorPackerRect> parts(newParts_);
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const QuorPackerRect& part = parts[p];
    const bool insideSurvivor =
        std::any_of(freeList.begin(), freeList.begin() + static_cast<std::ptrdiff_t>(survivors),
                    [&part](const QuorPackerRect& survivor) { return IsContainedIn(part, survivor); });
    if (!insideSurvivor && !PrunedAway(parts, p)) freeList.push_back(part);
  }
}

namespace {

// The walk that every placement rule shares: each free rectangle is tried
// upright and then, when turning is allowed, turned; better(free, placed
// width, placed height) tells whether it beats the best so far (updating the
// best scores when it does).
template <class Better>
QuorPackerRect FindPosition(const QuorPackerMaxRectsSheet* sheet, int canRotate, int width, int height,
                            Better better) {
  QuorPackerRect node;
  if (sheet == nullptr) return node;
  for (const QuorPackerRect& free : sheet->freeList) {
    if (free.width >= width && free.Height >= height && better(free, width, height)) {
      node = MakeRect(free.X, free.Y, width, height);
    }
    if (canRotate != 0 && free.width >= height && free.Height >= width && better(free, height, width)) {
      node = MakeRect(free.X, free.Y, height, width, 1);
    }
  }
  return node;
}

// The space a free rectangle leaves beside a placed size: the smaller and
// the larger of its two leftovers.
struct SideFit {
  int shortSide;
  int longSide;
};

SideFit SideFitOf(const QuorPackerRect& free, int width, int height) {
  const int leftoverHoriz = free.width - width;
  const int leftoverVert = free.Height - height;
  return {std::min(leftoverHoriz, leftoverVert), std::max(leftoverHoriz, leftoverVert)};
}

// The tie-break of the two-score rules: a candidate wins when its first score
// is smaller, or equal with a smaller second; the best scores then become its.
bool TakeWhenSmaller(int first, int second, int& bestFirst, int& bestSecond) {
  if (first < bestFirst || (first == bestFirst && second < bestSecond)) {
    bestFirst = first;
    bestSecond = second;
    return true;
  }
  return false;
}

}  // namespace

QuorPackerRect QuorPackerMaxRects::FindPositionForNewNodeBestShortSideFit(int width, int height,
                                                                          int& bestShortSideFit,
                                                                          int& bestLongSideFit) const {
  bestShortSideFit = kLargestInt;
  return FindPosition(sheet, canRotate, width, height, [&](const QuorPackerRect& free, int w, int h) {
    const SideFit fit = SideFitOf(free, w, h);
    return TakeWhenSmaller(fit.shortSide, fit.longSide, bestShortSideFit, bestLongSideFit);
  });
}

QuorPackerRect QuorPackerMaxRects::FindPositionForNewNodeBottomLeft(int width, int height, int& bestY,
                                                                    int& bestX) const {
  bestY = kLargestInt;
  return FindPosition(sheet, canRotate, width, height, [&](const QuorPackerRect& free, int, int h) {
    return TakeWhenSmaller(free.Y + h, free.X, bestY, bestX);
  });
}

QuorPackerRect QuorPackerMaxRects::FindPositionForNewNodeBestLongSideFit(int width, int height,
                                                                         int& bestShortSideFit,
                                                                         int& bestLongSideFit) const {
  bestLongSideFit = kLargestInt;
  return FindPosition(sheet, canRotate, width, height, [&](const QuorPackerRect& free, int w, int h) {
    const SideFit fit = SideFitOf(free, w, h);
    return TakeWhenSmaller(fit.longSide, fit.shortSide, bestLongSideFit, bestShortSideFit);
  });
}

QuorPackerRect QuorPackerMaxRects::FindPositionForNewNodeBestAreaFit(int width, int height, int& bestAreaFit,
                                                                     int& bestShortSideFit) const {
  bestAreaFit = kLargestInt;
  return FindPosition(sheet, canRotate, width, height, [&](const QuorPackerRect& free, int w, int h) {
    const std::int64_t areaFit =
        static_cast<std::int64_t>(free.width) * free.Height - static_cast<std::int64_t>(w) * h;
    return TakeWhenSmaller(static_cast<int>(std::min<std::int64_t>(areaFit, kLargestInt)),
                           SideFitOf(free, w, h).shortSide, bestAreaFit, bestShortSideFit);
  });
}

QuorPackerRect QuorPackerMaxRects::FindPositionForNewNodeContactPoint(int width, int height,
                                                                      int& bestContactScore) const {
  bestContactScore = -1;
  return FindPosition(sheet, canRotate, width, height, [&](const QuorPackerRect& free, int w, int h) {
    const int score = ContactPointScoreNode(free.X, free.Y, w, h);
    if (score > bestContactScore) {
      bestContactScore = score;
      return true;
    }
    return false;
  });
}

int QuorPackerMaxRects::CommonIntervalLength(int firstStart, int firstEnd, int secondStart, int secondEnd) {
  if (firstEnd < secondStart || secondEnd < firstStart) return 0;
  return std::min(firstEnd, secondEnd) - std::max(firstStart, secondStart);
}

int QuorPackerMaxRects::ContactPointScoreNode(int x, int y, int width, int height) const {
  int score = 0;
  if (x == 0 || x + width == Width) score += height;
  if (y == 0 || y + height == Height) score += width;
  if (sheet == nullptr) return score;
  for (const QuorPackerRect& used : sheet->usedList) {
    if (used.X == x + width || used.X + used.width == x) {
      score += CommonIntervalLength(used.Y, used.Y + used.Height, y, y + height);
    }
    if (used.Y == y + height || used.Y + used.Height == y) {
      score += CommonIntervalLength(used.X, used.X + used.width, x, x + width);
    }
  }
  return score;
}

int QuorPackerMaxRects::SplitFreeNode(QuorPackerRect freeNode, const QuorPackerRect& usedNode) {
  if (sheet == nullptr) Init();
  sheet->pruned = 0;
  return SplitAround(freeNode, usedNode, spacing, sheet->freeList) ? 1 : 0;
}

int QuorPackerMaxRects::SplitFreeNodeWithoutSpacing(QuorPackerRect freeNode, const QuorPackerRect& usedNode) {
  if (sheet == nullptr) Init();
  sheet->pruned = 0;
  return SplitAround(freeNode, usedNode, 0, sheet->freeList) ? 1 : 0;
}

void QuorPackerMaxRects::PruneFreeList() {
  if (sheet == nullptr) Init();
  const std::vector<QuorPackerRect> before = std::move(sheet->freeList);
  sheet->freeList.clear();
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (!PrunedAway(before, i)) sheet->freeList.push_back(before[i]);
  }
  sheet->pruned = 1;
}

int QuorPackerMaxRects::IsContainedIn(const QuorPackerRect& a, const QuorPackerRect& b) {
  return a.X >= b.X && a.Y >= b.Y && a.X + a.width <= b.X + b.width && a.Y + a.Height <= b.Y + b.Height ? 1 : 0;
}

int QuorPackerMaxRects::BestFit(int smallestSide, int largestSide) {
  // Moving the sheets aside keeps their addresses, so `sheet` points into
  // them again once they are put back.
  std::deque<QuorPackerMaxRectsSheet> keptSheets = std::move(sheets);
  sheets.clear();
  QuorPackerMaxRectsSheet* const keptSheet = sheet;
  const int keptFirstInit = hasFirstInit;
  sheet = nullptr;
  if (QuorPacker::BestFit(smallestSide, largestSide) != 0) return 1;
  sheets = std::move(keptSheets);
  sheet = keptSheet;
  hasFirstInit = keptFirstInit;
  return 0;
}

}  // namespace ornivel
