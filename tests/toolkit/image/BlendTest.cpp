#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>

#include "tests/support/ImageTestFiles.h"
#include "toolkit/image/ImageToolKit.h"

namespace ornivel {
namespace {

// Pixels as blue, green, red, alpha bytes.
using Bytes = std::array<std::uint8_t, 4>;

struct RgbaCase {
  const char* name;
  Bytes pixel;
  int r, g, b, a, blend;
  Bytes expected;
};

class BlendWithRgbaTest : public ::testing::TestWithParam<RgbaCase> {};

TEST_P(BlendWithRgbaTest, GivesExpectedBytes) {
  const RgbaCase& c = GetParam();
  Bytes pixel = c.pixel;
  QuorImageToolKit toolkit;
  toolkit.BlendPixelPtrWithRGBA(pixel.data(), c.r, c.g, c.b, c.a, c.blend);
  EXPECT_EQ(pixel, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlendWithRgbaTest,
    ::testing::Values(
        RgbaCase{"HalfRedOverOpaqueBlack", {0, 0, 0, 255}, 255, 0, 0, 128, 1, {0, 0, 128, 255}},
        RgbaCase{"HalfRedOverOpaqueWhite", {255, 255, 255, 255}, 255, 0, 0, 128, 1, {127, 127, 255, 255}},
        RgbaCase{"HalfRedOverFaintBlack", {0, 0, 0, 100}, 255, 0, 0, 128, 1, {0, 0, 184, 178}},
        RgbaCase{"HalfRedOverHalfWhite", {255, 255, 255, 128}, 255, 0, 0, 128, 1, {85, 85, 255, 192}},
        RgbaCase{"NoBlendStores", {1, 2, 3, 4}, 10, 20, 30, 40, 0, {30, 20, 10, 40}},
        RgbaCase{"OpaqueStores", {1, 2, 3, 4}, 10, 20, 30, 255, 1, {30, 20, 10, 255}},
        RgbaCase{"NoAlphaLeavesPixel", {1, 2, 3, 4}, 10, 20, 30, 0, 1, {1, 2, 3, 4}},
        // A faint colour over a transparent pixel: the rounding gives
        // (255 + 127) / 1 for red, held at 255 instead of wrapping to 126.
        RgbaCase{"FaintRedOverTransparentStaysRed", {0, 0, 0, 0}, 255, 0, 0, 1, 1, {127, 127, 255, 1}},
        // Alpha arguments outside 0..255 are held to it.
        RgbaCase{"AlphaAbove255IsOpaque", {1, 2, 3, 4}, 10, 20, 30, 300, 1, {30, 20, 10, 255}},
        RgbaCase{"NegativeAlphaStoresTransparent", {1, 2, 3, 4}, 10, 20, 30, -1, 0, {30, 20, 10, 0}},
        RgbaCase{"NegativeAlphaLeavesPixelWhenBlending", {1, 2, 3, 4}, 10, 20, 30, -7, 1, {1, 2, 3, 4}}),
    test::CaseName<RgbaCase>);

// Colour arguments outside 0..255 are held to 0..255 before they are
// weighed, whether they are far beyond the range (where the products would
// overflow) or just outside it.
const RgbaCase kColourRangeCases[] = {
    // 20,000,000 counts as 255: red over opaque red stays 255.
    RgbaCase{"HugeRedOverOpaqueRed", {0, 0, 255, 255}, 20000000, 0, 0, 200, 1, {0, 0, 255, 255}},
    RgbaCase{"HugeRedOverOpaqueBlack", {0, 0, 0, 255}, 20000000, 0, 0, 128, 1, {0, 0, 128, 255}},
    RgbaCase{"LargestIntsOverOpaqueWhite", {255, 255, 255, 255}, INT_MAX, INT_MAX, INT_MAX, 254, 1, {255, 255, 255, 255}},
    RgbaCase{"HugeGreenAndBlueOverFaintBlack", {0, 0, 0, 100}, 0, 20000000, 20000000, 128, 1, {184, 184, 0, 178}},
    // Negative colours count as 0: half black over opaque white is grey,
    // whether the product would overflow or merely be negative.
    RgbaCase{"HugeNegativeRedOverOpaqueWhite", {255, 255, 255, 255}, -20000000, 255, 255, 128, 1, {255, 255, 127, 255}},
    RgbaCase{"SmallestIntsOverOpaqueWhite", {255, 255, 255, 255}, INT_MIN, INT_MIN, INT_MIN, 128, 1, {127, 127, 127, 255}},
    RgbaCase{"SlightlyNegativeBlueOverOpaqueWhite", {255, 255, 255, 255}, 255, 255, -1000, 128, 1, {127, 255, 255, 255}},
    RgbaCase{"JustAbove255OverOpaqueBlack", {0, 0, 0, 255}, 256, 300, 1000, 128, 1, {128, 128, 128, 255}}
};

INSTANTIATE_TEST_SUITE_P(ColourRange, BlendWithRgbaTest, ::testing::ValuesIn(kColourRangeCases),
                         test::CaseName<RgbaCase>);

// The same blends reached through a drawing operation on a 1 x 1 image.
class DrawPlotColourRangeTest : public ::testing::TestWithParam<RgbaCase> {};

TEST_P(DrawPlotColourRangeTest, HoldsTheColourAsTheBlendDoes) {
  const RgbaCase& c = GetParam();
  const Bytes& p = c.pixel;
  const auto image = test::MakeImage(1, 1, [&](int, int) { return test::Argb(p[3], p[2], p[1], p[0]); });
  image->DrawPlot(0, 0, c.r, c.g, c.b, c.a, c.blend);
  const Bytes& e = c.expected;
  EXPECT_EQ(test::PixelAt(*image, 0, 0), test::Argb(e[3], e[2], e[1], e[0]));
}

INSTANTIATE_TEST_SUITE_P(ColourRange, DrawPlotColourRangeTest, ::testing::ValuesIn(kColourRangeCases),
                         test::CaseName<RgbaCase>);

}  // namespace
}  // namespace ornivel
