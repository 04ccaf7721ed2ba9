// Path types, sorted listings, deleting, reading, checked and atomic writes
// and path splits.
#include "platform/filesystem/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/FileSizeLimit.h"
#include "tests/support/PipeOpener.h"
#include "tests/support/TempDir.h"

namespace ornivel::platform {
namespace {

// A missing path and the empty path both give None rather than an error.
TEST(FileSystem, TellsTheTypeOfAPath) {
  test::TempDir dir;
  std::string file = dir.Write("a.png", "x");
  EXPECT_EQ(FileType(file), PathType::File);
  EXPECT_EQ(FileType(dir.path()), PathType::Folder);
  EXPECT_EQ(FileType(dir.File("missing")), PathType::None);
  EXPECT_EQ(FileType(""), PathType::None);
}

// The expected order is not plain byte order: "B.png" comes after "ab.png", so letters compare
// without case, and "B.png" goes ahead of "b.png" when the names otherwise match; the folder "sub"
// is listed among the files.
TEST(FileSystem, ListsAFolderSortedWithDotEntriesFirst) {
  test::TempDir dir;
  for (const char* name : {"b.png", "ab.png", "B.png", "a_b.png"}) dir.Write(name, "");
  std::filesystem::create_directory(dir.File("sub"));
  FolderListing listing;
  ASSERT_TRUE(listing.Open(dir.path()));
  std::vector<std::string> seen;
  while (auto name = listing.Next()) seen.push_back(*name);
  listing.Close();
  EXPECT_EQ(seen, (std::vector<std::string>{".", "..", "a_b.png", "ab.png", "B.png", "b.png",
                                            "sub"}));
  // After Close, Next gives nothing; Open fails on a missing folder, and ListFolderSorted gives no
  // value for a path that is a file.
  EXPECT_FALSE(listing.Next());
  EXPECT_FALSE(listing.Open(dir.File("missing")));
  EXPECT_FALSE(ListFolderSorted(dir.File("b.png")));
}

// A second delete of the same file fails, and a folder is neither deleted nor reported as deleted.
TEST(FileSystem, DeletesFilesButNotFolders) {
  test::TempDir dir;
  std::string file = dir.Write("old.png", "x");
  EXPECT_TRUE(DeleteFile(file));
  EXPECT_EQ(FileType(file), PathType::None);
  EXPECT_FALSE(DeleteFile(file));
  EXPECT_FALSE(DeleteFile(dir.path()));
  EXPECT_EQ(FileType(dir.path()), PathType::Folder);
}

// Unlike DeleteFile, clearing a path where nothing is left still succeeds; only a folder makes it
// fail.
TEST(FileSystem, MakesWayForANewFileExceptAtAFolder) {
  test::TempDir dir;
  const std::string file = dir.Write("old.png", "x");
  EXPECT_TRUE(ClearForNewFile(file));
  EXPECT_EQ(FileType(file), PathType::None);
  EXPECT_TRUE(ClearForNewFile(file));
  EXPECT_FALSE(ClearForNewFile(dir.path()));
  EXPECT_EQ(FileType(dir.path()), PathType::Folder);
}

TEST(FileSystem, AtomicWriteReplacesWholeOrLeavesTheOldFile) {
  test::TempDir dir;
  std::string file = dir.Write("project.ornivel", "old");
  // The file exists beforehand, so this write replaces it rather than creating it.
  ASSERT_TRUE(WriteFileAtomically(file, "new contents"));
  EXPECT_EQ(ReadWholeFile(file).value_or(""), "new contents");
  // A destination whose folder does not exist cannot be written.
  EXPECT_FALSE(WriteFileAtomically(dir.File("missing/x.ornivel"), "data"));
  // A folder is never replaced by a file.
  EXPECT_FALSE(WriteFileAtomically(dir.path(), "data"));
  EXPECT_EQ(FileType(dir.path()), PathType::Folder);
  // No temporary file is left behind.
  EXPECT_EQ(ListFolderSorted(dir.path())->size(), 1u);
  EXPECT_FALSE(ReadWholeFile(dir.File("missing")));
}

// The target sits in a subfolder: the new bytes must reach it through the link, and the link must
// stay a link instead of becoming a regular file.
TEST(FileSystem, AtomicWriteFollowsLinksAndKeepsThem) {
  test::TempDir dir;
  std::string target = dir.Write("real/project.ornivel", "old");
  std::string link = dir.File("link.ornivel");
  std::filesystem::create_symlink(target, link);
  ASSERT_TRUE(WriteFileAtomically(link, "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadWholeFile(target).value_or(""), "new");
}

// A folder of every kind of entry a source folder may hold.
class SpecialEntries : public ::testing::Test {
 protected:
  void SetUp() override {
    regular = dir.Write("a.png", "abc");
    linkToRegular = dir.File("link.png");
    std::filesystem::create_symlink(regular, linkToRegular);
    pipe = dir.File("pipe.png");
    // The pipe has no writer, so opening it for reading would wait; the fixture stops here if
    // mkfifo fails.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    zero = dir.File("zero.png");
    // /dev/zero is a character device whose reads never reach an end.
    std::filesystem::create_symlink("/dev/zero", zero);
    // procfs files are regular but state the size 0, however much they hold.
    growing = dir.File("status.png");
    std::filesystem::create_symlink("/proc/self/status", growing);
  }

  test::TempDir dir;
  std::string regular, linkToRegular, pipe, zero, growing;
};

TEST_F(SpecialEntries, OnlyRegularFilesAndLinksToThemAreRegular) {
  EXPECT_TRUE(IsRegularFile(regular));
  EXPECT_TRUE(IsRegularFile(linkToRegular));
  // std::string() is the empty path; none of these entries, nor a link to a device, counts as
  // regular.
  for (const std::string& other : {pipe, zero, dir.path(), dir.File("missing"), std::string()}) {
    EXPECT_FALSE(IsRegularFile(other)) << other;
  }
}

TEST_F(SpecialEntries, ReadsRegularFilesOnlyAndOnlyUpToTheirSizeWhenOpened) {
  // Frees a read that waits for a writer; a read that does not wait never
  // meets it.
  const test::PipeOpener opener(pipe);
  EXPECT_EQ(ReadWholeFile(regular), "abc");
  EXPECT_EQ(ReadWholeFile(linkToRegular), "abc");
  // The procfs file states size 0 when opened, so the read stops there and gives an empty value,
  // not a missing one.
  EXPECT_EQ(ReadWholeFile(growing), "");
  for (const std::string& other : {pipe, zero, dir.path(), dir.File("missing"), std::string()}) {
    EXPECT_FALSE(ReadWholeFile(other)) << other;
  }
}

TEST(FileSystem, WholeFileWriteReplacesTheContent) {
  test::TempDir dir;
  const std::string file = dir.Write("page.png", "old and longer contents");
  ASSERT_TRUE(WriteWholeFile(file, "new"));
  EXPECT_EQ(ReadWholeFile(file).value_or(""), "new");
  // An empty content still creates the file: value_or("x") would show "x" if the read found
  // nothing.
  ASSERT_TRUE(WriteWholeFile(dir.File("empty.png"), ""));
  EXPECT_EQ(ReadWholeFile(dir.File("empty.png")).value_or("x"), "");
  EXPECT_FALSE(WriteWholeFile(dir.path(), "data"));
  EXPECT_FALSE(WriteWholeFile(dir.File("missing/page.png"), "data"));
  EXPECT_FALSE(WriteWholeFile("", "data"));
}

TEST(FileSystem, WholeFileWriteThatFailsLeavesNoPartialFile) {
  test::TempDir dir;
  const std::string file = dir.File("page.png");
  {
    // The limit holds only inside this block; ten bytes exceed the four allowed, so the write
    // fails and no file of any length may remain.
    const test::FileSizeLimit limit(4);
    EXPECT_FALSE(WriteWholeFile(file, "0123456789"));
  }
  EXPECT_EQ(FileType(file), PathType::None);
  // A full device through a link: the write fails, the device stays.
  const std::string full = dir.File("full.png");
  std::filesystem::create_symlink("/dev/full", full);
  // Writes to /dev/full fail; afterwards the link is still a link and the device is untouched, so
  // a failed write neither removes nor replaces what the path named.
  EXPECT_FALSE(WriteWholeFile(full, "0123456789"));
  EXPECT_TRUE(std::filesystem::is_symlink(full));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

// One path and its expected folder, file name, extension, path without extension, and file name
// without extension.
struct SplitCase {
  const char* path;
  const char* dir;
  const char* file;
  const char* ext;
  const char* withoutExt;
  const char* base;
};

TEST(FileSystem, SplitsPathsOnBothSeparators) {
  // The cases cover a dot inside a folder name, which is no extension; only the last of two
  // extensions; mixed separators, split at the last of either; a trailing separator, which leaves
  // an empty file name; and the empty path.
  const SplitCase cases[] = {
      {"C:\\art\\ui\\button.png", "C:\\art\\ui", "button.png", "png", "C:\\art\\ui\\button", "button"},
      {"/out/atlas.json", "/out", "atlas.json", "json", "/out/atlas", "atlas"},
      {"art/icons.hd/ok", "art/icons.hd", "ok", "", "art/icons.hd/ok", "ok"},
      {"atlas.tar.xml", "", "atlas.tar.xml", "xml", "atlas.tar", "atlas.tar"},
      {"mixed\\a/b.c", "mixed\\a", "b.c", "c", "mixed\\a/b", "b"},
      {"folder/", "folder", "", "", "folder/", ""},
      {"", "", "", "", "", ""},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(ExtractDir(c.path), c.dir) << c.path;
    EXPECT_EQ(StripDir(c.path), c.file) << c.path;
    EXPECT_EQ(ExtractExt(c.path), c.ext) << c.path;
    EXPECT_EQ(StripExt(c.path), c.withoutExt) << c.path;
    // StripAll drops both the folder and the last extension, e.g. "/out/atlas.json" gives "atlas".
    EXPECT_EQ(StripAll(c.path), c.base) << c.path;
  }
}

}  // namespace
}  // namespace ornivel::platform
