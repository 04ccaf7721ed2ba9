// The LibGDX text atlas: its lines byte for byte, region names and indices,
// the bottom-measured offset, and the data-file failure before any sweep.
#include "engine/exporters/ExporterLibGDX.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/build/MakePipeline.h"
#include "engine/exporters/RegisterExporters.h"
#include "tests/engine/build/ImageFixtures.h"
#include "tests/engine/exporters/ExporterFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Golden.h"

namespace ornivel {
namespace {

// Save returns the exporter's result and leaves any failure text in message. The destination is
// out/atlas.txt, so the pages are atlas_N.png.
class ExporterLibGDXTest : public test::ExporterFixture {
 protected:
  void SetUp() override {
    ExporterFixture::SetUp();
    atlas.destinationPath = dir.File("out/atlas.txt");
  }
  int Save() { return exporter.SaveAtlas(atlas, *packer, message); }

  TExporterLibGDX exporter;
  std::string message;
};

// The table shows the rule. Only the digits after the final underscore are read, and they wrap
// into 32 bits: 4294967297 reads as 1, and 2147483648 reads as negative, so that name is kept
// whole with index -1. Empty digits read as 0. A name with no such suffix keeps index -1.
TEST(RegionName, CutsATrailingIndexThatReadsAsZeroOrMore) {
  struct Case {
    const char* item;
    const char* region;
    std::int32_t index;
  };
  const Case cases[] = {
      {"walk_1", "walk", 1},      {"walk_", "walk", 0},
      {"walk", "walk", -1},       {"a_b_12", "a_b", 12},
      {"walk_1a", "walk_1a", -1}, {"walk_4294967297", "walk", 1},
      {"walk_2147483648", "walk_2147483648", -1},
      {"_7", "", 7},
  };
  for (const Case& c : cases) {
    const TRegionName region = RegionNameOf(c.item);
    EXPECT_EQ(region.name, c.region) << c.item;
    EXPECT_EQ(region.index, c.index) << c.item;
  }
}

TEST_F(ExporterLibGDXTest, AnswersAsAMultiPageTrimmingFormat) {
  EXPECT_EQ(exporter.CanSplit(), 1);
  EXPECT_EQ(exporter.CanTrim(), 1);
  EXPECT_EQ(exporter.GetExtension(1), "LibGDX File:txt");
  EXPECT_EQ(exporter.GetExtension(0), "txt");
}

TEST_F(ExporterLibGDXTest, TwoPagesWithTrimmedUntrimmedAndUnplacedItems) {
  packer->sheetTotal = 2;
  // Untrimmed 10 x 10 at (6, 6); trimmed by 1 at the left and 2 at the top
  // from 12 x 13 to 10 x 10, so 1 row is cut at the bottom.
  AddRecord("plain", 0, 6, 6, 10, 10);
  AddRecord("walk_3", 1, 3, 3, 10, 10, 1, 2, 12, 13);
  AddRecord("blank", -1, 0, 0, 0, 0);
  ASSERT_EQ(Save(), 1) << message;
  // The golden file holds the expected lines. The unplaced "blank" gets no page, and each of the
  // two sheets gets its own atlas_N.png.
  EXPECT_TRUE(test::MatchesGolden(Read(dir.File("out/atlas.txt")), "exporters/libgdx-two-pages.txt"));
  EXPECT_TRUE(Exists("out/atlas_0.png"));
  EXPECT_TRUE(Exists("out/atlas_1.png"));
}

TEST_F(ExporterLibGDXTest, BleedingIsLeftOutOfPositionAndSize) {
  // The rect is placed at (6, 6) and measures 14 x 14, which is 10 plus 2 x 2 of bleeding. So xy
  // reads 6 + 2 = 8, and size reads back 10 x 10.
  atlas.bleeding = 2;
  AddRecord("a", 0, 6, 6, 10, 10);
  ASSERT_EQ(Save(), 1) << message;
  EXPECT_TRUE(test::SameBytes(Read(dir.File("out/atlas.txt")),
                              "atlas_0.png\r\nformat: RGBA8888\r\nfilter: Linear,Linear\r\n"
                              "Repeat: none\r\na\r\n  rotate: false\r\n  xy: 8, 8\r\n"
                              "  size: 10, 10\r\n  orig: 10, 10\r\n  offset: 0, 0\r\n"
                              "  index: -1\r\n"));
}

TEST_F(ExporterLibGDXTest, NamesCanNeitherBreakLinesNorHoldBytesThatAreNoUtf8) {
  // A name that would inject a region of its own, a CR, and Latin-1 bytes.
  AddRecord("a\nb\r\n  index: 9", 0, 6, 6, 4, 4);
  AddRecord("caf\xE9_2", 0, 12, 6, 4, 4);
  // The carriage return also sits in the destination name. In the text the page name shows it as
  // U+FFFD, while the file on disk keeps the real CR.
  atlas.destinationPath = dir.File("out/at\rlas.txt");
  ASSERT_EQ(Save(), 1) << message;
  // Each \n and \r of the first name becomes EF BF BD, so its "index: 9" stays on the name's own
  // line. The second name still splits off index 2 before its \xE9 is replaced.
  EXPECT_TRUE(test::SameBytes(Read(dir.File("out/at\rlas.txt")),
                              "at\xEF\xBF\xBDlas_0.png\r\nformat: RGBA8888\r\nfilter: Linear,Linear\r\n"
                              "Repeat: none\r\n"
                              "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD  index: 9\r\n  rotate: false\r\n"
                              "  xy: 6, 6\r\n  size: 4, 4\r\n  orig: 4, 4\r\n  offset: 0, 0\r\n"
                              "  index: -1\r\n"
                              "caf\xEF\xBF\xBD\r\n  rotate: false\r\n  xy: 12, 6\r\n  size: 4, 4\r\n"
                              "  orig: 4, 4\r\n  offset: 0, 0\r\n  index: 2\r\n"));
  EXPECT_TRUE(Exists("out/at\rlas_0.png"));
}

TEST_F(ExporterLibGDXTest, APageThatCannotBeSavedLeavesNoDataFile) {
  packer->sheetTotal = 2;
  AddRecord("a", 0, 6, 6, 10, 10);
  AddRecord("b", 1, 6, 6, 4, 4);
  // A folder at page 1's name makes that page fail. The message names only the page's file name,
  // and page 0, already made, is taken back.
  std::filesystem::create_directory(dir.File("out/atlas_1.png"));
  EXPECT_EQ(Save(), 0);
  EXPECT_EQ(message, "Unable to save image 'atlas_1.png'");
  EXPECT_FALSE(Exists("out/atlas.txt"));
  EXPECT_FALSE(Exists("out/atlas_0.png"));
}

TEST_F(ExporterLibGDXTest, AnUnopenableDataFileFailsBeforeOldPagesAreSwept) {
  dir.Write("out/atlas_0.png", "old page");
  std::filesystem::create_directory(dir.File("out/atlas.txt"));
  AddRecord("a", 0, 6, 6, 10, 10);
  // The destination ends in .json, but the data file is opened at the .txt name, where the folder
  // stands.
  atlas.destinationPath = dir.File("out/atlas.json");
  EXPECT_EQ(Save(), 0);
  EXPECT_EQ(message, "Unable to create data file '" + dir.File("out/atlas.txt") + "'");
  // The failure comes before any sweep, so the old page keeps its bytes.
  EXPECT_EQ(Read(dir.File("out/atlas_0.png")), "old page");
}

TEST_F(ExporterLibGDXTest, AMakeOntoAFullDiskFailsAtThePageAndLeavesNothing) {
  // A noisy image, so its page does not compress below the limit, while the
  // description's lines stay far below it.
  std::mt19937 random(20240612);
  const test::TestImage noise =
      test::MakeImage(24, 24, [&](int, int) { return static_cast<std::uint32_t>(random()) | 0xFF000000u; });
  std::filesystem::create_directory(dir.File("sprites"));
  ASSERT_TRUE(test::WriteImageFile(dir.File("sprites/noise.png"), noise));
  RegisterExporters(exporters());
  // The copy keeps the fixture's destination, out/atlas.txt. exporterName picks the LibGDX
  // exporter from those just registered.
  auto made = std::make_shared<TAtlas>(atlas);
  made->exporterName = "LibGDX";
  made->sourcePaths = {dir.File("sprites")};
  currentAtlas() = made;

  std::string result;
  int success = 0;
  {
    // The limit lasts only for this block, so the second make below runs without it.
    const test::FileSizeLimit limit(1024);
    success = CollectImages(result) && BuildAtlas(result);
  }
  FreeImages();
  EXPECT_EQ(success, 0);
  // The pipeline puts "Failed: " in front of the exporter's message. The empty folder shows that
  // no page and no data file were left behind.
  EXPECT_EQ(result, "Failed: Unable to save image 'atlas_0.png'");
  EXPECT_EQ(platform::ListFolderSorted(dir.File("out")), std::vector<std::string>{});

  // With room on the disk the same make succeeds.
  success = CollectImages(result) && BuildAtlas(result);
  FreeImages();
  EXPECT_EQ(result, "Success!");
  // ReadPng checks that the written page decodes as a PNG.
  EXPECT_TRUE(test::ReadPng(dir.File("out/atlas_0.png")));
}

}  // namespace
}  // namespace ornivel
