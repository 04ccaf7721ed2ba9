// How a make's output is put in place: a page or description that cannot
// take its place at the end takes the pages already renamed back, the
// earlier make's pages beyond the new ones go only after success (up to the
// first number without a file), and the temporary names never touch the
// user's files.
#include "engine/exporters/AtlasOutput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/FolderSnapshot.h"
#include "tests/support/TempDir.h"

namespace ornivel {
namespace {

class AtlasOutputTest : public ::testing::Test {
 protected:
  TAtlasOutput Output() {
    std::string message;
    return TAtlasOutput(*OutputNamesFor(dir.File("atlas.xml"), message), "xml");
  }
  test::FolderSnapshot Files() const { return test::SnapshotFolder(dir.path()); }

  test::TempDir dir;
};

struct BlockedCase {
  const char* name;
  // The earlier atlas lies in the folder.
  bool remake;
  // What becomes a folder once every file is written.
  const char* blocked;
  const char* message;
};

const BlockedCase kBlockedCases[] = {
    {"SecondPageOfARemake", true, "atlas_1.png", "Unable to save image 'atlas_1.png'"},
    {"SecondPageOfAFirstMake", false, "atlas_1.png", "Unable to save image 'atlas_1.png'"},
    {"DescriptionOfARemake", true, "atlas.xml", "description failed"},
    {"DescriptionOfAFirstMake", false, "atlas.xml", "description failed"},
};

class BlockedAtTheEnd : public AtlasOutputTest, public ::testing::WithParamInterface<BlockedCase> {};

TEST_P(BlockedAtTheEnd, TakesBackThePagesAlreadyInPlace) {
  const BlockedCase& c = GetParam();
  if (c.remake) {
    dir.Write("atlas_0.png", "old page 0");
    dir.Write("atlas.xml", "old description");
  }
  test::FolderSnapshot before = Files();
  std::string message;
  {
    TAtlasOutput output = Output();
    // Opened first, so only the rename onto it can fail.
    ASSERT_TRUE(output.OpenDescription());
    ASSERT_TRUE(output.WriteNextPage("new page 0"));
    ASSERT_TRUE(output.WriteNextPage("new page 1"));
    if (c.remake) std::filesystem::remove(dir.File(c.blocked));
    std::filesystem::create_directory(dir.File(c.blocked));
    EXPECT_EQ(output.Commit("new description", "description failed", message), 0);
  }
  EXPECT_EQ(message, c.message);
  before[c.blocked] = "<folder>";
  EXPECT_TRUE(test::SameFolder(Files(), before));
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockedAtTheEnd, ::testing::ValuesIn(kBlockedCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SweepCase {
  const char* name;
  // Page numbers of the earlier make's files.
  std::vector<int> oldPages;
  int newPages;
  // Old page numbers still there afterwards (pages below newPages are new).
  std::vector<int> kept;
};

const SweepCase kSweepCases[] = {
    {"FewerPages", {0, 1, 2, 3}, 2, {}},
    {"MorePages", {0, 1}, 3, {}},
    {"PageBeyondAGapStays", {0, 1, 2, 4}, 1, {4}},
    {"WithoutPageZeroNothingIsSwept", {1, 2}, 1, {1, 2}},
    {"GapInsideTheNewPages", {0, 2, 3}, 3, {3}},
};

class SweepAfterCommit : public AtlasOutputTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(SweepAfterCommit, DeletesTheOldRunBeyondTheNewPages) {
  const SweepCase& c = GetParam();
  for (int page : c.oldPages) dir.Write("atlas_" + std::to_string(page) + ".png", "old");
  test::FolderSnapshot expected{{"atlas.xml", "description"}};
  for (int page : c.kept) expected["atlas_" + std::to_string(page) + ".png"] = "old";
  TAtlasOutput output = Output();
  for (int page = 0; page < c.newPages; ++page) {
    ASSERT_TRUE(output.WriteNextPage("new"));
    expected["atlas_" + std::to_string(page) + ".png"] = "new";
  }
  std::string message = "untouched";
  ASSERT_EQ(output.Commit("description", "description failed", message), 1);
  EXPECT_EQ(message, "untouched");
  EXPECT_TRUE(test::SameFolder(Files(), expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, SweepAfterCommit, ::testing::ValuesIn(kSweepCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AtlasOutputTest, TemporaryNamesLeaveTheUserFilesAlone) {
  // Hidden files and names like the outputs' that are none of them.
  const test::FolderSnapshot users = {
      {".atlas_0.png", "user"}, {".atlas.xml", "user"}, {".atlas_0.png.tmp", "user"},
      {"atlas_0.png.tmp", "user"}, {"atlas.xml~", "user"}, {"atlas_x.png", "user"}};
  for (const auto& [name, bytes] : users) dir.Write(name, bytes);
  {
    TAtlasOutput output = Output();
    ASSERT_TRUE(output.WriteNextPage("page"));
    ASSERT_TRUE(output.OpenDescription());
    const test::FolderSnapshot staged = Files();
    EXPECT_EQ(staged.size(), users.size() + 2);
    for (const auto& [name, bytes] : staged) {
      if (users.count(name)) continue;
      EXPECT_EQ(name[0], '.') << name;
      EXPECT_EQ(name.find(".png", name.size() - 4), std::string::npos) << name;
    }
  }
  EXPECT_TRUE(test::SameFolder(Files(), users));
  {
    TAtlasOutput output = Output();
    ASSERT_TRUE(output.WriteNextPage("page"));
    std::string message;
    ASSERT_EQ(output.Commit("description", "description failed", message), 1);
  }
  test::FolderSnapshot made = users;
  made["atlas_0.png"] = "page";
  made["atlas.xml"] = "description";
  EXPECT_TRUE(test::SameFolder(Files(), made));
}

}  // namespace
}  // namespace ornivel
