// Staged files (written under a hidden name, renamed into place) and
// set-aside files (moved out of the way, put back or dropped): the old file
// stays whole until the rename, and nothing hidden is left behind.
#include "platform/filesystem/StagedFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/filesystem/FileSystem.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace ornivel::platform {
namespace {

// Sorted names of the entries in the test's folder; the listing is dereferenced unchecked, so each
// test here relies on its temporary folder being listable.
std::vector<std::string> Entries(const test::TempDir& dir) { return *ListFolderSorted(dir.path()); }

TEST(StagedFile, ReplacesTheFileOnlyWhenCommitted) {
  test::TempDir dir;
  const std::string path = dir.Write("atlas_0.png", "old");
  // Runs the same steps twice: first the staged object is only destroyed, then it is committed,
  // and both runs must end with the real name alone in the folder.
  for (const bool commit : {false, true}) {
    {
      std::optional<StagedFile> staged = StagedFile::Create(path, StagedFile::Replaces::Entry);
      ASSERT_TRUE(staged);
      ASSERT_TRUE(staged->Write("new"));
      // Written beside the file under a hidden name of its own.
      const std::vector<std::string> entries = Entries(dir);
      // The hidden file sorts first because its name starts with ".", which sorts before the
      // letters of "atlas_0.png".
      ASSERT_EQ(entries.size(), 2u);
      // rfind with a start of 0 is a starts-with test; only the prefix is fixed, since the bytes
      // after "-" belong to this staging.
      EXPECT_EQ(entries[0].rfind(".atlas_0.png.tmp-", 0), 0u) << entries[0];
      // Until a commit the real file still holds its old bytes.
      EXPECT_EQ(ReadWholeFile(path), "old");
      if (commit) {
        EXPECT_TRUE(staged->Commit());
      }
    }
    // The staged object has gone out of scope here, so destroying it drops an uncommitted hidden
    // file and a commit leaves no hidden file behind.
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
    // Writes can reach only four bytes, as on a full disk; the scope ends the limit before the
    // checks below.
    const test::FileSizeLimit fullDisk(4);
    EXPECT_FALSE(staged->Write("more than four bytes"));
  }
  // The failed write has already removed its hidden file while the staged object still lives.
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"atlas.xml"});
  // After a failed write there is nothing to commit, and the real file keeps "old".
  EXPECT_FALSE(staged->Commit());
  EXPECT_EQ(ReadWholeFile(path), "old");
}

TEST(StagedFile, NoneForAPathThatCannotTakeAFile) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.File("folder"));
  std::filesystem::create_symlink(dir.File("folder"), dir.File("link to folder"));
  // The empty path, a folder, a link to a folder and a file in a missing folder are each refused
  // under both ways of replacing.
  for (const std::string& path : {std::string(), dir.File("folder"), dir.File("link to folder"),
                                  dir.File("missing/atlas.xml")}) {
    for (const auto replaces : {StagedFile::Replaces::Entry, StagedFile::Replaces::LinkedFile}) {
      EXPECT_FALSE(StagedFile::Create(path, replaces)) << path;
    }
  }
  // A refused path leaves no hidden file behind.
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"folder", "link to folder"}));
}

TEST(StagedFile, ALinkIsReplacedOrFollowedAsAsked) {
  test::TempDir dir;
  const std::string target = dir.Write("real/atlas.xml", "old");
  // An unusual mode, so the check below can show the commit through the link keeps the target's
  // permission bits.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const std::string link = dir.File("atlas.xml");
  std::filesystem::create_symlink(target, link);

  // LinkedFile stages beside the link's target and renames over the target, so the link itself
  // stays a link.
  std::optional<StagedFile> followed = StagedFile::Create(link, StagedFile::Replaces::LinkedFile);
  ASSERT_TRUE(followed);
  ASSERT_TRUE(followed->Write("through the link"));
  ASSERT_TRUE(followed->Commit());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadWholeFile(target), "through the link");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
  // type bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  // Entry renames over the link's own entry: the link becomes a regular file, and the target keeps
  // the bytes of the earlier commit.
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
  // 240 bytes plus "_0.png" make a 246-byte name; a leading ".", ".tmp-" and an 8-character suffix
  // would make 260, past the 255-byte name limit of common file systems, so the hidden name needs
  // a shorter stem.
  const std::string path = dir.File(std::string(240, 'n') + "_0.png");
  std::optional<StagedFile> staged = StagedFile::Create(path, StagedFile::Replaces::Entry);
  ASSERT_TRUE(staged);
  ASSERT_TRUE(staged->Write("page"));
  ASSERT_TRUE(staged->Commit());
  EXPECT_EQ(ReadWholeFile(path), "page");
  // Only the committed file remains.
  EXPECT_EQ(Entries(dir).size(), 1u);
}

TEST(HiddenNames, AreToldApartFromEveryOtherNameAndKeepTheirStem) {
  const std::string longName = std::string(240, 'n') + "_0.png";
  for (const std::string& name : {std::string("atlas_0.png"), longName}) {
    test::TempDir dir;
    const std::string path = dir.Write(name, "page");
    const std::optional<std::string> link = LinkUnderHiddenName(path);
    ASSERT_TRUE(link);
    EXPECT_EQ(ReadWholeFile(*link), "page");
    // Strips the folder and its slash, leaving the entry's own name.
    const std::string entry = link->substr(dir.path().size() + 1);
    // The stem read back from the hidden name is the one derived from the file's name, for the
    // short name and the long one.
    EXPECT_EQ(StemOfHiddenName(entry), HiddenNameStem(name)) << entry;
  }
  // Refused: no leading dot, no ".tmp-" part, an empty suffix, a 3-character suffix, an
  // 8-character suffix holding "!", an empty stem, and a suffix without a leading dot.
  for (const char* other : {"atlas_0.png", ".atlas_0.png", ".atlas_0.png.tmp-", ".atlas_0.png.tmp-abc",
                            ".atlas_0.png.tmp-abcdefg!", ".tmp-abcdefgh", "atlas_0.png.tmp-abcdefgh"}) {
    EXPECT_FALSE(StemOfHiddenName(other)) << other;
  }
  // Upper and lower case letters and digits all count as suffix characters.
  EXPECT_EQ(StemOfHiddenName(".a.tmp-Ab3dEf7h"), "a");
}

// Long names that differ only where a cut to their first bytes and their
// last bytes would not see it: each keeps a stem of its own, its hidden
// names within the system's name limit, and its stem ends in its last
// bytes.
TEST(HiddenNames, EveryNameHasAStemOfItsOwnHoweverLong) {
  // Two names of 215 + 1 + 20 + 6 = 242 bytes differ only at byte 216, then names of 240, 241 and
  // 255 bytes, and a short one.
  const std::string tail(20, 'm');
  const std::vector<std::string> names = {
      std::string(215, 'n') + "A" + tail + "_0.png", std::string(215, 'n') + "B" + tail + "_0.png",
      std::string(234, 'n') + "_0.png", std::string(235, 'n') + "_0.png", std::string(249, 'n') + "_0.png",
      "atlas_0.png"};
  test::TempDir dir;
  std::vector<std::string> stems;
  for (const std::string& name : names) {
    const std::string stem = HiddenNameStem(name);
    // Compares the last 16 bytes, or the whole name when it is shorter, as "atlas_0.png" with its
    // 11 bytes is.
    const std::size_t last = std::min<std::size_t>(16, name.size());
    EXPECT_EQ(stem.substr(stem.size() - last), name.substr(name.size() - last)) << name.size();
    const std::optional<std::string> link = LinkUnderHiddenName(dir.Write(name, "file"));
    ASSERT_TRUE(link) << name.size() << " bytes: " << std::strerror(errno);
    EXPECT_EQ(StemOfHiddenName(link->substr(dir.path().size() + 1)), stem);
    // Each stem differs from every stem of the names before it.
    for (const std::string& other : stems) EXPECT_NE(stem, other) << name.size();
    stems.push_back(stem);
  }
  // 234 + 6 = 240 bytes is kept whole; 241 bytes is already shortened.
  EXPECT_EQ(HiddenNameStem(names[2]), names[2]) << "a name of 240 bytes is its own stem";
  // A longer one keeps its first bytes, the SHA-256 digest of the whole
  // name (which no one can make two names share) and its last bytes.
  EXPECT_EQ(HiddenNameStem(names[4]), std::string(160, 'n') +
                                          "~7b6a3fbe53b853812083b7478ca305316c5eb7d1c088c88775af7a5406e5d2cc" +
                                          std::string(10, 'n') + "_0.png");
}

// Only regular files named ".project.ornivel.tmp-" plus 8 suffix characters go: the suffix "abc",
// another file's stem, a link and a folder all stay.
TEST(HiddenNames, LeftoversAreRemovedOnlyWhenTheyAreRegularFilesOfTheNamesAsked) {
  test::TempDir dir;
  dir.Write(".project.ornivel.tmp-abcdefgh", "leftover");
  dir.Write(".project.ornivel.tmp-ABCDEFGH", "leftover");
  dir.Write(".other.ornivel.tmp-abcdefgh", "another file's");
  dir.Write(".project.ornivel.tmp-abc", "no hidden name");
  dir.Write("project.ornivel", "the project");
  dir.Write("elsewhere/target", "a link's target");
  std::filesystem::create_symlink(dir.File("elsewhere/target"), dir.File(".project.ornivel.tmp-linklink"));
  std::filesystem::create_directory(dir.File(".project.ornivel.tmp-folderxx"));

  RemoveHiddenLeftoversOf(dir.File("project.ornivel"));

  EXPECT_EQ(Entries(dir), (std::vector<std::string>{".other.ornivel.tmp-abcdefgh", ".project.ornivel.tmp-abc",
                                                    ".project.ornivel.tmp-folderxx", ".project.ornivel.tmp-linklink",
                                                    "elsewhere", "project.ornivel"}));
  // Removing leftovers never reached the target of the kept link.
  EXPECT_EQ(ReadWholeFile(dir.File("elsewhere/target")), "a link's target");
}

TEST(HiddenNames, TheLeftoversOfALinkedFileAreThoseBesideItsTarget) {
  test::TempDir dir;
  dir.Write("real/.project.ornivel.tmp-abcdefgh", "leftover");
  dir.Write("real/project.ornivel", "the project");
  std::filesystem::create_symlink(dir.File("real/project.ornivel"), dir.File("project.ornivel"));
  // The path is a link, so leftovers are looked for in "real", beside its target, not beside the
  // link.
  RemoveHiddenLeftoversOf(dir.File("project.ornivel"));
  EXPECT_EQ(*ListFolderSorted(dir.File("real")), std::vector<std::string>{"project.ornivel"});
}

TEST(StagedFile, AnExchangeLeavesTheOldFileUnderTheStagedName) {
  test::TempDir dir;
  const std::string path = dir.Write("atlas_0.png", "old");
  std::optional<StagedFile> staged = StagedFile::Create(path, StagedFile::Replaces::Entry);
  ASSERT_TRUE(staged);
  // Exchange fails before anything has been written.
  EXPECT_FALSE(staged->Exchange()) << "not written yet";
  // Saved now, so the hidden name can still be read after the object is gone.
  const std::string hidden = staged->temporary();
  ASSERT_TRUE(staged->Write("new"));
  // Exchange swaps the two entries: the new file takes the real name and the old one takes the
  // hidden name.
  ASSERT_TRUE(staged->Exchange());
  // The file now under the real name is the staged object's own file.
  EXPECT_EQ(IdentityOf(path), staged->identity());
  // Destroying the object after an exchange removes nothing, so the old file stays readable under
  // the hidden name.
  staged.reset();
  EXPECT_EQ(ReadWholeFile(path), "new");
  EXPECT_EQ(ReadWholeFile(hidden), "old") << "the object no longer owns the name";
}

}  // namespace
}  // namespace ornivel::platform
