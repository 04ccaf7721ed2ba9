// Links and other entries at the names a real make (collect, then build)
// writes. A link at the description is written through only where the
// kernel would let the maker follow it: in a folder that is sticky and
// writable by everyone (as the system's temporary folder is), another
// user's link makes the make fail with the exporter's own save message, the
// linked file keeps its bytes, mode and owner, and nothing is written
// beside the link. The maker's own link, a link of the folder's owner and a
// link in a folder without both of those bits are written through. Each
// make runs in a child as the maker (root or the user "nobody"), with the
// links and folders really given to other users; the cases skip where the
// test cannot give files away (not root). Links and pipes at obsolete page
// names are never deleted.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "engine/build/Atlas.h"
#include "engine/build/MakeState.h"
#include "tests/engine/build/MakeFixture.h"
#include "tests/engine/exporters/RealMakeFixture.h"
#include "tests/support/AsOtherUser.h"
#include "tests/support/FolderSnapshot.h"

namespace ornivel {
namespace {

using test::FolderSnapshot;
using test::kNobody;
using test::kNoGroup;

constexpr uid_t kRoot = 0;
// A user other than root and the maker "nobody", who may plant links.
constexpr uid_t kAnotherUser = kNobody - 1;

// Owner and mode of a file or folder, as lstat gives them.
struct Ownership {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  bool operator==(const Ownership&) const = default;
};

std::optional<Ownership> OwnershipOf(const std::string& path) {
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) return std::nullopt;
  return Ownership{entry.st_uid, entry.st_gid, entry.st_mode};
}

struct LinkCase {
  const char* name;
  // Who makes the atlas; the linked file and its folder are the maker's.
  uid_t maker;
  // The mode and owner of the folder that holds the link and the pages.
  mode_t folderMode;
  uid_t folderOwner;
  uid_t linkOwner;
  bool writesThrough;
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

const LinkCase kLinkCases[] = {
    {"RootThroughAnotherUsersLinkInAStickyFolder", kRoot, 01777, kRoot, kNobody, false},
    {"UserThroughAnotherUsersLinkInAStickyFolder", kNobody, 01777, kRoot, kAnotherUser, false},
    {"UserThroughRootsLinkInAnotherUsersStickyFolder", kNobody, 01777, kAnotherUser, kRoot, false},
    {"RootThroughItsOwnLinkInAStickyFolder", kRoot, 01777, kRoot, kRoot, true},
    {"UserThroughItsOwnLinkInAStickyFolder", kNobody, 01777, kRoot, kNobody, true},
    {"UserThroughTheFolderOwnersLinkInAStickyFolder", kNobody, 01777, kAnotherUser, kAnotherUser, true},
    {"UserThroughAnotherUsersLinkInAFolderWithoutTheStickyBit", kNobody, 0777, kRoot, kAnotherUser, true},
    {"RootThroughAnotherUsersLinkInAStickyFolderOnlyItsOwnerWrites", kRoot, 01755, kRoot, kNobody, true},
};

struct ExporterCase {
  const char* name;
  const char* extension;
  // The exporter's message for a description it cannot save, before the
  // quoted path.
  const char* saveFailure;
};

void PrintTo(const ExporterCase& c, std::ostream* out) { *out << c.name; }

const ExporterCase kExporterCases[] = {
    {"XML", "xml", "Unable to save XML '"},
    {"Sparrow", "xml", "Unable to save XML '"},
    {"JSON", "json", "Unable to save JSON '"},
    {"LibGDX", "txt", "Unable to create data file '"},
};

// The test's folder, open to every user, holds the sources, the folder
// "shared" with the link at the description and the pages, and the
// maker's folder "private" (mode 0700) with the linked file (mode 0600).
class LinkedDescription : public test::RealMakeFixture {
 public:
  LinkedDescription() : RealMakeFixture("sources") {}

  void SetUp() override {
    RealMakeFixture::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give links and folders to other users";
    test::WriteSourcePng(dir, "sources/s.png", test::PatternImage(20, 20, 3));
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  }

  // Lays the folders, the linked file and the link for a make of the
  // exporter as `maker`: the link shared/a.<extension> to
  // private/a.<extension>.
  void Lay(const LinkCase& c, const ExporterCase& exporter) {
    description = "shared/a." + std::string(exporter.extension);
    linked = dir.File("private/a." + std::string(exporter.extension));
    std::filesystem::create_directories(dir.File("shared"));
    ASSERT_EQ(::chown(dir.File("shared").c_str(), c.folderOwner, c.folderOwner), 0);
    ASSERT_EQ(::chmod(dir.File("shared").c_str(), c.folderMode), 0);
    dir.Write("private/a." + std::string(exporter.extension), "the maker's precious file");
    for (const std::string& path : {dir.File("private"), linked}) {
      ASSERT_EQ(::chown(path.c_str(), c.maker, c.maker == kRoot ? 0 : kNoGroup), 0);
    }
    ASSERT_EQ(::chmod(dir.File("private").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(linked.c_str(), 0600), 0);
    // Relative, as a user would plant it from within the shared folder.
    std::filesystem::create_symlink("../private/a." + std::string(exporter.extension), dir.File(description));
    ASSERT_EQ(::lchown(dir.File(description).c_str(), c.linkOwner, c.linkOwner), 0);
    ASSERT_EQ(OwnershipOf(dir.File(description))->uid, c.linkOwner);
    atlas->exporterName = exporter.name;
  }

  // The real make of the atlas in a child running as `maker`, from within
  // the test's folder; its message, or "<no child>".
  std::string MakeAs(uid_t maker) {
    atlas->sourcePaths = {"sources"};
    atlas->destinationPath = description;
    return test::RunAsUser(maker, maker == kRoot ? 0 : kNoGroup, dir.path(), [] { return test::MakeCurrentAtlas(); })
        .value_or("<no child>");
  }

  // The description path relative to the test's folder.
  std::string description;
  std::string linked;
};

class LinkedDescriptions : public LinkedDescription, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkedDescriptions, AreWrittenThroughOnlyWhereTheKernelWouldFollowThem) {
  const LinkCase& c = GetParam();
  Lay(c, kExporterCases[0]);
  const Ownership linkedBefore = *OwnershipOf(linked);
  const FolderSnapshot sharedBefore = test::SnapshotFolder(dir.File("shared"));

  const std::string message = MakeAs(c.maker);

  EXPECT_TRUE(std::filesystem::is_symlink(dir.File(description)));
  EXPECT_EQ(OwnershipOf(linked), linkedBefore) << "the linked file keeps its owner and mode";
  const FolderSnapshot shared = test::SnapshotFolder(dir.File("shared"));
  if (!c.writesThrough) {
    EXPECT_EQ(message, "Failed: Unable to save XML '" + description + "'");
    EXPECT_EQ(platform::ReadWholeFile(linked), "the maker's precious file");
    EXPECT_TRUE(test::SameFolder(shared, sharedBefore)) << "nothing is written beside the link";
    return;
  }
  EXPECT_EQ(message, "Success!");
  const std::optional<std::string> written = platform::ReadWholeFile(linked);
  ASSERT_TRUE(written);
  EXPECT_NE(written->find("a_0.png"), std::string::npos) << *written;
  EXPECT_EQ(shared.count("a_0.png"), 1u);
  EXPECT_EQ(shared.size(), 2u) << "the page and the link";
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkedDescriptions, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

class AnotherUsersLink : public LinkedDescription, public ::testing::WithParamInterface<ExporterCase> {};

TEST_P(AnotherUsersLink, FailsEveryExportersMakeWithItsSaveMessage) {
  const LinkCase& refused = kLinkCases[0];
  Lay(refused, GetParam());
  const Ownership linkedBefore = *OwnershipOf(linked);
  const FolderSnapshot sharedBefore = test::SnapshotFolder(dir.File("shared"));

  EXPECT_EQ(MakeAs(refused.maker), "Failed: " + std::string(GetParam().saveFailure) + description + "'");

  EXPECT_EQ(platform::ReadWholeFile(linked), "the maker's precious file");
  EXPECT_EQ(OwnershipOf(linked), linkedBefore);
  EXPECT_TRUE(test::SameFolder(test::SnapshotFolder(dir.File("shared")), sharedBefore));
}

INSTANTIATE_TEST_SUITE_P(Exporters, AnotherUsersLink, ::testing::ValuesIn(kExporterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The earlier atlas had one page; page names after it hold a link to a
// file outside and a pipe. The next make of one page deletes no page beyond
// its own: neither is a page file of an earlier make.
class ObsoletePageNames : public test::RealMakeFixture {
 public:
  ObsoletePageNames() : RealMakeFixture("sources") {}
};

TEST_F(ObsoletePageNames, KeepTheirLinksAndPipes) {
  test::WriteSourcePng(dir, "sources/s.png", test::PatternImage(20, 20, 1));
  atlas->destinationPath = dir.File("out/a.xml");
  ASSERT_EQ(test::MakeCurrentAtlas(), "Success!");
  const std::string outside = dir.Write("outside/precious.png", "outside bytes");
  std::filesystem::create_symlink(outside, dir.File("out/a_1.png"));
  ASSERT_EQ(::mkfifo(dir.File("out/a_2.png").c_str(), 0600), 0);

  test::WriteSourcePng(dir, "sources/s.png", test::PatternImage(20, 20, 2));
  EXPECT_EQ(test::MakeCurrentAtlas(), "Success!");

  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("out/a_1.png")));
  EXPECT_EQ(platform::ReadWholeFile(outside), "outside bytes");
  EXPECT_TRUE(std::filesystem::is_fifo(dir.File("out/a_2.png")));
}

}  // namespace
}  // namespace ornivel
