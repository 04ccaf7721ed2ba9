// The make pipeline from fixture folders to the exporter call: outcome
// messages, collection order, area order, trimming and bleeding, and the
// checks the editor and "Make All" run. A recording exporter stands in for
// the formats (tested in tests/engine/exporters).
#include "engine/build/MakePipeline.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/build/ExportResult.h"
#include "engine/build/MakeState.h"
#include "engine/packer/QuorPacker.h"
#include "platform/filesystem/FileSystem.h"
#include "tests/engine/build/ImageFixtures.h"
#include "tests/engine/build/MakeFixture.h"
#include "tests/support/AllocationFailures.h"
#include "tests/support/PipeOpener.h"
#include "tests/support/TempDir.h"
#include "toolkit/image/ImageToolKit.h"

namespace ornivel {
namespace {

// Remembers what the make handed over and answers as told.
class RecordingExporter : public TExporter {
 public:
  // canSplit starts at 1, so a layout may spread over several pages: three 52 x 52 images on
  // 64-pixel pages give 3 pages below. The one-page case sets it to 0, and the same images then
  // fail for lack of space.
  int CanSplit() const override { return canSplit; }
  // Always 1, so the format never refuses trimming here; the tests switch trimming with the
  // atlas's trimImages alone.
  int CanTrim() const override { return 1; }
  // The plain form is what the destination check compares against, ignoring case: "Atlas.XML"
  // passes for "xml" in the Make All cases.
  std::string GetExtension(int forDialog) const override {
    return forDialog ? "Test File:" + extension : extension;
  }
  // Records only what the make handed over at export time: the page width, the page count, and the
  // record names in the order the build left them.
  int SaveAtlas(const TAtlas&, const QuorPacker& packer, std::string& message) override {
    ++calls;
    // Only the width is kept; the layouts these tests check have square pages of the atlas size.
    pageSide = packer.Width;
    pages = packer.sheetTotal;
    // Cleared on each call, so names always describe the last export, while calls keeps counting.
    names.clear();
    for (const auto& image : importedImages()) names.push_back(image->name);
    // Only a failing export writes the message. With failure left empty, the make's final message
    // comes out as "Failed!", as the ExporterFailureWithoutReason case shows.
    if (result == 0) message = failure;
    return result;
  }

  // The answers the tests steer: whether pages may split, the destination extension, the result
  // and the failure text.
  int canSplit = 1;
  std::string extension = "xml";
  int result = 1;
  std::string failure;
  // What SaveAtlas saw; every field but calls describes the most recent call.
  int calls = 0;
  int pageSide = 0;
  int pages = 0;
  std::vector<std::string> names;
};

// The fixture's helpers are public: the outcome table arranges its cases
// through them.
class MakePipeline : public ::testing::Test {
 public:
  // Registered as "XML": a new atlas reaches this exporter with no exporter name set (the Success
  // case), while "xml" finds nothing because lookups need the exact name.
  void SetUp() override {
    // This must come first. It calls ResetMakeState, which empties exporters(), so an exporter
    // registered before it would be lost.
    atlas = test::StartWithNewAtlas(dir);
    exporter = std::make_shared<RecordingExporter>();
    exporters()["XML"] = exporter;
  }
  // The current atlas and the exporter table are shared state, and they would otherwise carry over
  // into the next test.
  void TearDown() override { ResetMakeState(); }

  // Takes a name relative to the temporary folder, such as "s/a.png", and returns the full path.
  std::string Png(const std::string& name, const test::TestImage& image) const {
    return test::WriteSourcePng(dir, name, image);
  }
  // Unlike Png, this returns the path even when writing failed. The EXPECT marks the test as
  // failed, but the case goes on.
  std::string Jpeg(const std::string& name, const test::TestImage& image) const {
    std::string path = dir.File(name);
    EXPECT_TRUE(test::WriteImageFile(path, image, true));
    return path;
  }

  // "Make This": collect, then build when that succeeded; images freed.
  TExportResult MakeThis() {
    TExportResult result;
    result.atlas = currentAtlas();
    // The && stops at the first failure, so BuildAtlas runs only after a good collection. Both
    // calls write the same message, so a collection failure such as "Invalid source path ..." is
    // what remains.
    result.success = CollectImages(result.message) && BuildAtlas(result.message);
    // Called whatever the outcome, so every road leaves importedImages() empty; the outcome table
    // checks this.
    FreeImages();
    return result;
  }
  // One atlas of "Make All": validate, collect, build; images freed.
  TExportResult MakeOneOfAll() {
    TExportResult result;
    result.atlas = currentAtlas();
    // Validation runs before anything is read. Its messages, such as "Invalid destination", end
    // the make without a collection or an exporter call.
    result.success =
        ValidateAtlas(result.message) && CollectImages(result.message) && BuildAtlas(result.message);
    FreeImages();
    return result;
  }

  // Public like the helpers, so the table's arrange functions can reach it, e.g.
  // t.dir.File("sprites").
  test::TempDir dir;
  std::shared_ptr<RecordingExporter> exporter;
  std::shared_ptr<TAtlas> atlas;
};

// ---- Outcomes ---------------------------------------------------------------

enum class Road { MakeThis, MakeAll };

struct OutcomeCase {
  // Becomes the test's name suffix, so it must be unique and made only of letters, digits and
  // underscores, as gtest requires.
  const char* name;
  Road road;
  // Writes the fixture files and sets the atlas up.
  std::function<void(MakePipeline&, TAtlas&, RecordingExporter&)> arrange;
  int success;
  // "{dir}" stands for the test's temporary folder.
  std::string message;
  // 1 when the make got as far as a layout and called the exporter.
  int exporterCalls;
};

// Replaces every "{dir}" (5 characters) with the folder. For example, "Invalid source path
// '{dir}/missing'" with folder /tmp/x gives "Invalid source path '/tmp/x/missing'".
std::string WithDir(std::string text, const std::string& dir) {
  for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir);
  return text;
}

// One 10 x 10 image shared by most cases; the bleeding test below relies on its width of 10.
const test::TestImage kSmall = test::PatternImage(10, 10, 1);

const OutcomeCase kOutcomeCases[] = {
    {"Success", Road::MakeThis,
     [](MakePipeline& t, TAtlas& a, RecordingExporter&) {
       // A folder holding one good PNG: collection, layout and export all succeed, with one
       // exporter call.
       a.sourcePaths = {t.dir.File("sprites")};
       t.Png("sprites/a.png", kSmall);
     },
     1, "Success!", 1},
    {"MissingPathFailsEvenBesideImages", Road::MakeThis,
     [](MakePipeline& t, TAtlas& a, RecordingExporter&) {
       t.Png("sprites/a.png", kSmall);
       // The one bad path fails the whole collection even though the sprites folder holds a good
       // image, so the exporter is never reached.
       a.sourcePaths = {t.dir.File("sprites"), t.dir.File("missing")};
     },
     0, "Invalid source path '{dir}/missing'", 0},
    {"UndecodableFileInFolder", Road::MakeThis,
     [](MakePipeline& t, TAtlas& a, RecordingExporter&) {
       t.Png("sprites/a.png", kSmall);
       // b.png sorts after a.png, so a decodes first and the failure message names the file inside
       // the folder, not the folder itself.
       t.dir.Write("sprites/b.png", "not a png at all");
       a.sourcePaths = {t.dir.File("sprites")};
     },
     0, "Couldn't open source path '{dir}/sprites/b.png'", 0},
    {"OtherFormatNamedPng", Road::MakeThis,
     [](MakePipeline& t, TAtlas& a, RecordingExporter&) {
       // The extension decides which files are taken, but the content must still decode. x.png
       // fails even though a.png before it is good.
       t.Png("sprites/a.png", kSmall);
       // A TGA header of 16 x 16 pixels without the pixels.
       t.dir.Write("sprites/x.png", std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\x10\0\x10\0\x20\x08", 18));
       a.sourcePaths = {t.dir.File("sprites")};
     },
     0, "Couldn't open source path '{dir}/sprites/x.png'", 0},
    {"EmptySingleFile", Road::MakeThis,
     [](MakePipeline& t, TAtlas& a, RecordingExporter&) {
       // TempDir::Write returns the written path; here it is used as a single-file source. A
       // zero-byte file cannot be opened as an image.
       a.sourcePaths = {t.dir.Write("empty.png", "")};
     },
     0, "Couldn't open source path '{dir}/empty.png'", 0},
    {"TrailingSeparatorIsNotDoubled", Road::MakeThis,
     [](MakePipeline& t, TAtlas& a, RecordingExporter&) {
       t.dir.Write("sprites/b.png", "garbage");
       // The source ends in a separator, yet the message joins folder and file with a single "/".
       a.sourcePaths = {t.dir.File("sprites/")};
     },
     0, "Couldn't open source path '{dir}/sprites/b.png'", 0},
    {"FolderWithoutImages", Road::MakeThis,
     [](MakePipeline& t, TAtlas& a, RecordingExporter&) {
       t.dir.Write("sprites/notes.txt", "text");
       // The text file is skipped by its extension. The PNG inside sub is not found because a
       // folder is listed without descending into subfolders, which leaves no images.
       t.Png("sprites/sub/deep.png", kSmall);
       a.sourcePaths = {t.dir.File("sprites")};
     },
     0, "No images found at any of the source paths selected", 0},
    {"BothImportsOff", Road::MakeThis,
     [](MakePipeline& t, TAtlas& a, RecordingExporter&) {
       t.Png("sprites/a.png", kSmall);
       t.Jpeg("sprites/c.jpg", kSmall);
       // With both imports off no file counts as an image, so the message is the same as for an
       // empty folder.
       a.importPNG = a.importJPEG = 0;
       a.sourcePaths = {t.dir.File("sprites")};
     },
     0, "No images found at any of the source paths selected", 0},
    {"JpegOffNamedDirectly", Road::MakeThis,
     [](MakePipeline& t, TAtlas& a, RecordingExporter&) {
       t.Png("sprites/a.png", kSmall);
       a.importJPEG = 0;
       // A file named directly that is not an image under the current settings is an invalid path,
       // not a skipped one. The good PNG in the folder before it does not save the make.
       a.sourcePaths = {t.dir.File("sprites"), t.Jpeg("c.jpg", kSmall)};
     },
     0, "Invalid source path '{dir}/c.jpg'", 0},
    {"ImageTooLargeForThePage", Road::MakeThis,
     [](MakePipeline& t, TAtlas& a, RecordingExporter&) {
       // 51 + 2 x bleed 1 > 64 - 2 x border 3 - 2 x spacing 3.
       a.size = 64;
       // 51 + 2 = 53 against 64 - 6 - 6 = 52, so the single image is one pixel too wide and the
       // layout fails before any export.
       a.bleeding = 1;
       a.sourcePaths = {t.Png("big.png", test::PatternImage(51, 20, 2))};
     },
     0, "Failed: Not enough space, increase the size!", 0},
    {"EmptyDestination", Road::MakeThis,
     [](MakePipeline& t, TAtlas& a, RecordingExporter&) {
       // Collection succeeds; the check in BuildAtlas then fails, with its "Failed: " prefix.
       a.destinationPath = "";
       a.sourcePaths = {t.Png("a.png", kSmall)};
     },
     0, "Failed: Invalid destination path", 0},
    {"DestinationIsAFolder", Road::MakeThis,
     [](MakePipeline& t, TAtlas& a, RecordingExporter&) {
       // "out" exists as a folder (the fixture made it), and a folder is refused like an empty
       // path.
       a.destinationPath = t.dir.File("out");
       a.sourcePaths = {t.Png("a.png", kSmall)};
     },
     0, "Failed: Invalid destination path", 0},
    {"DestinationWithoutFileName", Road::MakeThis,
     [](MakePipeline& t, TAtlas& a, RecordingExporter&) {
       // The trailing separator leaves no file name to write to.
       a.destinationPath = t.dir.File("new/");
       a.sourcePaths = {t.Png("a.png", kSmall)};
     },
     0, "Failed: Invalid destination path", 0},
    {"UnknownExporter", Road::MakeThis,
     [](MakePipeline& t, TAtlas& a, RecordingExporter&) {
       // Lookup is exact, so "xml" does not find the exporter registered as "XML".
       a.exporterName = "xml";
       a.sourcePaths = {t.Png("a.png", kSmall)};
     },
     0, "Failed: Unknown exporter 'xml'", 0},
    {"UnknownExporterFailsAfterTheLayout", Road::MakeThis,
     [](MakePipeline& t, TAtlas& a, RecordingExporter&) {
       a.exporterName = "Nope";
       a.size = 64;
       // 60 pixels cannot fit a 64-pixel page, and the message is the layout's, not the lookup's.
       // The layout is therefore made before the exporter name is resolved.
       a.sourcePaths = {t.Png("big.png", test::PatternImage(60, 20, 2))};
     },
     0, "Failed: Not enough space, increase the size!", 0},
    {"ExporterFailure", Road::MakeThis,
     [](MakePipeline& t, TAtlas& a, RecordingExporter& e) {
       e.result = 0;
       // The exporter's own message is kept, with "Failed: " put in front; calls is 1 because the
       // exporter was reached.
       e.failure = "Unable to save image 'atlas_0.png'";
       a.sourcePaths = {t.Png("a.png", kSmall)};
     },
     0, "Failed: Unable to save image 'atlas_0.png'", 1},
    {"ExporterFailureWithoutReason", Road::MakeThis,
     [](MakePipeline& t, TAtlas& a, RecordingExporter& e) {
       e.result = 0;
       a.sourcePaths = {t.Png("a.png", kSmall)};
     },
     0, "Failed!", 1},
    {"OnePageFormatPacksWithoutSplitting", Road::MakeThis,
     [](MakePipeline& t, TAtlas& a, RecordingExporter& e) {
       // The same three 52 x 52 images that take three pages in the split test must now share one
       // 64-pixel page, and they cannot.
       e.canSplit = 0;
       a.size = 64;
       for (const char* name : {"a.png", "b.png", "c.png"}) t.Png(std::string("s/") + name, test::PatternImage(52, 52, 3));
       a.sourcePaths = {t.dir.File("s")};
     },
     0, "Failed: Not enough space, increase the size!", 0},
    {"AllNoAtlasSelected", Road::MakeAll,
     [](MakePipeline&, TAtlas&, RecordingExporter&) { currentAtlas().reset(); },
     0, "No atlas selected", 0},
    {"AllNoExporterSelected", Road::MakeAll,
     [](MakePipeline& t, TAtlas& a, RecordingExporter&) {
       // Validation stops on the empty exporter name before any source is read.
       a.exporterName = "";
       a.sourcePaths = {t.Png("a.png", kSmall)};
     },
     0, "No exporter selected", 0},
    {"AllNoSourcePaths", Road::MakeAll, [](MakePipeline&, TAtlas&, RecordingExporter&) {}, 0,
     "No valid source paths specified", 0},
    {"AllEmptyDestination", Road::MakeAll,
     [](MakePipeline& t, TAtlas& a, RecordingExporter&) {
       // Make All's check gives the shorter "Invalid destination", never reaching BuildAtlas's
       // "Failed: Invalid destination path".
       a.destinationPath = "";
       a.sourcePaths = {t.Png("a.png", kSmall)};
     },
     0, "Invalid destination", 0},
    {"AllDestinationIsAFolder", Road::MakeAll,
     [](MakePipeline& t, TAtlas& a, RecordingExporter&) {
       // The existing "out" folder is refused by validation too.
       a.destinationPath = t.dir.File("out");
       a.sourcePaths = {t.Png("a.png", kSmall)};
     },
     0, "Invalid destination", 0},
    {"AllWrongExtension", Road::MakeAll,
     [](MakePipeline& t, TAtlas& a, RecordingExporter&) {
       // The destination's extension must be the selected exporter's, here "xml".
       a.destinationPath = t.dir.File("out/atlas.json");
       a.sourcePaths = {t.Png("a.png", kSmall)};
     },
     0, "Invalid destination file extension", 0},
    {"AllUnknownExporterPassesTheCheck", Road::MakeAll,
     [](MakePipeline& t, TAtlas& a, RecordingExporter&) {
       a.exporterName = "Nope";
       // The extension check accepts any extension for an unknown exporter (see the "Nope" rows
       // below), so validation passes and the build fails at the lookup with the build's message.
       a.destinationPath = t.dir.File("out/atlas.any");
       a.sourcePaths = {t.Png("a.png", kSmall)};
     },
     0, "Failed: Unknown exporter 'Nope'", 0},
    {"AllCollectFailureKeepsItsMessage", Road::MakeAll,
     [](MakePipeline& t, TAtlas& a, RecordingExporter&) {
       // A collection failure reaches the result unchanged, without a "Failed: " prefix.
       a.sourcePaths = {t.dir.File("missing.png")};
     },
     0, "Invalid source path '{dir}/missing.png'", 0},
    {"AllSuccess", Road::MakeAll,
     [](MakePipeline& t, TAtlas& a, RecordingExporter&) {
       // The upper-case "XML" extension passes the check against the exporter's "xml".
       a.destinationPath = t.dir.File("out/Atlas.XML");
       a.sourcePaths = {t.Png("a.png", kSmall)};
     },
     1, "Success!", 1},
};

// Each case gets a fresh fixture, so SetUp's atlas and exporter are new for every row.
class MakeOutcomes : public MakePipeline, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(MakeOutcomes, GiveTheirMessage) {
  const OutcomeCase& c = GetParam();
  c.arrange(*this, *atlas, *exporter);
  // The arrange step runs first, so a case may clear the current atlas or change the exporter
  // before the road it names is taken.
  TExportResult result = c.road == Road::MakeThis ? MakeThis() : MakeOneOfAll();
  EXPECT_EQ(result.message, WithDir(c.message, dir.path()));
  EXPECT_EQ(result.success, c.success);
  EXPECT_EQ(exporter->calls, c.exporterCalls);
  EXPECT_TRUE(importedImages().empty());
}

// The generator turns each row's name into the test's name.
INSTANTIATE_TEST_SUITE_P(Table, MakeOutcomes, ::testing::ValuesIn(kOutcomeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MakePipeline, SplitLayoutReachesTheExporterOnSeveralPages) {
  atlas->size = 64;
  // Each 52 x 52 image needs a page of its own on a 64-pixel page, so three images give three
  // pages.
  for (const char* name : {"a.png", "b.png", "c.png"}) Png(std::string("s/") + name, test::PatternImage(52, 52, 3));
  atlas->sourcePaths = {dir.File("s")};
  ASSERT_EQ(MakeThis().message, "Success!");
  EXPECT_EQ(exporter->pages, 3);
  // The page side the exporter sees is the atlas size.
  EXPECT_EQ(exporter->pageSide, 64);
}

// ---- Collection -------------------------------------------------------------

TEST_F(MakePipeline, CollectsImportedFilesOfAFolderInSortedOrder) {
  Png("s/b.png", test::PatternImage(3, 4, 1));
  // Upper and lower case are mixed to show that the listing sorts without regard to case.
  Png("s/A.png", test::PatternImage(5, 6, 2));
  // The upper-case extension is still taken as PNG.
  Png("s/D.PNG", test::PatternImage(7, 2, 3));
  Jpeg("s/c.jpg", test::PatternImage(8, 8, 4));
  Png("s/sub/x.png", test::PatternImage(2, 2, 5));
  dir.Write("s/notes.txt", "skip me");
  dir.Write("s/e.gif", "GIF89a");
  atlas->sourcePaths = {dir.File("s")};

  const auto collectedNames = [] {
    std::vector<std::string> names;
    for (const auto& image : importedImages()) names.push_back(image->name);
    return names;
  };
  // Set before the call so the check after it shows that a successful collection writes no
  // message.
  std::string message = "untouched";
  atlas->importJPEG = 0;
  ASSERT_EQ(CollectImages(message), 1);
  EXPECT_EQ(message, "untouched");
  // Names lose the folder and the extension. The JPEG, the subfolder's file, the text file and the
  // GIF are all left out, the last despite its GIF content.
  EXPECT_EQ(collectedNames(), (std::vector<std::string>{"A", "b", "D"}));
  const TImportedImage& first = *importedImages()[0];
  EXPECT_EQ(first.Width, 5);
  EXPECT_EQ(first.Height, 6);
  EXPECT_EQ(first.Area, 30);
  EXPECT_EQ(first.sourceWidth, 5);
  EXPECT_EQ(first.sourceHeight, 6);
  EXPECT_EQ(first.sourceArea, 30);
  // Before the build, a record has no offset and no rect; those come from trimming and layout.
  EXPECT_EQ(first.X, 0);
  EXPECT_EQ(first.Y, 0);
  EXPECT_FALSE(first.rect);
  // Frees the first collection so the second starts from an empty list.
  FreeImages();

  atlas->importJPEG = 1;
  ASSERT_EQ(CollectImages(message), 1);
  // With JPEG on, c.jpg takes its place in the sorted listing between b and D.
  EXPECT_EQ(collectedNames(), (std::vector<std::string>{"A", "b", "c", "D"}));
}

TEST_F(MakePipeline, DevicesAndPipesInAFolderAreNoImageFiles) {
  Png("s/a.png", kSmall);
  // A pipe that would hand a reader a good image, and a device of endless
  // bytes, both named as images.
  const std::string pipe = dir.File("s/pipe.png");
  // 0600 gives the owner read and write access; the test stops if the pipe cannot be made.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string image = Png("image.png", kSmall);
  // value_or("") gives the opener the image's bytes, or nothing when the read failed.
  const test::PipeOpener opener(pipe, platform::ReadWholeFile(image).value_or(""));
  // A link named as an image that leads to a device of endless zero bytes.
  std::filesystem::create_symlink("/dev/zero", dir.File("s/zero.png"));
  atlas->sourcePaths = {dir.File("s")};
  EXPECT_EQ(MakeThis().message, "Success!");
  // Only the regular file is collected; the pipe and the device link are left out of the folder's
  // listing.
  EXPECT_EQ(exporter->names, (std::vector<std::string>{"a"}));

  // Named on its own, a pipe is a file that cannot be opened as an image.
  atlas->sourcePaths = {pipe};
  // Named on its own, the pipe gives "Couldn't open", not "Invalid source path".
  EXPECT_EQ(MakeThis().message, "Couldn't open source path '" + pipe + "'");
}

// Files are read and decoded on every core, but a collection still stops
// where a one-by-one walk of the source paths would stop: at the first
// failure in path order, with the records of the images before it in order.
struct StopCase {
  const char* name;
  // The source paths; "{dir}" stands for the test's temporary folder.
  std::vector<std::string> sources;
  std::string message;
  // How many records the collection keeps before the failure, counted in walk order.
  int recordsBefore;
};

TEST_F(MakePipeline, CollectionStopsAtTheFirstFailureInPathOrder) {
  // A folder of 60 images whose 25th and 46th files are no images, and a
  // folder of good ones.
  for (int i = 0; i < 60; ++i) {
    char name[32];
    // Two-digit numbers keep the sorted listing in creation order: m00 … m59.
    std::snprintf(name, sizeof name, "mixed/m%02d.png", i);
    if (i == 25 || i == 46) {
      // One file of wrong bytes and one empty file. Only m25 is ever reached, since it is the
      // first failure in the folder.
      dir.Write(name, i == 25 ? "not a png" : "");
    } else {
      Png(name, test::PatternImage(3 + i % 7, 2 + i % 5, i));
    }
  }
  // Starting at 10 keeps every name two digits long, so g10 … g29 also sort in creation order.
  for (int i = 0; i < 20; ++i) Png("good/g" + std::to_string(10 + i) + ".png", test::PatternImage(4, 4, i));
  dir.Write("bad.png", "garbage");
  // For example, BeforeAMissingPath keeps the 20 good images and m00 … m24, which is 45. The
  // missing path after them is never the reason, although it would fail without reading anything.
  const StopCase cases[] = {
      {"MiddleOfAFolder", {"{dir}/mixed"}, "Couldn't open source path '{dir}/mixed/m25.png'", 25},
      {"BeforeAMissingPath", {"{dir}/good", "{dir}/mixed", "{dir}/missing"},
       "Couldn't open source path '{dir}/mixed/m25.png'", 45},
      {"MissingPathAfterGoodImages", {"{dir}/good", "{dir}/missing", "{dir}/mixed"},
       "Invalid source path '{dir}/missing'", 20},
      {"SingleFileBeforeAFolder", {"{dir}/good", "{dir}/bad.png", "{dir}/mixed"},
       "Couldn't open source path '{dir}/bad.png'", 20},
  };
  for (const StopCase& c : cases) {
    atlas->sourcePaths.clear();
    // The paths are rebuilt for each case, so one case's list never mixes with the next.
    for (const std::string& source : c.sources) atlas->sourcePaths.push_back(WithDir(source, dir.path()));
    std::string message;
    EXPECT_EQ(CollectImages(message), 0) << c.name;
    EXPECT_EQ(message, WithDir(c.message, dir.path())) << c.name;
    // The records before the failure, in walk order.
    std::vector<std::string> expected;
    for (const std::string& source : atlas->sourcePaths) {
      // A missing path and a single file give no listing and add nothing. A file source before the
      // failure would be missed here; the cases only put folders there.
      const auto names = platform::ListFolderSorted(source);
      if (!names) continue;
      for (const std::string& name : *names) expected.push_back(platform::StripAll(name));
    }
    // Cuts the full listing to the records expected before the failure. In BeforeAMissingPath, 80
    // names become g10 … g29 and m00 … m24.
    expected.resize(c.recordsBefore);
    std::vector<std::string> collected;
    for (const auto& image : importedImages()) collected.push_back(image->name);
    EXPECT_EQ(collected, expected) << c.name;
    // Each case needs an empty list before the next collection.
    FreeImages();
  }
}

TEST_F(MakePipeline, SourcePathsAreTakenInListOrder) {
  std::string second = Png("z/second.png", kSmall);
  Png("y/first.png", kSmall);
  // The single file comes first in the list, so its record leads even though "first" sorts before
  // "second".
  atlas->sourcePaths = {second, dir.File("y")};
  std::string message;
  ASSERT_EQ(CollectImages(message), 1);
  ASSERT_EQ(importedImages().size(), 2u);
  EXPECT_EQ(importedImages()[0]->name, "second");
  EXPECT_EQ(importedImages()[1]->name, "first");
}

TEST_F(MakePipeline, FreeImagesEmptiesTheListAndLetsTheImagesGo) {
  atlas->sourcePaths = {Png("a.png", kSmall)};
  std::string message;
  ASSERT_EQ(CollectImages(message), 1);
  // The weak_ptr does not keep the pixels alive, so its expiry shows that nothing else still owned
  // them after FreeImages.
  std::weak_ptr<QuorImageToolKit> image = importedImages()[0]->image;
  // This copy keeps the record itself alive to show that FreeImages cleared its image and rect.
  std::shared_ptr<TImportedImage> record = importedImages()[0];
  FreeImages();
  EXPECT_TRUE(importedImages().empty());
  EXPECT_TRUE(image.expired());
  EXPECT_FALSE(record->image);
  EXPECT_FALSE(record->rect);
}

// ---- Packing ----------------------------------------------------------------

TEST_F(MakePipeline, OrdersByTrimmedAreaLargestFirstKeepingCollectionOrder) {
  // Collected a, b, c, d (sorted listing) with areas 100, 400, 100, 900.
  Png("s/a.png", test::PatternImage(10, 10, 1));
  Png("s/b.png", test::PatternImage(20, 20, 2));
  Png("s/c.png", test::PatternImage(25, 4, 3));
  Png("s/d.png", test::PatternImage(30, 30, 4));
  atlas->sourcePaths = {dir.File("s")};
  ASSERT_EQ(MakeThis().message, "Success!");
  // a and c tie at 100 and keep their collected order, so ties are broken by collection order.
  EXPECT_EQ(exporter->names, (std::vector<std::string>{"d", "b", "a", "c"}));

  // Equal areas follow the sorted listing, whatever the order of creation.
  std::filesystem::remove_all(dir.File("s"));
  // The files are created in the order m, B, a_b, ab, b, which plays no part in the result.
  for (const char* name : {"m.png", "B.png", "a_b.png", "ab.png", "b.png"}) {
    Png(std::string("s/") + name, test::PatternImage(6, 6, 5));
  }
  ASSERT_EQ(MakeThis().message, "Success!");
  // In the listing's order, "a_b" comes before "ab", and "B" before "b".
  EXPECT_EQ(exporter->names, (std::vector<std::string>{"a_b", "ab", "B", "b", "m"}));
}

TEST_F(MakePipeline, TrimsAndBleedsTheRecords) {
  // 12 x 12 with a transparent frame of one pixel; 13 x 9 cut unevenly
  // (left 2, top 3, right 1, bottom 0); a fully transparent 8 x 8.
  Png("s/framed.png", test::PatternImage(12, 12, 1, 1, 1, 1, 1));
  Png("s/uneven.png", test::PatternImage(13, 9, 2, 2, 3, 1, 0));
  Png("s/void.png", test::MakeImage(8, 8, [](int, int) { return test::Argb(0, 9, 9, 9); }));
  atlas->sourcePaths = {dir.File("s")};
  // Trimming is switched on at the atlas; the exporter's CanTrim always allows it.
  atlas->trimImages = 1;
  atlas->bleeding = 2;
  std::string message;
  ASSERT_EQ(CollectImages(message), 1);
  ASSERT_EQ(BuildAtlas(message), 1) << message;

  TImportedImageList& images = importedImages();
  ASSERT_EQ(images.size(), 3u);
  const TImportedImage& framed = *images[0];
  EXPECT_EQ(framed.name, "framed");
  // X and Y are the trimmed content's offset inside the source. The one-pixel frame gives 1, 1 and
  // leaves 10 x 10 = 100.
  EXPECT_EQ((std::vector<int>{framed.X, framed.Y, framed.Width, framed.Height, framed.Area}),
            (std::vector<int>{1, 1, 10, 10, 100}));
  // The source area stays the untrimmed 12 x 12 = 144.
  EXPECT_EQ(framed.sourceArea, 144);
  ASSERT_TRUE(framed.image);
  // The record's image becomes the bled copy: 10 + 2 x 2 = 14 on each side.
  EXPECT_EQ(framed.image->Width(), 14);
  EXPECT_EQ(framed.image->Height(), 14);
  ASSERT_TRUE(framed.rect);
  EXPECT_EQ(framed.rect->width, 14);
  EXPECT_EQ(framed.rect->Height, 14);
  // The rect points back to its record, so a placed rect leads to the image it holds.
  EXPECT_EQ(framed.rect->extra, images[0].get());
  EXPECT_EQ(framed.rect->sheet, 0);

  const TImportedImage& uneven = *images[1];
  EXPECT_EQ(uneven.name, "uneven");
  EXPECT_EQ((std::vector<int>{uneven.X, uneven.Y, uneven.Width, uneven.Height, uneven.Area}),
            (std::vector<int>{2, 3, 10, 6, 60}));
  EXPECT_EQ((std::vector<int>{uneven.sourceX, uneven.sourceY, uneven.sourceWidth, uneven.sourceHeight,
                              uneven.sourceArea}),
            (std::vector<int>{0, 0, 13, 9, 117}));
  ASSERT_TRUE(uneven.rect);
  EXPECT_EQ(uneven.rect->width, 14);
  // 10 + 4 = 14 wide and 6 + 4 = 10 high after a bleed of 2 on each side.
  EXPECT_EQ(uneven.rect->Height, 10);

  const TImportedImage& empty = *images[2];
  EXPECT_EQ(empty.name, "void");
  // A fully transparent image loses its pixels and gets no rect, so nothing is placed for it. It
  // still reaches the exporter, last, with area 0.
  EXPECT_FALSE(empty.image);
  EXPECT_FALSE(empty.rect);
  EXPECT_EQ((std::vector<int>{empty.X, empty.Y, empty.Width, empty.Height, empty.Area}),
            (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(empty.sourceArea, 64);
  EXPECT_EQ(exporter->names, (std::vector<std::string>{"framed", "uneven", "void"}));
}

TEST_F(MakePipeline, ImageThatCannotBeBledKeepsItsPixelsAndFailsTheMake) {
  // A bleed of 2^26 pixels asks for a canvas larger than any memory.
  Png("s/a.png", kSmall);
  Png("s/b.png", test::PatternImage(4, 4, 2));
  atlas->sourcePaths = {dir.File("s")};
  // The bled side would be 10 + 2 x 67,108,864 = 134,217,738 pixels.
  atlas->bleeding = 1 << 26;
  std::string message;
  ASSERT_EQ(CollectImages(message), 1);
  EXPECT_EQ(BuildAtlas(message), 0);
  // The message names a, which comes first both by area (100 against 16) and in the listing.
  EXPECT_EQ(message, "Failed: Unable to create image 'a'");
  EXPECT_EQ(exporter->calls, 0);
  ASSERT_TRUE(importedImages()[0]->image);
  // The failed bleed leaves the record's original 10-pixel-wide image in place.
  EXPECT_EQ(importedImages()[0]->image->Width(), 10);
}

TEST_F(MakePipeline, WithoutTrimmingOnlyBleedingGrowsTheImages) {
  atlas->sourcePaths = {Png("framed.png", test::PatternImage(12, 12, 1, 1, 1, 1, 1))};
  // Without trimming, the offset stays 0, 0 and the size stays 12 x 12. Only the rect grows, by 3
  // on each side, to 18.
  atlas->bleeding = 3;
  std::string message;
  ASSERT_EQ(CollectImages(message), 1);
  ASSERT_EQ(BuildAtlas(message), 1) << message;
  const TImportedImage& framed = *importedImages()[0];
  EXPECT_EQ((std::vector<int>{framed.X, framed.Y, framed.Width, framed.Height, framed.Area}),
            (std::vector<int>{0, 0, 12, 12, 144}));
  ASSERT_TRUE(framed.rect);
  EXPECT_EQ(framed.rect->width, 18);
  EXPECT_EQ(framed.rect->Height, 18);
}

TEST_F(MakePipeline, EveryImageTrimmedAwayStillReachesTheExporter) {
  // Every pixel is 0, so trimming removes all of both images.
  Png("s/a.png", test::MakeImage(5, 5, [](int, int) { return 0u; }));
  Png("s/b.png", test::MakeImage(9, 3, [](int, int) { return 0u; }));
  atlas->sourcePaths = {dir.File("s")};
  atlas->trimImages = 1;
  ASSERT_EQ(MakeThis().message, "Success!");
  // Both records, each of area 0, reach the exporter in the listing's order.
  EXPECT_EQ(exporter->names, (std::vector<std::string>{"a", "b"}));
  // A layout with nothing placed still has one page.
  EXPECT_EQ(exporter->pages, 1);
  EXPECT_EQ(exporter->pageSide, 64);
}

// ---- Names and checks -------------------------------------------------------

struct NameCase {
  const char* path;
  int prefix;
  const char* name;
};

TEST_F(MakePipeline, ItemNamesFromPaths) {
  const NameCase cases[] = {
      {"C:/art/ui/button.png", 1, "ui/button"},
      {"C:/art/ui/button.png", 0, "button"},
      {"C:/art/icons.hd/ok.png", 1, "icons/ok"},
      {"C:\\art\\ui\\b.png", 1, "C:\\art\\ui\\b"},
      {"art/a\\icon.png", 0, "a\\icon"},
      {"art/a\\icon.png", 1, "art/a\\icon"},
      {"art/x\\y.d/ok.png", 1, "x\\y/ok"},
      {"sprites//a.png", 1, "sprites/a"},
      {"/a.png", 1, "a"},
      {"a.png", 1, "a"},
      {"my.walk_1.png", 0, "my.walk_1"},
  };
  for (const NameCase& c : cases) {
    atlas->prefixItemNames = c.prefix;
    EXPECT_EQ(ItemNameFromPath(c.path), c.name) << c.path << " prefix " << c.prefix;
  }
}

// "\\" is an ordinary character of a file name: three files that all end in
// "icon.png" are three items.
TEST_F(MakePipeline, ABackslashInAFileNameStaysInItsItemName) {
  // The sorted listing gives a\icon, b\icon, icon, and each becomes its own item.
  for (const char* name : {"s/a\\icon.png", "s/b\\icon.png", "s/icon.png"}) Png(name, kSmall);
  atlas->sourcePaths = {dir.File("s")};
  std::string message;
  ASSERT_EQ(CollectImages(message), 1) << message;
  std::vector<std::string> names;
  for (const auto& record : importedImages()) names.push_back(record->name);
  EXPECT_EQ(names, (std::vector<std::string>{"a\\icon", "b\\icon", "icon"}));
}

TEST_F(MakePipeline, PrefixUsesTheSourceFolderOwnName) {
  Png("sprites/a.png", kSmall);
  atlas->prefixItemNames = 1;
  // Despite the trailing separator, the prefix is the folder's own name, not the empty segment
  // after it.
  atlas->sourcePaths = {dir.File("sprites/")};
  std::string message;
  ASSERT_EQ(CollectImages(message), 1);
  EXPECT_EQ(importedImages()[0]->name, "sprites/a");
}

struct ImageFileCase {
  const char* path;
  int png;
  int jpeg;
  int taken;
};

TEST_F(MakePipeline, ImageFilesByExtension) {
  const ImageFileCase cases[] = {
      {"a/B.PNG", 1, 1, 1},  {"c.JpEg", 1, 1, 1},   {"c.jpg", 1, 1, 1},  {"d.jpe", 1, 1, 0},
      {"e.gif", 1, 1, 0},    {"png", 1, 1, 0},      {"b.png", 0, 1, 0},  {"c.jpg", 1, 0, 0},
      {"x.png.txt", 1, 1, 0}, {"dir.png/x", 1, 1, 0}, {"b.png", 1, 0, 1},
  };
  for (const ImageFileCase& c : cases) {
    atlas->importPNG = c.png;
    atlas->importJPEG = c.jpeg;
    EXPECT_EQ(IsImageFile(c.path), c.taken) << c.path << " png " << c.png << " jpeg " << c.jpeg;
  }
  // With no current atlas, no file is an image.
  currentAtlas().reset();
  EXPECT_EQ(IsImageFile("b.png"), 0);
}

struct ExtensionCase {
  const char* exporterName;
  const char* path;
  int matches;
};

TEST_F(MakePipeline, DestinationExtensionFollowsTheExporter) {
  auto json = std::make_shared<RecordingExporter>();
  json->extension = "json";
  // A second exporter, so a check against the wrong exporter can be seen failing.
  exporters()["JSON"] = json;
  const ExtensionCase cases[] = {
      {"XML", "C:/out/Atlas.XML", 1}, {"JSON", "C:/out/Atlas.XML", 0}, {"Nope", "C:/out/Atlas.XML", 1},
      {"XML", "C:/out/atlas", 0},     {"JSON", "C:/out/atlas", 0},     {"Nope", "C:/out/atlas", 0},
      {"JSON", "out.d/a.json", 1},    {"XML", "out.xml/atlas", 0},     {"xml", "a.json", 1},
  };
  for (const ExtensionCase& c : cases) {
    atlas->exporterName = c.exporterName;
    EXPECT_EQ(DestinationExtensionMatches(c.path), c.matches) << c.exporterName << " " << c.path;
  }
}

TEST_F(MakePipeline, SourcePathsPresence) {
  EXPECT_EQ(HasSourcePaths(), 0);
  // Any entry counts; the path is not checked for existence here.
  atlas->sourcePaths = {"anything"};
  EXPECT_EQ(HasSourcePaths(), 1);
  // With no current atlas there are no source paths.
  currentAtlas().reset();
  EXPECT_EQ(HasSourcePaths(), 0);
}

TEST(MakeState, ExportersAreFoundByTheExactName) {
  // A plain test has no fixture to reset the shared state, so it resets that state itself before
  // and after.
  ResetMakeState();
  auto exporter = std::make_shared<RecordingExporter>();
  exporters()["LibGDX"] = exporter;
  EXPECT_EQ(FindExporter("LibGDX"), exporter);
  // Lookup is by exact name, so a change of case finds nothing.
  EXPECT_EQ(FindExporter("libgdx"), nullptr);
  EXPECT_EQ(FindExporter(""), nullptr);
  ResetMakeState();
  // ResetMakeState drops both the registered exporters and the current atlas.
  EXPECT_TRUE(exporters().empty());
  EXPECT_EQ(currentAtlas(), nullptr);
}

}  // namespace
}  // namespace ornivel
