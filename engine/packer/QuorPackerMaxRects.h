// The maximal-rectangles packer: each sheet keeps the list of its maximal
// empty rectangles; a rectangle goes where the best-short-side-fit rule puts
// it, the free rectangles it meets are split around it leaving a spacing band
// free, and the free list is pruned of rectangles that lie inside others. The
// other placement rules and the plain split are offered beside it. Page-size
// search and the rectangle list are QuorPacker's.
#pragma once

#include <deque>
#include <vector>

#include "engine/packer/QuorPacker.h"

namespace ornivel {

struct QuorPackerMaxRectsSheet {
  // Position of the sheet in its packer's sheets.
  int index = 0;
  // Placed rectangles, in placement order (of a turned one: its turned size).
  std::vector<QuorPackerRect> usedList;
  // The maximal empty rectangles of the sheet, in the order the split and
  // prune leave them.
  std::vector<QuorPackerRect> freeList;
  // 1 while no free rectangle lies inside another, as every placement leaves
  // the list; SplitFreeNode called on its own clears it, PruneFreeList sets it.
  int pruned = 1;
};

class QuorPackerMaxRects : public QuorPacker {
 public:
  QuorPackerMaxRects();

  // 0 until Init has run.
  int hasFirstInit = 0;
  // The sheet that AttemptPack fills; none before the first Init. Points into
  // sheets, which is a deque so that opening a sheet keeps it valid.
  QuorPackerMaxRectsSheet* sheet = nullptr;
  // Entry i has index i.
  std::deque<QuorPackerMaxRectsSheet> sheets;

  void Reset() override;
  void Repack() override;
  int PackRect(QuorPackerRect& rect) override;
  // Runs Init first when there is no current sheet yet. A width or height
  // below 1, a size larger than the usable area (in both orientations when
  // turning is allowed) and, without splitting, no room on the sheet are
  // errors.
  int AttemptPack(QuorPackerRect& rect) override;
  int BestFit(int smallestSide, int largestSide) override;

  // Throws the sheets away and starts one empty sheet (its free list the
  // usable area: border + spacing in from every page edge); errorsTotal 0 and
  // every rectangle of rects unplaced (error 0, sheet -1; X, Y and flipped
  // keep their values until it is placed or fails).
  void Init();

  // The placement rules. Each visits the current sheet's free rectangles in
  // order, tries each upright and then, when canRotate is set, turned, and
  // returns the node where the rectangle would go (X, Y, the placed size,
  // flipped); a node of Height 0 when nothing fits. A later free rectangle
  // wins only when strictly better. One out-value is set at the start (named
  // below), the other starts as the caller passes it; both end as the
  // winner's.
  //
  // Smallest leftover side (free size minus placed size), then smallest
  // larger leftover side; bestShortSideFit starts at the largest int.
  QuorPackerRect FindPositionForNewNodeBestShortSideFit(int width, int height, int& bestShortSideFit,
                                                        int& bestLongSideFit) const;
  // Smallest bottom edge (Y + placed height), then smallest X; bestY starts
  // at the largest int.
  QuorPackerRect FindPositionForNewNodeBottomLeft(int width, int height, int& bestY, int& bestX) const;
  // Smallest larger leftover side, then smallest smaller leftover side;
  // bestLongSideFit starts at the largest int.
  QuorPackerRect FindPositionForNewNodeBestLongSideFit(int width, int height, int& bestShortSideFit,
                                                       int& bestLongSideFit) const;
  // Smallest free area minus placed area, then smallest smaller leftover
  // side; bestAreaFit starts at the largest int.
  QuorPackerRect FindPositionForNewNodeBestAreaFit(int width, int height, int& bestAreaFit,
                                                   int& bestShortSideFit) const;
  // Largest ContactPointScoreNode; bestContactScore starts at -1.
  QuorPackerRect FindPositionForNewNodeContactPoint(int width, int height, int& bestContactScore) const;

  // Length of the overlap of two intervals; 0 when one ends before the other
  // starts.
  static int CommonIntervalLength(int firstStart, int firstEnd, int secondStart, int secondEnd);
  // How much of the rectangle's outline touches the page edges (of the page,
  // not the usable area) and the current sheet's placed rectangles.
  int ContactPointScoreNode(int x, int y, int width, int height) const;

  // Splits the free rectangle around the placed node, keeping a band of
  // spacing pixels free around the node: the parts of freeNode above, below,
  // left and right of the band are appended to the current sheet's freeList
  // (only the ones of positive size). Returns 1 when freeNode meets the node
  // grown by spacing and must be removed, 0 when it stays. The tests that
  // make parts compare with the node itself, so a free rectangle that meets
  // only the band above or left of the node is removed with nothing in its
  // place. The list is left unpruned.
  int SplitFreeNode(QuorPackerRect freeNode, const QuorPackerRect& usedNode);
  // The same split with no spacing band.
  int SplitFreeNodeWithoutSpacing(QuorPackerRect freeNode, const QuorPackerRect& usedNode);
  // Removes from the current sheet's freeList every rectangle that lies
  // inside another; of two equal rectangles the earlier is removed. The
  // survivors keep their order.
  void PruneFreeList();
  // 1 when a lies inside b (shared edges count as inside).
  static int IsContainedIn(const QuorPackerRect& a, const QuorPackerRect& b);

 protected:
  int RepackOnOnePage() override;

 private:
  // Opens sheet index with the usable-area free rectangle.
  QuorPackerMaxRectsSheet& AppendSheet(int index);
  // Places the rectangle on the first sheet from sheet 0 that takes it,
  // handling pending window messages before each move to the next sheet.
  void PlaceOnSheets(QuorPackerRect& rect);
  // Marks the rectangle failed and counts it; returns 0.
  int Fail(QuorPackerRect& rect);
  // Splits the current sheet's free list around the placed node and prunes it.
  void CarveFreeList(const QuorPackerRect& node);

  // Parts made by one placement's split, reused so a placement allocates
  // nothing once the packer has warmed up.
  std::vector<QuorPackerRect> newParts_;
};

}  // namespace ornivel
