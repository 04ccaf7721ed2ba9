// Files whose headers claim a large image over data that run out before
// the first row does: every decode path gives no image, and none holds more
// than a few rows on the way (the bitmap is made when the first row comes),
// counted on the heap where the build can count it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "tests/support/CraftedImages.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/ImageTestFiles.h"
#include "toolkit/imagedecode/ImageDecode.h"

namespace ornivel {
namespace {

struct ClaimCase {
  const char* name;
  std::function<std::string()> file;
};

void PrintTo(const ClaimCase& c, std::ostream* out) { *out << c.name; }

// Half the filtered first row of a PNG of that header (of its first pass
// when interlaced), as its image data.
std::string HalfARow(const test::PngHeader& header, int bytesPerPixel) {
  const std::uint32_t width = header.interlace ? (header.width + 7) / 8 : header.width;
  return test::BuildPng(header, test::Deflate(std::string(1 + width * bytesPerPixel / 2, '\0')));
}

// A GIF of an 8180 x 8180 screen whose first frame, 8000 x 8000 below the
// top of the screen, has no data, followed by a frame of one pixel:
// composed on the screen.
std::string ComposedGifWithoutData() {
  std::string gif = crafted::GifOfOneFrame(8180, 8180, "");
  gif.pop_back();  // the trailer
  const std::size_t descriptor = gif.rfind('\x2C');
  const std::string placed("\0\0\x64\0\x40\x1F\x40\x1F", 8);  // left 0, top 100, 8000 x 8000
  gif.replace(descriptor + 1, placed.size(), placed);
  return gif + std::string("\x2C\0\0\0\0\1\0\1\0\0\x08\x02\x4C\x01\0;", 16);
}

// No JPEG is among them: one whose data hold less than a bit for each block
// of its first scan is refused by the gate before any decode, and one that
// holds more decodes its first rows.
const ClaimCase kClaims[] = {
    {"RgbaPng", [] { return HalfARow({8192, 8192, 8, 6, 0}, 4); }},
    {"InterlacedRgbaPng", [] { return HalfARow({8192, 8192, 8, 6, 1}, 4); }},
    {"SixteenBitGreyPng", [] { return HalfARow({8192, 8192, 16, 0, 0}, 2); }},
    {"GifFrameWithoutData", [] { return crafted::GifOfOneFrame(8180, 8180, ""); }},
    {"ComposedGifWithoutData", ComposedGifWithoutData},
};

// Far less than the 32-bit bitmap of 2^26 pixels any of them claims.
constexpr std::int64_t kFewRows = std::int64_t{16} << 20;

struct DecodePath {
  const char* name;
  // True when the path gave an image.
  std::function<bool(const CheckedImage&)> run;
};

const DecodePath kPaths[] = {
    {"whole decode", [](const CheckedImage& image) { return DecodeCheckedImage(image, 0) != nullptr; }},
    {"edges", [](const CheckedImage& image) { return MeasureTransparentEdges(image).has_value(); }},
    {"content kept", [](const CheckedImage& image) { return MeasureContent(image, kFewRows).has_value(); }},
    {"whole rectangle",
     [](const CheckedImage& image) {
       return DecodeCheckedRect(image, ContentRect{0, 0, image.extent.width, image.extent.height}) != nullptr;
     }},
};

class LargeClaimTest : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(LargeClaimTest, NoDecodePathGivesAnImageOrHoldsItsBitmap) {
  const std::optional<CheckedImage> checked = CheckImageBytes(GetParam().file());
  ASSERT_TRUE(checked) << "the structure is whole";
  ASSERT_GE(checked->extent.width * checked->extent.height, std::int64_t{8180} * 8180);
  for (const DecodePath& path : kPaths) {
    bool gave = true;
    const std::optional<std::int64_t> peak = test::HeapPeakOf([&] { gave = path.run(*checked); });
    EXPECT_FALSE(gave) << path.name;
    if (peak) {
      EXPECT_LT(*peak, kFewRows) << path.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, LargeClaimTest, ::testing::ValuesIn(kClaims), test::CaseName<ClaimCase>);

}  // namespace
}  // namespace ornivel
