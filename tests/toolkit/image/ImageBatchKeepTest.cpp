// What a batch keeps of the images it measures: one too large for the
// caller's use is measured by its reader and let go undecoded (or, when
// edges may be trimmed and it may hold transparent pixels, read for its
// edges and kept as its trimmed cut when that is small enough), a file that
// its reader refuses still fails as it would, the decodes and copies held
// side by side take no more memory together than the budget, and an image
// decoded again comes from the bytes that were measured.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ImageTestFiles.h"
#include "tests/support/TempDir.h"
#include "toolkit/image/ImageBatchLoad.h"
#include "toolkit/imagedecode/ImageDecode.h"
#include "toolkit/imagedecode/PngDecode.h"
#include "toolkit/imagegate/PngReader.h"

namespace ornivel {
namespace {

// The budget of a make, as large as its images ever need here.
constexpr std::int64_t kBatchBudget = std::int64_t{1} << 30;

using test::Argb;

// An opaque pattern inside a fully transparent margin of `margin` pixels.
std::string FramedPng(int side, int margin) {
  return test::EncodePng(*test::MakeImage(side, side, [=](int x, int y) {
    const bool inside = x >= margin && y >= margin && x < side - margin && y < side - margin;
    return inside ? Argb(255, x, y, 9) : Argb(0, 0, 0, 0);
  }));
}

// An opaque pattern with one transparent pixel inside: no empty edge.
std::string HoledPng(int side) {
  return test::EncodePng(*test::MakeImage(side, side, [](int x, int y) {
    return x == 3 && y == 3 ? Argb(0, 0, 0, 0) : Argb(255, x, y, 9);
  }));
}

// Opaque content shaped as a diamond around the centre of a transparent
// square: its rows widen downwards to the middle.
std::string DiamondPng(int side) {
  return test::EncodePng(*test::MakeImage(side, side, [=](int x, int y) {
    const int half = side / 2;
    const bool inside = std::abs(x - half) + std::abs(y - half) < half - 2;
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
  // The size of the pixels the batch gives (kept on measuring, or decoded
  // from the origin); none when the image is let go.
  std::optional<std::pair<int, int>> held;
  // The trim found on measuring; none when the image was not trimmed there.
  std::optional<TrimProps> trim;
  // True when the pixels were kept already while the image was measured.
  bool keptOnMeasuring = false;
};

class BatchKeep : public ::testing::TestWithParam<KeepCase> {
 protected:
  test::TempDir dir;
  SharedBudget budget{kBatchBudget};
};

TEST_P(BatchKeep, KeepsOnlyWhatIsOfUse) {
  const KeepCase& c = GetParam();
  WorkerPool pool(2);
  const std::string path = dir.Write("image.png", c.file());
  const QuorImageBatch batch = MeasureImageFiles({path}, pool, c.rule, budget);
  const auto whole = LoadImageToolKit(path, 0, 0);
  ASSERT_TRUE(whole);
  ASSERT_FALSE(batch.firstFailure);
  ASSERT_EQ(batch.images.size(), 1u);
  const QuorBatchImage& loaded = batch.images[0];
  EXPECT_EQ(loaded.width, whole->Width());
  EXPECT_EQ(loaded.height, whole->Height());
  EXPECT_EQ(loaded.trim, c.trim);
  EXPECT_EQ(loaded.image != nullptr, c.keptOnMeasuring);
  ASSERT_EQ(loaded.origin != nullptr, c.held.has_value());
  if (!loaded.origin) return;
  std::shared_ptr<QuorImageToolKit> pixels = loaded.image;
  if (!pixels) {
    const QuorDecodeBatch decoded = DecodeOrigins({QuorDecodeTask{loaded.origin, true}}, pool, budget);
    ASSERT_FALSE(decoded.firstFailure);
    pixels = decoded.images.at(0).image;
  }
  ASSERT_TRUE(pixels);
  EXPECT_EQ(std::make_pair(pixels->Width(), pixels->Height()), *c.held);
  // A cut starts at the content's first pixel, and is a new image of its
  // own (no path); an image kept whole is the one loaded.
  const int left = c.trim ? (*c.trim)[kTrimLeft] : 0;
  const int top = c.trim ? (*c.trim)[kTrimTop] : 0;
  EXPECT_EQ(test::PixelAt(*pixels, 0, 0), test::PixelAt(*whole, left, top));
  const bool cut = pixels->Width() != whole->Width() || pixels->Height() != whole->Height();
  EXPECT_EQ(pixels->path.empty(), cut);
  EXPECT_EQ(pixels->path, cut ? "" : whole->path);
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
        // A small image of use as it is is decoded to be trimmed, and its
        // cut kept at once.
        KeepCase{"TrimmableOfUseCutOnMeasuring", [] { return FramedPng(8, 2); }, Rule(8, true), std::pair{4, 4},
                 TrimProps{1, 2, 2, 2, 2}, true},
        KeepCase{"TransparentInsideKeptWhole", [] { return HoledPng(8); }, Rule(8, true), std::pair{8, 8},
                 TrimProps{1, 0, 0, 0, 0}, true},
        // Nothing can be transparent: no edges, and nothing decoded yet.
        KeepCase{"OpaqueOfUseHasNoEdges", [] { return OneBitPng(6, 3); }, Rule(8, true), std::pair{6, 3},
                 TrimProps{1, 0, 0, 0, 0}},
        // Too large as it is: read row by row for its edges, its content
        // kept on the way.
        KeepCase{"TrimmedToUseKeptOnMeasuring", [] { return FramedPng(12, 2); }, Rule(8, true), std::pair{8, 8},
                 TrimProps{1, 2, 2, 2, 2}, true},
        // Content whose rows widen below its first row cannot be kept on the
        // way: decoded again from its origin.
        KeepCase{"WideningContentDecodedAgain", [] { return DiamondPng(12); }, Rule(8, true), std::pair{7, 7},
                 TrimProps{1, 3, 2, 3, 2}},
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
  SharedBudget budget(kBatchBudget);
  const QuorImageBatch batch = MeasureImageFiles(paths, pool, Rule(8, true), budget);
  EXPECT_EQ(batch.firstFailure, std::optional<std::size_t>(1));
  ASSERT_EQ(batch.images.size(), 1u);
  EXPECT_FALSE(batch.images[0].image);
  EXPECT_EQ(batch.images[0].width, 12);
}

// The gate leaves a PNG's image data to the decode that measures it: data
// that inflate past their promise fail on every path a batch takes, the
// image measured whole or row by row, trimmed or not, of use or not.
TEST_F(BatchOfLargeImages, ImageDataPastTheirPromiseFailOnEveryPath) {
  const auto tooLong = [](const test::PngHeader& header) {
    const std::uint64_t rows = PngInflatedSize(header.width, header.height,
                                               PngBitsPerPixel(header.depth, header.colourType), false);
    return test::BuildPng(header, test::Deflate(std::string(rows + kPngInflateMargin + 1, '\0')));
  };
  const std::string rgba = tooLong(test::PngHeader{12, 12, 8, 6, 0});
  const std::string rgb = tooLong(test::PngHeader{12, 12, 8, 2, 0});
  struct PathCase {
    const char* what;
    const std::string& file;
    QuorImageKeepRule rule;
  };
  const PathCase cases[] = {
      {"trimmed, measured whole", rgba, Rule(16, true)},
      {"trimmed, measured row by row", rgba, Rule(8, true)},
      {"untrimmed, of use", rgba, Rule(16, false)},
      {"untrimmed, of no use", rgba, Rule(8, false)},
      {"opaque, of no use", rgb, Rule(8, true)},
  };
  WorkerPool pool(2);
  for (const PathCase& c : cases) {
    SharedBudget budget(kBatchBudget);
    const QuorImageBatch batch = MeasureImageFiles({dir.Write("long.png", c.file)}, pool, c.rule, budget);
    EXPECT_EQ(batch.firstFailure, std::optional<std::size_t>(0)) << c.what;
    EXPECT_EQ(budget.Taken(), 0) << c.what;
  }
}

TEST_F(BatchOfLargeImages, DecodesAndCopiesSideBySideHoldNoMoreThanTheBudget) {
  // Eight fully transparent RGBA images of the largest size (2^26 pixels,
  // a quarter of a megabyte as files), trimmed: each is read for its edges,
  // on more workers than the budget lets measure at once.
  const std::string png = test::ZeroPng(test::PngHeader{8192, 8192, 8, 6, 0});
  const std::optional<CheckedImage> checked = CheckImageBytes(png);
  ASSERT_TRUE(checked);
  std::vector<std::string> paths;
  for (int i = 0; i < 8; ++i) paths.push_back(dir.Write("large" + std::to_string(i) + ".png", png));
  WorkerPool pool(8);
  SharedBudget trimBudget(kBatchBudget);
  const QuorImageBatch trimmed = MeasureImageFiles(paths, pool, Rule(4096, true), trimBudget);
  EXPECT_FALSE(trimmed.firstFailure);
  ASSERT_EQ(trimmed.images.size(), paths.size());
  for (const QuorBatchImage& loaded : trimmed.images) {
    EXPECT_FALSE(loaded.image);
    EXPECT_FALSE(loaded.origin) << "trimmed to nothing";
    EXPECT_EQ(loaded.width, 8192);
    EXPECT_EQ(loaded.height, 8192);
  }
  EXPECT_LE(trimBudget.Peak(), kBatchBudget);
  EXPECT_GE(trimBudget.Peak(), MeasureEdgesBytes(*checked));
  EXPECT_EQ(trimBudget.Taken(), 0);

  // Without trimming none of them is decoded, but the copies of the files
  // read side by side are counted as allocated, within a budget of two of
  // them.
  SharedBudget oneBudget(kBatchBudget);
  MeasureImageFiles({paths[0]}, pool, Rule(4096, false), oneBudget);
  const std::int64_t copy = oneBudget.Peak();
  EXPECT_GE(copy, static_cast<std::int64_t>(checked->bytes.size()));
  SharedBudget copyBudget(2 * copy);
  const QuorImageBatch measured = MeasureImageFiles(paths, pool, Rule(4096, false), copyBudget);
  EXPECT_FALSE(measured.firstFailure);
  EXPECT_EQ(measured.images.size(), paths.size());
  EXPECT_GE(copyBudget.Peak(), copy);
  EXPECT_LE(copyBudget.Peak(), 2 * copy);
  EXPECT_EQ(copyBudget.Taken(), 0);
}

class DecodedAgain : public ::testing::Test {
 protected:
  // Measures the image at path, of use as it is, without keeping its copy.
  std::shared_ptr<QuorImageOrigin> Measure(const std::string& path, bool trim) {
    WorkerPool pool(1);
    QuorImageBatch batch = MeasureImageFiles({path}, pool, Rule(4096, trim), budget);
    if (batch.firstFailure || batch.images.size() != 1 || !batch.images[0].origin) return nullptr;
    std::shared_ptr<QuorImageOrigin> origin = batch.images[0].origin;
    origin->LetCopyGo();
    return origin;
  }
  test::TempDir dir;
  SharedBudget budget{kBatchBudget};
};

TEST_F(DecodedAgain, GivesThePixelsMeasuredWhileTheFileIsUnchanged) {
  const std::string bytes = FramedPng(40, 3);
  const std::string path = dir.Write("framed.png", bytes);
  const std::shared_ptr<QuorImageOrigin> origin = Measure(path, true);
  ASSERT_TRUE(origin);
  EXPECT_FALSE(origin->copy);
  EXPECT_EQ(budget.Taken(), 0) << "nothing is held once the batch and the copy are gone";
  const std::shared_ptr<QuorImageToolKit> again = DecodeOriginAgain(*origin);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Width(), 34);
  EXPECT_EQ(test::PixelAt(*again, 0, 0), Argb(255, 3, 3, 9));
  EXPECT_EQ(test::PixelAt(*again, 33, 33), Argb(255, 36, 36, 9));

  // Written again with the same bytes, it is the same file.
  std::filesystem::remove(path);
  dir.Write("framed.png", bytes);
  EXPECT_TRUE(DecodeOriginAgain(*origin));
}

TEST_F(DecodedAgain, AFileChangedSinceItWasMeasuredGivesNone) {
  struct Change {
    const char* name;
    std::string bytes;
  };
  const std::string path = dir.File("image.png");
  const std::vector<Change> changes = {
      {"SameSizeOtherPixels", FramedPng(40, 4)},
      {"OtherSize", FramedPng(41, 3)},
      {"NoImage", "no image at all"},
  };
  for (const Change& change : changes) {
    std::filesystem::remove(path);
    dir.Write("image.png", FramedPng(40, 3));
    const std::shared_ptr<QuorImageOrigin> origin = Measure(path, false);
    ASSERT_TRUE(origin) << change.name;
    std::filesystem::remove(path);
    dir.Write("image.png", change.bytes);
    EXPECT_FALSE(DecodeOriginAgain(*origin)) << change.name;
    WorkerPool pool(1);
    const QuorDecodeBatch decoded = DecodeOrigins({QuorDecodeTask{origin, true}}, pool, budget);
    EXPECT_EQ(decoded.firstFailure, std::optional<std::size_t>(0)) << change.name;
  }
  // Gone altogether.
  std::filesystem::remove(path);
  dir.Write("image.png", FramedPng(40, 3));
  const std::shared_ptr<QuorImageOrigin> origin = Measure(path, false);
  ASSERT_TRUE(origin);
  std::filesystem::remove(path);
  EXPECT_FALSE(DecodeOriginAgain(*origin));
}

TEST_F(DecodedAgain, AKeptCopyIsDecodedWhateverBecameOfTheFile) {
  const std::string path = dir.Write("image.png", FramedPng(12, 0));
  WorkerPool pool(1);
  QuorImageBatch batch = MeasureImageFiles({path}, pool, Rule(4096, false), budget);
  ASSERT_EQ(batch.images.size(), 1u);
  const std::shared_ptr<QuorImageOrigin> origin = batch.images[0].origin;
  ASSERT_TRUE(origin && origin->copy);
  EXPECT_GE(origin->copyHold.count(), static_cast<std::int64_t>(origin->copySize));
  EXPECT_EQ(budget.Taken(), origin->copyHold.count()) << "the kept copy is counted";
  std::filesystem::remove(path);
  const QuorDecodeBatch decoded = DecodeOrigins({QuorDecodeTask{origin, true}}, pool, budget);
  ASSERT_FALSE(decoded.firstFailure);
  ASSERT_TRUE(decoded.images.at(0).image);
  EXPECT_EQ(decoded.images[0].hold.count(), 12 * 12 * 4) << "the kept pixels are counted";
  EXPECT_FALSE(origin->copy) << "let go once decoded";
  EXPECT_EQ(budget.Taken(), 12 * 12 * 4);
}

}  // namespace
}  // namespace ornivel
