// What a batch keeps of images too large for the caller's use: such an image
// is measured by its reader and let go undecoded (or, when edges may be
// trimmed and it may hold transparent pixels, decoded and kept as its
// trimmed cut when that is small enough), a file that its reader refuses
// still fails as it would, and the decodes running side by side hold no
// more memory together than the budget.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/toolkit/image/Fixtures.h"
#include "toolkit/image/ImageBatchLoad.h"
#include "toolkit/image/ImageDecode.h"

namespace ornivel {
namespace {

using test::Argb;

// An opaque pattern inside a fully transparent margin of `margin` pixels.
std::string FramedPng(int side, int margin) {
  return test::EncodePng(*test::MakeImage(side, side, [=](int x, int y) {
    const bool inside = x >= margin && y >= margin && x < side - margin && y < side - margin;
    return inside ? Argb(255, x, y, 9) : Argb(0, 0, 0, 0);
  }));
}

// A one-bit grey PNG: every pixel opaque black.
std::string OneBitPng(int width, int height) {
  return test::ZeroPng(test::PngHeader{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 1, 0, 0});
}

struct KeepCase {
  const char* name;
  std::function<std::string()> file;
  QuorImageKeepRule rule;
  // The size the image held has; none when it is let go.
  std::optional<std::pair<int, int>> held;
  // The trim found on loading; none when the image was not trimmed there.
  std::optional<TrimProps> trim;
};

class BatchKeep : public ::testing::TestWithParam<KeepCase> {
 protected:
  test::TempDir dir;
};

TEST_P(BatchKeep, KeepsOnlyWhatIsOfUse) {
  const KeepCase& c = GetParam();
  WorkerPool pool(2);
  const std::string path = dir.Write("image.png", c.file());
  const QuorImageBatch batch = LoadImageToolKits({path}, pool, c.rule);
  const auto whole = LoadImageToolKit(path, 0, 0);
  ASSERT_TRUE(whole);
  ASSERT_FALSE(batch.firstFailure);
  ASSERT_EQ(batch.images.size(), 1u);
  const QuorBatchImage& loaded = batch.images[0];
  EXPECT_EQ(loaded.trim, c.trim);
  ASSERT_EQ(loaded.image != nullptr, c.held.has_value());
  if (!loaded.image) return;
  EXPECT_EQ(std::make_pair(loaded.image->Width(), loaded.image->Height()), *c.held);
  // A cut starts at the content's first pixel, and is a new image of its
  // own (no path); an image kept whole is the one loaded.
  const int left = c.trim ? (*c.trim)[kTrimLeft] : 0;
  const int top = c.trim ? (*c.trim)[kTrimTop] : 0;
  EXPECT_EQ(test::PixelAt(*loaded.image, 0, 0), c.trim ? Argb(255, left, top, 9) : test::PixelAt(*whole, 0, 0));
  EXPECT_EQ(loaded.image->path.empty(), c.trim.has_value());
}

QuorImageKeepRule Rule(std::int64_t side, bool trim) {
  QuorImageKeepRule rule;
  rule.largestSide = side;
  rule.trimEdges = trim;
  return rule;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchKeep,
    ::testing::Values(
        KeepCase{"AtTheLargestSide", [] { return FramedPng(8, 0); }, Rule(8, false), std::pair{8, 8}, std::nullopt},
        KeepCase{"OneBeyondIsLetGo", [] { return FramedPng(9, 0); }, Rule(8, false), std::nullopt, std::nullopt},
        // Trimming is the caller's for an image of use as it is.
        KeepCase{"TrimmableOfUseKeptWhole", [] { return FramedPng(8, 2); }, Rule(8, true), std::pair{8, 8},
                 std::nullopt},
        KeepCase{"TrimmedToUse", [] { return FramedPng(12, 2); }, Rule(8, true), std::pair{8, 8},
                 TrimProps{1, 2, 2, 2, 2}},
        KeepCase{"TooLargeEvenTrimmed", [] { return FramedPng(12, 1); }, Rule(8, true), std::nullopt,
                 TrimProps{1, 1, 1, 1, 1}},
        KeepCase{"WithoutEdgeTrimmingLetGo", [] { return FramedPng(12, 2); }, Rule(8, false), std::nullopt,
                 std::nullopt},
        KeepCase{"NoContentLetGo", [] { return FramedPng(12, 6); }, Rule(8, true), std::nullopt,
                 TrimProps{0, 0, 0, 12, 0}},
        // Without transparency there is nothing to trim: not even converted.
        KeepCase{"OpaqueLetGoUntrimmed", [] { return OneBitPng(12, 3); }, Rule(8, true), std::nullopt,
                 std::nullopt}),
    test::CaseName<KeepCase>);

class BatchOfLargeImages : public ::testing::Test {
 protected:
  test::TempDir dir;
};

TEST_F(BatchOfLargeImages, AFileThatGivesNoImageFailsAsItWouldWhenKept) {
  // Its header states a size of no use, but its data is no zlib stream.
  const std::string broken = test::BuildPng(test::PngHeader{64, 64, 8, 6, 0}, "not deflated data");
  const std::vector<std::string> paths = {dir.Write("a.png", FramedPng(12, 0)), dir.Write("b.png", broken),
                                          dir.Write("c.png", FramedPng(4, 0))};
  WorkerPool pool(3);
  const QuorImageBatch batch = LoadImageToolKits(paths, pool, Rule(8, true));
  EXPECT_EQ(batch.firstFailure, std::optional<std::size_t>(1));
  ASSERT_EQ(batch.images.size(), 1u);
  EXPECT_FALSE(batch.images[0].image);
  EXPECT_EQ(batch.images[0].width, 12);
}

TEST_F(BatchOfLargeImages, DecodesSideBySideHoldNoMoreThanTheBudget) {
  // Eight fully transparent RGBA images of the largest size (2^26 pixels,
  // a quarter of a megabyte as files), trimmed: each is decoded, on more
  // workers than the budget lets decode at once.
  const std::string png = test::ZeroPng(test::PngHeader{8192, 8192, 8, 6, 0});
  const std::int64_t oneDecode = CheckImageBytes(png)->decodeBytes;
  std::vector<std::string> paths;
  for (int i = 0; i < 8; ++i) paths.push_back(dir.Write("large" + std::to_string(i) + ".png", png));
  WorkerPool pool(8);
  const QuorImageBatch trimmed = LoadImageToolKits(paths, pool, Rule(4096, true));
  EXPECT_FALSE(trimmed.firstFailure);
  ASSERT_EQ(trimmed.images.size(), paths.size());
  for (const QuorBatchImage& loaded : trimmed.images) {
    EXPECT_FALSE(loaded.image);
    EXPECT_EQ(loaded.width, 8192);
    EXPECT_EQ(loaded.height, 8192);
  }
  EXPECT_LE(trimmed.peakDecodingBytes, kDecodingByteBudget);
  EXPECT_GE(trimmed.peakDecodingBytes, oneDecode);

  // Without trimming, none of them is decoded at all.
  const QuorImageBatch measured = LoadImageToolKits(paths, pool, Rule(4096, false));
  EXPECT_FALSE(measured.firstFailure);
  EXPECT_EQ(measured.images.size(), paths.size());
  EXPECT_EQ(measured.peakDecodingBytes, 0);
}

}  // namespace
}  // namespace ornivel
