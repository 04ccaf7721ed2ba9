// A plain maximal-rectangles packer written straight from the layout rules,
// with no speed tricks: a linked free list cut and pruned exactly step by
// step (every pair compared, removals as they are met), a full stable sort
// after each addition, and a full layout at every page size tried. Tests and
// the packer benchmark check QuorPackerMaxRects against it rectangle for
// rectangle. Best-short-side-fit only, as the make pipeline uses it.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <list>
#include <vector>

namespace ornivel::test {

// Items are placed in area order, largest first, each on the first sheet that takes it; every
// sheet keeps its own free rectangles, which are cut and pruned after each placement.
class ReferencePacker {
 public:
  struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    // 1 when the rectangle stands turned, width and height swapped; always 0 for free rectangles.
    int flipped = 0;
    bool operator==(const Rect&) const = default;
  };
  struct Item {
    int width = 0;
    int height = 0;
    int area = 0;
    int error = 0;
    // Index into state.sheets, or -1 while unplaced or after Fail.
    int sheet = -1;
    int x = 0;
    int y = 0;
    int flipped = 0;
  };
  struct Sheet {
    std::list<Rect> freeList;
    std::vector<Rect> usedList;
  };
  // Everything BestFit puts back when it finds no layout.
  struct State {
    int width = 512;
    int height = 512;
    int canSplit = 0;
    int errorsTotal = 0;
    std::vector<Item> items;
    std::vector<Sheet> sheets;
  };

  int border = 3;
  int spacing = 3;
  int canRotate = 0;
  State state;
  // Times a rectangle moved on to another sheet.
  int moves = 0;

  void Add(int width, int height) {
    Item item;
    item.width = width;
    item.height = height;
    // Computed in 64 bits and clamped, so a product such as 70000 * 70000 cannot overflow int
    // before the sort compares it.
    item.area = static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(width) * height, INT_MIN, INT_MAX));
    state.items.push_back(item);
    // Stable, so items of equal area keep the order they were added in; the list is sorted again
    // on every Add, not once before packing.
    std::stable_sort(state.items.begin(), state.items.end(),
                     [](const Item& a, const Item& b) { return a.area > b.area; });
  }

  // Largest power of two not above n, or 0 for n < 1; e.g. 600 gives 512 (1, 2, ... 512 pass, 1024
  // > 600). The 64-bit p keeps the doubling from overflowing near INT_MAX.
  static int PowerOfTwoFloor(int n) {
    int power = 0;
    for (std::int64_t p = 1; p <= n; p *= 2) power = static_cast<int>(p);
    return power;
  }

  bool BestFit(int smallestSide, int largestSide) {
    const int smallest = PowerOfTwoFloor(smallestSide);
    const int largest = PowerOfTwoFloor(largestSide);
    // A whole copy of state, items and sheets alike, put back at the end when no size works.
    const State kept = state;
    int longest = 0;
    for (const Item& item : state.items) longest = std::max({longest, item.width, item.height});
    const std::int64_t sum = static_cast<std::int64_t>(longest) + 2 * border + 2 * spacing;
    // Sizes that cannot hold the longest side are skipped; e.g. longest 100 with border 3 and
    // spacing 3 gives sum 112, start 64. At 64 the usable side is 52 and every item fails; at 128
    // it is 116.
    const int start = std::max(PowerOfTwoFloor(static_cast<int>(std::min<std::int64_t>(sum, INT_MAX))), smallest);
    state.canSplit = 0;
    // A start of 0 is stepped to 1, since doubling 0 would never reach largest.
    for (std::int64_t side = start; side <= largest; side = side == 0 ? 1 : side * 2) {
      state.width = state.height = static_cast<int>(side);
      Repack();
      // The first square side with no failed item wins, so the result is the smallest such power
      // of two.
      if (state.errorsTotal == 0) return true;
    }
    if (kept.canSplit != 0) {
      state.width = state.height = largest;
      state.canSplit = 1;
      Repack();
      if (state.errorsTotal == 0) return true;
    }
    state = kept;
    return false;
  }

  void Repack() {
    state.sheets.clear();
    state.sheets.push_back(FreshSheet());
    state.errorsTotal = 0;
    for (Item& item : state.items) {
      item.error = 0;
      item.sheet = -1;
    }
    for (Item& item : state.items) {
      std::size_t i = 0;
      // In split mode Attempt returns false with error 0 when the sheet is full, so the item goes
      // on to the next sheet, a fresh one being added past the end; a Fail sets error and ends the
      // loop.
      while (!Attempt(item, i) && item.error == 0) {
        ++moves;
        ++i;
        if (i == state.sheets.size()) state.sheets.push_back(FreshSheet());
      }
    }
  }

  static bool Contained(const Rect& a, const Rect& b) {
    return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
  }

  // Removes, for each rectangle A in list order, A when it lies inside some
  // other rectangle B (met in list order), and on the way every B that lies
  // inside A.
  static void Prune(std::list<Rect>& list) {
    for (auto a = list.begin(); a != list.end();) {
      bool removedA = false;
      for (auto b = list.begin(); b != list.end();) {
        if (b == a) {
          ++b;
        } else if (Contained(*a, *b)) {
          // erase returns the next element, so a must not be advanced again; of two equal
          // rectangles the earlier one is the one removed.
          a = list.erase(a);
          removedA = true;
          break;
        } else if (Contained(*b, *a)) {
          // b is never a here, so erasing b leaves a valid.
          b = list.erase(b);
        } else {
          ++b;
        }
      }
      if (!removedA) ++a;
    }
  }

 private:
  Sheet FreshSheet() const {
    Sheet sheet;
    // The usable area is the page less border and spacing on each side; e.g. 128 with 3 and 3
    // gives a rectangle at (6, 6) of 116 by 116.
    sheet.freeList.push_back(Rect{border + spacing, border + spacing, state.width - 2 * border - 2 * spacing,
                                  state.height - 2 * border - 2 * spacing, 0});
    return sheet;
  }

  // Returns false like a full sheet, but error = 1 tells Repack to stop trying further sheets.
  bool Fail(Item& item) {
    item.error = 1;
    item.sheet = -1;
    item.x = item.y = item.flipped = 0;
    ++state.errorsTotal;
    return false;
  }

  bool Attempt(Item& item, std::size_t sheetIndex) {
    Sheet& sheet = state.sheets[sheetIndex];
    if (item.width < 1 || item.height < 1) return Fail(item);
    const int uw = state.width - 2 * border - 2 * spacing;
    const int uh = state.height - 2 * border - 2 * spacing;
    const bool upright = item.width <= uw && item.height <= uh;
    const bool turned = item.height <= uw && item.width <= uh;
    // An item too large for an empty sheet fails here; without this, split mode would add fresh
    // sheets for it without end.
    if (canRotate == 0 ? !upright : !(upright || turned)) return Fail(item);

    Rect node;
    bool found = false;
    int bestShort = INT_MAX;
    int bestLong = 0;
    for (const Rect& f : sheet.freeList) {
      for (int turn = 0; turn <= canRotate; ++turn) {
        const int w = turn != 0 ? item.height : item.width;
        const int h = turn != 0 ? item.width : item.height;
        if (f.w < w || f.h < h) continue;
        const int shortSide = std::min(f.w - w, f.h - h);
        const int longSide = std::max(f.w - w, f.h - h);
        // Best short side fit, the long leftover breaking ties; a full tie keeps the earlier free
        // rectangle or the upright turn, since only a strict improvement replaces node.
        if (shortSide < bestShort || (shortSide == bestShort && longSide < bestLong)) {
          node = Rect{f.x, f.y, w, h, turn};
          bestShort = shortSide;
          bestLong = longSide;
          found = true;
        }
      }
    }
    if (!found) {
      if (state.canSplit != 0) return false;
      return Fail(item);
    }

    const std::size_t before = sheet.freeList.size();
    auto it = sheet.freeList.begin();
    // Only the rectangles present before the cut are visited; pieces Split appends go to the end
    // and are not cut again.
    for (std::size_t k = 0; k < before; ++k) {
      if (Split(*it, node, sheet.freeList)) {
        it = sheet.freeList.erase(it);
      } else {
        ++it;
      }
    }
    Prune(sheet.freeList);
    sheet.usedList.push_back(node);
    item.sheet = static_cast<int>(sheetIndex);
    item.x = node.x;
    item.y = node.y;
    item.flipped = node.flipped;
    return true;
  }

  // f is taken by value because the caller erases it from out after a true return. Each piece
  // keeps a spacing gap from u; e.g. f = (6, 6, 500, 500) and u = (6, 6, 100, 50) with spacing 3
  // give (6, 59, 500, 447) below and (109, 6, 397, 500) to the right.
  bool Split(const Rect f, const Rect& u, std::list<Rect>& out) const {
    const int s = spacing;
    // Returns false, keeping f, when u even with its spacing does not touch f.
    if (u.x - s >= f.x + f.w || u.x + u.w + s <= f.x || u.y - s >= f.y + f.h || u.y + u.h + s <= f.y) return false;
    if (u.x < f.x + f.w && u.x + u.w > f.x) {
      if (u.y > f.y && u.y < f.y + f.h) {
        const int h = u.y - f.y - s;
        if (h > 0) out.push_back(Rect{f.x, f.y, f.w, h, 0});
      }
      if (u.y + u.h < f.y + f.h) {
        const int h = f.y + f.h - u.y - u.h - s;
        if (h > 0) out.push_back(Rect{f.x, u.y + u.h + s, f.w, h, 0});
      }
    }
    if (u.y < f.y + f.h && u.y + u.h > f.y) {
      if (u.x > f.x && u.x < f.x + f.w) {
        const int w = u.x - f.x - s;
        if (w > 0) out.push_back(Rect{f.x, f.y, w, f.h, 0});
      }
      if (u.x + u.w < f.x + f.w) {
        const int w = f.x + f.w - u.x - u.w - s;
        if (w > 0) out.push_back(Rect{u.x + u.w + s, f.y, w, f.h, 0});
      }
    }
    return true;
  }
};

}  // namespace ornivel::test
