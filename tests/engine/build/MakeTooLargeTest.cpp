// Images that no page of the atlas can place are measured and let go when
// they are collected, and the make ends exactly as it would with them: the
// same message at the same step, the same records for the images it packs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/build/MakePipeline.h"
#include "engine/build/MakeState.h"
#include "tests/engine/build/ImageFixtures.h"
#include "tests/engine/build/MakeFixture.h"
#include "tests/support/TempDir.h"
#include "toolkit/image/ImageToolKit.h"

namespace ornivel {
namespace {

// Accepts every layout and remembers nothing: the records show what it saw.
class AcceptingExporter : public TExporter {
 public:
  int CanSplit() const override { return 1; }
  int CanTrim() const override { return 1; }
  std::string GetExtension(int) const override { return "xml"; }
  int SaveAtlas(const TAtlas&, const QuorPacker&, std::string&) override { return 1; }
};

struct SizeCase {
  const char* name;
  int size;
  int border;
  int spacing;
  int bleeding;
  int trim;
  // The image: side x 10 pixels inside a transparent margin.
  int side;
  int margin;
  const char* message;
  // The width of the pixels the collected record holds (the image, or only
  // its trimmed cut); 0 when it holds none.
  int heldWidth;
};

class TooLarge : public ::testing::TestWithParam<SizeCase> {
 protected:
  void SetUp() override {
    atlas = test::StartWithNewAtlas(dir);
    exporters()["XML"] = std::make_shared<AcceptingExporter>();
  }
  void TearDown() override { ResetMakeState(); }

  std::string Png(const std::string& name, const test::TestImage& image) const {
    return test::WriteSourcePng(dir, name, image);
  }

  test::TempDir dir;
  std::shared_ptr<TAtlas> atlas;
};

TEST_P(TooLarge, IsLetGoAndTheMakeEndsAsTheLayoutWould) {
  const SizeCase& c = GetParam();
  atlas->size = c.size;
  atlas->border = c.border;
  atlas->spacing = c.spacing;
  atlas->bleeding = c.bleeding;
  atlas->trimImages = c.trim;
  const int width = c.side + 2 * c.margin;
  const int height = 10 + 2 * c.margin;
  atlas->sourcePaths = {
      Png("s/a.png", test::PatternImage(width, height, 1, c.margin, c.margin, c.margin, c.margin)),
      Png("s/b.png", test::PatternImage(3, 3, 2))};
  std::string message;
  ASSERT_EQ(CollectImages(message), 1);
  ASSERT_EQ(importedImages().size(), 2u);
  const TImportedImage& record = *importedImages()[0];
  EXPECT_EQ(record.image ? record.image->Width() : 0, c.heldWidth);
  EXPECT_EQ(record.sourceWidth, width);
  EXPECT_EQ(record.sourceHeight, height);
  EXPECT_EQ(BuildAtlas(message), std::string(c.message) == "Success!" ? 1 : 0);
  EXPECT_EQ(message, c.message);
  FreeImages();
}

constexpr const char* kNoSpace = "Failed: Not enough space, increase the size!";

// Pages of 64 with border 3 and spacing 3 place sides of up to 52; of 100
// (rounded down to 64) with border 2 and spacing 5, up to 50.
INSTANTIATE_TEST_SUITE_P(
    Cases, TooLarge,
    ::testing::Values(
        SizeCase{"AtTheUsableSide", 64, 3, 3, 0, 0, 52, 0, "Success!", 52},
        SizeCase{"OneBeyondTheUsableSide", 64, 3, 3, 0, 0, 53, 0, kNoSpace, 0},
        SizeCase{"PageSizeRoundedDown", 100, 2, 5, 0, 0, 51, 0, kNoSpace, 0},
        SizeCase{"RoundedDownAtTheUsableSide", 100, 2, 5, 0, 0, 50, 0, "Success!", 50},
        SizeCase{"NegativeSpacingWidensThePage", 64, 3, -2, 0, 0, 62, 0, "Success!", 62},
        SizeCase{"BeyondTheWidenedPage", 64, 3, -2, 0, 0, 63, 0, kNoSpace, 0},
        // Only the bleed makes it too large: it is kept and bled as before.
        SizeCase{"GrownBeyondByBleeding", 64, 3, 3, 2, 0, 52, 0, kNoSpace, 52},
        SizeCase{"BledAtTheUsableSide", 64, 3, 3, 2, 0, 48, 0, "Success!", 48},
        // Its content fits: the collection keeps the cut only.
        SizeCase{"FitsOnceTrimmed", 64, 3, 3, 0, 1, 52, 5, "Success!", 52},
        SizeCase{"TooLargeEvenTrimmed", 64, 3, 3, 0, 1, 53, 5, kNoSpace, 0},
        // Small enough as it is: trimmed on collecting all the same, so
        // that the layout of the trimmed sizes is known before any pixel
        // is kept.
        SizeCase{"TrimmedOnCollectingToo", 64, 3, 3, 0, 1, 40, 5, "Success!", 40},
        SizeCase{"UntrimmedMarginMakesItTooLarge", 64, 3, 3, 0, 0, 44, 5, kNoSpace, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class TooLargeMake : public TooLarge {};

TEST_F(TooLargeMake, ACutMadeOnCollectingIsTheOneTrimmingMakes) {
  atlas->size = 64;
  atlas->trimImages = 1;
  atlas->bleeding = 1;
  // 70 x 70 with content of 40 x 30 at (10, 25): too large untrimmed.
  const test::TestImage framed = test::PatternImage(70, 70, 4, 10, 25, 20, 15);
  atlas->sourcePaths = {Png("s/framed.png", framed)};
  std::string message;
  ASSERT_EQ(CollectImages(message), 1);
  ASSERT_EQ(BuildAtlas(message), 1);
  const TImportedImage& record = *importedImages()[0];
  EXPECT_EQ((std::vector<int>{record.X, record.Y, record.Width, record.Height, record.Area}),
            (std::vector<int>{10, 25, 40, 30, 1200}));
  EXPECT_EQ((std::vector<int>{record.sourceX, record.sourceY, record.sourceWidth, record.sourceHeight,
                              record.sourceArea}),
            (std::vector<int>{0, 0, 70, 70, 4900}));
  ASSERT_TRUE(record.rect);
  // The cut, bled by 1 on every side.
  ASSERT_TRUE(record.image);
  EXPECT_EQ(record.image->Width(), 42);
  EXPECT_EQ(record.image->Height(), 32);
  EXPECT_EQ(record.image->path, "");
  const std::shared_ptr<platform::Pixmap> pixels = record.image->Pixmap(1);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      std::uint32_t word = 0;
      std::memcpy(&word, pixels->PixelPtr(x + 1, y + 1), 4);
      ASSERT_EQ(word, framed.At(x + 10, y + 25)) << x << ", " << y;
    }
  }
  FreeImages();
}

TEST_F(TooLargeMake, FailuresOfCollectingComeFirstAsBefore) {
  atlas->size = 64;
  // A file too large for any page, but damaged: it fails as a file that
  // gives no image, as it did when it was kept.
  const std::string damagedPath = Png("s/a.png", test::PatternImage(80, 80, 1));
  std::filesystem::resize_file(damagedPath, std::filesystem::file_size(damagedPath) - 30);
  atlas->sourcePaths = {dir.File("s")};
  std::string message;
  EXPECT_EQ(CollectImages(message), 0);
  EXPECT_EQ(message, "Couldn't open source path '" + damagedPath + "'");
  FreeImages();

  // A good one is let go; the file after it that gives no image still fails
  // the collection.
  Png("t/a.png", test::PatternImage(80, 80, 1));
  const std::string notImage = dir.File("t/b.png");
  std::FILE* file = std::fopen(notImage.c_str(), "wb");
  ASSERT_TRUE(file);
  std::fputs("no image", file);
  std::fclose(file);
  atlas->sourcePaths = {dir.File("t")};
  message.clear();
  EXPECT_EQ(CollectImages(message), 0);
  EXPECT_EQ(message, "Couldn't open source path '" + notImage + "'");
  FreeImages();
}

}  // namespace
}  // namespace ornivel
