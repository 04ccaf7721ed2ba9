// Which file a write through links reaches: relative targets taken from
// their link's folder, chains followed link by link with the kernel's rule
// for sticky folders applied to every link of the chain, and no end for a
// loop. The cases that give a link to another user skip when the test is
// not root.
#include "platform/filesystem/LinkFollowing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "platform/filesystem/FileSystem.h"
#include "tests/support/AsOtherUser.h"
#include "tests/support/TempDir.h"

namespace ornivel::platform {
namespace {

// A sticky folder everyone may write, as the system's temporary folder.
std::string StickyFolder(const test::TempDir& dir) {
  const std::string folder = dir.File("shared");
  std::filesystem::create_directory(folder);
  EXPECT_EQ(::chmod(folder.c_str(), 01777), 0);
  return folder;
}

// Gives the link at path to the user "nobody".
void GiveToNobody(const std::string& path) { EXPECT_EQ(::lchown(path.c_str(), test::kNobody, test::kNoGroup), 0); }

struct ReachCase {
  const char* name;
  // Lays the files; the path whose write is followed.
  std::function<std::string(const test::TempDir&)> lay;
  // The bytes of the file reached, or nothing when none may be.
  std::optional<std::string> reached;
  bool needsRoot = false;
};

void PrintTo(const ReachCase& c, std::ostream* out) { *out << c.name; }

const ReachCase kReachCases[] = {
    {"AFileIsItself", [](const test::TempDir& dir) { return dir.Write("a.xml", "file"); }, "file"},
    {"RelativeTargetsFromTheirLinksFolders",
     [](const test::TempDir& dir) {
       dir.Write("b/target.xml", "the target");
       std::filesystem::create_directory(dir.File("a"));
       std::filesystem::create_symlink("../b/second", dir.File("a/first"));
       std::filesystem::create_symlink("target.xml", dir.File("b/second"));
       return dir.File("a/first");
     },
     "the target"},
    {"ALoopHasNoEnd",
     [](const test::TempDir& dir) {
       std::filesystem::create_symlink("two", dir.File("one"));
       std::filesystem::create_symlink("one", dir.File("two"));
       return dir.File("one");
     },
     std::nullopt},
    {"AnotherUsersLinkInAStickyFolder",
     [](const test::TempDir& dir) {
       dir.Write("target.xml", "the target");
       const std::string link = StickyFolder(dir) + "/a.xml";
       std::filesystem::create_symlink(dir.File("target.xml"), link);
       GiveToNobody(link);
       return link;
     },
     std::nullopt, true},
    {"AnotherUsersLinkLaterInTheChain",
     [](const test::TempDir& dir) {
       dir.Write("target.xml", "the target");
       const std::string second = StickyFolder(dir) + "/second";
       std::filesystem::create_symlink(dir.File("target.xml"), second);
       GiveToNobody(second);
       std::filesystem::create_symlink(second, dir.File("a.xml"));
       return dir.File("a.xml");
     },
     std::nullopt, true},
    {"AnotherUsersLinkInAPlainFolder",
     [](const test::TempDir& dir) {
       dir.Write("target.xml", "the target");
       std::filesystem::create_symlink(dir.File("target.xml"), dir.File("a.xml"));
       GiveToNobody(dir.File("a.xml"));
       return dir.File("a.xml");
     },
     "the target", true},
};

class ReachedThroughLinks : public ::testing::TestWithParam<ReachCase> {};

TEST_P(ReachedThroughLinks, IsTheFileTheKernelWouldLetTheProcessReach) {
  if (GetParam().needsRoot && ::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  test::TempDir dir;
  const std::string path = GetParam().lay(dir);
  const std::optional<std::string> reached = FileReachedThroughLinks(path);
  ASSERT_EQ(reached.has_value(), GetParam().reached.has_value()) << reached.value_or("nothing");
  if (reached) {
    EXPECT_EQ(ReadWholeFile(*reached), GetParam().reached);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReachedThroughLinks, ::testing::ValuesIn(kReachCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ornivel::platform
