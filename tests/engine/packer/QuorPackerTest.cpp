#include "engine/packer/QuorPacker.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "engine/packer/CreatePacker.h"
#include "engine/packer/QuorPackerMaxRects.h"
#include "tests/engine/packer/LayoutState.h"
#include "tests/engine/packer/PackerFixtures.h"

namespace ornivel {
namespace {

using test::Box;
using test::StateOf;

TEST(CreatePackerTest, NameIsMatchedWithoutCase) {
  for (const char* name : {"maxrects", "MaxRects", "MAXRECTS"}) {
    std::unique_ptr<QuorPacker> packer = CreatePacker(name, 256, 128, 2, 1, 4, 1, 1);
    ASSERT_NE(packer, nullptr) << name;
    auto* maxRects = dynamic_cast<QuorPackerMaxRects*>(packer.get());
    ASSERT_NE(maxRects, nullptr) << name;
    EXPECT_EQ(packer->algorithm, "maxrects");
    EXPECT_EQ(packer->Width, 256);
    EXPECT_EQ(packer->Height, 128);
    EXPECT_EQ(packer->border, 2);
    EXPECT_EQ(packer->bleeding, 1);
    EXPECT_EQ(packer->spacing, 4);
    EXPECT_EQ(packer->canSplit, 1);
    EXPECT_EQ(packer->canRotate, 1);
    EXPECT_EQ(packer->sheetTotal, 0);
    EXPECT_EQ(maxRects->hasFirstInit, 0);
    EXPECT_EQ(maxRects->sheet, nullptr);
  }
  for (const char* name : {"", "maxrect", "guillotine", "maxrects "}) {
    EXPECT_EQ(CreatePacker(name, 512, 512, 3, 0, 3, 0, 0), nullptr) << "'" << name << "'";
  }
}

TEST(QuorPackerTest, CompareByArea) {
  QuorPackerRect small;
  small.area = 10;
  QuorPackerRect large;
  large.area = 20;
  EXPECT_EQ(QuorPacker::CompareByArea(small, large), -1);
  EXPECT_EQ(QuorPacker::CompareByArea(large, small), 1);
  EXPECT_EQ(QuorPacker::CompareByArea(large, large), 0);
}

// Larger areas first; equal areas in the order they were added, which is
// then the order they are placed in.
TEST(QuorPackerTest, AddRectKeepsLargestFirstAndEqualAreasInOrder) {
  auto packer = test::MakeMaxRects(0, 0, 0);
  int a, b, c, d, e;
  packer->AddRect(10, 20, &a, 0);
  packer->AddRect(20, 10, &b, 0);
  packer->AddRect(5, 5, &c, 0);
  QuorPackerRect* largest = packer->AddRect(30, 30, &d, 0);
  packer->AddRect(40, 5, &e, 0);
  ASSERT_EQ(packer->rects.size(), 5u);
  const void* expected[] = {&d, &a, &b, &e, &c};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(packer->rects[i]->extra, expected[i]) << i;
  EXPECT_EQ(packer->rects[0].get(), largest);
  EXPECT_EQ(largest->area, 900);
  EXPECT_EQ(largest->sheet, -1);
  EXPECT_EQ(largest->error, 0);

  // 10 x 20 goes first, below the 30 x 30; 20 x 10 then fits best below it.
  // The other way round, 20 x 10 would have gone beside the 30 x 30.
  ASSERT_EQ(packer->BestFit(64, 64), 1);
  EXPECT_EQ(packer->rects[1]->X, 0);
  EXPECT_EQ(packer->rects[1]->Y, 30);
  EXPECT_EQ(packer->rects[2]->X, 0);
  EXPECT_EQ(packer->rects[2]->Y, 50);
}

TEST(QuorPackerTest, AddRectWithPackNowPlacesOnTheCurrentSheet) {
  auto packer = test::MakeMaxRects(0, 2, 0);
  packer->Width = packer->Height = 64;
  QuorPackerRect* first = packer->AddRect(10, 10, nullptr, 1);
  EXPECT_EQ(packer->hasFirstInit, 1);
  EXPECT_EQ(first->sheet, 0);
  EXPECT_EQ(first->X, 2);
  EXPECT_EQ(first->Y, 2);
  // Both parts have short side 38 and long side 50: the earlier one wins the
  // tie, so the next rectangle goes below the first, spacing 2 apart.
  const std::vector<Box> free = StateOf(*packer).sheets[0].free;
  EXPECT_EQ(free, (std::vector<Box>{{2, 14, 60, 48}, {14, 2, 48, 60}}));
  QuorPackerRect* second = packer->AddRect(10, 10, nullptr, 1);
  EXPECT_EQ(second->X, 2);
  EXPECT_EQ(second->Y, 14);
  QuorPackerRect* tooLarge = packer->AddRect(61, 5, nullptr, 1);
  EXPECT_EQ(tooLarge->error, 1);
  EXPECT_EQ(packer->errorsTotal, 1);
}

TEST(QuorPackerTest, BestFitTakesTheFirstPageThatHoldsEverything) {
  auto packer = test::MakeMaxRects(3, 3, 1);
  QuorPackerRect* rect = packer->AddRect(100, 50, nullptr, 0);
  ASSERT_EQ(packer->BestFit(64, 512), 1);
  EXPECT_EQ(packer->Width, 128);
  EXPECT_EQ(packer->Height, 128);
  EXPECT_EQ(packer->sheetTotal, 1);
  EXPECT_EQ(packer->canSplit, 0);
  EXPECT_EQ(rect->sheet, 0);
  EXPECT_EQ(rect->X, 6);
  EXPECT_EQ(rect->Y, 6);
}

TEST(QuorPackerTest, BestFitWithNothingToPlaceTakesTheSmallestSide) {
  auto packer = test::MakeMaxRects(3, 3, 1);
  ASSERT_EQ(packer->BestFit(64, 512), 1);
  EXPECT_EQ(packer->Width, 64);
  EXPECT_EQ(packer->sheetTotal, 1);
  ASSERT_EQ(packer->sheets.size(), 1u);
  EXPECT_TRUE(packer->sheets[0].usedList.empty());
  EXPECT_EQ(StateOf(*packer).sheets[0].free, (std::vector<Box>{Box{6, 6, 52, 52}}));
}

TEST(QuorPackerTest, BestFitWithNothingToPlaceAndNoMarginEnds) {
  auto packer = test::MakeMaxRects(0, 0, 0);
  ASSERT_EQ(packer->BestFit(0, 64), 1);
  EXPECT_EQ(packer->Width, 0);
}

// A zero-size rectangle fails at every size; with no margin the sizes tried
// start at 0 and must still grow to the largest side and end.
TEST(QuorPackerTest, BestFitFromSideZeroEndsWhenNothingFits) {
  auto packer = test::MakeMaxRects(0, 0, 0);
  packer->AddRect(0, 0, nullptr, 0);
  EXPECT_EQ(packer->BestFit(0, 64), 0);
}

// Sizes near the int range: areas, their sum and the margins stay in range
// and every size simply fails.
TEST(QuorPackerTest, BestFitWithHugeRectanglesFails) {
  constexpr int most = std::numeric_limits<int>::max();
  auto packer = test::MakeMaxRects(0, 0, 1);
  for (int i = 0; i < 4; ++i) packer->AddRect(most, most, nullptr, 0);
  packer->AddRect(most, 1, nullptr, 0);
  EXPECT_EQ(packer->BestFit(1, most), 0);
  EXPECT_EQ(packer->rects[0]->area, most);

  // A border so far below 0 that the usable side exceeds the int range: the
  // usable area is then held to the int range and the rectangle fits.
  auto wide = test::MakeMaxRects(std::numeric_limits<int>::min(), 0, 0);
  wide->AddRect(most, most, nullptr, 0);
  EXPECT_EQ(wide->BestFit(1, 64), 1);
  EXPECT_EQ(wide->Width, 1);
}

TEST(QuorPackerTest, BestFitOpensSheetsOfTheLargestSideWhenSplitting) {
  test::CountingDriver driver;
  auto packer = test::MakeMaxRects(3, 3, 1);
  for (int i = 0; i < 3; ++i) packer->AddRect(52, 52, nullptr, 0);
  ASSERT_EQ(packer->BestFit(64, 64), 1);
  EXPECT_EQ(packer->sheetTotal, 3);
  EXPECT_EQ(packer->Width, 64);
  EXPECT_EQ(packer->canSplit, 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(packer->rects[i]->sheet, i);
    EXPECT_EQ(packer->rects[i]->X, 6);
    EXPECT_EQ(packer->rects[i]->Y, 6);
  }
  // The second rectangle moves on once, the third twice.
  EXPECT_EQ(driver.polls, 3);
}

TEST(QuorPackerTest, FailedBestFitPutsTheEarlierStateBack) {
  auto packer = test::MakeMaxRects(3, 3, 0);
  for (int i = 0; i < 3; ++i) packer->AddRect(52, 52, nullptr, 0);
  const test::LayoutState before = StateOf(*packer);
  EXPECT_EQ(packer->BestFit(64, 64), 0);
  EXPECT_EQ(StateOf(*packer), before);
  EXPECT_EQ(packer->Width, 512);

  // After a layout was found, a failed search leaves that layout in place.
  ASSERT_EQ(packer->BestFit(64, 256), 1);
  const test::LayoutState found = StateOf(*packer);
  ASSERT_EQ(found.width, 128);
  const QuorPackerMaxRectsSheet* current = packer->sheet;
  EXPECT_EQ(packer->BestFit(64, 64), 0);
  EXPECT_EQ(StateOf(*packer), found);
  EXPECT_EQ(packer->sheet, current);
  EXPECT_EQ(packer->hasError(0), 0);
}

struct SizeCase {
  const char* name;
  int width;
  int height;
  int smallestSide;
  int largestSide;
  int canSplit;
  int found;
  int side;
};

void PrintTo(const SizeCase& sizeCase, std::ostream* out) { *out << sizeCase.name; }

class BestFitSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(BestFitSizeTest, FindsTheSideOrFails) {
  const SizeCase& c = GetParam();
  auto packer = test::MakeMaxRects(3, 3, c.canSplit);
  packer->AddRect(c.width, c.height, nullptr, 0);
  EXPECT_EQ(packer->BestFit(c.smallestSide, c.largestSide), c.found);
  EXPECT_EQ(packer->Width, c.side);
  EXPECT_EQ(packer->rects[0]->error, 0);  // a failed search puts the rectangle back as it was
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BestFitSizeTest,
    testing::Values(SizeCase{"ExactlyTheUsableArea", 52, 52, 64, 64, 0, 1, 64},
                    SizeCase{"OneColumnTooWide", 53, 52, 64, 64, 0, 0, 512},
                    SizeCase{"TooWideForTheLargestSide", 117, 10, 64, 128, 1, 0, 512},
                    SizeCase{"JustFitsTheLargestSide", 116, 10, 64, 128, 1, 1, 128},
                    // 1000 is taken as 512, so a page of 1000 is never tried.
                    SizeCase{"LargestSideRoundedDown", 600, 10, 64, 1000, 1, 0, 512},
                    SizeCase{"SmallestSideRoundedDown", 10, 10, 100, 512, 0, 1, 64},
                    SizeCase{"SmallestSideAboveTheNeed", 10, 10, 256, 512, 0, 1, 256}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST(QuorPackerTest, RemoveRectTakesItsErrorAlongAndRepacksOnRequest) {
  auto packer = test::MakeMaxRects(0, 0, 0);
  packer->Width = packer->Height = 32;
  QuorPackerRect* big = packer->AddRect(20, 20, nullptr, 0);
  QuorPackerRect* tooBig = packer->AddRect(40, 1, nullptr, 0);
  QuorPackerRect* small = packer->AddRect(5, 5, nullptr, 0);
  packer->Repack();
  ASSERT_EQ(packer->errorsTotal, 1);
  ASSERT_EQ(small->Y, 20);

  QuorPackerRect stranger;
  EXPECT_EQ(packer->RemoveRect(&stranger, 1), 0);
  EXPECT_EQ(packer->rects.size(), 3u);

  EXPECT_EQ(packer->RemoveRect(tooBig, 0), 0);
  EXPECT_EQ(packer->errorsTotal, 0);
  EXPECT_EQ(packer->rects.size(), 2u);

  // Without repacking, the space of the removed rectangle stays taken.
  EXPECT_EQ(packer->RemoveRect(big, 0), 0);
  ASSERT_EQ(packer->rects.size(), 1u);
  EXPECT_EQ(packer->sheets[0].usedList.size(), 2u);
  EXPECT_EQ(small->Y, 20);

  QuorPackerRect* passing = packer->AddRect(3, 3, nullptr, 0);
  EXPECT_EQ(packer->RemoveRect(passing, 1), 0);
  ASSERT_EQ(packer->rects.size(), 1u);
  EXPECT_EQ(packer->sheets[0].usedList.size(), 1u);
  EXPECT_EQ(small->X, 0);
  EXPECT_EQ(small->Y, 0);
}

TEST(QuorPackerTest, HasErrorAndCopyRects) {
  auto packer = test::MakeMaxRects(0, 0, 0);
  packer->Width = packer->Height = 16;
  int record = 0;
  packer->AddRect(4, 4, &record, 0);
  EXPECT_EQ(packer->hasError(0), 0);
  EXPECT_EQ(packer->hasError(1), 0);
  packer->AddRect(20, 20, nullptr, 0);
  packer->Repack();
  EXPECT_EQ(packer->hasError(0), 1);
  EXPECT_EQ(packer->hasError(1), 1);
  EXPECT_EQ(packer->hasError(2), 0);

  std::vector<QuorPackerRect> copies = packer->CopyRects();
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].error, 1);
  EXPECT_EQ(copies[0].area, 400);
  EXPECT_EQ(copies[1].extra, &record);
  EXPECT_EQ(copies[1].sheet, 0);
  copies[1].X = 99;
  EXPECT_EQ(packer->rects[1]->X, 0);
}

}  // namespace
}  // namespace ornivel
