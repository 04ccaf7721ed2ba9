// A make's plan, for records of measured sizes: what it keeps and the pages
// it has in work together leave room in the budget for every share it
// plans, the pixels it keeps are those needed first, and a page larger than
// the whole budget is planned alone, with nothing kept beside it.
#include "engine/build/MakePlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/build/Atlas.h"
#include "engine/packer/QuorPacker.h"
#include "toolkit/image/ImageBatchLoad.h"

namespace ornivel {
namespace {

// A record measured at side x side whose pixels come from an origin that
// decodes in decodeBytes.
std::shared_ptr<TImportedImage> MeasuredRecord(int side, std::int64_t decodeBytes) {
  auto record = std::make_shared<TImportedImage>();
  record->Width = record->sourceWidth = side;
  record->Height = record->sourceHeight = side;
  record->Area = record->sourceArea = side * side;
  record->origin = std::make_shared<QuorImageOrigin>();
  record->origin->extent = ImageExtent{side, side};
  record->origin->content = ContentRect{0, 0, side, side};
  record->origin->decodeBytes = decodeBytes;
  record->origin->decodes = true;
  return record;
}

struct PlanCase {
  const char* name;
  int records;
  int side;
  int pageSide;
  std::int64_t limit;
  // What the plan comes to: every record kept, none, or some.
  enum { All, None, Some } kept;
};

class MakePlanCases : public ::testing::TestWithParam<PlanCase> {};

TEST_P(MakePlanCases, LeavesRoomForEveryShareItPlans) {
  const PlanCase& c = GetParam();
  TAtlas atlas;
  atlas.size = c.pageSide;
  atlas.multiplePages = 1;
  TImportedImageList records;
  for (int i = 0; i < c.records; ++i) records.push_back(MeasuredRecord(c.side, 3 * std::int64_t{4} * c.side * c.side));
  TMakePlan plan = TMakePlan::ForCollection(atlas, records, true, false, c.limit, 4);
  ASSERT_TRUE(plan.Layout());
  std::vector<int> sheets(records.size(), -1);
  for (const auto& rect : plan.Layout()->rects) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (rect->extra == records[i].get()) sheets[i] = rect->sheet;
    }
  }
  std::int64_t kept = 0;
  std::int64_t largestDecode = 0;
  int keptCount = 0;
  int lastKeptSheet = -1;
  int firstLostSheet = plan.Layout()->sheetTotal;
  for (std::size_t i = 0; i < records.size(); ++i) {
    ASSERT_GE(sheets[i], 0) << "every record is placed";
    if (plan.Keeps(records[i].get())) {
      kept += 4 * std::int64_t{c.side} * c.side;
      largestDecode = std::max(largestDecode, records[i]->origin->decodeBytes);
      ++keptCount;
      lastKeptSheet = std::max(lastKeptSheet, sheets[i]);
    } else {
      firstLostSheet = std::min(firstLostSheet, sheets[i]);
    }
  }
  switch (c.kept) {
    case PlanCase::All:
      EXPECT_EQ(keptCount, c.records);
      break;
    case PlanCase::None:
      EXPECT_EQ(keptCount, 0);
      break;
    case PlanCase::Some:
      EXPECT_GT(keptCount, 0);
      EXPECT_LT(keptCount, c.records);
      EXPECT_LE(lastKeptSheet, firstLostSheet) << "the pages that come first keep their pixels";
      break;
  }
  ASSERT_GE(plan.PagesInWork(), 1);
  const std::int64_t pages = plan.PagesInWork() * plan.LargestPageShare();
  if (plan.LargestPageShare() > c.limit) {
    EXPECT_EQ(plan.PagesInWork(), 1) << "a page above the budget goes alone";
    EXPECT_EQ(keptCount, 0) << "nothing beside it";
  } else {
    EXPECT_LE(kept + pages, c.limit) << "the kept pixels beside the pages in work";
  }
  EXPECT_LE(kept + largestDecode, std::max(c.limit, largestDecode)) << "beside the largest decode";
  for (int page = 0; page < plan.Layout()->sheetTotal; ++page) {
    EXPECT_GE(plan.PageShare(page), 4 * std::int64_t{plan.Layout()->Width} * plan.Layout()->Height)
        << "a page's share holds at least its pixels";
  }
}

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

INSTANTIATE_TEST_SUITE_P(Cases, MakePlanCases,
                         ::testing::Values(PlanCase{"AllFit", 40, 60, 512, 256 * kMiB, PlanCase::All},
                                           PlanCase{"PagesFirst", 40, 120, 512, 11 * kMiB, PlanCase::Some},
                                           PlanCase{"PageAboveTheBudget", 4, 200, 1024, 4 * kMiB, PlanCase::None}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ornivel
