// Staged files (written under a hidden name, renamed into place) and
// set-aside files (moved out of the way, put back or dropped): the old file
// stays whole until the rename, and nothing hidden is left behind.
#include "platform/filesystem/StagedFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/filesystem/FileSystem.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace ornivel::platform {
namespace {

std::vector<std::string> Entries(const test::TempDir& dir) { return *ListFolderSorted(dir.path()); }

TEST(StagedFile, ReplacesTheFileOnlyWhenCommitted) {
  test::TempDir dir;
  const std::string path = dir.Write("atlas_0.png", "old");
  for (const bool commit : {false, true}) {
    {
      std::optional<StagedFile> staged = StagedFile::Create(path, StagedFile::Replaces::Entry);
      ASSERT_TRUE(staged);
      ASSERT_TRUE(staged->Write("new"));
      // Written beside the file under a hidden name of its own.
      const std::vector<std::string> entries = Entries(dir);
      ASSERT_EQ(entries.size(), 2u);
      EXPECT_EQ(entries[0].rfind(".atlas_0.png.tmp-", 0), 0u) << entries[0];
      EXPECT_EQ(ReadWholeFile(path), "old");
      if (commit) {
        EXPECT_TRUE(staged->Commit());
      }
    }
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"atlas_0.png"});
    EXPECT_EQ(ReadWholeFile(path), commit ? "new" : "old");
  }
}

TEST(StagedFile, AWriteThatFailsLeavesNothingAndCannotBeCommitted) {
  test::TempDir dir;
  const std::string path = dir.Write("atlas.xml", "old");
  std::optional<StagedFile> staged = StagedFile::Create(path, StagedFile::Replaces::LinkedFile);
  ASSERT_TRUE(staged);
  {
    const test::FileSizeLimit fullDisk(4);
    EXPECT_FALSE(staged->Write("more than four bytes"));
  }
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"atlas.xml"});
  EXPECT_FALSE(staged->Commit());
  EXPECT_EQ(ReadWholeFile(path), "old");
}

TEST(StagedFile, NoneForAPathThatCannotTakeAFile) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.File("folder"));
  std::filesystem::create_symlink(dir.File("folder"), dir.File("link to folder"));
  for (const std::string& path : {std::string(), dir.File("folder"), dir.File("link to folder"),
                                  dir.File("missing/atlas.xml")}) {
    for (const auto replaces : {StagedFile::Replaces::Entry, StagedFile::Replaces::LinkedFile}) {
      EXPECT_FALSE(StagedFile::Create(path, replaces)) << path;
    }
  }
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"folder", "link to folder"}));
}

TEST(StagedFile, ALinkIsReplacedOrFollowedAsAsked) {
  test::TempDir dir;
  const std::string target = dir.Write("real/atlas.xml", "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const std::string link = dir.File("atlas.xml");
  std::filesystem::create_symlink(target, link);

  std::optional<StagedFile> followed = StagedFile::Create(link, StagedFile::Replaces::LinkedFile);
  ASSERT_TRUE(followed);
  ASSERT_TRUE(followed->Write("through the link"));
  ASSERT_TRUE(followed->Commit());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadWholeFile(target), "through the link");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  std::optional<StagedFile> replaced = StagedFile::Create(link, StagedFile::Replaces::Entry);
  ASSERT_TRUE(replaced);
  ASSERT_TRUE(replaced->Write("in place of the link"));
  ASSERT_TRUE(replaced->Commit());
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadWholeFile(link), "in place of the link");
  EXPECT_EQ(ReadWholeFile(target), "through the link");
}

TEST(StagedFile, ANameNearTheSystemLimitStillGetsAHiddenName) {
  test::TempDir dir;
  const std::string path = dir.File(std::string(240, 'n') + "_0.png");
  std::optional<StagedFile> staged = StagedFile::Create(path, StagedFile::Replaces::Entry);
  ASSERT_TRUE(staged);
  ASSERT_TRUE(staged->Write("page"));
  ASSERT_TRUE(staged->Commit());
  EXPECT_EQ(ReadWholeFile(path), "page");
  EXPECT_EQ(Entries(dir).size(), 1u);
}

TEST(SetAsideFile, PutsBackWhatWasThereOrDropsIt) {
  test::TempDir dir;
  const std::string path = dir.Write("atlas_0.png", "old");
  {
    std::optional<SetAsideFile> aside = SetAsideFile::Take(path);
    ASSERT_TRUE(aside);
    EXPECT_EQ(FileType(path), PathType::None);
    dir.Write("atlas_0.png", "new");
    EXPECT_TRUE(aside->PutBack());
  }
  EXPECT_EQ(ReadWholeFile(path), "old");
  EXPECT_EQ(Entries(dir).size(), 1u);
  {
    std::optional<SetAsideFile> aside = SetAsideFile::Take(path);
    ASSERT_TRUE(aside);
    dir.Write("atlas_0.png", "new");
  }
  EXPECT_EQ(ReadWholeFile(path), "new");
  EXPECT_EQ(Entries(dir).size(), 1u);
}

TEST(SetAsideFile, ANameThatHeldNothingIsEmptiedAgain) {
  test::TempDir dir;
  const std::string path = dir.File("atlas_1.png");
  std::optional<SetAsideFile> aside = SetAsideFile::Take(path);
  ASSERT_TRUE(aside);
  dir.Write("atlas_1.png", "new");
  EXPECT_TRUE(aside->PutBack());
  EXPECT_EQ(Entries(dir), std::vector<std::string>{});
}

TEST(SetAsideFile, AFolderOrALinkToOneIsNeverMoved) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.File("atlas_0.png"));
  std::filesystem::create_directory_symlink(dir.File("atlas_0.png"), dir.File("atlas_1.png"));
  EXPECT_FALSE(SetAsideFile::Take(dir.File("atlas_0.png")));
  EXPECT_FALSE(SetAsideFile::Take(dir.File("atlas_1.png")));
  EXPECT_EQ(FileType(dir.File("atlas_0.png")), PathType::Folder);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("atlas_1.png")));
  EXPECT_EQ(Entries(dir).size(), 2u);
}

}  // namespace
}  // namespace ornivel::platform
