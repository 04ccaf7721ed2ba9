#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "tests/toolkit/image/Fixtures.h"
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

}  // namespace
}  // namespace ornivel
