// The abstract rectangle packer: page size, border and spacing, the
// rectangles to place (kept largest area first) and the search for the
// smallest square power-of-two page that holds them all (BestFit). The
// placement itself is a subclass's (QuorPackerMaxRects.h); CreatePacker.h
// makes one by name. The packer knows nothing of images: a caller's record
// rides along in each rectangle's extra.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/packer/QuorPackerRect.h"

namespace ornivel {

class QuorPacker {
 public:
  QuorPacker() = default;
  virtual ~QuorPacker() = default;
  QuorPacker(const QuorPacker&) = delete;
  QuorPacker& operator=(const QuorPacker&) = delete;

  // Name of the algorithm ("maxrects" for QuorPackerMaxRects).
  std::string algorithm;
  // 1: a rectangle may be placed turned by 90 degrees.
  int canRotate = 0;
  // 1: a rectangle that finds no room on a sheet moves on to the next sheet
  // instead of failing.
  int canSplit = 0;
  // Pixels kept empty along every page edge.
  int border = 3;
  // The atlas's bleeding width, kept with the packer; placement ignores it.
  int bleeding = 0;
  // Pixels kept empty between placed rectangles, and between them and the
  // border.
  int spacing = 3;
  // Number of rectangles whose last attempt failed with an error.
  int errorsTotal = 0;
  // Page size in pixels.
  int Width = 512;
  int Height = 512;
  // Every rectangle to place, owned by the packer, largest area first and
  // equal areas in the order they were added. Change it only through AddRect
  // and RemoveRect; the rectangles stay at their addresses for the packer's
  // life (until removed).
  std::vector<std::unique_ptr<QuorPackerRect>> rects;
  // Number of sheets in use.
  int sheetTotal = 0;

  // -1 when a's area is smaller than b's, 1 when larger, 0 when equal.
  static int CompareByArea(const QuorPackerRect& a, const QuorPackerRect& b);

  // Starts afresh with one empty sheet; every rectangle unplaced.
  virtual void Reset() = 0;
  // Places every rectangle of rects anew, in list order, each trying the
  // sheets from the first (opening new sheets when splitting is allowed).
  // Never stops early: failed rectangles carry error 1.
  virtual void Repack() = 0;
  // Places one rectangle that is not in rects as Repack places each of its
  // rectangles; returns the rectangle's error (0 placed, 1 failed).
  virtual int PackRect(QuorPackerRect& rect) = 0;
  // Tries the rectangle on the current sheet only: 1 placed; 0 not placed,
  // with error 1 when it failed and error 0 when it only found no room and
  // splitting is allowed (it is then left untouched).
  virtual int AttemptPack(QuorPackerRect& rect) = 0;

  // Adds a rectangle of the given size (X = Y = 0, area = width * height)
  // carrying extra, after every rectangle of larger or equal area. With
  // packNow set it is then offered to AttemptPack on the current sheet; its
  // fields tell the outcome. Returns the new rectangle, owned by the packer.
  virtual QuorPackerRect* AddRect(int width, int height, void* extra, int packNow);
  // Copies of rects, in order.
  virtual std::vector<QuorPackerRect> CopyRects() const;
  // Removes and destroys rect when rects holds it (taking its error out of
  // errorsTotal), then runs Repack when repack is set. Without repacking the
  // space it took on its sheet stays taken until the next Repack. Returns 0.
  virtual int RemoveRect(const QuorPackerRect* rect, int repack);
  // n = 0: 1 when any rectangle failed (errorsTotal > 0); otherwise 1 when
  // some rectangle of rects has error equal to n.
  virtual int hasError(int n) const;
  // Finds the smallest square page, a power of two from smallestSide up to
  // largestSide (both rounded down to powers of two), that holds every
  // rectangle on one page; failing that, when canSplit is set, lays them out
  // on as many pages of largestSide as needed. Returns 1 with the layout
  // kept (canSplit then 1 only when the several-page layout won); 0 when no
  // layout was found, with the packer's earlier state put back: page size,
  // splitting, sheets, error count and every rectangle's placement.
  virtual int BestFit(int smallestSide, int largestSide);

 protected:
  // Lays out every rectangle afresh on one sheet of the current page size
  // (splitting is off) and returns 1 when all of them were placed. May stop
  // at the first rectangle that fails: the caller keeps the layout only when
  // this returns 1.
  virtual int RepackOnOnePage() = 0;

 private:
  // BestFit's side search: tries the square power-of-two sides from the
  // smallest that can hold the longest rectangle (and at least smallest) up
  // to largest, skipping a side whose usable area cannot hold them all.
  // 1 with the first one-page layout found kept; 0 when none was found (the
  // page size and the rectangles then show the last try).
  int FitOnOnePage(int smallest, int largest);
  // BestFit's fallback: lays every rectangle out with splitting on, on as
  // many pages of side largest as needed. 1 when none failed.
  int FitOnSplitPages(int largest);
};

// The side of a page left for rectangles: pageSide less the border and the
// spacing at both ends. Below 0 when they take more than the page.
std::int64_t UsableSide(std::int64_t pageSide, int border, int spacing);

// The longest side a rectangle can have and still be placed by BestFit(any
// smallest side, largestSide) of a packer with this border and spacing: the
// usable side of the largest page, PowerOfTwoFloor(largestSide) less border
// and spacing at both ends (turned or not, on a square page). A rectangle
// with a longer side makes every BestFit fail.
std::int64_t LargestPlaceableSide(int largestSide, int border, int spacing);

}  // namespace ornivel
