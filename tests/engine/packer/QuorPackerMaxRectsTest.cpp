/*
 * Tests for the maxrects packer's internal steps: splitting a free rectangle with and without the
 * spacing band, pruning the free list, containment, the five placement rules, contact scoring,
 * AttemptPack, PackRect and Repack/Reset. Most tests set a few fields, call Init to get a current
 * sheet, then overwrite that sheet's freeList or usedList directly so the method under test sees
 * an exact layout. Results are compared as test::Box values, in list order, so the order of
 * appended parts is checked as well as their sizes.
 */
#include "engine/packer/QuorPackerMaxRects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/packer/LayoutState.h"
#include "tests/engine/packer/PackerFixtures.h"

namespace ornivel {
namespace {

using test::Box;

// Sets only position and size; every other field keeps its default, so a test sees only what the
// method under test changes.
QuorPackerRect Rect(int x, int y, int width, int height) {
  QuorPackerRect rect;
  rect.X = x;
  rect.Y = y;
  rect.width = width;
  rect.Height = height;
  return rect;
}

// Keeps freeList order, so each comparison also checks the order in which parts were appended.
std::vector<Box> FreeBoxes(const QuorPackerMaxRectsSheet& sheet) {
  std::vector<Box> boxes;
  for (const QuorPackerRect& free : sheet.freeList) boxes.push_back(test::BoxOf(free));
  return boxes;
}

// One split: the spacing to use, the free rectangle, the placed node, the expected return value
// and the parts expected in the emptied free list.
struct SplitCase {
  const char* name;
  int spacing;
  Box free;
  Box used;
  int removed;
  std::vector<Box> parts;
};

// Makes gtest print only the case name instead of the struct's bytes.
void PrintTo(const SplitCase& splitCase, std::ostream* out) { *out << splitCase.name; }

class SplitFreeNodeTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitFreeNodeTest, RemovesAndAppendsParts) {
  const SplitCase& c = GetParam();
  QuorPackerMaxRects packer;
  packer.spacing = c.spacing;
  packer.Init();
  // Emptied so that only the parts appended by this split are compared.
  packer.sheet->freeList.clear();
  // The return is 1 when the free rectangle meets the node widened by the spacing, and 0 when it
  // is left alone; the split itself never prunes.
  const int removed = packer.SplitFreeNode(Rect(c.free.x, c.free.y, c.free.w, c.free.h),
                                           Rect(c.used.x, c.used.y, c.used.w, c.used.h));
  EXPECT_EQ(removed, c.removed);
  EXPECT_EQ(FreeBoxes(*packer.sheet), c.parts);
  EXPECT_EQ(packer.sheet->pruned, 0);
}

// Worked case NodeInTheMiddle: spacing 2 widens the node 10..20 to 8..22, giving parts of height 8
// above, 40 - 22 = 18 below, width 8 left and 18 right. In OnlyTheBandBelowIsMet the node ends at
// 32, the band reaches 36, so 36..44 (height 8) remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitFreeNodeTest,
    testing::Values(
        // The free rectangle ends 2 pixels above the node, inside its band of 4.
        SplitCase{"OnlyTheBandAboveIsMet", 4, {0, 0, 50, 10}, {0, 12, 20, 20}, 1, {}},
        SplitCase{"OnlyTheBandBelowIsMet", 4, {0, 34, 50, 10}, {0, 12, 20, 20}, 1, {{0, 36, 50, 8}}},
        SplitCase{"OnlyTheBandLeftIsMet", 4, {0, 12, 10, 20}, {12, 12, 20, 20}, 1, {}},
        SplitCase{"OnlyTheBandRightIsMet", 4, {34, 0, 10, 40}, {12, 12, 20, 20}, 1, {{36, 0, 8, 40}}},
        SplitCase{"BeyondTheBand", 4, {0, 0, 50, 8}, {0, 12, 20, 20}, 0, {}},
        SplitCase{"NodeInTheMiddle", 2, {0, 0, 40, 40}, {10, 10, 10, 10}, 1,
                  {{0, 0, 40, 8}, {0, 22, 40, 18}, {0, 0, 8, 40}, {22, 0, 18, 40}}},
        // Parts thinner than the band are not made.
        SplitCase{"BandEatsThinParts", 3, {0, 0, 40, 40}, {2, 2, 36, 36}, 1, {}},
        SplitCase{"NoSpacingTouchingStays", 0, {0, 0, 10, 10}, {10, 0, 5, 5}, 0, {}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// Spacing is set to 5 here, yet the parts border the node exactly (0..10 and 20..40), so this
// variant ignores the spacing.
TEST(SplitFreeNodeTest, WithoutSpacingIsThePlainSplit) {
  QuorPackerMaxRects packer;
  packer.spacing = 5;
  packer.Init();
  packer.sheet->freeList.clear();
  EXPECT_EQ(packer.SplitFreeNodeWithoutSpacing(Rect(0, 0, 40, 40), Rect(10, 10, 10, 10)), 1);
  EXPECT_EQ(FreeBoxes(*packer.sheet),
            (std::vector<Box>{{0, 0, 40, 10}, {0, 20, 40, 20}, {0, 0, 10, 40}, {20, 0, 20, 40}}));
  // Within the spacing but not touching: the plain split leaves it alone.
  EXPECT_EQ(packer.SplitFreeNodeWithoutSpacing(Rect(0, 0, 8, 8), Rect(10, 10, 10, 10)), 0);
}

// The node may be an entry of the list that the parts are appended to, with
// the list full, so the first part moves the list.
TEST(SplitFreeNodeTest, NodeTakenFromTheFreeList) {
  using Split = int (QuorPackerMaxRects::*)(QuorPackerRect, const QuorPackerRect&);
  // Member pointers let the same list setup run through both split variants.
  const struct {
    Split split;
    std::vector<Box> parts;
  } cases[] = {{&QuorPackerMaxRects::SplitFreeNode, {{0, 0, 40, 8}, {0, 22, 40, 18}, {0, 0, 8, 40}, {22, 0, 18, 40}}},
               {&QuorPackerMaxRects::SplitFreeNodeWithoutSpacing,
                {{0, 0, 40, 10}, {0, 20, 40, 20}, {0, 0, 10, 40}, {20, 0, 20, 40}}}};
  for (const auto& c : cases) {
    QuorPackerMaxRects packer;
    packer.spacing = 2;
    packer.Init();
    packer.sheet->freeList = {Rect(0, 0, 40, 40), Rect(10, 10, 10, 10)};
    // With capacity equal to the size 2, the first appended part reallocates the list while its
    // entries are still being read.
    packer.sheet->freeList.shrink_to_fit();
    EXPECT_EQ((packer.*c.split)(packer.sheet->freeList[0], packer.sheet->freeList[1]), 1);
    // Both original entries stay in front of the parts: the split only appends.
    std::vector<Box> expected = {{0, 0, 40, 40}, {10, 10, 10, 10}};
    expected.insert(expected.end(), c.parts.begin(), c.parts.end());
    EXPECT_EQ(FreeBoxes(*packer.sheet), expected);
  }
}

// The 2,2,3,3 entry lies inside 0,0,10,10 and goes; of the two equal 10 x 10 entries the earlier
// goes; the survivors keep their relative order.
TEST(PruneFreeListTest, EarlierOfTwoEqualRectanglesGoes) {
  QuorPackerMaxRects packer;
  packer.Init();
  packer.sheet->freeList = {Rect(0, 0, 10, 10), Rect(20, 0, 5, 5), Rect(0, 0, 10, 10), Rect(2, 2, 3, 3)};
  packer.sheet->pruned = 0;
  packer.PruneFreeList();
  EXPECT_EQ(FreeBoxes(*packer.sheet), (std::vector<Box>{{20, 0, 5, 5}, {0, 0, 10, 10}}));
  EXPECT_EQ(packer.sheet->pruned, 1);
}

// The first rectangle is tested against the second; 2,2,9,8 reaches x = 11, past the edge at 10.
TEST(IsContainedInTest, SharedEdgesCountAsInside) {
  EXPECT_EQ(QuorPackerMaxRects::IsContainedIn(Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)), 1);
  EXPECT_EQ(QuorPackerMaxRects::IsContainedIn(Rect(2, 2, 8, 8), Rect(0, 0, 10, 10)), 1);
  EXPECT_EQ(QuorPackerMaxRects::IsContainedIn(Rect(2, 2, 9, 8), Rect(0, 0, 10, 10)), 0);
  EXPECT_EQ(QuorPackerMaxRects::IsContainedIn(Rect(0, 0, 10, 10), Rect(2, 2, 8, 8)), 0);
}

// Five free rectangles, each the winner of one rule for a 10 x 10 rectangle,
// and two placed rectangles that touch V on its right and below.
class PlacementRuleTest : public testing::Test {
 protected:
  // Worked scores: BottomLeft on P gives y + height = 10 and x = 100; S leaves 12 * 16 - 100 = 92
  // area with short leftover 2; R's long leftover 5 beats S's 6.
  void SetUp() override {
    packer.Init();
    packer.sheet->freeList = {
        Rect(100, 0, 60, 60),  // P: lowest bottom edge
        Rect(0, 100, 11, 40),  // Q: leftovers 1 and 30
        Rect(0, 200, 15, 15),  // R: leftovers 5 and 5
        Rect(0, 300, 12, 16),  // S: leftovers 2 and 6, least area left
        Rect(0, 400, 40, 40),  // V: most contact
    };
    packer.sheet->usedList = {Rect(10, 400, 5, 10), Rect(0, 410, 10, 5)};
  }
  QuorPackerMaxRects packer;
};

TEST_F(PlacementRuleTest, EachRuleChoosesItsWinner) {
  int first = 0;
  int second = 0;
  // The two out values receive the winner's primary and secondary score.
  QuorPackerRect node = packer.FindPositionForNewNodeBottomLeft(10, 10, first, second);
  EXPECT_EQ(test::BoxOf(node), (Box{100, 0, 10, 10}));
  EXPECT_EQ(first, 10);
  EXPECT_EQ(second, 100);

  first = second = 0;
  node = packer.FindPositionForNewNodeBestShortSideFit(10, 10, first, second);
  EXPECT_EQ(test::BoxOf(node), (Box{0, 100, 10, 10}));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 30);

  first = second = 0;
  node = packer.FindPositionForNewNodeBestLongSideFit(10, 10, first, second);
  EXPECT_EQ(test::BoxOf(node), (Box{0, 200, 10, 10}));
  EXPECT_EQ(first, 5);
  EXPECT_EQ(second, 5);

  first = second = 0;
  node = packer.FindPositionForNewNodeBestAreaFit(10, 10, first, second);
  EXPECT_EQ(test::BoxOf(node), (Box{0, 300, 10, 10}));
  EXPECT_EQ(first, 92);
  EXPECT_EQ(second, 2);

  first = 0;
  node = packer.FindPositionForNewNodeContactPoint(10, 10, first);
  EXPECT_EQ(test::BoxOf(node), (Box{0, 400, 10, 10}));
  EXPECT_EQ(first, 30);  // 10 along the page's left edge, 10 + 10 along the placed ones
}

// No free rectangle holds 61 x 61 (P is 60 x 60), so each rule returns a node of height 0, and the
// contact rule sets its score to -1.
TEST_F(PlacementRuleTest, NothingFitsGivesHeightZero) {
  int first = 0;
  int second = 0;
  EXPECT_EQ(packer.FindPositionForNewNodeBestShortSideFit(61, 61, first, second).Height, 0);
  EXPECT_EQ(packer.FindPositionForNewNodeBottomLeft(61, 61, first, second).Height, 0);
  EXPECT_EQ(packer.FindPositionForNewNodeBestLongSideFit(61, 61, first, second).Height, 0);
  EXPECT_EQ(packer.FindPositionForNewNodeBestAreaFit(61, 61, first, second).Height, 0);
  EXPECT_EQ(packer.FindPositionForNewNodeContactPoint(61, 61, first).Height, 0);
  EXPECT_EQ(first, -1);
}

// Turned, 11 x 40 would also fit V, but Q holds it exactly, so Q wins on leftovers 0 and 0.
TEST_F(PlacementRuleTest, TurnedOnlyWhenAllowedAndBetter) {
  packer.sheet->freeList.erase(packer.sheet->freeList.begin());  // without P
  int first = 0;
  int second = 0;
  // Upright, 40 x 11 fits only V (leftovers 0 and 29); turned it fills Q.
  QuorPackerRect node = packer.FindPositionForNewNodeBestShortSideFit(40, 11, first, second);
  // The fifth Box field is the turned flag.
  EXPECT_EQ(test::BoxOf(node), (Box{0, 400, 40, 11, 0}));
  EXPECT_EQ(second, 29);
  packer.canRotate = 1;
  node = packer.FindPositionForNewNodeBestShortSideFit(40, 11, first, second);
  EXPECT_EQ(test::BoxOf(node), (Box{0, 100, 11, 40, 1}));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
}

// The arguments are the ends of two intervals; ranges that only touch or lie apart give 0.
TEST(ContactPointTest, CommonIntervalLength) {
  EXPECT_EQ(QuorPackerMaxRects::CommonIntervalLength(0, 10, 5, 15), 5);
  EXPECT_EQ(QuorPackerMaxRects::CommonIntervalLength(5, 15, 0, 10), 5);
  EXPECT_EQ(QuorPackerMaxRects::CommonIntervalLength(0, 20, 5, 10), 5);
  EXPECT_EQ(QuorPackerMaxRects::CommonIntervalLength(0, 10, 10, 20), 0);
  EXPECT_EQ(QuorPackerMaxRects::CommonIntervalLength(0, 10, 11, 20), 0);
}

// On a 100 x 80 page, the right edge at 100 and the bottom at 80 each add 10; the default margins
// put the usable corner at 6, 6, which touches no page edge.
TEST(ContactPointTest, PageEdgesCountNotTheUsableArea) {
  QuorPackerMaxRects packer;
  packer.Width = 100;
  packer.Height = 80;
  packer.Init();
  EXPECT_EQ(packer.ContactPointScoreNode(90, 70, 10, 10), 20);  // bottom-right corner of the page
  EXPECT_EQ(packer.ContactPointScoreNode(6, 6, 10, 10), 0);     // corner of the usable area
  // Only the left edge at x = 0 is met, adding the height 20.
  EXPECT_EQ(packer.ContactPointScoreNode(0, 30, 10, 20), 20);
}

// Requested size, flags, and expected AttemptPack result and error flag.
struct AttemptCase {
  const char* name;
  int width;
  int height;
  int canRotate;
  int canSplit;
  int placed;
  int error;
};

void PrintTo(const AttemptCase& attemptCase, std::ostream* out) { *out << attemptCase.name; }

class AttemptPackTest : public testing::TestWithParam<AttemptCase> {};

// A 64 page with border 3 and spacing 3 (usable 52 by 52 at 6, 6) that
// already holds a 52 x 30 rectangle, so 52 by 19 is left below it.
TEST_P(AttemptPackTest, PlacesOrFails) {
  // Worked layout: 64 - 2 * 6 = 52 usable; the first rectangle ends at 36, spacing 3 puts the next
  // row at 39, leaving 64 - 6 - 39 = 19 rows, so height 20 fails upright and 20 x 10 fits turned.
  const AttemptCase& c = GetParam();
  QuorPackerMaxRects packer;
  packer.Width = packer.Height = 64;
  packer.canRotate = c.canRotate;
  packer.canSplit = c.canSplit;
  QuorPackerRect first = Rect(0, 0, 52, 30);
  ASSERT_EQ(packer.AttemptPack(first), 1);

  // Position 7,7 and flipped 1 show which fields an attempt resets: cleared on error, untouched
  // when the rectangle only waits for another sheet.
  QuorPackerRect rect = Rect(7, 7, c.width, c.height);
  rect.flipped = 1;
  rect.error = 1;  // an earlier failure, withdrawn by the attempt
  // Matches rect.error, so the total ends equal to the case's error flag either way.
  packer.errorsTotal = 1;
  EXPECT_EQ(packer.AttemptPack(rect), c.placed);
  EXPECT_EQ(rect.error, c.error);
  EXPECT_EQ(packer.errorsTotal, c.error);
  if (c.placed != 0) {
    EXPECT_EQ(rect.sheet, 0);
    EXPECT_EQ(rect.X, 6);
    EXPECT_EQ(rect.Y, 39);
  } else if (c.error != 0) {
    EXPECT_EQ(test::BoxOf(rect), (Box{0, 0, c.width, c.height, 0}));
    EXPECT_EQ(rect.sheet, -1);
  } else {
    EXPECT_EQ(test::BoxOf(rect), (Box{7, 7, c.width, c.height, 1}));  // no room, left for the next sheet
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AttemptPackTest,
                         testing::Values(AttemptCase{"Fits", 20, 10, 0, 0, 1, 0},
                                         AttemptCase{"ZeroWidth", 0, 10, 0, 0, 0, 1},
                                         AttemptCase{"ZeroHeight", 10, 0, 0, 1, 0, 1},
                                         AttemptCase{"NegativeSize", -5, 10, 0, 1, 0, 1},
                                         AttemptCase{"LargerThanTheUsableArea", 53, 10, 0, 1, 0, 1},
                                         AttemptCase{"LargerEvenTurned", 53, 10, 1, 1, 0, 1},
                                         AttemptCase{"NoRoomWithoutSplitting", 10, 20, 0, 0, 0, 1},
                                         AttemptCase{"NoRoomWithSplitting", 10, 20, 0, 1, 0, 0},
                                         AttemptCase{"RoomWhenTurned", 10, 20, 1, 0, 1, 0}),
                         [](const testing::TestParamInfo<AttemptCase>& info) { return std::string(info.param.name); });

// The used list records the turned 20 x 10 at 6,39 while the rectangle keeps its requested width.
TEST(AttemptPackTest, TurnedPlacementIsRecorded) {
  QuorPackerMaxRects packer;
  packer.Width = packer.Height = 64;
  packer.canRotate = 1;
  QuorPackerRect first = Rect(0, 0, 52, 30);
  ASSERT_EQ(packer.AttemptPack(first), 1);
  QuorPackerRect rect = Rect(0, 0, 10, 20);
  ASSERT_EQ(packer.AttemptPack(rect), 1);
  EXPECT_EQ(rect.flipped, 1);
  EXPECT_EQ(rect.width, 10);  // the size asked for stays
  EXPECT_EQ(test::BoxOf(packer.sheet->usedList.back()), (Box{6, 39, 20, 10, 1}));
}

// The rectangles are not added to the packer's list; each 52 x 52 fills a whole usable area, so
// with splitting b and c open new sheets, and c finds no room beside a or b.
TEST(PackRectTest, PlacesOneRectangleOutsideTheList) {
  test::CountingDriver driver;
  QuorPackerMaxRects packer;
  packer.Width = packer.Height = 64;
  packer.canSplit = 1;
  QuorPackerRect a = Rect(0, 0, 52, 52);
  QuorPackerRect b = Rect(0, 0, 52, 52);
  QuorPackerRect c = Rect(0, 0, 10, 10);
  EXPECT_EQ(packer.PackRect(a), 0);
  EXPECT_EQ(packer.PackRect(b), 0);
  EXPECT_EQ(packer.PackRect(c), 0);
  EXPECT_TRUE(packer.rects.empty());
  EXPECT_EQ(packer.sheetTotal, 3);
  EXPECT_EQ(b.sheet, 1);
  EXPECT_EQ(c.sheet, 2);
  EXPECT_EQ(driver.polls, 3);  // b moved on once, c twice

  packer.canSplit = 0;
  // 60 exceeds the usable 52, so it fails at once without moving to a further sheet, leaving the
  // polls at 3.
  QuorPackerRect tooBig = Rect(0, 0, 60, 10);
  EXPECT_EQ(packer.PackRect(tooBig), 1);
  EXPECT_EQ(packer.errorsTotal, 1);
  EXPECT_EQ(driver.polls, 3);
}

// Page 36 with border 2 and no spacing gives a usable area of 32 at 2,2; the 40 wide rectangle
// cannot fit.
TEST(RepackTest, StartsEveryRectangleAfresh) {
  QuorPackerMaxRects packer;
  packer.Width = packer.Height = 36;
  packer.border = 2;
  packer.spacing = 0;
  QuorPackerRect* fits = packer.AddRect(16, 16, nullptr, 0);
  QuorPackerRect* tooBig = packer.AddRect(40, 1, nullptr, 0);
  packer.Repack();
  packer.Repack();
  EXPECT_EQ(packer.errorsTotal, 1);  // counted once, not once per Repack
  EXPECT_EQ(tooBig->error, 1);
  EXPECT_EQ(fits->sheet, 0);
  EXPECT_EQ(fits->X, 2);
  // Repacking twice leaves one sheet holding one rectangle, so earlier placements are cleared
  // first.
  EXPECT_EQ(packer.sheets.size(), 1u);
  EXPECT_EQ(packer.sheets[0].usedList.size(), 1u);
  // Reset clears errors, sheet indexes and used lists but keeps positions.
  packer.Reset();
  EXPECT_EQ(packer.errorsTotal, 0);
  EXPECT_EQ(tooBig->error, 0);
  EXPECT_EQ(fits->sheet, -1);
  EXPECT_EQ(fits->X, 2);  // kept until placed again
  EXPECT_TRUE(packer.sheets[0].usedList.empty());
}

}  // namespace
}  // namespace ornivel
