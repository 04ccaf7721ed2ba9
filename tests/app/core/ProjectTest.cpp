// The project as the user handles it: new, save, save as, open, the title
// with its changed marker, the remembered paths in the settings store, the
// failures shown in error boxes, quitting, and the project reopened at the
// next start.
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/project/ProjectFile.h"
#include "platform/filesystem/FileSystem.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/app/core/RunningApp.h"
#include "tests/app/core/UserActions.h"
#include "tests/support/Golden.h"

namespace ornivel::app {
namespace {

using platform::DialogKind;
using platform::DialogRequest;
using test::ChooseMenu;
using test::StoredSetting;

// The exact filter string that the save and open requesters must be asked with; the Save As and
// Open tests compare it whole.
constexpr const char* kFilter = "Ornivel Project File:ornivel";

// Fixture for project handling. It adds helpers that drive the menus, and each file requester is
// answered from the path queued in `dialogs` just before the menu is chosen.
class Project : public RunningApp {
 protected:
  // Two atlases made through the editor, the second with a source folder.
  void AddTwoAtlases() {
    // Two features are added for later tests to check. The second name holds "&" and "<...>", and
    // the restart test expects it to come back from the file unchanged.
    AddAtlas("Tiles");
    AddAtlas("Icons & <more>");
    // Dropping the temporary folder gives the selected second atlas its source path. The Save As
    // test also sees that path stored as "lastSourcePath".
    Drop({temp.path()});
    Choose(G().exporterCombo, "JSON");
  }

  // Saves through "&Save Project As" with the path typed into the requester.
  void SaveAs(const std::string& path) {
    // The path is queued before the menu is chosen because the requester takes its answer from the
    // queue at the moment it is asked.
    dialogs.QueuePath(path);
    ChooseMenu(G().mainWindow, "&Save Project As");
  }

  void Open(const std::string& path) {
    dialogs.QueuePath(path);
    ChooseMenu(G().mainWindow, "&Open Project");
  }

  // The one dialog asked for since the last look.
  DialogRequest OnlyDialog() {
    const std::vector<DialogRequest> asked = TakeDialogs();
    EXPECT_EQ(asked.size(), 1u);
    // Falls back to a default request when nothing was asked, so callers can read its fields after
    // the count expectation has already failed.
    return asked.empty() ? DialogRequest{} : asked.front();
  }

  // Ends this run and starts the program again on the same settings store.
  void Restart() {
    // The fixture object survives, and with it `temp` and the store environment. SetUp therefore
    // starts again on the settings written by the run just ended and installs the same `dialogs`.
    RunningApp::TearDown();
    RunningApp::SetUp();
  }
};

TEST_F(Project, ANewProjectIsTitledAndMarkedChangedOnEdits) {
  EXPECT_EQ(Title(), "Ornivel - new project");
  AddAtlas("Tiles");
  EXPECT_EQ(Title(), "Ornivel - *new project (changed)");
  EXPECT_EQ(State().projectChanged, 1);

  dialogs.QueueConfirm(true);
  ChooseMenu(G().mainWindow, "&New Project");

  EXPECT_EQ(Title(), "Ornivel - new project");
  EXPECT_EQ(State().projectChanged, 0);
  EXPECT_EQ(G().atlasList->CountItems(), 0);
  EXPECT_TRUE(State().projectAtlases.empty());
  EXPECT_FALSE(G().noAtlasPanel->IsHidden());
  EXPECT_EQ(OnlyDialog().kind, DialogKind::Confirm) << "the unsaved change was let go";
}

// The title bar shows the project's path as it is, a "[*]" in it included.
TEST_F(Project, TheTitleBarShowsThePathAsItIs) {
  // "[*]" is the marker Qt's window-title handling can replace. The test reads the native window's
  // own title to see that the path is shown literally, with the marker kept.
  const std::string path = temp.File("level[*] & <b>.ornivel");
  auto shown = [this] {
    return G().mainWindow->NativeWidget()->windowHandle()->title().toStdString();
  };
  SaveAs(path);
  EXPECT_EQ(shown(), "Ornivel - " + path);
  AddAtlas("Tiles");
  EXPECT_EQ(shown(), "Ornivel - *" + path + " (changed)");
  EXPECT_EQ(Title(), "Ornivel - *" + path + " (changed)");
}

TEST_F(Project, SaveAsWritesTheProjectAndRemembersIt) {
  AddTwoAtlases();
  const std::string path = temp.File("my project.ornivel");

  SaveAs(path);

  const DialogRequest asked = OnlyDialog();
  EXPECT_EQ(asked.kind, DialogKind::SaveFile);
  EXPECT_EQ(asked.caption, "Save Project");
  EXPECT_EQ(asked.filter, kFilter);
  // This is the first save, with nothing remembered, so the requester starts with no path.
  EXPECT_EQ(asked.startPath, "");
  EXPECT_EQ(platform::ReadWholeFile(path), ProjectFileBytes(State().projectAtlases));
  EXPECT_EQ(Title(), "Ornivel - " + path);
  EXPECT_EQ(State().projectChanged, 0);
  EXPECT_EQ(State().projectPath, path);
  EXPECT_EQ(StoredSetting("lastProjectPath"), path);
  EXPECT_EQ(StoredSetting("lastSourcePath"), temp.path());

  // Saving again writes to the same file without asking; Save As asks,
  // starting at the file saved last.
  AddAtlas("Third");
  ChooseMenu(G().mainWindow, "&Save Project");
  EXPECT_TRUE(TakeDialogs().empty());
  EXPECT_EQ(ReadProjectFile(path)->size(), 3u);
  EXPECT_EQ(Title(), "Ornivel - " + path);

  // An empty path is queued; only the requester's start path, the file saved last, is checked.
  SaveAs("");
  EXPECT_EQ(OnlyDialog().startPath, path);
}

TEST_F(Project, ASaveKeepsTheListIconsAndACancelChangesNothing) {
  AddTwoAtlases();
  ChooseMenu(G().mainWindow, "&Save Project");
  // No path is queued here. The expectations below show the project stays unsaved: the title is
  // unchanged, there is no path, and nothing new is stored.
  EXPECT_EQ(OnlyDialog().kind, DialogKind::SaveFile) << "a new project asks for its file";
  EXPECT_EQ(Title(), "Ornivel - *new project (changed)");
  EXPECT_EQ(State().projectPath, "");
  EXPECT_EQ(StoredSetting("lastProjectPath"), "") << "as the dropped source wrote it";

  // Neither atlas has a destination: "Make All" marks both failed.
  Click(G().makeAllButton);
  test::PressCloseBox(G().resultsWindow);
  // An icon of 1 marks a failed make. A save must leave these as they are, unlike Open, which
  // shows every loaded atlas with 0.
  ASSERT_EQ(Icons(G().atlasList), (std::vector<int>{1, 1}));

  SaveAs(temp.File("p.ornivel"));

  EXPECT_EQ(Icons(G().atlasList), (std::vector<int>{1, 1}));
  EXPECT_EQ(Title(), "Ornivel - " + temp.File("p.ornivel"));
}

TEST_F(Project, AFailedSaveIsReportedAndKeepsTheOldFile) {
  AddTwoAtlases();
  const std::string path = temp.File("kept.ornivel");
  SaveAs(path);
  const std::string before = *platform::ReadWholeFile(path);
  // Each added name is at least seven characters, so sixty more atlases grow the file well past
  // the extra 100 bytes the limit allows, and the save must fail partway.
  for (int n = 0; n < 60; ++n) AddAtlas("atlas " + std::to_string(n));
  TakeDialogs();

  {
    // The limit only lasts for this scope. It is lifted before the dialog and the old file are
    // read back.
    const test::FileSizeLimit fullDisk(before.size() + 100);
    ChooseMenu(G().mainWindow, "&Save Project");
  }

  const DialogRequest shown = OnlyDialog();
  EXPECT_EQ(shown.kind, DialogKind::Notify);
  EXPECT_EQ(shown.caption, "Error");
  EXPECT_EQ(shown.text, "Unable to save project to '" + path + "'");
  EXPECT_EQ(platform::ReadWholeFile(path), before);
  EXPECT_EQ(Title(), "Ornivel - *" + path + " (changed)");
  EXPECT_EQ(State().projectChanged, 1);
  // The failed path is still remembered in the state, yet the next "&Save Project" asks for a
  // file, as the next lines show.
  EXPECT_EQ(State().lastProjectPath, path);

  // The next save asks for a file again.
  const std::string elsewhere = temp.File("elsewhere.ornivel");
  dialogs.QueuePath(elsewhere);
  ChooseMenu(G().mainWindow, "&Save Project");
  EXPECT_EQ(OnlyDialog().kind, DialogKind::SaveFile);
  // 62 = the two first atlases + "atlas 0" to "atlas 59".
  EXPECT_EQ(ReadProjectFile(elsewhere)->size(), 62u);
}

TEST_F(Project, ASaveToAPlaceThatCannotBeWrittenLeavesTheSettings) {
  AddTwoAtlases();
  const std::string path = temp.File("no such folder/p.ornivel");

  SaveAs(path);

  const std::vector<DialogRequest> asked = TakeDialogs();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].kind, DialogKind::SaveFile);
  EXPECT_EQ(asked[1].text, "Unable to save project to '" + path + "'");
  EXPECT_EQ(State().projectPath, "");
  // The state remembers the path tried, while the settings store, written only after a successful
  // save, does not.
  EXPECT_EQ(State().lastProjectPath, path);
  EXPECT_EQ(StoredSetting("lastProjectPath"), "") << "the settings are written only on success";
  EXPECT_EQ(Title(), "Ornivel - *new project (changed)");
}

TEST_F(Project, OpenShowsTheProjectsAtlasesGreyAndNoneSelected) {
  auto first = std::make_shared<TAtlas>();
  first->name = "First";
  first->sourcePaths = {"a", "b"};
  auto second = std::make_shared<TAtlas>();
  second->name = "Second";
  second->size = 1024;
  const std::string path = temp.File("two.ornivel");
  ASSERT_TRUE(WriteProjectFile(path, {first, second}));
  // This unsaved change makes Open ask for confirmation first, so the confirm box comes before the
  // open requester.
  AddAtlas("replaced");
  dialogs.QueueConfirm(true);

  Open(path);

  const std::vector<DialogRequest> shown = TakeDialogs();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].kind, DialogKind::Confirm) << "the unsaved change was let go";
  const DialogRequest asked = shown[1];
  EXPECT_EQ(asked.kind, DialogKind::OpenFile);
  EXPECT_EQ(asked.caption, "Load Project");
  EXPECT_EQ(asked.filter, kFilter);
  EXPECT_EQ(Texts(G().atlasList), (std::vector<std::string>{"First", "Second"}));
  // An icon of 0 for each loaded atlas, and the placeholder atlas as the current one: nothing is
  // selected until the user clicks.
  EXPECT_EQ(Icons(G().atlasList), (std::vector<int>{0, 0}));
  ASSERT_EQ(State().projectAtlases.size(), 2u);
  // The list row carries the same atlas object that the project state holds at that index.
  EXPECT_EQ(G().atlasList->ItemExtra(1), State().projectAtlases[1]);
  EXPECT_EQ(State().projectAtlases[1]->size, 1024);
  EXPECT_EQ(currentAtlas(), State().placeholderAtlas);
  EXPECT_FALSE(G().noAtlasPanel->IsHidden());
  EXPECT_EQ(Title(), "Ornivel - " + path);
  EXPECT_EQ(State().projectChanged, 0);
  EXPECT_EQ(StoredSetting("lastProjectPath"), path);

  ClickItem(G().atlasList, 0);
  // Clicking the first row selects it and shows the source paths loaded from the file.
  EXPECT_EQ(Texts(G().sourcePathList), (std::vector<std::string>{"a", "b"}));
}

TEST_F(Project, AFileThatDoesNotLoadChangesNothing) {
  AddAtlas("Mine");
  const std::string title = Title();
  struct Case {
    const char* name;
    std::string path;
  };
  // Three ways a load fails: bytes that are not XML, an XML declaration with no root element, and
  // a file that does not exist.
  const Case cases[] = {
      {"not XML", temp.Write("text.ornivel", "not a project")},
      {"no root", temp.Write("empty.ornivel", "<?xml version=\"1.0\"?>")},
      {"missing", temp.File("missing.ornivel")},
  };
  // Each open lets the unsaved change go before the file is tried.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // "Mine" stays unsaved after each failed open, so every pass asks for confirmation again.
    dialogs.QueueConfirm(true);
    Open(c.path);
    const std::vector<DialogRequest> asked = TakeDialogs();
    // The three dialogs are the confirmation, the open requester and the error box.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].caption, "Error");
    EXPECT_EQ(asked[2].text, "Unable to load project '" + c.path + "'");
    EXPECT_EQ(Texts(G().atlasList), std::vector<std::string>{"Mine"});
    EXPECT_EQ(currentAtlas()->name, "Mine");
    EXPECT_EQ(Title(), title);
    EXPECT_EQ(State().lastProjectPath, "");
    // Nothing was stored before and a failed load stores nothing, so the setting is absent, not
    // empty.
    EXPECT_FALSE(StoredSetting("lastProjectPath"));
  }

  dialogs.QueueConfirm(true);
  // No path is queued, so the requester gives nothing back. The last dialog is the requester
  // itself, with no error box after it.
  ChooseMenu(G().mainWindow, "&Open Project");
  EXPECT_EQ(TakeDialogs().back().kind, DialogKind::OpenFile);
  EXPECT_EQ(Texts(G().atlasList), std::vector<std::string>{"Mine"}) << "a cancel changes nothing";
}

TEST_F(Project, AnEmptyProjectSavesAndOpensAsEmpty) {
  const std::string path = temp.File("empty.ornivel");
  SaveAs(path);
  // The file saved with no atlases must match the stored golden file byte for byte.
  EXPECT_TRUE(test::MatchesGolden(*platform::ReadWholeFile(path), "app/project-empty.ornivel"));
  AddAtlas("Gone");
  dialogs.QueueConfirm(true);

  Open(path);

  EXPECT_EQ(G().atlasList->CountItems(), 0);
  EXPECT_EQ(Title(), "Ornivel - " + path);
}

// --- Documents of another kind ----------------------------------------------

struct OtherDocumentCase {
  const char* name;
  const char* file;
  std::string bytes;
  // Whether the project open before has a file of its own.
  bool projectSaved;
};

void PrintTo(const OtherDocumentCase& other, std::ostream* out) { *out << other.name; }

std::string SvgDrawing() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">\n"
         "  <rect x=\"1\" y=\"1\" width=\"14\" height=\"14\" fill=\"#79b90a\"/>\n"
         "</svg>\n";
}

// A build description whose root is named `project`, as a project's is.
std::string MavenPom() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<project xmlns=\"http://maven.apache.org/POM/4.0.0\">\n"
         "  <modelVersion>4.0.0</modelVersion>\n"
         "  <groupId>org.example</groupId>\n"
         "  <artifactId>demo</artifactId>\n"
         "  <version>1.0.0</version>\n"
         "</project>\n";
}

// Reuses the Project helpers, including Restart, for each case below.
class OtherDocument : public Project, public ::testing::WithParamInterface<OtherDocumentCase> {};

// A document of another kind opened by mistake is refused as a file that does
// not load: the project, its file, its title and the remembered project stay.
// So Ctrl+S never writes over the document, and the next start does not open it.
TEST_P(OtherDocument, IsRefusedAndNeverOverwritten) {
  const OtherDocumentCase& other = GetParam();
  // An empty path for the unsaved case is also what `projectPath` and the stored setting are
  // expected to be afterwards.
  const std::string project = other.projectSaved ? temp.File("level.ornivel") : "";
  AddAtlas("Mine");
  if (other.projectSaved) SaveAs(project);
  const std::string title = Title();
  TakeDialogs();
  const std::string document = temp.Write(other.file, other.bytes);

  // Only the unsaved project still has a change, so only it asks for confirmation before opening.
  // Save As has already cleared the change of the saved one.
  if (!other.projectSaved) dialogs.QueueConfirm(true);
  Open(document);

  const std::vector<DialogRequest> asked = TakeDialogs();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().caption, "Error");
  EXPECT_EQ(asked.back().text, "Unable to load project '" + document + "'");
  EXPECT_EQ(Texts(G().atlasList), std::vector<std::string>{"Mine"});
  EXPECT_EQ(Title(), title);
  EXPECT_EQ(State().projectPath, project);
  EXPECT_EQ(State().lastProjectPath, project);
  EXPECT_EQ(StoredSetting("lastProjectPath").value_or(""), project);

  AddAtlas("More");
  // The window is activated and waited for so that the Ctrl+S key reaches it as a shortcut.
  G().mainWindow->Activate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(G().mainWindow->NativeWidget()));
  QTest::keyClick(G().mainWindow->NativeWidget(), Qt::Key_S, Qt::ControlModifier);

  const std::vector<DialogRequest> onSave = TakeDialogs();
  if (other.projectSaved) {
    EXPECT_TRUE(onSave.empty()) << "the project's own file is kept";
    // Ctrl+S writes the current atlases, "More" included, to the project's own file.
    EXPECT_EQ(platform::ReadWholeFile(project), ProjectFileBytes(State().projectAtlases));
  } else {
    ASSERT_EQ(onSave.size(), 1u);
    EXPECT_EQ(onSave[0].kind, DialogKind::SaveFile) << "a new project still asks for its file";
  }
  // Neither the refused open nor the save touched the document's bytes.
  EXPECT_EQ(platform::ReadWholeFile(document), other.bytes);

  // At the next start, the remembered project reopens if there is one, otherwise a new project;
  // the document is still untouched.
  Restart();
  EXPECT_EQ(Title(), other.projectSaved ? "Ornivel - " + project : "Ornivel - new project");
  EXPECT_EQ(platform::ReadWholeFile(document), other.bytes);
}

// The name generator gives each case its readable name in test output.
INSTANTIATE_TEST_SUITE_P(
    Documents, OtherDocument,
    ::testing::Values(OtherDocumentCase{"SvgOverASavedProject", "icon.svg", SvgDrawing(), true},
                      OtherDocumentCase{"PomOverASavedProject", "pom.xml", MavenPom(), true},
                      OtherDocumentCase{"PomOverANewProject", "pom.xml", MavenPom(), false}),
    [](const ::testing::TestParamInfo<OtherDocumentCase>& info) { return std::string(info.param.name); });

// --- Quitting ------------------------------------------------------------------

struct QuitCase {
  const char* name;
  bool change;
  // Queued answers of the confirmation box; none for no box.
  std::vector<bool> answers;
  bool byCloseBox;
  // The exit code asked for; none while the program goes on.
  std::optional<int> exitCode;
};

void PrintTo(const QuitCase& quit, std::ostream* out) { *out << quit.name; }

class Quitting : public Project, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(Quitting, AsksOnlyForUnsavedChangesAndExitsWithZeroWhenAllowed) {
  const QuitCase& quit = GetParam();
  if (quit.change) AddAtlas("Unsaved");
  TakeDialogs();
  for (bool answer : quit.answers) dialogs.QueueConfirm(answer);
  // A title other than the usual one, so that a cancel must put back the
  // title it found.
  platform::SetAppTitle("Ornivel (before quitting)");

  if (quit.byCloseBox) {
    test::PressCloseBox(G().mainWindow);
  } else {
    ChooseMenu(G().mainWindow, "&Exit");
  }

  // `exitCode` stays empty when quitting was cancelled, and holds 0 when it was allowed.
  EXPECT_EQ(State().exitCode, quit.exitCode);
  const std::vector<DialogRequest> asked = TakeDialogs();
  ASSERT_EQ(asked.size(), quit.answers.size());
  if (!asked.empty()) {
    EXPECT_EQ(asked[0].kind, DialogKind::Confirm);
    EXPECT_EQ(asked[0].caption, "Quit Ornivel?");
    EXPECT_EQ(asked[0].text, "Your project is not saved.\nAre you sure?");
    EXPECT_TRUE(asked[0].serious);
  }
  if (!quit.exitCode) {
    EXPECT_EQ(platform::AppTitle(), "Ornivel (before quitting)");
    // A non-zero handle means the settings key is still open.
    EXPECT_NE(State().settingsKey->handle, 0u) << "the program goes on with its settings";
  } else {
    EXPECT_EQ(State().settingsKey->handle, 0u) << "the settings key is closed on the way out";
  }
  // Puts back the usual title so later tests do not see the one set above.
  platform::SetAppTitle("Ornivel");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Quitting,
    ::testing::Values(QuitCase{"Unchanged", false, {}, false, 0},
                      QuitCase{"UnchangedByCloseBox", false, {}, true, 0},
                      QuitCase{"ChangedConfirmed", true, {true}, false, 0},
                      QuitCase{"ChangedCancelled", true, {false}, false, std::nullopt},
                      QuitCase{"ChangedCancelledByCloseBox", true, {false}, true, std::nullopt}),
    [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

TEST_F(Project, QuittingWithoutASettingsKeyStillExits) {
  // Quitting is tried with no settings key at all. It still reports exit code 0.
  State().settingsKey.reset();
  ChooseMenu(G().mainWindow, "&Exit");
  EXPECT_EQ(State().exitCode, 0);
}

// --- The next start ---------------------------------------------------------

TEST_F(Project, TheLastProjectSavedOrOpenedReopensAtTheNextStart) {
  AddTwoAtlases();
  const std::string path = temp.File("reopened.ornivel");
  SaveAs(path);
  // The project was just saved, so no confirmation is needed and none is queued.
  ChooseMenu(G().mainWindow, "&New Project");
  EXPECT_EQ(State().lastProjectPath, path) << "a new project does not forget the last file";
  TakeDialogs();

  Restart();

  EXPECT_EQ(Title(), "Ornivel - " + path);
  EXPECT_EQ(Texts(G().atlasList), (std::vector<std::string>{"Tiles", "Icons & <more>"}));
  ASSERT_EQ(State().projectAtlases.size(), 2u);
  EXPECT_EQ(State().projectAtlases[1]->exporterName, "JSON");
  EXPECT_EQ(State().projectAtlases[1]->sourcePaths, std::vector<std::string>{temp.path()});
  EXPECT_EQ(State().lastSourcePath, temp.path());
  // Reopening the remembered project at start-up asks for no dialog.
  EXPECT_TRUE(TakeDialogs().empty());
}

}  // namespace
}  // namespace ornivel::app
