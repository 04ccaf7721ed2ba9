// "&Save Project As" onto a link in a folder that is sticky and writable by
// everyone, as the system's temporary folder is: another user's link there
// is not written through (the save fails with its own error box and the
// linked file keeps its bytes, mode and owner); the user's own link is. The
// link is really given to another user, so the cases skip when the test
// cannot give files away (not root).
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/project/ProjectFile.h"
#include "platform/filesystem/FileSystem.h"
#include "tests/app/core/RunningApp.h"
#include "tests/app/core/UserActions.h"
#include "tests/support/AsOtherUser.h"
#include "tests/support/FolderSnapshot.h"

namespace ornivel::app {
namespace {

using platform::DialogKind;
using platform::DialogRequest;

struct LinkedProjectCase {
  const char* name;
  uid_t linkOwner;
  bool writesThrough;
};

void PrintTo(const LinkedProjectCase& c, std::ostream* out) { *out << c.name; }

const LinkedProjectCase kCases[] = {
    {"AnotherUsersLink", test::kNobody, false},
    {"TheUsersOwnLink", 0, true},
};

class ProjectSaveThroughLink : public RunningApp, public ::testing::WithParamInterface<LinkedProjectCase> {};

TEST_P(ProjectSaveThroughLink, WritesThroughOnlyWhereTheKernelWouldFollowTheLink) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  const std::string shared = temp.File("shared");
  std::filesystem::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string linked = temp.Write("private/p.ornivel", "the user's precious file");
  ASSERT_EQ(::chmod(temp.File("private").c_str(), 0700), 0);
  ASSERT_EQ(::chmod(linked.c_str(), 0600), 0);
  const std::string link = shared + "/p.ornivel";
  std::filesystem::create_symlink(linked, link);
  ASSERT_EQ(::lchown(link.c_str(), GetParam().linkOwner, GetParam().linkOwner), 0);
  struct stat before {};
  ASSERT_EQ(::stat(linked.c_str(), &before), 0);
  const test::FolderSnapshot sharedBefore = test::SnapshotFolder(shared);
  AddAtlas("Tiles");
  TakeDialogs();

  dialogs.QueuePath(link);
  test::ChooseMenu(G().mainWindow, "&Save Project As");

  const std::vector<DialogRequest> asked = TakeDialogs();
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  struct stat after {};
  ASSERT_EQ(::stat(linked.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  const test::FolderSnapshot sharedAfter = test::SnapshotFolder(shared);
  if (!GetParam().writesThrough) {
    EXPECT_TRUE(test::SameFolder(sharedAfter, sharedBefore)) << "nothing is written beside the link";
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].kind, DialogKind::Notify);
    EXPECT_EQ(asked[1].text, "Unable to save project to '" + link + "'");
    EXPECT_EQ(platform::ReadWholeFile(linked), "the user's precious file");
    EXPECT_EQ(State().projectPath, "");
    return;
  }
  EXPECT_EQ(asked.size(), 1u) << "the requester alone";
  EXPECT_EQ(sharedAfter.size(), 1u) << "the link alone, no temporary file beside it";
  const std::optional<ProjectAtlases> saved = ReadProjectFile(linked);
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->size(), 1u);
  EXPECT_EQ(saved->front()->name, "Tiles");
}

INSTANTIATE_TEST_SUITE_P(Cases, ProjectSaveThroughLink, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ornivel::app
