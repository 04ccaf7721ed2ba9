// Files put in place as one group: the names hold the new files only after
// a commit that went through, the old files at every other end; a commit
// whose put-back fails as well keeps every old file and its record, which
// the next run settles; without hard links the renames are name exchanges;
// a record is outside input and never makes the program touch other files.
// Rename, exchange and link fail for real through the calls this test
// defines (FailingFileCalls.h).
#include "platform/filesystem/FileGroup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/filesystem/FileSystem.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/TempDir.h"

namespace ornivel::platform {
namespace {

using test::CallFailure;
using test::FailingFileCalls;
using test::FileCall;
using test::FolderSnapshot;

// Files "a", "b" (which has no earlier file) and "c"; "stale" is obsolete.
class FileGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("a", "old a");
    dir.Write("c", "old c");
    dir.Write("stale", "old stale");
    dir.Write("mine", "not of the group");
    before = test::SnapshotFolder(dir.path());
    for (const char* name : {"a", "b", "c"}) {
      staged.push_back(StagedFile::Create(dir.File(name), StagedFile::Replaces::Entry));
      ASSERT_TRUE(staged.back());
      ASSERT_TRUE(staged.back()->Write(std::string("new ") + name));
    }
  }

  FileGroupCommit Commit() {
    std::vector<StagedFile*> files;
    for (auto& file : staged) files.push_back(&*file);
    return CommitFileGroup(record, "group", files, {dir.File("stale")});
  }

  // Drops the staged files, as the make does when it ends.
  FolderSnapshot AfterTheMake() {
    staged.clear();
    return test::SnapshotFolder(dir.path());
  }

  FolderSnapshot Made() const {
    return {{"a", "new a"}, {"b", "new b"}, {"c", "new c"}, {"mine", "not of the group"}};
  }

  bool IsOwn(const std::string& path) const {
    return path == dir.File("a") || path == dir.File("b") || path == dir.File("c") || path == dir.File("stale");
  }

  // Settles the record as the group "group" whose files IsOwn gives.
  FileGroupSettle Settle() const {
    const auto isOwn = [this](const std::string& path) { return IsOwn(path); };
    return SettleFileGroup(record, "group", {isOwn, isOwn}).outcome;
  }

  test::TempDir dir;
  const std::string record = dir.File(".group.commit");
  FolderSnapshot before;
  std::vector<std::optional<StagedFile>> staged;
};

TEST_F(FileGroup, ACommitReplacesTheFilesAndLeavesNothingHidden) {
  const FileGroupCommit commit = Commit();
  EXPECT_TRUE(commit.committed);
  EXPECT_TRUE(test::SameFolder(AfterTheMake(), Made()));
  EXPECT_EQ(Settle(),
            FileGroupSettle::NoRecord);
}

struct FailureCase {
  const char* name;
  std::vector<CallFailure> failures;
  std::size_t failedAt;
};

class FileGroupFailure : public FileGroup, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FileGroupFailure, LeavesTheOldFilesAndNothingHidden) {
  FileGroupCommit commit;
  {
    FailingFileCalls failing(GetParam().failures);
    commit = Commit();
  }
  EXPECT_FALSE(commit.committed);
  EXPECT_EQ(commit.failedAt, GetParam().failedAt);
  EXPECT_TRUE(test::SameFolder(AfterTheMake(), before));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileGroupFailure,
    ::testing::Values(FailureCase{"FirstRename", {{FileCall::Rename, "/a"}}, 0},
                      FailureCase{"RenameOfTheFileWithoutAnEarlierOne", {{FileCall::Rename, "/b"}}, 1},
                      FailureCase{"LastRename", {{FileCall::Rename, "/c"}}, 2},
                      FailureCase{"KeepingAnOldFile", {{FileCall::Link, "/c", 0, 1, EIO}}, 2},
                      FailureCase{"TheRecord", {{FileCall::Rename, "/.group.commit"}}, 2},
                      FailureCase{"LastExchangeWithoutHardLinks",
                                  {{FileCall::Link, "/a", 0, 1, EPERM},
                                   {FileCall::Link, "/c", 0, 1, EPERM},
                                   {FileCall::Exchange, "/c"}},
                                  2}),
    [](const auto& info) { return std::string(info.param.name); });

// The last file cannot be put in place, and then the first cannot be put
// back: no old file is deleted. The record stays, and settling it gives the
// folder as it was.
TEST_F(FileGroup, AFailedPutBackKeepsEveryOldFileForTheNextRun) {
  FileGroupCommit commit;
  {
    FailingFileCalls failing({{FileCall::Rename, "/c"}, {FileCall::Rename, "/a", 1}});
    commit = Commit();
    ASSERT_EQ(failing.Failed(1), 1) << "the put-back was tried";
  }
  EXPECT_FALSE(commit.committed);
  EXPECT_EQ(commit.failedAt, 2u);
  const FolderSnapshot left = AfterTheMake();
  EXPECT_EQ(left.at("a"), "new a") << "the put-back failed";
  // Every old file is still there, under its name or a hidden one.
  for (const auto& [name, bytes] : before) {
    bool found = false;
    for (const auto& entry : left) found = found || entry.second == bytes;
    EXPECT_TRUE(found) << name;
  }
  EXPECT_EQ(left.count(".group.commit"), 1u);

  EXPECT_EQ(Settle(),
            FileGroupSettle::Settled);
  EXPECT_TRUE(test::SameFolder(test::SnapshotFolder(dir.path()), before));
}

// A record of another group (as two groups whose records share a name
// would meet it) is that group's: its settle touches nothing, the record
// included, and names the group; the group itself then settles it.
TEST_F(FileGroup, ARecordOfAnotherGroupIsLeftWithEveryFile) {
  {
    FailingFileCalls failing({{FileCall::Rename, "/c"}, {FileCall::Rename, "/a", 1}});
    Commit();
  }
  const FolderSnapshot left = AfterTheMake();
  const auto any = [](const std::string&) { return true; };
  const FileGroupSettleResult other = SettleFileGroup(record, "another group", {any, any});
  EXPECT_EQ(other.outcome, FileGroupSettle::OfAnotherGroup);
  EXPECT_EQ(other.otherGroup, "group");
  EXPECT_TRUE(test::SameFolder(test::SnapshotFolder(dir.path()), left));
  EXPECT_EQ(Settle(), FileGroupSettle::Settled);
  EXPECT_TRUE(test::SameFolder(test::SnapshotFolder(dir.path()), before));
}

// A settle that cannot put a file back either keeps the record for a later
// run.
TEST_F(FileGroup, ASettleThatCannotPutBackKeepsTheRecord) {
  {
    FailingFileCalls failing({{FileCall::Rename, "/c"}, {FileCall::Rename, "/a", 1}});
    Commit();
  }
  AfterTheMake();
  {
    FailingFileCalls failing({{FileCall::Rename, "/a"}});
    EXPECT_EQ(Settle(),
              FileGroupSettle::Failed);
  }
  EXPECT_EQ(platform::FileType(record), PathType::File);
  EXPECT_EQ(Settle(),
            FileGroupSettle::Settled);
  EXPECT_TRUE(test::SameFolder(test::SnapshotFolder(dir.path()), before));
}

// On a file system without hard links the old files are kept by exchanging
// names, and the commit comes out the same.
TEST_F(FileGroup, WithoutHardLinksTheRenamesAreExchanges) {
  FileGroupCommit commit;
  {
    FailingFileCalls failing({{FileCall::Link, "/a", 0, 1, EPERM}, {FileCall::Link, "/c", 0, 1, EPERM}});
    commit = Commit();
  }
  EXPECT_TRUE(commit.committed);
  EXPECT_TRUE(test::SameFolder(AfterTheMake(), Made()));
}

// A record that names a file outside the group is removed and nothing else
// is touched; so is one that is not whole.
TEST_F(FileGroup, ARecordNamingOtherFilesIsRemovedUnsettled) {
  {
    FailingFileCalls failing({{FileCall::Rename, "/c"}, {FileCall::Rename, "/a", 1}});
    Commit();
  }
  const FolderSnapshot left = AfterTheMake();
  for (auto isOwn : std::vector<std::function<bool(const std::string&)>>{
           [](const std::string&) { return false; },
           [this](const std::string& path) { return path != dir.File("a") && IsOwn(path); }}) {
    const std::string bytes = *ReadWholeFile(record);
    EXPECT_EQ(SettleFileGroup(record, "group", {isOwn, isOwn}).outcome, FileGroupSettle::Settled);
    FolderSnapshot expected = left;
    expected.erase(".group.commit");
    EXPECT_TRUE(test::SameFolder(test::SnapshotFolder(dir.path()), expected));
    dir.Write(".group.commit", bytes);
  }
  const std::string whole = *ReadWholeFile(record);
  dir.Write(".group.commit", whole.substr(0, whole.size() - 2));
  EXPECT_EQ(Settle(),
            FileGroupSettle::Settled);
  FolderSnapshot expected = left;
  expected.erase(".group.commit");
  EXPECT_TRUE(test::SameFolder(test::SnapshotFolder(dir.path()), expected));
}

}  // namespace
}  // namespace ornivel::platform
