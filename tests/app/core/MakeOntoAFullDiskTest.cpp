// "Make This" onto a disk that fills up while the atlas is written: the
// results window shows why, and the earlier atlas in the destination folder
// is left exactly as it was.
#include <string>
#include <vector>

#include "app/project/ProjectFile.h"
#include "platform/filesystem/FileSystem.h"
#include "tests/app/core/RunningApp.h"
#include "tests/app/core/UserActions.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FolderSnapshot.h"

namespace ornivel::app {
namespace {

using test::ChooseMenu;

class MakeOntoAFullDisk : public RunningApp {
 protected:
  void BeforeStartUp() override {
    platform::CreateFolder(temp.File("sprites"));
    test::WriteSprite(temp.File("sprites/red.png"), 10, 10, qRgb(255, 0, 0));
    test::WriteSprite(temp.File("sprites/blue.png"), 6, 14, qRgb(0, 0, 255));
    platform::CreateFolder(out);
  }

  void OpenProject(const std::string& exporter, const std::string& destination) {
    auto atlas = std::make_shared<TAtlas>();
    atlas->name = "Sprites";
    atlas->exporterName = exporter;
    atlas->sourcePaths = {temp.File("sprites")};
    atlas->destinationPath = out + "/" + destination;
    const std::string path = temp.File("project.ornivel");
    ASSERT_TRUE(WriteProjectFile(path, {atlas}));
    dialogs.QueuePath(path);
    ChooseMenu(G().mainWindow, "&Open Project");
    ASSERT_EQ(1, G().atlasList->CountItems());
    TakeDialogs();
    ClickItem(G().atlasList, 0);
  }

  void EmptyOut() {
    for (const std::string& name : platform::ListFolderSorted(out).value_or(std::vector<std::string>{})) {
      platform::DeleteFile(out + "/" + name);
    }
  }

  const std::string out = temp.File("out");
};

struct FullDiskCase {
  const char* exporter;
  const char* description;
  // The disk fills up at the description (room for the pages), else at
  // the first page.
  bool failsAtDescription;
  const char* line;
};

TEST_F(MakeOntoAFullDisk, KeepsTheEarlierAtlas) {
  const FullDiskCase cases[] = {
      {"XML", "sprites.xml", true, "Sprites - Failed: Unable to save XML '{out}/sprites.xml'"},
      {"LibGDX", "sprites.txt", true, "Sprites - Failed: Unable to create data file '{out}/sprites.txt'"},
      {"JSON", "sprites.json", false, "Sprites - Failed: Unable to save image 'sprites_0.png'"},
  };
  for (const FullDiskCase& c : cases) {
    SCOPED_TRACE(c.exporter);
    // The sizes of this make's files, from a make with room.
    EmptyOut();
    OpenProject(c.exporter, c.description);
    Click(G().makeThisButton);
    ASSERT_NE(G().resultsList, nullptr);
    ASSERT_EQ(Texts(G().resultsList), std::vector<std::string>{"Sprites - Success!"});
    test::PressCloseBox(G().resultsWindow);
    const test::FolderSnapshot made = test::SnapshotFolder(out);
    ASSERT_EQ(made.size(), 2u);
    const std::size_t pageBytes = made.at("sprites_0.png").size();
    if (c.failsAtDescription) {
      ASSERT_GT(made.at(c.description).size(), pageBytes);
    }

    // An earlier make of two pages.
    EmptyOut();
    temp.Write("out/sprites_0.png", "earlier page 0");
    temp.Write("out/sprites_1.png", "earlier page 1");
    temp.Write(std::string("out/") + c.description, "earlier description");
    const test::FolderSnapshot before = test::SnapshotFolder(out);
    {
      const test::FileSizeLimit fullDisk(c.failsAtDescription ? pageBytes : pageBytes - 1);
      Click(G().makeThisButton);
    }
    ASSERT_NE(G().resultsList, nullptr);
    std::string line = c.line;
    if (const std::size_t at = line.find("{out}"); at != std::string::npos) line.replace(at, 5, out);
    EXPECT_EQ(Texts(G().resultsList), std::vector<std::string>{line});
    EXPECT_TRUE(test::SameFolder(test::SnapshotFolder(out), before));
    test::PressCloseBox(G().resultsWindow);
  }
}

}  // namespace
}  // namespace ornivel::app
