// The packer checked against the plain reference packer, rectangle for
// rectangle, on fixed-seed random workloads; and the layout properties that
// every found layout must have.
#include <gtest/gtest.h>

#include <list>
#include <random>
#include <string>

#include "engine/packer/QuorPackerMaxRects.h"
#include "tests/engine/packer/LayoutState.h"
#include "tests/engine/packer/PackerFixtures.h"
#include "tests/engine/packer/PackerWorkload.h"
#include "tests/engine/packer/ReferencePacker.h"

namespace ornivel {
namespace {

using test::Draw;
using test::PackerWorkload;

// Placed rectangle as it covers the page (a turned one covers Height by width).
test::Box Covered(const QuorPackerRect& rect) {
  return rect.flipped ? test::Box{rect.X, rect.Y, rect.Height, rect.width} : test::Box{rect.X, rect.Y, rect.width, rect.Height};
}

bool Apart(const test::Box& a, const test::Box& b, int gap) {
  return a.x + a.w + gap <= b.x || b.x + b.w + gap <= a.x || a.y + a.h + gap <= b.y || b.y + b.h + gap <= a.y;
}

// What every found layout keeps: square power-of-two pages, every rectangle
// on a sheet inside the usable area, placed rectangles of one sheet at least
// spacing apart, and no free rectangle within spacing of a placed one.
void ExpectSoundLayout(const QuorPackerMaxRects& packer) {
  EXPECT_EQ(packer.Width, packer.Height);
  EXPECT_GT(packer.Width, 0);
  EXPECT_EQ(packer.Width & (packer.Width - 1), 0) << packer.Width;
  EXPECT_EQ(packer.errorsTotal, 0);
  EXPECT_EQ(packer.sheetTotal, static_cast<int>(packer.sheets.size()));
  const int inset = packer.border + packer.spacing;
  std::vector<std::vector<test::Box>> placed(packer.sheets.size());
  for (const auto& rect : packer.rects) {
    ASSERT_EQ(rect->error, 0);
    ASSERT_GE(rect->sheet, 0);
    ASSERT_LT(rect->sheet, packer.sheetTotal);
    const test::Box box = Covered(*rect);
    EXPECT_GE(box.x, inset);
    EXPECT_GE(box.y, inset);
    EXPECT_LE(box.x + box.w, packer.Width - inset);
    EXPECT_LE(box.y + box.h, packer.Height - inset);
    placed[static_cast<std::size_t>(rect->sheet)].push_back(box);
  }
  for (std::size_t s = 0; s < placed.size(); ++s) {
    const std::vector<test::Box>& boxes = placed[s];
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        EXPECT_TRUE(Apart(boxes[i], boxes[j], packer.spacing)) << "sheet " << s << ": " << boxes[i] << " " << boxes[j];
      }
      for (const QuorPackerRect& free : packer.sheets[s].freeList) {
        EXPECT_TRUE(Apart(test::BoxOf(free), boxes[i], packer.spacing)) << "sheet " << s << ": free "
                                                                        << test::BoxOf(free) << " placed " << boxes[i];
      }
    }
  }
}

struct Family {
  const char* name;
  int seeds;
  int maxCount;
  int maxSide;        // rectangle sides drawn from 1 up to this
  int sprites;        // 1: sprite-like sizes instead of uniform ones
  int oddSizes;       // 1: now and then a zero or an oversized side
  int canRotate;
  int negativeSpacing;  // 1: spacing drawn from -3 up, border from 0 to 6
};

void PrintTo(const Family& family, std::ostream* out) { *out << family.name; }

class PackerAgainstReferenceTest : public testing::TestWithParam<Family> {
 protected:
  PackerWorkload MakeWorkload(std::uint32_t seed) const {
    const Family& family = GetParam();
    std::mt19937 random(seed);
    PackerWorkload workload;
    workload.border = family.negativeSpacing != 0 ? Draw(random, 0, 6) : Draw(random, 0, 4);
    workload.spacing = family.negativeSpacing != 0 ? Draw(random, -3, 4) : Draw(random, 0, 4);
    workload.canSplit = Draw(random, 0, 1);
    workload.canRotate = family.canRotate;
    workload.smallestSide = std::array{1, 16, 64, 100}[Draw(random, 0, 3)];
    workload.largestSide = std::array{64, 128, 256, 300, 512}[Draw(random, 0, 4)];
    const int count = Draw(random, 0, family.maxCount);
    if (family.sprites != 0) {
      workload.sizes = test::SpriteSizes(seed, count);
      for (auto& [width, height] : workload.sizes) {
        width = std::max(1, width * family.maxSide / 256);
        height = std::max(1, height * family.maxSide / 256);
      }
    } else {
      for (int i = 0; i < count; ++i) {
        workload.sizes.emplace_back(Draw(random, 1, family.maxSide), Draw(random, 1, family.maxSide));
      }
    }
    if (family.oddSizes != 0) {
      for (auto& [width, height] : workload.sizes) {
        const int odd = Draw(random, 0, 29);
        if (odd == 0) width = 0;
        if (odd == 1) height = workload.largestSide;
      }
    }
    return workload;
  }
};

TEST_P(PackerAgainstReferenceTest, SameLayoutAsTheReference) {
  const Family& family = GetParam();
  for (int seed = 1; seed <= family.seeds; ++seed) {
    const PackerWorkload workload = MakeWorkload(static_cast<std::uint32_t>(seed) * 7919u + 17u);
    SCOPED_TRACE("seed " + std::to_string(seed) + ": " + std::to_string(workload.sizes.size()) + " rects, border " +
                 std::to_string(workload.border) + ", spacing " + std::to_string(workload.spacing) + ", split " +
                 std::to_string(workload.canSplit) + ", sides " + std::to_string(workload.smallestSide) + ".." +
                 std::to_string(workload.largestSide));
    test::ReferencePacker reference = test::ReferenceFor(workload);
    const bool referenceFound = reference.BestFit(workload.smallestSide, workload.largestSide);

    test::CountingDriver driver;
    auto packer = test::PackerFor(workload);
    const int found = packer->BestFit(workload.smallestSide, workload.largestSide);
    ASSERT_EQ(found, referenceFound ? 1 : 0);
    ASSERT_EQ(test::StateOf(*packer), test::StateOf(reference));
    EXPECT_EQ(driver.polls, reference.moves);
    if (found == 0) continue;
    // A negative spacing lets the split make parts that reach past the free
    // rectangle they were cut from, so placed rectangles may overlap by that
    // much: the layout is only the reference's, with none of the properties.
    if (workload.spacing >= 0) ExpectSoundLayout(*packer);

    auto again = test::PackerFor(workload);
    again->BestFit(workload.smallestSide, workload.largestSide);
    EXPECT_EQ(test::StateOf(*again), test::StateOf(*packer));

    // Every one-page side below the one found failed, so asking for those
    // alone fails and must leave the layout found untouched.
    if (packer->Width / 2 >= 1) {
      packer->canSplit = 0;
      const test::LayoutState kept = test::StateOf(*packer);
      EXPECT_EQ(packer->BestFit(workload.smallestSide, packer->Width / 2), 0);
      EXPECT_EQ(test::StateOf(*packer), kept);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Workloads, PackerAgainstReferenceTest,
                         testing::Values(Family{"SmallUniform", 40, 40, 40, 0, 0, 0, 0},
                                         Family{"Sprites", 25, 150, 128, 1, 0, 0, 0},
                                         Family{"SpritesTurning", 20, 120, 128, 1, 0, 1, 0},
                                         Family{"LargeAndOdd", 25, 30, 200, 0, 1, 0, 0},
                                         Family{"ManyTiny", 8, 400, 12, 0, 0, 0, 0},
                                         Family{"NegativeSpacing", 40, 40, 40, 0, 0, 0, 1}),
                         [](const testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

// Pruning a list that was never pruned before, as the literal procedure does
// it: lists on a small grid, so duplicates and containment are common.
TEST(PruneFreeListTest, SameAsRemovingOneByOne) {
  std::mt19937 random(2024);
  QuorPackerMaxRects packer;
  packer.Init();
  for (int round = 0; round < 600; ++round) {
    const int count = Draw(random, 0, 12);
    std::list<test::ReferencePacker::Rect> expected;
    packer.sheet->freeList.clear();
    for (int i = 0; i < count; ++i) {
      QuorPackerRect rect;
      rect.X = Draw(random, 0, 3);
      rect.Y = Draw(random, 0, 3);
      rect.width = Draw(random, 1, 4);
      rect.Height = Draw(random, 1, 4);
      packer.sheet->freeList.push_back(rect);
      expected.push_back({rect.X, rect.Y, rect.width, rect.Height, 0});
    }
    test::ReferencePacker::Prune(expected);
    packer.PruneFreeList();
    std::vector<test::Box> got;
    for (const QuorPackerRect& rect : packer.sheet->freeList) got.push_back(test::BoxOf(rect));
    std::vector<test::Box> want;
    for (const auto& rect : expected) want.push_back({rect.x, rect.y, rect.w, rect.h, 0});
    ASSERT_EQ(got, want) << "round " << round;
  }
}

}  // namespace
}  // namespace ornivel
