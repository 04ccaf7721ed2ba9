// Whole makes with the real exporters, checked for what they hold: a make
// whose measured sizes cannot fit fails before it decodes any image, a make
// whose budget cannot keep its images decodes them again page by page and
// writes the very files a make that keeps them writes, never holding more
// than its budget and one page, and a file changed between its measure and
// its page fails the make.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/build/MakePipeline.h"
#include "engine/build/MakeState.h"
#include "platform/filesystem/FileSystem.h"
#include "tests/engine/build/ImageFixtures.h"
#include "tests/engine/build/MakeFixture.h"
#include "tests/engine/exporters/RealMakeFixture.h"
#include "tests/support/TempDir.h"
#include "toolkit/image/ImageBatchLoad.h"
#include "toolkit/imagedecode/ImageDecode.h"
#include "toolkit/imagegate/CheckedImage.h"

namespace ornivel {
namespace {

class MakeMemory : public test::RealMakeFixture {
 protected:
  MakeMemory() : RealMakeFixture("src") {}

  // One-bit black PNGs of side x side pixels, a few hundred bytes each.
  std::vector<std::string> OneBitCopies(int count, int side) {
    FIBITMAP* bitmap = FreeImage_Allocate(side, side, 1);
    EXPECT_TRUE(bitmap);
    std::filesystem::create_directories(dir.File("src"));
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
      paths.push_back(dir.File("src/copy" + std::to_string(i) + ".png"));
      EXPECT_TRUE(FreeImage_Save(FIF_PNG, bitmap, paths.back().c_str(), PNG_Z_BEST_COMPRESSION));
    }
    FreeImage_Unload(bitmap);
    return paths;
  }
};

TEST_F(MakeMemory, AMakeWhoseMeasuredSizesCannotFitFailsBeforeAnyDecode) {
  // Each fits a page of 1024 alone; eight cannot share one.
  const std::vector<std::string> paths = OneBitCopies(8, 1000);
  const std::int64_t oneDecode = DecodeImageBytes(*CheckImageFile(paths[0]));
  atlas->size = 1024;
  atlas->multiplePages = 0;
  for (const int trim : {0, 1}) {
    atlas->trimImages = trim;
    std::string message;
    ASSERT_EQ(CollectImages(message), 1) << message;
    for (const auto& record : importedImages()) EXPECT_FALSE(record->image) << trim;
    EXPECT_EQ(BuildAtlas(message), 0);
    EXPECT_EQ(message, "Failed: Not enough space, increase the size!");
    ASSERT_TRUE(makeBudget());
    EXPECT_GT(makeBudget()->Peak(), 0) << "the copies are counted";
    EXPECT_LT(makeBudget()->Peak(), oneDecode) << "no image was decoded, trim " << trim;
    FreeImages();
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("out/atlas_0.png")));
}

// The files of a make's output folder, by name.
std::vector<std::pair<std::string, std::string>> OutputFiles(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    files.emplace_back(entry.path().filename().string(),
                       platform::ReadWholeFile(entry.path().string()).value_or("<unreadable>"));
  }
  std::sort(files.begin(), files.end());
  return files;
}

struct BudgetCase {
  const char* name;
  const char* exporter;
  const char* extension;
  int trim;
  int bleeding;
};

class PagesWithinTheBudget : public MakeMemory, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(PagesWithinTheBudget, DecodeAgainWhatTheyCannotKeepAndWriteTheSameFiles) {
  const BudgetCase& c = GetParam();
  // Twenty framed images of several sizes for pages of 128: several pages.
  std::vector<std::string> paths;
  for (int i = 0; i < 20; ++i) {
    const int width = 20 + 7 * (i % 6);
    const int height = 18 + 5 * (i % 5);
    paths.push_back(test::WriteSourcePng(
        dir, "src/i" + std::to_string(10 + i) + ".png", test::PatternImage(width, height, i, i % 3, i % 4, 1, 2)));
  }
  atlas->exporterName = c.exporter;
  atlas->size = 128;
  atlas->trimImages = c.trim;
  atlas->bleeding = c.bleeding;
  const auto makeInto = [&](const std::string& folder, std::int64_t limit, bool& keptAll, std::int64_t& peak) {
    std::filesystem::create_directories(dir.File(folder));
    atlas->destinationPath = dir.File(folder + "/atlas." + c.extension);
    makeByteLimit() = limit;
    std::string message;
    EXPECT_EQ(CollectImages(message), 1) << message;
    keptAll = std::all_of(importedImages().begin(), importedImages().end(),
                          [](const auto& record) { return record->image != nullptr; });
    EXPECT_EQ(BuildAtlas(message), 1) << message;
    peak = makeBudget()->Peak();
    FreeImages();
  };
  bool keptAll = false;
  std::int64_t peak = 0;
  makeInto("kept", kDecodingByteBudget, keptAll, peak);
  EXPECT_TRUE(keptAll);

  // A budget smaller than two pages keeps nothing: every page decodes its
  // images again, one at a time.
  const std::int64_t pageBytes = 4 * 128 * 128;
  const std::int64_t limit = pageBytes + pageBytes / 2;
  makeInto("again", limit, keptAll, peak);
  EXPECT_FALSE(keptAll);
  std::int64_t largestDecode = 0;
  for (const std::string& path : paths) {
    const std::optional<CheckedImage> checked = CheckImageFile(path);
    ASSERT_TRUE(checked);
    const std::int64_t bled = 4 * (checked->extent.width + 2 * c.bleeding) * (checked->extent.height + 2 * c.bleeding);
    largestDecode =
        std::max(largestDecode, DecodeRectBytes(*checked, checked->extent.width, checked->extent.height) + bled);
  }
  EXPECT_LE(peak, limit + pageBytes + largestDecode) << "the budget and one page at most";
  const auto kept = OutputFiles(dir.File("kept"));
  EXPECT_GE(kept.size(), 3u) << "pages and a description";
  EXPECT_EQ(OutputFiles(dir.File("again")), kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, PagesWithinTheBudget,
                         ::testing::Values(BudgetCase{"Xml", "XML", "xml", 0, 0},
                                           BudgetCase{"XmlTrimmedAndBled", "XML", "xml", 1, 2},
                                           BudgetCase{"JsonTrimmed", "JSON", "json", 1, 0},
                                           BudgetCase{"LibGdxBled", "LibGDX", "txt", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MakeMemory, AFileChangedBetweenItsMeasureAndItsPageFailsTheMake) {
  struct ChangeCase {
    const char* name;
    // The budget of the make: too small to keep the image, or the default.
    std::int64_t limit;
    // What the file holds when its page is made.
    test::TestImage now;
    const char* outcome;
  };
  const test::TestImage before = test::PatternImage(30, 20, 1);
  const std::vector<ChangeCase> cases = {
      {"OtherPixels", 1, test::PatternImage(30, 20, 2), "Failed: Couldn't open source path '%'"},
      {"OtherSize", 1, test::PatternImage(20, 30, 1), "Failed: Couldn't open source path '%'"},
      {"SameBytesAgain", 1, before, "Success!"},
      // Kept by the make, its pixels are those measured.
      {"KeptWhileChanged", kDecodingByteBudget, test::PatternImage(30, 20, 2), "Success!"},
  };
  for (const ChangeCase& c : cases) {
    std::filesystem::remove_all(dir.File("src"));
    const std::string path = test::WriteSourcePng(dir, "src/b.png", before);
    test::WriteSourcePng(dir, "src/a.png", test::PatternImage(8, 8, 3));
    makeByteLimit() = c.limit;
    std::string message;
    ASSERT_EQ(CollectImages(message), 1) << c.name;
    std::filesystem::remove(path);
    test::WriteSourcePng(dir, "src/b.png", c.now);
    BuildAtlas(message);
    std::string expected = c.outcome;
    if (const std::size_t mark = expected.find('%'); mark != std::string::npos) expected.replace(mark, 1, path);
    EXPECT_EQ(message, expected) << c.name;
    FreeImages();
    if (expected != "Success!") continue;
    const std::optional<test::TestImage> page = test::ReadPng(dir.File("out/atlas_0.png"));
    ASSERT_TRUE(page) << c.name;
    // b, the larger, sits first inside the border and spacing.
    EXPECT_EQ(page->At(6, 6), before.At(0, 0)) << c.name;
    EXPECT_EQ(page->At(35, 25), before.At(29, 19)) << c.name;
  }
}

}  // namespace
}  // namespace ornivel
