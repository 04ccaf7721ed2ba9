// The page steps every exporter shares: output names, the sweep of old
// pages, item geometry, and the page failures, run through each registered
// exporter.
#include "engine/exporters/PageOutput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/exporters/RegisterExporters.h"
#include "tests/engine/build/ImageFixtures.h"
#include "tests/engine/exporters/ExporterFixture.h"
#include "tests/support/FileSizeLimit.h"

namespace ornivel {
namespace {

// One row of the name table. The destination goes to OutputNamesFor, page 0 is expected with its
// folder, page 1 as a bare file name, and the description path as asked for with the extension
// "xml".
struct NamesCase {
  const char* destination;
  const char* page0;
  const char* page1File;
  const char* description;
};

// The rows show that the last extension after the final "/" is dropped and replaced.
// "my.atlas.xml" keeps "my.atlas" as its stem, and ".json" or ".XML" still gives an ".xml"
// description. A destination with no extension, such as "out/atlas", keeps its whole name as the
// stem.
TEST(OutputNames, FormedFromTheDestinationPath) {
  const NamesCase cases[] = {
      {"C:/out/atlas.xml", "C:/out/atlas_0.png", "atlas_1.png", "C:/out/atlas.xml"},
      {"C:/out/my.atlas.xml", "C:/out/my.atlas_0.png", "my.atlas_1.png", "C:/out/my.atlas.xml"},
      // Only "/" ends the folder: a "\" is part of a file name here.
      {"C:\\out\\atlas.XML", "C:\\out\\atlas_0.png", "C:\\out\\atlas_1.png", "C:\\out\\atlas.xml"},
      {"out/we\\ird.json", "out/we\\ird_0.png", "we\\ird_1.png", "out/we\\ird.xml"},
      {"o6/we\\ird/x.xml", "o6/we\\ird/x_0.png", "x_1.png", "o6/we\\ird/x.xml"},
      {"out/atlas", "out/atlas_0.png", "atlas_1.png", "out/atlas.xml"},
      // A bare name stays in the working folder; a rooted one keeps its "/".
      {"atlas.xml", "atlas_0.png", "atlas_1.png", "atlas.xml"},
      {"/atlas.xml", "/atlas_0.png", "atlas_1.png", "/atlas.xml"},
      {"/srv/out/atlas.json", "/srv/out/atlas_0.png", "atlas_1.png", "/srv/out/atlas.xml"},
  };
  // Every row must also leave the message empty, so a success never writes a message.
  for (const NamesCase& c : cases) {
    std::string message;
    const auto names = OutputNamesFor(c.destination, message);
    // ASSERT_TRUE ends the whole test at the first row that gets no names, so the rows after it
    // are not checked.
    ASSERT_TRUE(names) << c.destination;
    EXPECT_EQ(names->PagePath(0), c.page0) << c.destination;
    EXPECT_EQ(names->PageFileName(1), c.page1File) << c.destination;
    EXPECT_EQ(names->DescriptionPath("xml"), c.description) << c.destination;
    EXPECT_EQ(message, "");
  }
}

// The rejected destinations are an empty string, an existing folder, a new path ending in "/", and
// the root alone. Each must give no names and the same message.
TEST(OutputNames, NoneForADestinationThatNamesNoFile) {
  test::TempDir dir;
  for (const std::string& destination : {std::string(), dir.path(), dir.File("new/"), std::string("/")}) {
    std::string message;
    EXPECT_FALSE(OutputNamesFor(destination, message)) << destination;
    EXPECT_EQ(message, "Invalid destination path") << destination;
  }
}

// The trim offset and trimmed size come from the importer, the source size is the untrimmed image,
// and bleeding is the margin the packer rect already includes.
struct GeometryCase {
  const char* name;
  bool placed;
  int bleeding;
  int trimX, trimY, width, height, sourceWidth, sourceHeight;
  // For "trimmed and bled", the rect starts at 6 and bleeding is 2, so the expected item starts at
  // 8. The trim offset of 1 appears negated as -1, and the frame size is the 12 by 12 source.
  TItemGeometry expected;
};

TEST(ItemGeometry, PlacesTheTrimmedPixelsInsideTheBleedMargin) {
  const GeometryCase cases[] = {
      {"untrimmed", true, 0, 0, 0, 10, 10, 10, 10, {6, 6, 10, 10, false, 0, 0, 0, 0}},
      {"trimmed and bled", true, 2, 1, 1, 10, 10, 12, 12, {8, 8, 10, 10, true, -1, -1, 12, 12}},
      {"trimmed unevenly", true, 0, 1, 2, 10, 11, 12, 13, {6, 6, 10, 11, true, -1, -2, 12, 13}},
      {"bled only", true, 3, 0, 0, 10, 10, 10, 10, {9, 9, 10, 10, false, 0, 0, 0, 0}},
      {"negative bleeding bleeds nothing", true, -2, 0, 0, 10, 10, 10, 10, {6, 6, 10, 10, false, 0, 0, 0, 0}},
      {"not placed", false, 2, 0, 0, 0, 0, 8, 8, {-1, -1, 0, 0, false, 0, 0, 0, 0}},
  };
  for (const GeometryCase& c : cases) {
    TImportedImage item;
    item.X = c.trimX;
    item.Y = c.trimY;
    item.Width = c.width;
    item.Height = c.height;
    // The areas are kept consistent with the sizes, in case the geometry or the packer reads them.
    item.Area = c.width * c.height;
    item.sourceWidth = c.sourceWidth;
    item.sourceHeight = c.sourceHeight;
    item.sourceArea = c.sourceWidth * c.sourceHeight;
    // Unplaced items get no rect at all. The "not placed" row expects -1, -1 and a zero size from
    // that alone.
    if (c.placed) {
      QuorPackerRect rect;
      rect.sheet = 0;
      rect.X = rect.Y = 6;
      // The rect grows by the bleed on both sides, and a negative bleeding counts as none. That is
      // why the negative row expects the same 6, 6 as "untrimmed".
      rect.width = c.width + 2 * std::max(c.bleeding, 0);
      rect.Height = c.height + 2 * std::max(c.bleeding, 0);
      item.rect = rect;
    }
    // Packing the fields into vectors gives one failure message with all five values. The trimmed
    // flag compares as 0 or 1.
    const TItemGeometry g = ItemGeometry(item, c.bleeding);
    const TItemGeometry& e = c.expected;
    EXPECT_EQ((std::vector<int>{g.x, g.y, g.width, g.height, g.trimmed}),
              (std::vector<int>{e.x, e.y, e.width, e.height, e.trimmed}))
        << c.name;
    // Frame values are compared only for trimmed rows, so an untrimmed result may hold anything
    // there.
    if (e.trimmed) {
      EXPECT_EQ((std::vector<int>{g.frameX, g.frameY, g.frameWidth, g.frameHeight}),
                (std::vector<int>{e.frameX, e.frameY, e.frameWidth, e.frameHeight}))
          << c.name;
    }
  }
}

// The shared steps, once through every exporter. LibGDX opens its data file
// before anything else, so it fails before the pages when that cannot be
// done; a make that fails leaves nothing of itself behind.
struct ExporterCase {
  // The name under which RegisterExporters files the exporter, and the name FindExporter looks up.
  const char* name;
  // The extension of the description file this exporter writes next to the pages.
  const char* extension;
  // The failure text for a description that cannot be written, before the
  // quoted path.
  const char* descriptionFailure;
};

// XML and Sparrow share both the "xml" extension and the failure text, so their rows differ only
// in the exporter name.
const ExporterCase kExporterCases[] = {
    {"XML", "xml", "Unable to save XML '"},
    {"Sparrow", "xml", "Unable to save XML '"},
    {"JSON", "json", "Unable to save JSON '"},
    {"LibGDX", "txt", "Unable to create data file '"},
};

// SetUp registers every exporter, then picks the one named by the parameter. The ASSERT in SetUp
// stops the test before any step runs if that name is not registered.
class PageSteps : public test::ExporterFixture, public ::testing::WithParamInterface<ExporterCase> {
 protected:
  void SetUp() override {
    ExporterFixture::SetUp();
    RegisterExporters(exporters());
    exporter = FindExporter(GetParam().name);
    ASSERT_TRUE(exporter);
  }
  // For example, "out" with JSON gives "out/atlas.json".
  std::string Description(const std::string& folder) const {
    return folder + "/atlas." + GetParam().extension;
  }
  // The optional is dereferenced without a check, so the "out" folder must exist when this is
  // called.
  std::vector<std::string> OutFiles() const { return *platform::ListFolderSorted(dir.File("out")); }
  std::shared_ptr<TExporter> exporter;
};

// Pages 0 to 4 exist and 5 is missing. The sweep must delete 1 to 4, leave 6 beyond the gap, and
// keep every name of another stem, another extension, no index or a non-numeric index. It must
// also keep the same name outside the destination folder.
TEST_P(PageSteps, SweepDeletesOnlyThisAtlasOldPagesUpToTheFirstGap) {
  for (const char* name : {"atlas_0.png", "atlas_1.png", "atlas_2.png", "atlas_3.png", "atlas_4.png",
                           "atlas_6.png", "other_0.png", "atlas_0.jpg", "atlas.png", "atlas_x.png"}) {
    dir.Write(std::string("out/") + name, "old");
  }
  dir.Write("atlas_1.png", "outside the destination folder");
  AddRecord("a", 0, 6, 6, 10, 10);
  // The message starts as "untouched" so the test can show that a success writes nothing into it.
  std::string message = "untouched";
  ASSERT_EQ(exporter->SaveAtlas(atlas, *packer, message), 1) << message;
  EXPECT_EQ(message, "untouched");
  EXPECT_NE(Read(dir.File("out/atlas_0.png")), "old");
  for (const char* gone : {"out/atlas_1.png", "out/atlas_2.png", "out/atlas_3.png", "out/atlas_4.png"}) {
    EXPECT_FALSE(Exists(gone)) << gone;
  }
  for (const char* kept : {"out/atlas_6.png", "out/other_0.png", "out/atlas_0.jpg", "out/atlas.png",
                           "out/atlas_x.png"}) {
    EXPECT_EQ(Read(dir.File(kept)), "old") << kept;
  }
  EXPECT_EQ(Read(dir.File("atlas_1.png")), "outside the destination folder");
}

// A folder named like page 1 ends the sweep, so page 2 beyond it stays, and the folder itself is
// not removed.
TEST_P(PageSteps, SweepStopsAtAFolderOfAPageName) {
  dir.Write("out/atlas_0.png", "old");
  std::filesystem::create_directory(dir.File("out/atlas_1.png"));
  dir.Write("out/atlas_2.png", "old");
  AddRecord("a", 0, 6, 6, 10, 10);
  std::string message;
  ASSERT_EQ(exporter->SaveAtlas(atlas, *packer, message), 1) << message;
  EXPECT_EQ(platform::FileType(dir.File("out/atlas_1.png")), platform::PathType::Folder);
  EXPECT_EQ(Read(dir.File("out/atlas_2.png")), "old");
}

// The old files are named as a folder-based stem would name them ("out_0.png", "out/_0.png"). The
// final counts show that no destination here wrote or removed anything in either folder.
TEST_P(PageSteps, DestinationThatNamesNoFileWritesAndDeletesNothing) {
  dir.Write("out_0.png", "old");
  dir.Write("out/_0.png", "old");
  AddRecord("a", 0, 6, 6, 10, 10);
  for (const std::string& destination : {std::string(), dir.File("out"), dir.File("out/")}) {
    atlas.destinationPath = destination;
    std::string message;
    EXPECT_EQ(exporter->SaveAtlas(atlas, *packer, message), 0) << destination;
    EXPECT_EQ(message, "Invalid destination path") << destination;
  }
  EXPECT_EQ(Read(dir.File("out_0.png")), "old");
  EXPECT_EQ(Read(dir.File("out/_0.png")), "old");
  EXPECT_EQ(platform::ListFolderSorted(dir.File("out"))->size(), 1u);
  EXPECT_EQ(platform::ListFolderSorted(dir.path())->size(), 2u);
}

// A folder where page 0 must go makes its save fail. The message names the page by file name only,
// and no description is written.
TEST_P(PageSteps, PageThatCannotBeSavedLeavesNoDescription) {
  std::filesystem::create_directory(dir.File("out/atlas_0.png"));
  AddRecord("a", 0, 6, 6, 10, 10);
  std::string message;
  EXPECT_EQ(exporter->SaveAtlas(atlas, *packer, message), 0);
  EXPECT_EQ(message, "Unable to save image 'atlas_0.png'");
  EXPECT_EQ(OutFiles(), std::vector<std::string>{"atlas_0.png"});
  EXPECT_EQ(platform::FileType(dir.File("out/atlas_0.png")), platform::PathType::Folder);
}

TEST_P(PageSteps, PageWriteThatFailsLeavesNoPartialPage) {
  // Files may not grow beyond 16 bytes, as on a disk that is full.
  AddRecord("a", 0, 6, 6, 10, 10);
  std::string message;
  int saved = 0;
  {
    // The limit is scoped so that it is lifted before the folder is listed.
    const test::FileSizeLimit limit(16);
    saved = exporter->SaveAtlas(atlas, *packer, message);
  }
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(message, "Unable to save image 'atlas_0.png'");
  // With the failed page gone as well, the folder is empty: no partial page and no description.
  EXPECT_EQ(OutFiles(), std::vector<std::string>{});
}

TEST_P(PageSteps, PageThatCannotBeCreatedLeavesTheOldPage) {
  dir.Write("out/atlas_0.png", "old");
  // A zero-sized page cannot be created. This failure comes before any page is written, so the old
  // page 0 keeps its contents.
  packer->Width = packer->Height = 0;
  AddRecord("a", 0, 6, 6, 10, 10);
  std::string message;
  EXPECT_EQ(exporter->SaveAtlas(atlas, *packer, message), 0);
  EXPECT_EQ(message, "Unable to create image 'atlas_0.png'");
  EXPECT_EQ(Read(dir.File("out/atlas_0.png")), "old");
  EXPECT_EQ(OutFiles(), std::vector<std::string>{"atlas_0.png"});
}

TEST_P(PageSteps, DescriptionThatCannotBeWrittenIsAFailure) {
  // Without an extension, the description becomes "out/atlas." plus the exporter's own extension,
  // which is the path the folder below blocks.
  atlas.destinationPath = dir.File("out/atlas");
  std::filesystem::create_directory(Description(dir.File("out")));
  AddRecord("a", 0, 6, 6, 10, 10);
  std::string message;
  EXPECT_EQ(exporter->SaveAtlas(atlas, *packer, message), 0);
  EXPECT_EQ(message, GetParam().descriptionFailure + Description(dir.File("out")) + "'");
  // Only the blocking folder is left, so the page written before the description failed was
  // removed.
  EXPECT_EQ(OutFiles(), std::vector<std::string>{std::string("atlas.") + GetParam().extension});
}

TEST_P(PageSteps, BareDestinationWritesIntoTheWorkingFolder) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.File("out"));
  atlas.destinationPath = "atlas.xml";
  AddRecord("a", 0, 6, 6, 10, 10);
  std::string message;
  const int saved = exporter->SaveAtlas(atlas, *packer, message);
  // The working folder is restored before the assertion, so a failing save cannot leave it changed
  // for later tests.
  std::filesystem::current_path(before);
  ASSERT_EQ(saved, 1) << message;
  EXPECT_TRUE(test::ReadPng(dir.File("out/atlas_0.png")));
  EXPECT_TRUE(Exists(Description("out")));
}

// Each instance is named after the exporter, for example
// "Exporters/PageSteps.SweepStopsAtAFolderOfAPageName/XML".
INSTANTIATE_TEST_SUITE_P(Exporters, PageSteps, ::testing::ValuesIn(kExporterCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ornivel
