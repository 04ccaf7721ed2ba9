// The whole observable layout of a packer as plain values (page size, flags,
// every rectangle's placement, every sheet's used and free lists), taken from
// QuorPackerMaxRects or from the reference packer, so two layouts compare
// with one EXPECT_EQ and print readably when they differ.
#pragma once

#include <ostream>
#include <vector>

#include "engine/packer/QuorPackerMaxRects.h"
#include "tests/engine/packer/ReferencePacker.h"

namespace ornivel::test {

// One used or free rectangle as stored on a sheet; the defaulted == compares all five fields.
struct Box {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  int flipped = 0;
  bool operator==(const Box&) const = default;
};

// One input rectangle: its own width and height, error, sheet (default -1), placed corner and turn
// flag.
struct Placement {
  int width = 0;
  int height = 0;
  int error = 0;
  int sheet = -1;
  int x = 0;
  int y = 0;
  int flipped = 0;
  bool operator==(const Placement&) const = default;
};

struct SheetLayout {
  std::vector<Box> used;
  std::vector<Box> free;
  bool operator==(const SheetLayout&) const = default;
};

// Compares field by field and vectors element by element, so both packers must list rectangles,
// and each sheet's used and free boxes, in the same order.
struct LayoutState {
  int width = 0;
  int height = 0;
  int canSplit = 0;
  int sheetTotal = 0;
  int errorsTotal = 0;
  std::vector<Placement> rects;
  std::vector<SheetLayout> sheets;
  bool operator==(const LayoutState&) const = default;
};

inline Box BoxOf(const QuorPackerRect& rect) { return {rect.X, rect.Y, rect.width, rect.Height, rect.flipped}; }

inline LayoutState StateOf(const QuorPackerMaxRects& packer) {
  // sheetTotal is the packer's own counter here but sheets.size() for the reference, so a counter
  // out of step with the packer's sheets shows as a difference.
  LayoutState state{packer.Width, packer.Height, packer.canSplit, packer.sheetTotal, packer.errorsTotal, {}, {}};
  for (const auto& rect : packer.rects) {
    state.rects.push_back({rect->width, rect->Height, rect->error, rect->sheet, rect->X, rect->Y, rect->flipped});
  }
  for (const QuorPackerMaxRectsSheet& sheet : packer.sheets) {
    SheetLayout& layout = state.sheets.emplace_back();
    for (const QuorPackerRect& used : sheet.usedList) layout.used.push_back(BoxOf(used));
    for (const QuorPackerRect& free : sheet.freeList) layout.free.push_back(BoxOf(free));
  }
  return state;
}

inline LayoutState StateOf(const ReferencePacker& packer) {
  const ReferencePacker::State& s = packer.state;
  LayoutState state{s.width, s.height, s.canSplit, static_cast<int>(s.sheets.size()), s.errorsTotal, {}, {}};
  for (const ReferencePacker::Item& item : s.items) {
    state.rects.push_back({item.width, item.height, item.error, item.sheet, item.x, item.y, item.flipped});
  }
  for (const ReferencePacker::Sheet& sheet : s.sheets) {
    SheetLayout& layout = state.sheets.emplace_back();
    for (const auto& used : sheet.usedList) layout.used.push_back({used.x, used.y, used.w, used.h, used.flipped});
    // Reference free rectangles carry no turn flag and get 0, so a packer free rectangle with
    // flipped set compares unequal.
    for (const auto& free : sheet.freeList) layout.free.push_back({free.x, free.y, free.w, free.h, 0});
  }
  return state;
}

inline std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << "(" << box.x << "," << box.y << " " << box.w << "x" << box.h << (box.flipped ? " turned" : "") << ")";
}

// Declared in ornivel::test beside the type, so argument lookup lets EXPECT_EQ print both layouts
// on failure: one line per rectangle and two per sheet.
inline std::ostream& operator<<(std::ostream& out, const LayoutState& state) {
  out << "page " << state.width << "x" << state.height << " split " << state.canSplit << " sheets "
      << state.sheetTotal << " errors " << state.errorsTotal << "\n";
  for (const Placement& rect : state.rects) {
    out << "  rect " << rect.width << "x" << rect.height << " error " << rect.error << " sheet " << rect.sheet
        << " at " << rect.x << "," << rect.y << (rect.flipped ? " turned" : "") << "\n";
  }
  for (std::size_t i = 0; i < state.sheets.size(); ++i) {
    out << "  sheet " << i << " used";
    for (const Box& box : state.sheets[i].used) out << " " << box;
    out << "\n    free";
    for (const Box& box : state.sheets[i].free) out << " " << box;
    out << "\n";
  }
  return out;
}

}  // namespace ornivel::test
