/*
 * Tests IncbinToTempFile, which copies a file registered as embedded, named by an "incbin::" path,
 * into the folder that TempDir(1) reports; it also tests CopyEmbeddedFileToFolder. The fixture
 * points TMPDIR at a fresh TempDir, so each test sees only its own copies. The checks cover the
 * contents, mode 0600, the choice of a free name beside existing files and links, folder names
 * with unusual characters, and that each failure shown returns an empty path and leaves no file
 * behind.
 */
#include "toolkit/incbin/IncbinCopy.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/embed/EmbeddedFiles.h"
#include "tests/platform/registry/StoreFolderFixture.h"
#include "tests/support/TempDir.h"
#include "toolkit/system/SystemExtras.h"

namespace ornivel {
namespace {

// Three blocks and a bit, so the copy takes several writes.
const std::string& EmbeddedBytes() {
  // Byte i is i * 7 % 251 (0, 7, 14, ...) over 12388 bytes, so no 4096-byte block repeats another
  // and a wrong offset shows in the contents. A function-local static is built on first call, so
  // the registration below can use it during static initialisation.
  static const std::string bytes = [] {
    std::string data;
    for (int i = 0; i < 3 * 4096 + 100; ++i) data += static_cast<char>(i * 7 % 251);
    return data;
  }();
  return bytes;
}

// Registers the bytes under this path for the whole run; the copy is named after its last part,
// data.bin.
const platform::EmbeddedFileRegistration registration(
    "copies/sub/data.bin", reinterpret_cast<const unsigned char*>(EmbeddedBytes().data()),
    EmbeddedBytes().size());

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int EntryCount(const std::string& folder) {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder),
                                        std::filesystem::directory_iterator()));
}

// The temporary folder of TempDir pointed at a fresh folder, and put back.
class IncbinCopyTest : public ::testing::Test {
 protected:
  // SetUp asserts that TempDir(1) now reports the fixture's folder with a trailing slash, so a
  // copy can only land there.
  void SetUp() override { ASSERT_EQ(TempDir(1), folder.path() + "/"); }
  void TearDown() override { TempDir(1); }

  test::TempDir folder;
  // Declared after folder, so it can use folder.path() and is destroyed first, restoring TMPDIR
  // before the folder is removed.
  test::ScopedEnvironment environment{"TMPDIR", folder.path()};
};

TEST_F(IncbinCopyTest, CopiesTheEmbeddedFileAsAPrivateNewFile) {
  // The prefix is matched in any letter case, and each copy is removed so the next one can take
  // the plain name again.
  for (const char* prefix : {"incbin::", "INCBIN::", "InCbIn::"}) {
    const std::string copy = IncbinToTempFile(std::string(prefix) + "copies/sub/data.bin");
    ASSERT_FALSE(copy.empty()) << prefix;
    EXPECT_EQ(Contents(copy), EmbeddedBytes());
    struct stat status {};
    ASSERT_EQ(::lstat(copy.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    // Only the owner may read and write the copy.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    std::filesystem::remove(copy);
  }
  EXPECT_EQ(IncbinToTempFile("incbin::copies/sub/data.bin"), folder.path() + "/data.bin");
}

TEST_F(IncbinCopyTest, TakesTheNextFreeNameAndNeverWritesThroughALink) {
  const test::TempDir elsewhere;
  const std::string target = elsewhere.Write("target.txt", "keep me");
  folder.Write("data.bin", "someone else's");
  std::filesystem::create_symlink(target, folder.File("1data.bin"));
  std::filesystem::create_symlink(elsewhere.File("missing.txt"), folder.File("2data.bin"));
  std::filesystem::create_directory(folder.File("3data.bin"));

  // Each taken name, whether a file, a link or a folder, moves the copy on to the next number
  // prefix. The dangling link is not followed, so missing.txt is never created.
  EXPECT_EQ(IncbinToTempFile("incbin::copies/sub/data.bin"), folder.File("4data.bin"));
  EXPECT_EQ(Contents(folder.File("4data.bin")), EmbeddedBytes());
  EXPECT_EQ(Contents(folder.File("data.bin")), "someone else's");
  EXPECT_EQ(Contents(target), "keep me");
  EXPECT_FALSE(std::filesystem::exists(elsewhere.File("missing.txt")));
  // 4data.bin now exists, so the next copy goes to 5data.bin.
  EXPECT_EQ(IncbinToTempFile("incbin::copies/sub/data.bin"), folder.File("5data.bin"));
}

// Every file below folder, by its path relative to it.
std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), folder).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A "\" and a trailing blank are ordinary characters of the temporary
// folder's name. Beside each folder lies the one its name would become if the
// "\" were taken as a separator or the blank trimmed, so a copy that went
// there would be found.
TEST_F(IncbinCopyTest, CopiesIntoATemporaryFolderNamedWithABackslashOrATrailingBlank) {
  struct Case {
    const char* folder;
    const char* lookalike;
  };
  const Case cases[] = {
      {"back\\slash", "back/slash"},
      {"trailing ", "trailing"},
      {"both\\ ", "both"},
      {"..\\up", "../up"},
  };
  for (const Case& c : cases) {
    // The real folder and its lookalike both sit under in/. FilesBelow must then find exactly one
    // file, so a copy written into the lookalike would show as a second entry.
    const std::string named = folder.File("in/") + c.folder;
    ASSERT_TRUE(std::filesystem::create_directories(named)) << c.folder;
    std::filesystem::create_directories(folder.File("in/") + c.lookalike);
    const test::ScopedEnvironment temporary("TMPDIR", named);
    ASSERT_EQ(TempDir(1), named + "/") << c.folder;

    const std::string copy = IncbinToTempFile("incbin::copies/sub/data.bin");
    EXPECT_EQ(copy, named + "/data.bin") << c.folder;
    EXPECT_TRUE(Contents(named + "/data.bin") == EmbeddedBytes()) << c.folder;
    EXPECT_EQ(FilesBelow(folder.path()), std::vector<std::string>{"in/" + std::string(c.folder) + "/data.bin"})
        << c.folder;
    // Removing the copy lets the next case expect data.bin again.
    std::filesystem::remove(named + "/data.bin");
  }
}

TEST_F(IncbinCopyTest, GivesNothingAndTouchesNoFileWithoutAnEmbeddedFile) {
  // A single colon, another prefix, a missing entry and an empty name each give "".
  const char* paths[] = {
      "copies/sub/data.bin",  // no prefix
      "file::copies/sub/data.bin",
      "incbin:copies/sub/data.bin",
      "incbin::copies/missing.bin",
      "incbin::",
      "",
  };
  for (const char* path : paths) EXPECT_EQ(IncbinToTempFile(path), "") << path;
  EXPECT_EQ(EntryCount(folder.path()), 0);
}

TEST_F(IncbinCopyTest, GivesNothingWithoutATemporaryFolder) {
  const std::string file = folder.Write("not-a-folder", "x");
  const test::ScopedEnvironment notAFolder("TMPDIR", file);
  EXPECT_EQ(TempDir(1), "");
  EXPECT_EQ(IncbinToTempFile("incbin::copies/sub/data.bin"), "");
  // The one entry is the plain file that TMPDIR names.
  EXPECT_EQ(EntryCount(folder.path()), 1);
}

TEST_F(IncbinCopyTest, ACopyThatCannotBeCreatedGivesNothing) {
  // The target folder does not exist, so no copy can be created in it.
  EXPECT_EQ(CopyEmbeddedFileToFolder("copies/sub/data.bin", folder.File("missing") + "/"), "");
  EXPECT_EQ(EntryCount(folder.path()), 0);
}

// A real failing write: the process may write files of 1000 bytes at most,
// so the second block of the copy fails.
TEST_F(IncbinCopyTest, AFailedWriteLeavesNoPartialFile) {
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 1000;
  // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
  // process.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string copy = IncbinToTempFile("incbin::copies/sub/data.bin");
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(copy, "");
  // An empty result and an empty folder show that the partly written copy was removed.
  EXPECT_EQ(EntryCount(folder.path()), 0);
}

}  // namespace
}  // namespace ornivel
