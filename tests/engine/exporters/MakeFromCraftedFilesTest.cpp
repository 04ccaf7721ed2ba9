// Whole makes with the real XML exporter over crafted files lying in a
// source folder: names that hold "\", a PNG followed by a huge sparse tail,
// and copies of an image too large for any page.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/build/MakePipeline.h"
#include "engine/build/MakeState.h"
#include "tests/engine/build/ImageFixtures.h"
#include "tests/engine/build/MakeFixture.h"
#include "tests/engine/exporters/RealMakeFixture.h"
#include "tests/support/TempDir.h"

namespace ornivel {
namespace {

class MakeFromCraftedFiles : public test::RealMakeFixture {
 protected:
  MakeFromCraftedFiles() : RealMakeFixture("src") {}

  std::string Png(const std::string& name, const test::TestImage& image) const {
    return test::WriteSourcePng(dir, name, image);
  }
};

const test::TestImage kRed = test::MakeImage(4, 4, [](int, int) { return test::Argb(255, 255, 0, 0); });
const test::TestImage kBlue = test::MakeImage(4, 4, [](int, int) { return test::Argb(255, 0, 0, 255); });

TEST_F(MakeFromCraftedFiles, AFileNamedLikeAPathOutsideTheFolderPacksItsOwnPixels) {
  // The folder's own file, and the file its name would reach if "\" were a
  // separator.
  Png("src/..\\secret\\private.png", kRed);
  Png("secret/private.png", kBlue);
  ASSERT_EQ(test::MakeCurrentAtlas(), "Success!");
  const std::optional<test::TestImage> page = test::ReadPng(dir.File("out/atlas_0.png"));
  ASSERT_TRUE(page);
  // A lone image sits inside the border and spacing, at (6, 6).
  EXPECT_EQ(page->At(6, 6), test::Argb(255, 255, 0, 0));
  EXPECT_EQ(page->At(9, 9), test::Argb(255, 255, 0, 0));
}

TEST_F(MakeFromCraftedFiles, AFileWhoseNameHoldsABackslashIsMade) {
  Png("src/a\\b.png", kBlue);
  ASSERT_EQ(test::MakeCurrentAtlas(), "Success!");
  const std::optional<test::TestImage> page = test::ReadPng(dir.File("out/atlas_0.png"));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->At(6, 6), test::Argb(255, 0, 0, 255));
}

TEST_F(MakeFromCraftedFiles, APngBeforeASparseTerabyteIsMade) {
  const std::string path = Png("src/tail.png", kRed);
  std::filesystem::resize_file(path, std::uintmax_t{1} << 40);
  ASSERT_EQ(test::MakeCurrentAtlas(), "Success!");
  const std::optional<test::TestImage> page = test::ReadPng(dir.File("out/atlas_0.png"));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->At(6, 6), test::Argb(255, 255, 0, 0));
}

// An image too large for a page whose trimmed content fits is read row by
// row for its content, which lands on the page pixel for pixel: kept while
// it was read, read again when its rows widen below its first (a diamond),
// or placed from the passes of an interlaced file.
TEST_F(MakeFromCraftedFiles, TheTrimmedContentOfALargeImageIsItsOwnPixels) {
  const auto inBlock = [](int x, int y) { return x >= 300 && x < 320 && y >= 200 && y < 210; };
  const auto inDiamond = [](int x, int y) { return std::abs(x - 310) + std::abs(y - 205) < 9; };
  const struct {
    const char* what;
    std::function<bool(int, int)> content;
    int pngFlags;
  } cases[] = {{"block", inBlock, PNG_DEFAULT}, {"diamond", inDiamond, PNG_DEFAULT}, {"interlaced block", inBlock, PNG_INTERLACED}};
  atlas->size = 256;
  atlas->trimImages = atlas->trimImagesReal = 1;
  for (const auto& c : cases) {
    const test::TestImage image = test::MakeImage(600, 500, [&](int x, int y) {
      return c.content(x, y) ? test::Argb(255, x & 255, y & 255, (x ^ y) & 255) : test::Argb(0, 9, 9, 9);
    });
    ASSERT_FALSE(test::WritePngFile(dir.File("src/large.png"), image, c.pngFlags).empty()) << c.what;
    ASSERT_EQ(test::MakeCurrentAtlas(), "Success!") << c.what;
    const std::optional<test::TestImage> page = test::ReadPng(dir.File("out/atlas_0.png"));
    ASSERT_TRUE(page) << c.what;
    // The corner of the content's rectangle, which lies on the page at the
    // border and spacing.
    int left = image.width;
    int top = image.height;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        if (c.content(x, y)) left = std::min(left, x), top = std::min(top, y);
      }
    }
    for (int y = top; y < image.height; ++y) {
      for (int x = left; x < image.width; ++x) {
        if (!c.content(x, y)) continue;
        ASSERT_EQ(page->At(6 + x - left, 6 + y - top), image.At(x, y)) << c.what << " at " << x << ", " << y;
      }
    }
  }
}

TEST_F(MakeFromCraftedFiles, CopiesOfAnImageNoPageHoldsFailWithoutBeingKept) {
  // One-bit 8192 x 8192 PNGs of a few KB: 256 MiB each once decoded to 32
  // bits, for pages of at most 4096.
  FIBITMAP* bitmap = FreeImage_Allocate(8192, 8192, 1);
  ASSERT_TRUE(bitmap);
  std::filesystem::create_directories(dir.File("src"));
  const std::string first = dir.File("src/copy0.png");
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, first.c_str(), PNG_Z_BEST_COMPRESSION));
  FreeImage_Unload(bitmap);
  for (int i = 1; i < 4; ++i) std::filesystem::copy_file(first, dir.File("src/copy" + std::to_string(i) + ".png"));
  atlas->size = 4096;
  std::string message;
  ASSERT_EQ(CollectImages(message), 1);
  ASSERT_EQ(importedImages().size(), 4u);
  for (const auto& record : importedImages()) {
    EXPECT_FALSE(record->image);
    EXPECT_EQ(record->tooLarge, 1);
    EXPECT_EQ(record->Width, 8192);
    EXPECT_EQ(record->Height, 8192);
  }
  EXPECT_EQ(BuildAtlas(message), 0);
  EXPECT_EQ(message, "Failed: Not enough space, increase the size!");
  FreeImages();
  EXPECT_FALSE(std::filesystem::exists(dir.File("out/atlas.xml")));
}

}  // namespace
}  // namespace ornivel
