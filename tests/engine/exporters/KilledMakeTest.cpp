// A remake of a small atlas cut short at every step of its commit: a child
// process makes it and ends itself (_exit, no clean-up, as a kill leaves
// it) just before its k-th rename, exchange, link or unlink, for every k
// until a make no longer reaches k; and the settle of each such cut commit
// cut the same way at each of its own steps, every time from the folder
// the cut left (kept under second names of its files). After every cut
// each page name and the description hold a whole file of one of the two
// makes, and the description names only pages that are there; settling
// then leaves exactly one atlas (the earlier one, or the new one once its
// description was in place) with nothing hidden, and the next make
// succeeds with exactly the new atlas. One remake is killed for real with
// SIGKILL in the middle of its commit. The calls are watched through
// FailingFileCalls.h.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/build/MakePipeline.h"
#include "engine/build/OutputNames.h"
#include "engine/exporters/RegisterExporters.h"
#include "tests/engine/build/MakeFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/FolderSnapshot.h"

namespace ornivel {
namespace {

using test::FileCall;
using test::FolderSnapshot;

// The exit status of a child that cut its work short.
constexpr int kCutStatus = 86;

const char* CallName(FileCall call) {
  switch (call) {
    case FileCall::Rename:
      return "rename onto";
    case FileCall::Exchange:
      return "exchange with";
    case FileCall::Link:
      return "link of";
    case FileCall::Unlink:
      return "unlink of";
  }
  return "?";
}

// A call as a message names it: its kind and the file name.
std::string StepText(FileCall call, std::string_view path) {
  return std::string(CallName(call)) + " " + std::string(path.substr(path.rfind('/') + 1));
}

// How a child's work ended.
struct CutRun {
  enum class End { Cut, Completed, Failed };
  End end = End::Failed;
  // The step it was cut before, when cut.
  std::string step;
};

// Runs `work` in a child process that ends itself just before its cutAt-th
// watched call (counted from 1), leaving the files as they are. Completed
// when the work returned true without reaching it; Failed when it returned
// false or the child ended otherwise.
CutRun RunInAChild(int cutAt, const std::function<bool()>& work) {
  const test::ChildRun child = test::RunInChild([&]() -> std::string {
    std::atomic<int> calls = 0;
    test::FileCallWatch watch([&calls, cutAt](FileCall call, std::string_view name) {
      if (++calls < cutAt) return;
      if (!test::SendToParent(StepText(call, name))) ::_exit(kCutStatus + 1);
      ::_exit(kCutStatus);
    });
    if (!work()) ::_exit(1);
    return "";
  });
  CutRun run;
  run.step = child.output;
  if (child.exitCode == kCutStatus) {
    run.end = CutRun::End::Cut;
  } else if (child.exitCode == 0) {
    run.end = CutRun::End::Completed;
  }
  return run;
}

// A remake over an earlier atlas of a different number of pages.
struct Remake {
  const char* name;
  int earlierPages;
  int newPages;
  // False: every link fails as on a file system without hard links, so
  // each earlier file is kept by a name exchange instead.
  bool hardLinks;
};

std::ostream& operator<<(std::ostream& out, const Remake& remake) { return out << remake.name; }

const Remake kRemakes[] = {
    // The earlier page 2 is obsolete and goes with the commit.
    {"FewerPages", 3, 2, true},
    // The new page 2 replaces no earlier file.
    {"MorePages", 2, 3, true},
    {"WithoutHardLinks", 3, 2, false},
};

// Which make a file at a name is from.
enum class Made { Earlier, New };

void PrintTo(Made made, std::ostream* out) { *out << (made == Made::New ? "the new make" : "the earlier make"); }

// The earlier atlas and the new one as makes into empty folders write
// them, and the images of the new one collected for the remakes into out.
class RemakeFolder : public ::testing::Test {
 protected:
  void Prepare(const Remake& remake) {
    atlas = test::StartWithNewAtlas(dir);
    RegisterExporters(exporters());
    atlas->size = 64;
    atlas->border = 0;
    atlas->spacing = 0;
    atlas->sourcePaths = {dir.File("sources")};
    WriteSources(remake.earlierPages, 1);
    earlier = MakeInto(dir.File("earlier"));
    WriteSources(remake.newPages, 500);
    fresh = MakeInto(dir.File("fresh"));
    ASSERT_EQ(earlier.size(), remake.earlierPages + 1u);
    ASSERT_EQ(fresh.size(), remake.newPages + 1u);
    for (const auto& [name, bytes] : fresh) {
      const auto old = earlier.find(name);
      ASSERT_TRUE(old == earlier.end() || old->second != bytes) << name << " is told apart";
    }
    atlas->destinationPath = out + "/atlas.xml";
    std::string message;
    ASSERT_EQ(CollectImages(message), 1) << message;
  }
  void TearDown() override {
    FreeImages();
    ResetMakeState();
  }

  // Sprites that fill one page each, their pixels told apart by `seed`.
  void WriteSources(int count, int seed) {
    std::filesystem::remove_all(dir.File("sources"));
    for (int i = 0; i < count; ++i) {
      test::WriteSourcePng(dir, "sources/s" + std::to_string(i) + ".png", test::PatternImage(60, 60, seed + i));
    }
  }

  // Makes the atlas into `folder`, as a user's make does; the files made.
  FolderSnapshot MakeInto(const std::string& folder) {
    std::filesystem::create_directories(folder);
    atlas->destinationPath = folder + "/atlas.xml";
    std::string message;
    EXPECT_EQ(CollectImages(message), 1) << message;
    EXPECT_EQ(BuildAtlas(message), 1) << message;
    FreeImages();
    return test::SnapshotFolder(folder);
  }

  // Lays the earlier atlas into out, exactly, with nothing else.
  void LayEarlierAtlas() {
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    for (const auto& [name, bytes] : earlier) dir.Write("out/" + name, bytes);
  }

  // The remake of the collected images in a child, cut at its cutAt-th
  // call.
  static CutRun RemakeCutAt(int cutAt) {
    return RunInAChild(cutAt, [] {
      std::string message;
      return BuildAtlas(message) == 1;
    });
  }

  // The settle every make runs first, in a child cut at its cutAt-th call.
  CutRun Settle(int cutAt) const {
    return RunInAChild(cutAt, [this] {
      std::string message;
      return SettleAtlasLeftovers(*atlas, message) == 1;
    });
  }

  // Makes `to` hold a second name of each file in `from`, and nothing
  // else: the same files, which a record names by their identity, so a
  // folder that a cut left can be laid again exactly (a settle only renames
  // and deletes names, the files stay as they are). linkat(), which no test
  // makes fail.
  static void LinkEveryFile(const std::string& from, const std::string& to) {
    std::filesystem::remove_all(to);
    std::filesystem::create_directories(to);
    for (const auto& [name, bytes] : test::SnapshotFolder(from)) {
      ASSERT_EQ(::linkat(AT_FDCWD, (from + "/" + name).c_str(), AT_FDCWD, (to + "/" + name).c_str(), 0), 0) << name;
    }
  }

  // Checks out as a cut left it: each name holds a whole file of one of
  // the makes or, a page only, nothing; the description is there, every
  // page it names is there, and once it is the new one so is every new
  // page. Which make the description is from; nothing (with the failures
  // added) when it is neither's.
  std::optional<Made> CheckEveryNameWhole() const {
    const FolderSnapshot now = test::SnapshotFolder(out);
    for (const auto& [name, bytes] : now) {
      if (name[0] == '.') continue;
      const auto old = earlier.find(name);
      const auto made = fresh.find(name);
      if (old == earlier.end() && made == fresh.end()) {
        ADD_FAILURE() << "an entry of neither atlas: " << name;
      } else if ((old == earlier.end() || bytes != old->second) && (made == fresh.end() || bytes != made->second)) {
        ADD_FAILURE() << name << " holds neither make's file whole (" << bytes.size() << " bytes)";
      }
    }
    const auto description = now.find("atlas.xml");
    if (description == now.end()) {
      ADD_FAILURE() << "no description";
      return std::nullopt;
    }
    const bool isNew = description->second == fresh.at("atlas.xml");
    if (!isNew && description->second != earlier.at("atlas.xml")) return std::nullopt;
    const FolderSnapshot& named = isNew ? fresh : earlier;
    for (const auto& [name, bytes] : named) {
      const auto found = now.find(name);
      if (found == now.end()) {
        ADD_FAILURE() << "the " << (isNew ? "new" : "earlier") << " description names " << name
                      << ", which is missing";
      } else if (isNew && found->second != bytes) {
        ADD_FAILURE() << "the new description is in place but " << name << " is not the new page";
      }
    }
    return isNew ? Made::New : Made::Earlier;
  }

  test::TempDir dir;
  std::shared_ptr<TAtlas> atlas;
  const std::string out = dir.File("out");
  // The folder a cut left, kept by LinkEveryFile.
  const std::string cut = dir.File("cut");
  FolderSnapshot earlier;
  FolderSnapshot fresh;
};

class CutRemake : public RemakeFolder, public ::testing::WithParamInterface<Remake> {
 protected:
  void SetUp() override { Prepare(GetParam()); }

  // A sync changes nothing of what a killed process leaves (the kernel
  // keeps what it wrote), and the many makes and settles here would each
  // wait for the disk.
  test::SkippingFileSyncs noSyncs;
};

TEST_P(CutRemake, EveryCutOfTheCommitAndOfItsSettleLeavesOneAtlasWhole) {
  // Links refused the way a file system without hard links refuses them.
  test::FailingFileCalls noLinks(
      GetParam().hardLinks ? std::vector<test::CallFailure>{}
                           : std::vector<test::CallFailure>{
                                 {FileCall::Link, "", 0, std::numeric_limits<int>::max(), EPERM}});
  int cutAt = 1;
  for (;; ++cutAt) {
    LayEarlierAtlas();
    const CutRun remake = RemakeCutAt(cutAt);
    ASSERT_NE(remake.end, CutRun::End::Failed) << "remake cut at call " << cutAt;
    if (remake.end == CutRun::End::Completed) {
      EXPECT_TRUE(test::SameFolder(test::SnapshotFolder(out), fresh)) << "an uncut remake";
      break;
    }
    SCOPED_TRACE("remake cut at call " + std::to_string(cutAt) + ", before the " + remake.step);
    const std::optional<Made> left = CheckEveryNameWhole();
    ASSERT_TRUE(left);
    // Once the new description is in place the commit is finished;
    // before, the earlier atlas comes back.
    const FolderSnapshot& settled = *left == Made::New ? fresh : earlier;
    ASSERT_NO_FATAL_FAILURE(LinkEveryFile(out, cut));

    for (int settleCutAt = 1;; ++settleCutAt) {
      if (settleCutAt > 1) {
        ASSERT_NO_FATAL_FAILURE(LinkEveryFile(cut, out));
      }
      const CutRun settle = Settle(settleCutAt);
      ASSERT_NE(settle.end, CutRun::End::Failed) << "settle cut at call " << settleCutAt;
      if (settle.end == CutRun::End::Completed) {
        EXPECT_TRUE(test::SameFolder(test::SnapshotFolder(out), settled)) << "the settle";
        break;
      }
      SCOPED_TRACE("settle cut at call " + std::to_string(settleCutAt) + ", before the " + settle.step);
      EXPECT_EQ(CheckEveryNameWhole(), left) << "the description stays what the cut left";
      std::string message;
      ASSERT_EQ(SettleAtlasLeftovers(*atlas, message), 1) << message;
      EXPECT_TRUE(test::SameFolder(test::SnapshotFolder(out), settled)) << "the settle after the cut settle";
    }

    // The next make, from the cut commit itself.
    ASSERT_NO_FATAL_FAILURE(LinkEveryFile(cut, out));
    std::string message;
    ASSERT_EQ(BuildAtlas(message), 1) << message;
    EXPECT_TRUE(test::SameFolder(test::SnapshotFolder(out), fresh)) << "the next make";
  }
  // Every file renamed into place (the record too) was a watched call.
  EXPECT_GT(cutAt, GetParam().newPages + 2);
}

INSTANTIATE_TEST_SUITE_P(Remakes, CutRemake, ::testing::ValuesIn(kRemakes),
                         [](const ::testing::TestParamInfo<Remake>& info) { return std::string(info.param.name); });

class KilledRemake : public RemakeFolder {
 protected:
  void SetUp() override { Prepare(kRemakes[0]); }
};

TEST_F(KilledRemake, KilledInTheMiddleOfItsCommitIsSettledByTheNextMake) {
  // The child stops itself just before page 1 is renamed into place, when
  // page 0 already is, and is killed there.
  LayEarlierAtlas();
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    test::FileCallWatch watch([](FileCall call, std::string_view name) {
      if (call == FileCall::Rename && name.substr(name.rfind('/') + 1) == "atlas_1.png") ::raise(SIGSTOP);
    });
    std::string message;
    ::_exit(BuildAtlas(message) == 1 ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(child, &status, WUNTRACED) < 0 && errno == EINTR) {
  }
  ASSERT_TRUE(WIFSTOPPED(status)) << "the make reached page 1";
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  ASSERT_EQ(CheckEveryNameWhole(), Made::Earlier);
  const FolderSnapshot killed = test::SnapshotFolder(out);
  EXPECT_EQ(killed.at("atlas_0.png"), fresh.at("atlas_0.png")) << "the kill came in the middle of the commit";
  EXPECT_EQ(killed.at("atlas_1.png"), earlier.at("atlas_1.png")) << "the kill came in the middle of the commit";
  std::string message;
  ASSERT_EQ(BuildAtlas(message), 1) << message;
  EXPECT_TRUE(test::SameFolder(test::SnapshotFolder(out), fresh));
}

}  // namespace
}  // namespace ornivel
