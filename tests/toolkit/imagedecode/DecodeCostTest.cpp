// What a decode states it costs holds what it does: for real files and
// images of each kind and shape (wide, narrow, interlaced, 16-bit,
// progressive, composed), every decode path holds on the heap, at its peak
// and beside the copy, no more than its cost function says, counted where
// the build can count it; and the cost follows the depth decoded to.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/Golden.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/ImageTestFiles.h"
#include "toolkit/image/ImageToolKit.h"
#include "toolkit/imagedecode/BitmapEdit.h"
#include "toolkit/imagedecode/ImageDecode.h"

namespace ornivel {
namespace {

using test::Argb;

std::string Fixture(const char* name) { return test::ReadTestData(std::string("image/") + name); }

// A width x height image of some content with a transparent border.
std::shared_ptr<QuorImageToolKit> Picture(int width, int height) {
  return test::MakeImage(width, height, [&](int x, int y) {
    const bool inside = x > width / 8 && x < width - width / 8 && y > height / 8 && y < height - height / 8;
    return inside ? Argb(255, x * 7, y * 5, (x ^ y) & 255) : Argb(0, 0, 0, 0);
  });
}

// The picture saved in FreeImage's conversion to a type or depth, as a PNG
// with flags.
std::string PictureAs(int width, int height, FIBITMAP* (*convert)(FIBITMAP*), int flags = PNG_DEFAULT) {
  const auto image = Picture(width, height);
  const platform::BitmapHandle converted(convert ? convert(image->Bitmap()) : FreeImage_Clone(image->Bitmap()));
  return test::Encode(converted.get(), FIF_PNG, flags);
}
FIBITMAP* ToGrey16(FIBITMAP* bitmap) {
  const platform::BitmapHandle grey(FreeImage_ConvertToGreyscale(bitmap));
  return FreeImage_ConvertToType(grey.get(), FIT_UINT16);
}
FIBITMAP* ToRgba16(FIBITMAP* bitmap) { return FreeImage_ConvertToType(bitmap, FIT_RGBA16); }
FIBITMAP* ToPalette4(FIBITMAP* bitmap) { return FreeImage_ConvertTo4Bits(bitmap); }

std::string JpegOf(int width, int height, int flags) { return test::EncodeJpeg(*Picture(width, height), flags); }

struct CostCase {
  const char* name;
  std::function<std::string()> file;
};

void PrintTo(const CostCase& c, std::ostream* out) { *out << c.name; }

const CostCase kCases[] = {
    {"RealRgbaLevel9", [] { return Fixture("imagemagick-rgba-level9.png"); }},
    {"RealRgbaInterlaced", [] { return Fixture("imagemagick-rgba-interlaced.png"); }},
    {"RealRgba16", [] { return Fixture("imagemagick-rgba16.png"); }},
    {"RealGreyAlpha16", [] { return Fixture("imagemagick-grey-alpha16.png"); }},
    {"RealPaletteTransparent", [] { return Fixture("pillow-palette-transparent.png"); }},
    {"RealJpegBaseline", [] { return Fixture("jpeg-baseline.jpg"); }},
    {"RealJpegProgressive", [] { return Fixture("jpeg-progressive.jpg"); }},
    {"RealJpegCmyk", [] { return Fixture("jpeg-cmyk.jpg"); }},
    {"RealGifComposed", [] { return Fixture("gif-compose-disposals.gif"); }},
    {"Rgba", [] { return PictureAs(640, 480, nullptr); }},
    {"RgbaInterlaced", [] { return PictureAs(640, 480, nullptr, PNG_INTERLACED); }},
    {"RgbaWide", [] { return PictureAs(4000, 3, nullptr); }},
    {"RgbaNarrow", [] { return PictureAs(1, 3000, nullptr); }},
    {"Grey16", [] { return PictureAs(640, 480, ToGrey16); }},
    {"Rgba16", [] { return PictureAs(640, 480, ToRgba16); }},
    {"Palette4Interlaced", [] { return PictureAs(640, 480, ToPalette4, PNG_INTERLACED); }},
    {"JpegBaseline", [] { return JpegOf(640, 480, 90); }},
    {"JpegProgressive", [] { return JpegOf(640, 480, 90 | JPEG_PROGRESSIVE); }},
    {"JpegNarrowProgressive", [] { return JpegOf(1, 3000, 90 | JPEG_PROGRESSIVE); }},
    {"JpegWide", [] { return JpegOf(4000, 3, 90); }},
    {"Gif", [] { return test::EncodeGif(640, 480, {0x102030}); }},
    {"GifComposed", [] { return test::EncodeGif(640, 480, {0x102030, 0x405060}); }},
};

struct CostPath {
  const char* name;
  // Runs the path over the image; true when it gave what it gives.
  std::function<bool(const CheckedImage&)> run;
  // What the path states it holds, the copy included.
  std::function<std::int64_t(const CheckedImage&)> cost;
};

// Enough to keep the whole content, and a limit a few rows reach.
constexpr std::int64_t kKeepAll = std::int64_t{64} << 20;
constexpr std::int64_t kKeepFew = 16384;

const CostPath kPaths[] = {
    {"whole decode at 32 bits", [](const CheckedImage& image) { return TakeAs32Bits(DecodeCheckedImage(image, 0)) != nullptr; },
     DecodeImageBytes},
    {"edges", [](const CheckedImage& image) { return MeasureTransparentEdges(image).has_value(); }, MeasureEdgesBytes},
    {"content kept whole", [](const CheckedImage& image) { return MeasureContent(image, kKeepAll).has_value(); },
     [](const CheckedImage& image) { return MeasureContentBytes(image, kKeepAll); }},
    {"content kept in part", [](const CheckedImage& image) { return MeasureContent(image, kKeepFew).has_value(); },
     [](const CheckedImage& image) { return MeasureContentBytes(image, kKeepFew); }},
    {"whole rectangle",
     [](const CheckedImage& image) {
       return DecodeCheckedRect(image, ContentRect{0, 0, image.extent.width, image.extent.height}) != nullptr;
     },
     [](const CheckedImage& image) { return DecodeRectBytes(image, image.extent.width, image.extent.height); }},
};

class DecodeCostTest : public ::testing::TestWithParam<CostCase> {};

TEST_P(DecodeCostTest, EveryPathHoldsNoMoreThanItsCost) {
  const std::optional<CheckedImage> checked = CheckImageBytes(GetParam().file());
  ASSERT_TRUE(checked);
  const auto copy = static_cast<std::int64_t>(checked->bytes.size());
  for (const CostPath& path : kPaths) {
    bool gave = false;
    const std::optional<std::int64_t> peak = test::HeapPeakOf([&] { gave = path.run(*checked); });
    EXPECT_TRUE(gave) << path.name;
    if (!peak) GTEST_SKIP() << "this build counts no heap";
    EXPECT_LE(*peak, path.cost(*checked) - copy) << path.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Images, DecodeCostTest, ::testing::ValuesIn(kCases), test::CaseName<CostCase>);

// The memory a decode holds is counted at the depth FreeImage decodes to,
// the conversion to 32 bits included: 16-bit RGBA takes 8 bytes a pixel,
// then 4 more.
TEST(DecodeCost, PngDecodeBytesFollowTheDecodedDepth) {
  const auto bytesOf = [](const test::PngHeader& header) {
    return DecodeImageBytes(*CheckImageBytes(test::ZeroPng(header)));
  };
  const std::int64_t pixels = std::int64_t{4096} * 4096;
  EXPECT_GE(bytesOf({4096, 4096, 16, 6, 0}), 12 * pixels);
  EXPECT_LT(bytesOf({4096, 4096, 16, 6, 0}), 13 * pixels);
  EXPECT_GE(bytesOf({4096, 4096, 8, 6, 0}), 4 * pixels);
  EXPECT_LT(bytesOf({4096, 4096, 8, 6, 0}), 5 * pixels);
  EXPECT_GE(bytesOf({4096, 4096, 1, 0, 0}), 4 * pixels);
}

}  // namespace
}  // namespace ornivel
