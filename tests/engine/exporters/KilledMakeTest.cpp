// A remake of a many-page atlas killed with SIGKILL at moments spread over
// the whole make, many times over, each in a child process of its own:
// after every kill each page name and the description name holds a whole
// file, the earlier one or the new one byte for byte; the next make leaves
// exactly the new atlas and no hidden file. The figures of all the runs
// (kills, names without a whole file, missing pages, runs left with hidden
// files) are printed and recorded with the test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/build/MakePipeline.h"
#include "engine/exporters/AtlasOutput.h"
#include "engine/exporters/RegisterExporters.h"
#include "tests/engine/build/MakeFixture.h"
#include "tests/support/FolderSnapshot.h"
#include "toolkit/xml/XmlDocument.h"

namespace ornivel {
namespace {

using Clock = std::chrono::steady_clock;
using test::FolderSnapshot;

// Pages of the earlier make and of the new one: the new make has fewer, so
// the earlier pages beyond its own go as part of its commit.
constexpr int kEarlierPages = 48;
constexpr int kNewPages = 40;
// Kills spread over the whole make, and as many again over its commit (from
// the first page put in place to the description), where the files change
// names.
constexpr int kKillsEach = 30;

// The inode a name holds, or 0 when it holds nothing.
ino_t InodeAt(const std::string& path) {
  struct stat entry {};
  return ::lstat(path.c_str(), &entry) == 0 ? entry.st_ino : 0;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A whole PNG file: its signature first and its end chunk last.
bool IsWholePng(const std::string& bytes) {
  static const std::string kSignature = "\x89PNG\r\n\x1a\n";
  static const std::string kEnd("IEND\xae\x42\x60\x82", 8);
  return bytes.rfind(kSignature, 0) == 0 && EndsWith(bytes, kEnd);
}

// A whole generic XML description: it parses and names its page count.
bool IsWholeDescription(const std::string& bytes) {
  return TXmlDocument::Parse(bytes).has_value() && EndsWith(bytes, "</atlas>\n");
}

// The figures of all the runs.
struct Figures {
  int kills = 0;
  // Kills after which a name held a file that is neither its earlier nor
  // its new one (cut short, or not a whole PNG or description).
  int tornNames = 0;
  // Kills after which a page that both makes write had no file at all.
  int missingPages = 0;
  // Kills after which page files of both makes stood side by side (each
  // whole); the next make settles them.
  int mixed = 0;
  // Kills after which the folder held hidden files.
  int leftoversAfterKill = 0;
  // Settled folders (before the next make writes) that were the new atlas,
  // and those that were neither atlas exactly.
  int settledToNew = 0;
  int settledToNeither = 0;
  // Next makes after which the folder was not exactly the new atlas.
  int wrongAfterNextMake = 0;
  // Next makes that left hidden files.
  int leftoversAfterNextMake = 0;
};

class KilledMake : public ::testing::Test {
 protected:
  void SetUp() override {
    atlas = test::StartWithNewAtlas(dir);
    RegisterExporters(exporters());
    atlas->size = 64;
    atlas->border = 0;
    atlas->spacing = 0;
    atlas->sourcePaths = {dir.File("sources")};
  }
  void TearDown() override { ResetMakeState(); }

  // Sprites that fill one page each, their pixels told apart by `seed`.
  void WriteSources(int count, int seed) {
    std::filesystem::remove_all(dir.File("sources"));
    for (int i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "sources/s%03d.png", i);
      test::WriteSourcePng(dir, name, test::PatternImage(60, 60, seed + i));
    }
  }

  // Collects the sources and makes the atlas into `folder`, as a user's make
  // does; the files made.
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

  // When a kill comes: after a delay from the start of the make, or after
  // a delay from the moment page 0 first no longer holds its earlier file
  // (the commit has begun).
  struct Kill {
    Clock::duration delay{};
    bool fromCommit = false;
  };

  // When, from its start, a make ended, its commit began (page 0 no longer
  // held its earlier file) and its description was replaced; zero for what
  // was not seen.
  struct Timing {
    Clock::duration end{};
    Clock::duration commit{};
    Clock::duration description{};
  };

  // Makes the collected images in a child, killed as asked or, with no kill,
  // to its end, while watching page 0 and the description; nothing when the
  // child could not be started or, not killed, failed.
  std::optional<Timing> MakeInAChild(std::optional<Kill> kill) {
    const std::string page = out + "/atlas_0.png";
    const std::string description = out + "/atlas.xml";
    const ino_t earlierPage = InodeAt(page);
    const ino_t earlierDescription = InodeAt(description);
    std::fflush(nullptr);
    const Clock::time_point start = Clock::now();
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
      std::string message;
      ::_exit(BuildAtlas(message) ? 0 : 1);
    }
    Timing timing;
    const Clock::duration& commit = timing.commit;
    int status = 0;
    bool ended = false;
    while (!ended) {
      const Clock::duration now = Clock::now() - start;
      if (commit == Clock::duration::zero() && InodeAt(page) != earlierPage) timing.commit = now;
      if (timing.description == Clock::duration::zero() &&
          InodeAt(description) != earlierDescription) {
        timing.description = now;
        // Page 0 goes in place before the description: when both changed
        // between two looks, the commit began by now at the latest.
        if (commit == Clock::duration::zero()) timing.commit = now;
      }
      if (kill && (kill->fromCommit ? commit != Clock::duration::zero() && now >= commit + kill->delay
                                    : now >= kill->delay)) {
        ::kill(child, SIGKILL);
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        break;
      }
      ended = ::waitpid(child, &status, WNOHANG) == child;
    }
    timing.end = Clock::now() - start;
    // A change the watch did not see before the child ended.
    if (timing.commit == Clock::duration::zero() && InodeAt(page) != earlierPage) timing.commit = timing.end;
    if (timing.description == Clock::duration::zero() && InodeAt(description) != earlierDescription) {
      timing.description = timing.end;
    }
    if (!kill && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) return std::nullopt;
    return timing;
  }

  // Checks the folder after a kill against the two atlases and adds to the
  // figures.
  void LookAfterKill(Figures& figures) {
    const FolderSnapshot now = test::SnapshotFolder(out);
    bool torn = false;
    bool missing = false;
    bool sawEarlier = false;
    bool sawNew = false;
    bool hidden = false;
    for (const auto& [name, bytes] : now) {
      if (name[0] == '.') hidden = true;
    }
    auto look = [&](const std::string& name, bool whole) {
      const auto found = now.find(name);
      const auto old = earlier.find(name);
      const auto made = fresh.find(name);
      if (found == now.end()) {
        // Only an earlier page that the new atlas does not have may be gone.
        if (made != fresh.end()) missing = true;
        return;
      }
      const bool isEarlier = old != earlier.end() && found->second == old->second;
      const bool isNew = made != fresh.end() && found->second == made->second;
      if (!whole || (!isEarlier && !isNew)) torn = true;
      if (isEarlier && !isNew && made != fresh.end()) sawEarlier = true;
      if (isNew && !isEarlier) sawNew = true;
    };
    for (int page = 0; page < kEarlierPages; ++page) {
      const std::string name = "atlas_" + std::to_string(page) + ".png";
      const auto found = now.find(name);
      look(name, found == now.end() || IsWholePng(found->second));
    }
    const auto description = now.find("atlas.xml");
    if (description == now.end()) {
      torn = true;
    } else {
      look("atlas.xml", IsWholeDescription(description->second));
    }
    ++figures.kills;
    figures.tornNames += torn;
    figures.missingPages += missing;
    figures.mixed += sawEarlier && sawNew;
    figures.leftoversAfterKill += hidden;
  }

  test::TempDir dir;
  std::shared_ptr<TAtlas> atlas;
  const std::string out = dir.File("out");
  FolderSnapshot earlier;
  FolderSnapshot fresh;
};

TEST_F(KilledMake, LeavesEveryNameWholeAndTheNextMakeSettlesIt) {
  // The two atlases as makes into empty folders write them.
  WriteSources(kEarlierPages, 1);
  earlier = MakeInto(dir.File("earlier"));
  WriteSources(kNewPages, 500);
  fresh = MakeInto(dir.File("fresh"));
  ASSERT_EQ(earlier.size(), kEarlierPages + 1u);
  ASSERT_EQ(fresh.size(), kNewPages + 1u);
  ASSERT_TRUE(IsWholeDescription(fresh.at("atlas.xml")));
  ASSERT_TRUE(IsWholePng(fresh.at("atlas_0.png")));

  atlas->destinationPath = out + "/atlas.xml";
  std::string message;
  ASSERT_EQ(CollectImages(message), 1) << message;
  // How long a whole make takes here and when its commit begins, to spread
  // the kills over both.
  LayEarlierAtlas();
  const std::optional<Timing> timing = MakeInAChild(std::nullopt);
  ASSERT_TRUE(timing);
  const Clock::duration whole = timing->end;
  const Clock::duration commit = timing->commit;
  ASSERT_GT(commit, Clock::duration::zero()) << "page 0 was replaced";
  ASSERT_GE(timing->description, commit) << "the description was replaced after page 0";
  ASSERT_TRUE(test::SameFolder(test::SnapshotFolder(out), fresh));

  std::vector<Kill> kills;
  for (int run = 0; run < kKillsEach; ++run) {
    // From the start of the make to a little past its usual end.
    kills.push_back({whole * (run + 1) / kKillsEach + whole / 20, false});
    // From the first rename of the commit to a little past the last.
    kills.push_back({(timing->description - commit) * 3 / 2 * run / kKillsEach, true});
  }
  Figures figures;
  for (const Kill& kill : kills) {
    LayEarlierAtlas();
    ASSERT_TRUE(MakeInAChild(kill));
    LookAfterKill(figures);
    // What the next make does first: the folder is then one atlas whole,
    // the earlier or the new one, and nothing hidden.
    ASSERT_TRUE(SettleAtlasLeftovers(*OutputNamesFor(atlas->destinationPath, message), "xml"));
    const FolderSnapshot settled = test::SnapshotFolder(out);
    if (test::SameFolder(settled, fresh)) {
      ++figures.settledToNew;
    } else if (!test::SameFolder(settled, earlier)) {
      ++figures.settledToNeither;
    }
    // The next make of the atlas, to its end.
    ASSERT_EQ(BuildAtlas(message), 1) << message;
    const FolderSnapshot after = test::SnapshotFolder(out);
    bool hidden = false;
    for (const auto& [name, bytes] : after) hidden = hidden || name[0] == '.';
    figures.leftoversAfterNextMake += hidden;
    figures.wrongAfterNextMake += !test::SameFolder(after, fresh);
  }
  FreeImages();

  std::printf(
      "killed remakes of %d pages onto %d: %d kills over %.0f ms (renames from %.1f to %.1f ms); names without a whole file after %d, "
      "missing pages after %d, earlier and new pages side by side after %d, hidden files after %d; "
      "settled to the new atlas %d, to neither atlas %d; next make not the new atlas after %d, hidden files after the next make %d\n",
      kNewPages, kEarlierPages, figures.kills, std::chrono::duration<double, std::milli>(whole).count(),
      std::chrono::duration<double, std::milli>(commit).count(),
      std::chrono::duration<double, std::milli>(timing->description).count(),
      figures.tornNames, figures.missingPages, figures.mixed, figures.leftoversAfterKill,
      figures.settledToNew, figures.settledToNeither,
      figures.wrongAfterNextMake, figures.leftoversAfterNextMake);
  RecordProperty("kills", figures.kills);
  RecordProperty("torn", figures.tornNames);
  RecordProperty("missing_pages", figures.missingPages);
  RecordProperty("leftovers_after_next_make", figures.leftoversAfterNextMake);
  EXPECT_EQ(figures.tornNames, 0);
  EXPECT_EQ(figures.missingPages, 0);
  EXPECT_EQ(figures.settledToNeither, 0);
  EXPECT_EQ(figures.wrongAfterNextMake, 0);
  EXPECT_EQ(figures.leftoversAfterNextMake, 0);
}

}  // namespace
}  // namespace ornivel
