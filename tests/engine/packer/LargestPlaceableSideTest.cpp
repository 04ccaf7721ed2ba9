// The longest side BestFit can place is the usable side of the largest page:
// a rectangle of that side is placed, one pixel more is not, with splitting
// on or off.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/packer/CreatePacker.h"
#include "engine/packer/QuorPacker.h"

namespace ornivel {
namespace {

struct PlaceableCase {
  const char* name;
  int largestSide;
  int border;
  int spacing;
  std::int64_t expected;
};

class LargestPlaceable : public ::testing::TestWithParam<PlaceableCase> {};

int PlacesSquare(const PlaceableCase& c, std::int64_t side, int canSplit) {
  std::unique_ptr<QuorPacker> packer =
      CreatePacker("maxrects", c.largestSide, c.largestSide, c.border, 0, c.spacing, canSplit, 0);
  packer->AddRect(static_cast<int>(side), static_cast<int>(side), nullptr, 0);
  return packer->BestFit(64, c.largestSide);
}

TEST_P(LargestPlaceable, IsTheUsableSideOfTheLargestPage) {
  const PlaceableCase& c = GetParam();
  const std::int64_t side = LargestPlaceableSide(c.largestSide, c.border, c.spacing);
  EXPECT_EQ(side, c.expected);
  for (const int canSplit : {0, 1}) {
    EXPECT_EQ(PlacesSquare(c, side, canSplit), 1) << canSplit;
    EXPECT_EQ(PlacesSquare(c, side + 1, canSplit), 0) << canSplit;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LargestPlaceable,
    ::testing::Values(PlaceableCase{"Default", 512, 3, 3, 500}, PlaceableCase{"NoMargins", 4096, 0, 0, 4096},
                      PlaceableCase{"RoundedDown", 100, 2, 5, 50},
                      PlaceableCase{"NegativeSpacing", 64, 3, -2, 62}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ornivel
