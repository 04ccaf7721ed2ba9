// Colour arguments outside 0..255 given to the blend of one colour over a
// pixel: each is held to 0..255 before it is weighed, whether it is far
// beyond the range (where the products would overflow) or just outside it.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>

#include "tests/toolkit/image/Fixtures.h"
#include "toolkit/image/ImageToolKit.h"

namespace ornivel {
namespace {

// Pixels as blue, green, red, alpha bytes.
using Bytes = std::array<std::uint8_t, 4>;

struct ColourRangeCase {
  const char* name;
  Bytes pixel;
  int r, g, b, a;
  // What the pixel holds after the blend (blend 1).
  Bytes expected;
};

class BlendColourRangeTest : public ::testing::TestWithParam<ColourRangeCase> {};

TEST_P(BlendColourRangeTest, ColourIsHeldToItsRangeBeforeBlending) {
  const ColourRangeCase& c = GetParam();
  Bytes pixel = c.pixel;
  QuorImageToolKit toolkit;
  toolkit.BlendPixelPtrWithRGBA(pixel.data(), c.r, c.g, c.b, c.a, 1);
  EXPECT_EQ(pixel, c.expected);
}

// The same blend reached through a drawing operation on a 1 x 1 image.
TEST_P(BlendColourRangeTest, DrawPlotHoldsTheColourAlike) {
  const ColourRangeCase& c = GetParam();
  const Bytes& p = c.pixel;
  const auto image = test::MakeImage(1, 1, [&](int, int) { return test::Argb(p[3], p[2], p[1], p[0]); });
  image->DrawPlot(0, 0, c.r, c.g, c.b, c.a, 1);
  const Bytes& e = c.expected;
  EXPECT_EQ(test::PixelAt(*image, 0, 0), test::Argb(e[3], e[2], e[1], e[0]));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlendColourRangeTest,
    ::testing::Values(
        // 20,000,000 counts as 255: red over opaque red stays 255.
        ColourRangeCase{"HugeRedOverOpaqueRed", {0, 0, 255, 255}, 20000000, 0, 0, 200, {0, 0, 255, 255}},
        ColourRangeCase{"HugeRedOverOpaqueBlack", {0, 0, 0, 255}, 20000000, 0, 0, 128, {0, 0, 128, 255}},
        ColourRangeCase{"LargestIntsOverOpaqueWhite", {255, 255, 255, 255}, INT_MAX, INT_MAX, INT_MAX, 254, {255, 255, 255, 255}},
        ColourRangeCase{"HugeGreenAndBlueOverFaintBlack", {0, 0, 0, 100}, 0, 20000000, 20000000, 128, {184, 184, 0, 178}},
        // Negative colours count as 0: half black over opaque white is grey,
        // whether the product would overflow or merely be negative.
        ColourRangeCase{"HugeNegativeRedOverOpaqueWhite", {255, 255, 255, 255}, -20000000, 255, 255, 128, {255, 255, 127, 255}},
        ColourRangeCase{"SmallestIntsOverOpaqueWhite", {255, 255, 255, 255}, INT_MIN, INT_MIN, INT_MIN, 128, {127, 127, 127, 255}},
        ColourRangeCase{"SlightlyNegativeBlueOverOpaqueWhite", {255, 255, 255, 255}, 255, 255, -1000, 128, {127, 255, 255, 255}},
        ColourRangeCase{"JustAbove255OverOpaqueBlack", {0, 0, 0, 255}, 256, 300, 1000, 128, {128, 128, 128, 255}}),
    test::CaseName<ColourRangeCase>);

}  // namespace
}  // namespace ornivel
