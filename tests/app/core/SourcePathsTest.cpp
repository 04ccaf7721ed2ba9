// The current atlas's source paths as a user adds and removes them: the two
// requesters with their start points, dropped files, duplicates, clearing
// the selected paths or all of them, and the remembered last source path.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/project/ProjectFile.h"
#include "platform/filesystem/FileSystem.h"
#include "tests/app/core/RunningApp.h"
#include "tests/app/core/UserActions.h"

namespace ornivel::app {
namespace {

using platform::DialogKind;
using Paths = std::vector<std::string>;

// Fixture for the source-path tests: RunningApp plus helpers that set up an atlas and answer the
// folder requester.
class Sources : public RunningApp {
 public:
  // The value the settings store holds now.
  static std::optional<std::string> StoredSourcePath() { return test::StoredSetting("lastSourcePath"); }
  // Adds atlas "Tiles", then calls SetTitle. ACancelledRequesterChangesNothing expects
  // projectChanged to be 0 after this, so only the test's own step can raise it.
  void AddSavedAtlas() {
    AddAtlas("Tiles");
    SetTitle();
  }
  // The path must be queued before the click, because the requester opened by the click takes its
  // answer from the queue. Clicking with nothing queued counts as a cancel (see
  // ACancelledRequesterChangesNothing).
  void AddFolder(const std::string& answer) {
    dialogs.QueuePath(answer);
    Click(G().addFolderButton);
  }
};

// The new path must appear in four places: the atlas, the list (selected), the clear buttons
// (enabled), and lastSourcePath in both state and the settings store.
TEST_F(Sources, AFolderFromTheRequesterIsAddedSelectedAndRemembered) {
  AddSavedAtlas();
  const std::string folder = temp.File("sprites");
  ASSERT_TRUE(platform::CreateFolder(folder));
  AddFolder(folder);

  const auto asked = TakeDialogs();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, DialogKind::Folder);
  EXPECT_EQ(asked[0].caption, "Add source folder");
  // The start point is empty because nothing has set lastSourcePath yet.
  EXPECT_EQ(asked[0].startPath, "");
  EXPECT_EQ(Current().sourcePaths, Paths{folder});
  EXPECT_EQ(Texts(G().sourcePathList), Paths{folder});
  EXPECT_TRUE(G().sourcePathList->IsItemSelected(0));
  EXPECT_TRUE(G().clearSelectedButton->IsEnabled());
  EXPECT_TRUE(G().clearAllButton->IsEnabled());
  EXPECT_EQ(State().lastSourcePath, folder);
  EXPECT_EQ(StoredSourcePath(), folder);
  EXPECT_EQ(State().projectChanged, 1);
}

// The dropped "/art/first" is selected, and the file added afterwards joins that selection, giving
// items {0, 1}.
TEST_F(Sources, AFileFromTheRequesterJoinsTheSelection) {
  AddSavedAtlas();
  Drop({"/art/first"});
  dialogs.QueuePath("/art/hero.png");
  Click(G().addFileButton);
  const auto asked = TakeDialogs();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, DialogKind::OpenFile);
  // The file requester is expected to carry the same caption as the folder requester. Its filter
  // limits it to png, jpg and jpeg.
  EXPECT_EQ(asked[0].caption, "Add source folder");
  EXPECT_EQ(asked[0].filter, "Image File:png,jpg,jpeg");
  EXPECT_EQ(Current().sourcePaths, (Paths{"/art/first", "/art/hero.png"}));
  EXPECT_EQ(G().sourcePathList->SelectedItems(), (std::vector<int>{0, 1}));
  EXPECT_EQ(StoredSourcePath(), "/art/hero.png");
}

// With no answers queued, both requesters are asked (two records) and both count as cancelled.
TEST_F(Sources, ACancelledRequesterChangesNothing) {
  AddSavedAtlas();
  Click(G().addFolderButton);
  Click(G().addFileButton);
  EXPECT_EQ(TakeDialogs().size(), 2u);
  EXPECT_TRUE(Current().sourcePaths.empty());
  EXPECT_EQ(State().projectChanged, 0);
  EXPECT_EQ(State().lastSourcePath, "");
  EXPECT_FALSE(G().clearAllButton->IsEnabled());
}

TEST_F(Sources, ADuplicateAddsNothingAndWritesNoSettingsButIsRemembered) {
  AddSavedAtlas();
  AddFolder("/art/a");
  AddFolder("/art/b");
  SetTitle();
  AddFolder("/art/a");
  EXPECT_EQ(Current().sourcePaths, (Paths{"/art/a", "/art/b"}));
  EXPECT_EQ(G().sourcePathList->CountItems(), 2);
  EXPECT_EQ(State().lastSourcePath, "/art/a");
  EXPECT_EQ(StoredSourcePath(), "/art/b");
  EXPECT_EQ(State().projectChanged, 1);
}

// Where the requesters open, from the last source path.
struct StartCase {
  // Used as the generated test name.
  const char* name;
  // What lastSourcePath names: "file", "folder" (given with a trailing
  // separator) or "nothing".
  std::string names;
  // True clicks Add Folder; false clicks Add File.
  bool folderRequester;
  // The start point; <temp> stands for the temporary folder.
  std::string start;
};

// Parameterised over StartCase, so each requester and last-path pairing runs as its own test.
class RequesterStart : public Sources, public ::testing::WithParamInterface<StartCase> {};

// A folder requester pointed at a file opens at that file's folder with a trailing "/". A path
// that does not exist is passed through unchanged.
TEST_P(RequesterStart, FollowsTheLastSourcePath) {
  const StartCase& c = GetParam();
  AddAtlas("Tiles");
  const std::string file = temp.Write("art/hero.png", "x");
  const std::string folder = temp.File("art");
  // "file" gives the real file, "folder" gives the folder plus "/", and anything else gives a path
  // that does not exist on disk.
  State().lastSourcePath = c.names == "file"     ? file
                           : c.names == "folder" ? folder + "/"
                                                 : "/nowhere/hero.png";
  Click(c.folderRequester ? G().addFolderButton : G().addFileButton);
  const auto asked = TakeDialogs();
  ASSERT_EQ(asked.size(), 1u);
  std::string expected = c.start;
  // rfind with position 0 checks only for a "<temp>" prefix. substr(6) then drops the
  // six-character marker, so "<temp>/art/" becomes temp.path() + "/art/".
  if (expected.rfind("<temp>", 0) == 0) {
    expected = temp.path() + expected.substr(6);
  }
  EXPECT_EQ(asked[0].startPath, expected);
}

// An absolute folder keeps its leading "/".
INSTANTIATE_TEST_SUITE_P(
    Starts, RequesterStart,
    ::testing::Values(StartCase{"FolderRequesterAtAFilesFolder", "file", true, "<temp>/art/"},
                      StartCase{"FolderRequesterAtAFolder", "folder", true, "<temp>/art/"},
                      StartCase{"FolderRequesterElsewhere", "nothing", true, "/nowhere/hero.png"},
                      StartCase{"FileRequesterAtTheFile", "file", false, "<temp>/art/hero.png"},
                      StartCase{"FileRequesterAtAFolder", "folder", false, "<temp>/art/"},
                      StartCase{"FileRequesterElsewhere", "nothing", false, "/nowhere/hero.png"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only an absolute folder gets a leading "/" back: trimming the blank of a
// relative folder name leaves it relative.
TEST_F(Sources, ARelativeFolderStaysRelativeAsAStartPoint) {
  // The folder name starts with a blank, and the requester's start point is expected without it.
  AddAtlas("Tiles");
  ASSERT_TRUE(platform::CreateFolder(temp.File(" art")));
  const std::filesystem::path before = std::filesystem::current_path();
  // The working folder is switched so that the relative " art" resolves inside the temporary
  // folder.
  std::filesystem::current_path(temp.path());
  State().lastSourcePath = " art";
  Click(G().addFolderButton);
  // The working folder is restored before any ASSERT can return early, so a failure cannot leave
  // later tests in the temporary folder.
  std::filesystem::current_path(before);
  const auto asked = TakeDialogs();
  ASSERT_EQ(asked.size(), 1u);
  // The blank is trimmed and a "/" is appended, but no leading "/" is added.
  EXPECT_EQ(asked[0].startPath, "art/");
}

// "/art/two.png" is already present, so the drop skips it and keeps the order of the rest.
// lastSourcePath becomes the last dropped path, "/art/three".
TEST_F(Sources, DroppedPathsAreAddedInOrderWithoutDuplicates) {
  AddSavedAtlas();
  AddFolder("/art/two.png");
  SetTitle();
  Drop({"/art/one.png", "/art/two.png", "/art/three"});
  EXPECT_EQ(Current().sourcePaths, (Paths{"/art/two.png", "/art/one.png", "/art/three"}));
  EXPECT_EQ(Texts(G().sourcePathList), (Paths{"/art/two.png", "/art/one.png", "/art/three"}));
  EXPECT_EQ(State().lastSourcePath, "/art/three");
  EXPECT_EQ(StoredSourcePath(), "/art/three");
  EXPECT_EQ(State().projectChanged, 1);
}

// Unlike the file requester's image filter, a drop takes a folder and a .txt file as they are.
TEST_F(Sources, DroppedFilesOfAnyKindAreTaken) {
  AddSavedAtlas();
  const std::string notes = temp.Write("notes.txt", "x");
  Drop({temp.path(), notes});
  EXPECT_EQ(Current().sourcePaths, (Paths{temp.path(), notes}));
}

// The ways the editor comes to show "Please add or select an atlas".
struct NoAtlasCase {
  // Used as the generated test name, and printed by PrintTo.
  const char* name;
  // Brings the app to a state with no current atlas.
  std::function<void(Sources&)> reach;
};

// Makes gtest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const NoAtlasCase& c, std::ostream* out) { *out << c.name; }

// Opens a project of one atlas without sources; none is selected.
void OpenOneAtlasProject(Sources& app) {
  // The atlas has a name but no source paths.
  auto atlas = std::make_shared<TAtlas>();
  atlas->name = "Tiles";
  const std::string path = app.temp.File("opened.ornivel");
  ASSERT_TRUE(WriteProjectFile(path, {atlas}));
  // Queued as the answer to the requester that "&Open Project" opens.
  app.dialogs.QueuePath(path);
  test::ChooseMenu(app.G().mainWindow, "&Open Project");
}

class NoAtlasCurrent : public Sources, public ::testing::WithParamInterface<NoAtlasCase> {};

// With no atlas current a drop has nowhere to go: the window refuses it, so
// the drag's source sees nothing taken, and neither the title, the project
// nor the remembered source path changes. Once an atlas is current the
// window takes drops again.
TEST_P(NoAtlasCurrent, ADropIsRefusedAndChangesNothing) {
  // The project is saved to a file first, so that the refused drop can later be shown to leave the
  // saved bytes unchanged. TakeDialogs discards the record of the save requester.
  GetParam().reach(*this);
  const std::string path = temp.File("p.ornivel");
  dialogs.QueuePath(path);
  test::ChooseMenu(G().mainWindow, "&Save Project As");
  TakeDialogs();
  ASSERT_FALSE(G().noAtlasPanel->IsHidden());
  ASSERT_TRUE(G().atlasEditorPanel->IsHidden());
  const std::string title = Title();
  const std::optional<std::string> saved = platform::ReadWholeFile(path);
  ASSERT_TRUE(saved);
  const std::string lastSource = State().lastSourcePath;
  const std::optional<std::string> storedSource = StoredSourcePath();

  // Drop reports whether the window accepted the drag and with which action.
  const DropSeen refused = Drop({"/art/lost.png"});

  EXPECT_FALSE(refused.entered);
  EXPECT_EQ(refused.action, Qt::IgnoreAction);
  EXPECT_EQ(Title(), title);
  EXPECT_EQ(State().projectChanged, 0);
  // The drop must not land in the placeholder atlas the editor falls back to.
  EXPECT_TRUE(State().placeholderAtlas->sourcePaths.empty());
  EXPECT_EQ(G().sourcePathList->CountItems(), 0);
  EXPECT_EQ(State().lastSourcePath, lastSource);
  EXPECT_EQ(StoredSourcePath(), storedSource);
  // Saving again, with the path already set, must write the same bytes as the first save.
  test::ChooseMenu(G().mainWindow, "&Save Project");
  EXPECT_EQ(platform::ReadWholeFile(path), saved);

  // The start-up and cleared cases leave the list empty, so a new atlas is added. The other cases
  // still have an atlas that a click makes current.
  if (G().atlasList->CountItems() == 0) {
    AddAtlas("Taker");
  } else {
    ClickItem(G().atlasList, 0);
  }
  const DropSeen taken = Drop({"/art/kept.png"});
  EXPECT_TRUE(taken.entered);
  EXPECT_EQ(taken.action, Qt::CopyAction);
  EXPECT_EQ(Current().sourcePaths, Paths{"/art/kept.png"});
  EXPECT_EQ(State().projectChanged, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, NoAtlasCurrent,
    ::testing::Values(
        NoAtlasCase{"AtStartUp", [](Sources&) {}},
        NoAtlasCase{"AfterOpeningAProject", OpenOneAtlasProject},
        NoAtlasCase{"AfterDeletingTheCurrentAtlas",
                    [](Sources& app) {
                      // Two atlases are added, then the current one is deleted.
                      app.AddAtlas("Tiles");
                      app.AddAtlas("Icons");
                      Sources::Click(app.G().deleteAtlasButton);
                    }},
        NoAtlasCase{"AfterClearingTheAtlases",
                    [](Sources& app) {
                      app.AddAtlas("Tiles");
                      Sources::Click(app.G().clearAtlasesButton);
                    }},
        // The make makes each atlas current in turn and puts back the
        // placeholder after the last.
        NoAtlasCase{"AfterMakeAllWithNoneSelected",
                    [](Sources& app) {
                      // Opens the one-atlas project, with none selected, before the make.
                      OpenOneAtlasProject(app);
                      Sources::Click(app.G().makeAllButton);
                      // Make All must open the results window; closing it with the close box ends
                      // the case.
                      ASSERT_NE(app.G().resultsWindow, nullptr);
                      test::PressCloseBox(app.G().resultsWindow);
                    }}),
    [](const ::testing::TestParamInfo<NoAtlasCase>& info) { return std::string(info.param.name); });

TEST_F(Sources, ClearSelectedRemovesExactlyTheSelectedPaths) {
  AddAtlas("Tiles");
  Drop({"/a", "/b", "/c", "/d", "/e"});
  SetTitle();
  ClickItem(G().sourcePathList, 1);
  ClickItem(G().sourcePathList, 3, Qt::ControlModifier);
  ASSERT_EQ(G().sourcePathList->SelectedItems(), (std::vector<int>{1, 3}));
  // Removing items 1 and 3 ("/b" and "/d") from a to e leaves "/a", "/c" and "/e".
  Click(G().clearSelectedButton);
  EXPECT_EQ(Texts(G().sourcePathList), (Paths{"/a", "/c", "/e"}));
  EXPECT_EQ(Current().sourcePaths, (Paths{"/a", "/c", "/e"}));
  // No selection is left, so Clear Selected turns off while Clear All stays on.
  EXPECT_FALSE(G().clearSelectedButton->IsEnabled());
  EXPECT_TRUE(G().clearAllButton->IsEnabled());
  EXPECT_EQ(State().projectChanged, 1);
}

// A Control-click on the only selected item deselects it, which turns Clear Selected off.
TEST_F(Sources, ClearSelectedFollowsTheSelection) {
  AddAtlas("Tiles");
  Drop({"/a", "/b"});
  ClickItem(G().sourcePathList, 0);
  EXPECT_TRUE(G().clearSelectedButton->IsEnabled());
  ClickItem(G().sourcePathList, 0, Qt::ControlModifier);
  EXPECT_TRUE(G().sourcePathList->SelectedItems().empty());
  EXPECT_FALSE(G().clearSelectedButton->IsEnabled());
  EXPECT_TRUE(G().clearAllButton->IsEnabled());
}

// With the list empty, both clear buttons turn off.
TEST_F(Sources, ClearAllEmptiesTheListAndTheAtlas) {
  AddAtlas("Tiles");
  Drop({"/a", "/b"});
  SetTitle();
  Click(G().clearAllButton);
  EXPECT_EQ(G().sourcePathList->CountItems(), 0);
  EXPECT_TRUE(Current().sourcePaths.empty());
  EXPECT_FALSE(G().clearSelectedButton->IsEnabled());
  EXPECT_FALSE(G().clearAllButton->IsEnabled());
  EXPECT_EQ(State().projectChanged, 1);
}

}  // namespace
}  // namespace ornivel::app
