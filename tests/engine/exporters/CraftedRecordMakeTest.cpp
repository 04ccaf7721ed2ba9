// Records of a commit in flight crafted beside an atlas, as anyone who can
// write the destination folder could leave them, met by the real make
// (collect, then build): a record that is a link, of another user, naming
// files that are not the atlas's (the file a link at the description of
// another exporter names among them), or giving a link as a kept copy, is
// not acted on; the make writes its atlas as into an empty folder and every
// other file, inside the folder or outside it, stays as it was. A folder at
// the record's name fails the make with a message that names it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/build/OutputNames.h"
#include "platform/filesystem/StagedFile.h"
#include "tests/engine/build/MakeFixture.h"
#include "tests/engine/exporters/RealMakeFixture.h"
#include "tests/support/FolderSnapshot.h"

namespace ornivel {
namespace {

using test::FolderSnapshot;

// One file of a crafted record: what a commit records of each file it puts
// in place.
struct CraftedMember {
  std::string target;
  std::string staged;
  std::string kept;
  // "<device> <inode>" of the new file.
  std::string identity;
};

std::string Counted(const std::string& text) { return std::to_string(text.size()) + ":" + text; }

// The record text a commit of the base name writes, naming these files.
std::string RecordText(const std::vector<CraftedMember>& members, const std::vector<std::string>& obsolete,
                       const std::string& baseName = "a") {
  std::string text = "ornivel file group 2\ngroup " + Counted(baseName) + "\n";
  for (const CraftedMember& member : members) {
    text += "file " + Counted(member.target) + " " + Counted(member.staged) + " " + Counted(member.kept) + " " +
            member.identity + "\n";
  }
  for (const std::string& path : obsolete) text += "obsolete " + Counted(path) + "\n";
  return text + "end\n";
}

// "<device> <inode>" of the entry at path, as a record gives a file that is
// in place.
std::string IdentityText(const std::string& path) {
  const std::optional<platform::FileIdentity> identity = platform::IdentityOf(path);
  EXPECT_TRUE(identity) << path;
  return identity ? std::to_string(identity->device) + " " + std::to_string(identity->inode) : "0 0";
}

// The earlier atlas made in out, and what the new make writes into an
// empty folder. Public, for the cases lay their files through it.
class CraftedRecord : public test::RealMakeFixture {
 public:
  CraftedRecord() : RealMakeFixture("sources") {}
  void SetUp() override {
    RealMakeFixture::SetUp();
    std::filesystem::create_directories(dir.File("outside"));
    // The earlier atlas in out, then the files the new make writes into an
    // empty folder.
    test::WriteSourcePng(dir, "sources/s.png", test::PatternImage(20, 20, 1));
    ASSERT_EQ(MakeInto(out), "Success!");
    test::WriteSourcePng(dir, "sources/s.png", test::PatternImage(20, 20, 2));
    ASSERT_EQ(MakeInto(dir.File("fresh")), "Success!");
    fresh = test::SnapshotFolder(dir.File("fresh"));
    atlas->destinationPath = Out("a.xml");
    std::string ignored;
    record = OutputNamesFor(atlas->destinationPath, ignored)->CommitRecordPath();
  }

  // The real make of the atlas into folder/a.xml; its message.
  std::string MakeInto(const std::string& folder) {
    std::filesystem::create_directories(folder);
    atlas->destinationPath = folder + "/a.xml";
    return test::MakeCurrentAtlas();
  }

  std::string Out(const std::string& name) const { return out + "/" + name; }

  // Writes a file of the folder out that the make must leave as it is.
  void Lay(const std::string& name, const std::string& bytes) {
    dir.Write("out/" + name, bytes);
    untouched[name] = bytes;
  }

  const std::string out = dir.File("out");
  std::string record;
  FolderSnapshot fresh;
  // Entries of out besides the atlas's own that stay, byte for byte.
  FolderSnapshot untouched;
};

struct CraftedCase {
  const char* name;
  // Lays the crafted record and the files it names.
  std::function<void(CraftedRecord&)> craft;
  // Only a process that may give a file away can lay it.
  bool needsRoot = false;
};

void PrintTo(const CraftedCase& c, std::ostream* out) { *out << c.name; }

// A record that, acted on, would delete out/a_5.png: a page beyond a gap,
// which no make of the atlas deletes.
std::string RecordDeletingAPageBeyondAGap(CraftedRecord& test) {
  test.Lay("a_5.png", "a page beyond a gap");
  return RecordText({{test.Out("a_0.png"), test.Out(".a_0.png.tmp-AAAAAAAA"), "", IdentityText(test.Out("a_0.png"))}},
                    {test.Out("a_5.png")});
}

// Lays out/a.json as a link to outside/precious.json, a file that no make
// of the XML atlas out/a.xml replaces; its path.
std::string LinkAtTheJsonDescription(CraftedRecord& test) {
  const std::string precious = test.dir.Write("outside/precious.json", "precious bytes");
  std::filesystem::create_symlink(precious, test.Out("a.json"));
  test.untouched["a.json"] = "precious bytes";
  return precious;
}

const CraftedCase kCraftedCases[] = {
    {"ObsoleteLineNamesTheFileALinkAtAnotherDescriptionNames",
     [](CraftedRecord& test) {
       const std::string precious = LinkAtTheJsonDescription(test);
       test.dir.Write("out/.a.atlas-commit",
                      RecordText({{test.Out("a_0.png"), test.Out(".a_0.png.tmp-AAAAAAAA"), "",
                                   IdentityText(test.Out("a_0.png"))}},
                                 {precious}));
     }},
    {"MemberIsTheFileALinkAtAnotherDescriptionNames",
     [](CraftedRecord& test) {
       const std::string precious = LinkAtTheJsonDescription(test);
       // In place and without a kept file: putting the group back would
       // delete it.
       test.dir.Write("out/.a.atlas-commit",
                      RecordText({{precious, test.dir.File("outside/.precious.json.tmp-AAAAAAAA"), "",
                                   IdentityText(precious)},
                                  {test.Out("a.xml"), test.Out(".a.xml.tmp-BBBBBBBB"), "", "0 0"}},
                                 {}));
     }},
    {"KeptCopyIsALinkToAFileOutside",
     [](CraftedRecord& test) {
       test.dir.Write("outside/secret", "outside bytes");
       std::filesystem::create_symlink(test.dir.File("outside/secret"), test.Out(".a.xml.tmp-BBBBBBBB"));
       test.untouched[".a.xml.tmp-BBBBBBBB"] = "outside bytes";
       test.dir.Write("out/.a.atlas-commit",
                      RecordText({{test.Out("a.xml"), test.Out(".a.xml.tmp-AAAAAAAA"), test.Out(".a.xml.tmp-BBBBBBBB"),
                                   IdentityText(test.Out("a.xml"))},
                                  {test.Out("a_0.png"), test.Out(".a_0.png.tmp-CCCCCCCC"), "", "0 0"}},
                                 {}));
     }},
    {"ObsoleteLineNamesAnotherFileOfTheBaseName",
     [](CraftedRecord& test) {
       test.Lay("a.psd", "artwork");
       test.dir.Write("out/.a.atlas-commit",
                      RecordText({{test.Out("a_0.png"), test.Out(".a_0.png.tmp-AAAAAAAA"), "",
                                   IdentityText(test.Out("a_0.png"))}},
                                 {test.Out("a.psd")}));
     }},
    {"KeptNameWithOtherBytesNamesAnotherFile",
     [](CraftedRecord& test) {
       test.Lay("a.psd", "artwork");
       test.Lay(".a.psd.tmp-BBBBBBBB", "other bytes");
       test.dir.Write("out/.a.atlas-commit",
                      RecordText({{test.Out("a.psd"), test.Out(".a.psd.tmp-AAAAAAAA"), test.Out(".a.psd.tmp-BBBBBBBB"),
                                   IdentityText(test.Out("a.psd"))},
                                  {test.Out("a.xml"), test.Out(".a.xml.tmp-CCCCCCCC"), "", "0 0"}},
                                 {}));
     }},
    {"RecordIsALink",
     [](CraftedRecord& test) {
       test.dir.Write("outside/record", RecordDeletingAPageBeyondAGap(test));
       std::filesystem::create_symlink(test.dir.File("outside/record"), test.record);
     }},
    {"RecordOfAnotherUser",
     [](CraftedRecord& test) {
       test.dir.Write("out/.a.atlas-commit", RecordDeletingAPageBeyondAGap(test));
       ASSERT_EQ(::chown(test.record.c_str(), 65534, 65534), 0);
     },
     true},
};

class CraftedRecords : public CraftedRecord, public ::testing::WithParamInterface<CraftedCase> {};

TEST_P(CraftedRecords, AreNotActedOnAndTheMakeWritesItsAtlas) {
  if (GetParam().needsRoot && ::geteuid() != 0) GTEST_SKIP() << "only root can give the record to another user";
  GetParam().craft(*this);
  const FolderSnapshot outside = test::SnapshotFolder(dir.File("outside"));

  EXPECT_EQ(MakeInto(out), "Success!");

  FolderSnapshot expected = fresh;
  expected.insert(untouched.begin(), untouched.end());
  EXPECT_TRUE(test::SameFolder(test::SnapshotFolder(out), expected));
  EXPECT_TRUE(test::SameFolder(test::SnapshotFolder(dir.File("outside")), outside));
  EXPECT_FALSE(std::filesystem::is_symlink(Out("a.xml")));
}

INSTANTIATE_TEST_SUITE_P(Cases, CraftedRecords, ::testing::ValuesIn(kCraftedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder at the record's name cannot be settled away: the make fails
// before it writes, naming the folder, and the earlier atlas stays.
TEST_F(CraftedRecord, AFolderAtTheRecordsNameFailsTheMakeNamingIt) {
  std::filesystem::create_directory(record);
  const FolderSnapshot before = test::SnapshotFolder(out);
  EXPECT_EQ(MakeInto(out), "Unable to remove '" + record + "'");
  EXPECT_TRUE(test::SameFolder(test::SnapshotFolder(out), before));
}

}  // namespace
}  // namespace ornivel
