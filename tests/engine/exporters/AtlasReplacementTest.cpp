// A make replaces the atlas at its destination whole, through each of the
// four exporters, on a disk that really fills up: files limited in size
// (the process's file-size limit) and a small tmpfs mounted for the test.
// A make that fails leaves the folder exactly as it was before, with no
// temporary file; one that succeeds leaves exactly the files a make into an
// empty folder writes. When the description cannot be put in place and
// putting a page back fails too (renames failing for real through the calls
// FailingFileCalls.h defines), no file of the earlier atlas is lost, and
// the next make puts the earlier atlas back before it writes, also a make
// that fails before it writes anything; a make of another atlas whose base
// name shares its first 200 bytes leaves that cut commit alone, and fails
// when it meets that commit's record at its own record's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/exporters/RegisterExporters.h"
#include "tests/engine/build/ImageFixtures.h"
#include "tests/engine/build/MakeFixture.h"
#include "tests/engine/exporters/RealMakeFixture.h"
#include "engine/exporters/AtlasOutput.h"
#include "tests/engine/exporters/ExporterFixture.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/SmallDisk.h"

namespace ornivel {
namespace {

using test::FolderSnapshot;

struct ExporterCase {
  const char* name;
  const char* extension;
  // What the failure message says before the quoted description path.
  const char* descriptionFailure;
  // Pages of the new make.
  int pages;
  // The exporter that made the earlier atlas: Sparrow writes one page, so
  // its earlier atlas is a three-page generic XML one of the same name.
  const char* earlierExporter;
};

const ExporterCase kExporters[] = {
    {"XML", "xml", "Unable to save XML '", 2, "XML"},
    {"Sparrow", "xml", "Unable to save XML '", 1, "XML"},
    {"JSON", "json", "Unable to save JSON '", 2, "JSON"},
    {"LibGDX", "txt", "Unable to create data file '", 2, "LibGDX"},
};

enum class FailsAt { Nothing, FirstPage, LastPage, Description };

struct ScenarioCase {
  const char* name;
  // An earlier make's atlas (three pages) lies at the destination.
  bool remake;
  FailsAt failsAt;
};

const ScenarioCase kScenarios[] = {
    {"FirstMakeFailsAtAPage", false, FailsAt::FirstPage},
    {"FirstMakeFailsAtTheDescription", false, FailsAt::Description},
    {"RemakeFailsAtTheFirstPage", true, FailsAt::FirstPage},
    {"RemakeFailsAtTheLastPage", true, FailsAt::LastPage},
    {"RemakeFailsAtTheDescription", true, FailsAt::Description},
    {"RemakeWithFewerPages", true, FailsAt::Nothing},
};

// What one scenario left: the make's result and message, the destination
// folder before and after it, and the files of the same make into an empty
// folder.
struct Outcome {
  int result = -1;
  std::string message;
  FolderSnapshot before;
  FolderSnapshot after;
  FolderSnapshot fresh;
};

// The outcome as one text and back, for the run in a child process:
// length-prefixed fields.
void PutField(std::string& out, const std::string& field) { out += std::to_string(field.size()) + ":" + field; }

std::string GetField(const std::string& in, std::size_t& at) {
  const std::size_t colon = in.find(':', at);
  if (colon == std::string::npos) return {};
  const std::size_t size = std::stoul(in.substr(at, colon - at));
  at = colon + 1 + size;
  return in.substr(colon + 1, size);
}

std::string Serialise(const Outcome& outcome) {
  std::string out;
  PutField(out, std::to_string(outcome.result));
  PutField(out, outcome.message);
  for (const FolderSnapshot* snapshot : {&outcome.before, &outcome.after, &outcome.fresh}) {
    PutField(out, std::to_string(snapshot->size()));
    for (const auto& [name, bytes] : *snapshot) {
      PutField(out, name);
      PutField(out, bytes);
    }
  }
  return out;
}

Outcome Deserialise(const std::string& in) {
  Outcome outcome;
  std::size_t at = 0;
  outcome.result = std::stoi(GetField(in, at));
  outcome.message = GetField(in, at);
  for (FolderSnapshot* snapshot : {&outcome.before, &outcome.after, &outcome.fresh}) {
    const std::size_t entries = std::stoul(GetField(in, at));
    for (std::size_t i = 0; i < entries; ++i) {
      std::string name = GetField(in, at);
      (*snapshot)[name] = GetField(in, at);
    }
  }
  return outcome;
}

class AtlasReplacement : public test::ExporterFixture,
                         public ::testing::WithParamInterface<std::tuple<ExporterCase, ScenarioCase>> {
 protected:
  void SetUp() override {
    ExporterFixture::SetUp();
    RegisterExporters(exporters());
  }
  const ExporterCase& Exporter() const { return std::get<0>(GetParam()); }
  const ScenarioCase& Scenario() const { return std::get<1>(GetParam()); }

  // The earlier atlas: three pages of one item each.
  void EarlierLayout() {
    importedImages().clear();
    packer->sheetTotal = 3;
    for (int page = 0; page < 3; ++page) AddRecord("old" + std::to_string(page), page, 6, 6, 12, 12);
  }
  // The new make: page 0 a plain one with many small items, so the
  // description is larger than any page; page 1 a noisy image, so its file
  // is larger than page 0's.
  void NewLayout() {
    importedImages().clear();
    packer->sheetTotal = Exporter().pages;
    for (int i = 0; i < 80; ++i) AddRecord("item_" + std::to_string(i), 0, 6 + i % 40, 6 + i / 40, 1, 1);
    if (Exporter().pages < 2) return;
    TImportedImage& noisy = AddRecord("noisy", 1, 6, 6, 16, 16);
    std::mt19937 random(20240613);
    const std::string path = dir.File("noisy.png");
    ASSERT_TRUE(test::WriteImageFile(path, test::MakeImage(16, 16, [&](int, int) {
                                       return static_cast<std::uint32_t>(random()) | 0xFF000000u;
                                     })));
    noisy.image = LoadImageToolKit(path, 0, 0);
    ASSERT_TRUE(noisy.image);
  }

  // Makes the layout at `destination` with the named exporter.
  int Make(const char* exporterName, const std::string& destination, std::string& message) {
    atlas.destinationPath = destination;
    return FindExporter(exporterName)->SaveAtlas(atlas, *packer, message);
  }

  std::string Page(const std::string& folder, int page) const {
    return folder + "/atlas_" + std::to_string(page) + ".png";
  }
  std::string Description(const std::string& folder) const {
    return folder + "/atlas." + Exporter().extension;
  }

  // The page index the scenario fails at.
  int FailingPage() const { return Scenario().failsAt == FailsAt::FirstPage ? 0 : Exporter().pages - 1; }

  // Runs the scenario in `folder`, with `limitDisk` called after the
  // earlier atlas is made and the failing make given the sizes of the fresh
  // files; it returns what stops writing (an object alive during the make).
  template <typename Limit>
  Outcome Run(const std::string& folder, const Limit& limitDisk) {
    Outcome outcome;
    std::string message;
    NewLayout();
    std::filesystem::create_directory(dir.File("fresh"));
    if (!Make(Exporter().name, dir.File("fresh/atlas.") + Exporter().extension, message)) return outcome;
    outcome.fresh = test::SnapshotFolder(dir.File("fresh"));
    if (Scenario().remake) {
      EarlierLayout();
      if (!Make(Exporter().earlierExporter, folder + "/atlas." + Exporter().extension, message)) return outcome;
      NewLayout();
    }
    outcome.before = test::SnapshotFolder(folder);
    {
      [[maybe_unused]] const auto limit = limitDisk(outcome.fresh);
      outcome.message = "untouched";
      outcome.result = Make(Exporter().name, Description(folder), outcome.message);
    }
    outcome.after = test::SnapshotFolder(folder);
    return outcome;
  }

  void Check(const Outcome& outcome, const std::string& folder) {
    ASSERT_NE(outcome.result, -1) << "the setting-up makes failed";
    if (Scenario().remake) {
      // The earlier atlas is really there to be replaced.
      ASSERT_EQ(outcome.before.count("atlas_2.png"), 1u);
      ASSERT_EQ(outcome.before.count("atlas." + std::string(Exporter().extension)), 1u);
    }
    if (Scenario().failsAt == FailsAt::Nothing) {
      EXPECT_EQ(outcome.result, 1) << outcome.message;
      EXPECT_EQ(outcome.message, "untouched");
      EXPECT_TRUE(test::SameFolder(outcome.after, outcome.fresh));
      return;
    }
    EXPECT_EQ(outcome.result, 0);
    if (Scenario().failsAt == FailsAt::Description) {
      EXPECT_EQ(outcome.message, Exporter().descriptionFailure + Description(folder) + "'");
    } else {
      EXPECT_EQ(outcome.message, "Unable to save image 'atlas_" + std::to_string(FailingPage()) + ".png'");
    }
    EXPECT_TRUE(test::SameFolder(outcome.after, outcome.before));
  }
};

TEST_P(AtlasReplacement, UnderAFileSizeLimit) {
  const std::string folder = dir.File("out");
  const Outcome outcome = Run(folder, [&](const FolderSnapshot& fresh) {
    // The largest file that may still be written whole.
    std::size_t limit = 1 << 30;
    const std::size_t description = fresh.at("atlas." + std::string(Exporter().extension)).size();
    std::size_t largestPage = 0;
    for (int page = 0; page < Exporter().pages; ++page) {
      largestPage = std::max(largestPage, fresh.at("atlas_" + std::to_string(page) + ".png").size());
    }
    switch (Scenario().failsAt) {
      case FailsAt::Nothing:
        break;
      case FailsAt::FirstPage:
        limit = fresh.at("atlas_0.png").size() - 1;
        break;
      case FailsAt::LastPage:
        // Every page before the last fits.
        limit = Exporter().pages > 1 ? fresh.at("atlas_0.png").size() : fresh.at("atlas_0.png").size() - 1;
        EXPECT_TRUE(Exporter().pages == 1 || fresh.at("atlas_1.png").size() > limit);
        break;
      case FailsAt::Description:
        limit = largestPage;
        EXPECT_GT(description, limit);
        break;
    }
    return std::make_unique<test::FileSizeLimit>(limit);
  });
  Check(outcome, folder);
}

TEST_P(AtlasReplacement, OnAFullTmpfs) {
  const std::string folder = dir.File("disk/out");
  std::filesystem::create_directory(dir.File("disk"));
  const test::SmallDiskRun run = test::RunOnSmallDisk(dir.File("disk"), 1 << 20, [&] {
    std::filesystem::create_directory(folder);
    const Outcome outcome = Run(folder, [&](const FolderSnapshot& fresh) {
      // Each page file fits one block of the disk; every page before the
      // failing one gets its block, the failing one none.
      unsigned long blocks = 0;
      switch (Scenario().failsAt) {
        case FailsAt::Nothing:
          return 0;
        case FailsAt::FirstPage:
        case FailsAt::LastPage:
          blocks = static_cast<unsigned long>(FailingPage());
          break;
        case FailsAt::Description:
          blocks = static_cast<unsigned long>(Exporter().pages);
          break;
      }
      for (int page = 0; page < Exporter().pages; ++page) {
        if (fresh.at("atlas_" + std::to_string(page) + ".png").size() > 4096) std::_Exit(2);
      }
      if (!test::LeaveFreeBlocks(folder, dir.File("disk/filler"), blocks)) std::_Exit(3);
      return 0;
    });
    return Serialise(outcome);
  });
  if (run.status == test::SmallDiskRun::Status::CannotMount) GTEST_SKIP() << "no tmpfs can be mounted here";
  ASSERT_EQ(run.status, test::SmallDiskRun::Status::Ran);
  Check(Deserialise(run.output), folder);
}

class FailedPutBack : public test::ExporterFixture, public ::testing::WithParamInterface<ExporterCase> {
 protected:
  void SetUp() override {
    ExporterFixture::SetUp();
    RegisterExporters(exporters());
  }
  // A layout of `pages` pages of one item each, coloured by `shade`.
  void Layout(int pages, int shade) {
    importedImages().clear();
    packer->sheetTotal = pages;
    for (int page = 0; page < pages; ++page) {
      AddRecord("item" + std::to_string(page), page, 6, 6, 12, 12).image->Create(12, 12, shade, page, 9, 255);
    }
  }
  int Make(const char* exporterName, std::string& message) {
    atlas.destinationPath = dir.File("out/atlas.") + GetParam().extension;
    return FindExporter(exporterName)->SaveAtlas(atlas, *packer, message);
  }
};

TEST_P(FailedPutBack, LosesNoFileOfTheEarlierAtlas) {
  const ExporterCase& exporter = GetParam();
  const std::string out = dir.File("out");
  const std::string descriptionName = "atlas." + std::string(exporter.extension);
  std::string message;
  Layout(3, 10);
  ASSERT_EQ(Make(exporter.earlierExporter, message), 1) << message;
  const FolderSnapshot before = test::SnapshotFolder(out);
  Layout(exporter.pages, 200);

  {
    // The description's rename fails, then so does putting page 0 back
    // (the second rename onto it; the first put the new page there).
    test::FailingFileCalls failing(
        {{test::FileCall::Rename, "/" + descriptionName}, {test::FileCall::Rename, "/atlas_0.png", 1}});
    message = "untouched";
    EXPECT_EQ(Make(exporter.name, message), 0);
    EXPECT_EQ(failing.Failed(1), 1) << "the put-back was tried";
  }
  EXPECT_EQ(message, exporter.descriptionFailure + out + "/" + descriptionName + "'");
  const FolderSnapshot left = test::SnapshotFolder(out);
  EXPECT_EQ(left.at(descriptionName), before.at(descriptionName));
  for (const auto& [name, bytes] : before) {
    bool kept = false;
    for (const auto& entry : left) kept = kept || entry.second == bytes;
    EXPECT_TRUE(kept) << name << " of the earlier atlas is lost";
  }

  // What the next make does before it writes anything.
  std::string ignored;
  ASSERT_TRUE(SettleAtlasLeftovers(*OutputNamesFor(atlas.destinationPath, ignored), exporter.extension));
  EXPECT_TRUE(test::SameFolder(test::SnapshotFolder(out), before));
  message = "untouched";
  EXPECT_EQ(Make(exporter.name, message), 1) << message;
  EXPECT_EQ(message, "untouched");
  for (const auto& [name, bytes] : test::SnapshotFolder(out)) EXPECT_NE(name[0], '.') << name;
}

INSTANTIATE_TEST_SUITE_P(Exporters, FailedPutBack, ::testing::ValuesIn(kExporters),
                         [](const auto& info) { return std::string(info.param.name); });

// Real makes (collect, then build) from a source folder into out, and the
// cut commit a failed put-back leaves: page 0 is the new one, the
// description the earlier one, the earlier files kept under hidden names
// and the record beside them.
class CutCommit : public test::RealMakeFixture {
 protected:
  CutCommit() : RealMakeFixture("sources") {}

  // The source folder holds two images told apart by `seed`.
  void Sources(int seed, int side = 20) {
    for (int i = 0; i < 2; ++i) {
      test::WriteSourcePng(dir, "sources/s" + std::to_string(i) + ".png", test::PatternImage(side, side, seed + i));
    }
  }

  // Makes the atlas into out/<baseName>.xml; the message.
  std::string Make(const std::string& baseName) {
    atlas->destinationPath = out + "/" + baseName + ".xml";
    return test::MakeCurrentAtlas();
  }

  // A make whose description cannot be put in place and whose page 0
  // cannot be put back either.
  std::string MakeCutShort(const std::string& baseName) {
    test::FailingFileCalls failing(
        {{test::FileCall::Rename, "/" + baseName + ".xml"}, {test::FileCall::Rename, "/" + baseName + "_0.png", 1}});
    const std::string message = Make(baseName);
    EXPECT_EQ(failing.Failed(1), 1) << "the put-back was tried";
    return message;
  }

  const std::string out = dir.File("out");
};

TEST_F(CutCommit, AMakeThatFailsBeforeWritingStillSettlesIt) {
  Sources(1);
  ASSERT_EQ(Make("atlas"), "Success!");
  const FolderSnapshot before = test::SnapshotFolder(out);
  Sources(50);
  ASSERT_EQ(MakeCutShort("atlas"), "Failed: Unable to save XML '" + out + "/atlas.xml'");
  ASSERT_NE(test::SnapshotFolder(out).at("atlas_0.png"), before.at("atlas_0.png")) << "the new page is in place";

  // A source too large for the largest page: the layout fails.
  atlas->size = 64;
  Sources(90, 80);
  EXPECT_EQ(Make("atlas"), "Failed: Not enough space, increase the size!");
  EXPECT_TRUE(test::SameFolder(test::SnapshotFolder(out), before));
}

struct LongNamesCase {
  const char* name;
  std::string first;
  std::string second;
};

void PrintTo(const LongNamesCase& c, std::ostream* out) { *out << c.name; }

const LongNamesCase kLongNames[] = {
    {"ShareTheirFirst200Bytes", std::string(200, 'n') + "_first", std::string(200, 'n') + "_second"},
    // Too long for their hidden names whole, and alike in every byte but
    // one in the middle.
    {"DifferOnlyInTheMiddle", std::string(220, 'n') + "A" + std::string(24, 'm'),
     std::string(220, 'n') + "B" + std::string(24, 'm')},
};

class LongBaseNames : public CutCommit, public ::testing::WithParamInterface<LongNamesCase> {
 protected:
  // Makes the first atlas, then makes it again cut short; the folder as the
  // first make left it.
  FolderSnapshot FirstAtlasCutShort() {
    Sources(1);
    EXPECT_EQ(Make(GetParam().first), "Success!");
    const FolderSnapshot earlier = test::SnapshotFolder(out);
    Sources(50);
    EXPECT_EQ(MakeCutShort(GetParam().first), "Failed: Unable to save XML '" + out + "/" + GetParam().first + ".xml'");
    return earlier;
  }

  TOutputNames NamesOf(const std::string& baseName) const {
    std::string ignored;
    return *OutputNamesFor(out + "/" + baseName + ".xml", ignored);
  }
};

TEST_P(LongBaseNames, AMakeOfTheOtherLeavesACutCommitAlone) {
  const std::string& second = GetParam().second;
  const FolderSnapshot earlier = FirstAtlasCutShort();
  const FolderSnapshot cut = test::SnapshotFolder(out);
  const TOutputNames firstNames = NamesOf(GetParam().first);
  ASSERT_EQ(cut.count(platform::StripDir(firstNames.CommitRecordPath())), 1u);

  // The second atlas's page and description join the folder; nothing of
  // the first changes.
  Sources(100);
  EXPECT_EQ(Make(second), "Success!");
  const FolderSnapshot after = test::SnapshotFolder(out);
  FolderSnapshot secondAtlas;
  for (const std::string& name : {second + "_0.png", second + ".xml"}) {
    ASSERT_EQ(after.count(name), 1u) << name;
    secondAtlas[name] = after.at(name);
  }
  FolderSnapshot expected = cut;
  expected.insert(secondAtlas.begin(), secondAtlas.end());
  EXPECT_TRUE(test::SameFolder(after, expected));

  // The first atlas's cut commit is still there to settle.
  ASSERT_TRUE(SettleAtlasLeftovers(firstNames, "xml"));
  expected = earlier;
  expected.insert(secondAtlas.begin(), secondAtlas.end());
  EXPECT_TRUE(test::SameFolder(test::SnapshotFolder(out), expected));
}

// No two base names share a record's name now, so the record of the first
// atlas's cut commit is moved by hand to where the second's record lies, as
// two names of one stem would find it. The second's make fails naming it
// and touches nothing; back at its own name, the record settles the first
// atlas to its earlier files, whole.
TEST_P(LongBaseNames, ARecordOfTheOtherAtItsNameFailsTheMakeAndStaysForItsAtlas) {
  const FolderSnapshot earlier = FirstAtlasCutShort();
  const TOutputNames firstNames = NamesOf(GetParam().first);
  const std::string secondRecord = NamesOf(GetParam().second).CommitRecordPath();
  std::filesystem::rename(firstNames.CommitRecordPath(), secondRecord);
  const FolderSnapshot cut = test::SnapshotFolder(out);

  Sources(100);
  EXPECT_EQ(Make(GetParam().second),
            "Unable to settle '" + secondRecord + "': it is the record of '" + out + "/" + GetParam().first + "'");
  EXPECT_TRUE(test::SameFolder(test::SnapshotFolder(out), cut));

  std::filesystem::rename(secondRecord, firstNames.CommitRecordPath());
  ASSERT_TRUE(SettleAtlasLeftovers(firstNames, "xml"));
  EXPECT_TRUE(test::SameFolder(test::SnapshotFolder(out), earlier));
}

INSTANTIATE_TEST_SUITE_P(Cases, LongBaseNames, ::testing::ValuesIn(kLongNames),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Exporters, AtlasReplacement,
                         ::testing::Combine(::testing::ValuesIn(kExporters), ::testing::ValuesIn(kScenarios)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace ornivel
