// "&New Project" and "&Open Project" with and without unsaved changes: the
// confirmation that guards the changes, what Cancel keeps (project, list,
// title, changed marker, remembered paths) and what OK lets go, the file
// requester after OK included.
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/project/ProjectFile.h"
#include "tests/app/core/RunningApp.h"
#include "tests/app/core/UserActions.h"

namespace ornivel::app {
namespace {

using platform::DialogKind;
using platform::DialogRequest;
using test::ChooseMenu;
using test::StoredSetting;

// The kinds of the dialogs shown, by name, so that a mismatch reads plainly.
std::vector<std::string> KindsOf(const std::vector<DialogRequest>& requests) {
  std::vector<std::string> kinds;
  for (const DialogRequest& request : requests) {
    switch (request.kind) {
      case DialogKind::Confirm: kinds.push_back("confirmation"); break;
      case DialogKind::OpenFile: kinds.push_back("open requester"); break;
      default: kinds.push_back("another dialog"); break;
    }
  }
  return kinds;
}

// What the project is after the command.
enum class Outcome { Kept, NewProject, OtherProject };

struct CommandCase {
  const char* name;
  const char* menu;
  // The answer in the confirmation box: OK or Cancel.
  bool ok;
  // The answer in the open requester: the other project, or a cancel.
  bool chooseOther;
  // The dialogs shown, in order (KindsOf).
  std::vector<std::string> shown;
  Outcome outcome;
};

void PrintTo(const CommandCase& command, std::ostream* out) { *out << command.name; }

class UnsavedChanges : public RunningApp, public ::testing::WithParamInterface<CommandCase> {
 protected:
  // A project of one atlas, opened, so the title and the remembered path
  // name its file; and another of one atlas beside it.
  void OpenFirstProject() {
    auto first = std::make_shared<TAtlas>();
    first->name = "First";
    ASSERT_TRUE(WriteProjectFile(firstPath, {first}));
    auto other = std::make_shared<TAtlas>();
    other->name = "Other";
    ASSERT_TRUE(WriteProjectFile(otherPath, {other}));
    dialogs.QueuePath(firstPath);
    ChooseMenu(G().mainWindow, "&Open Project");
    ASSERT_EQ(Texts(G().atlasList), std::vector<std::string>{"First"});
    TakeDialogs();
  }

  const std::string firstPath = temp.File("first.ornivel");
  const std::string otherPath = temp.File("other.ornivel");
};

// With an unsaved change: the question first, then what the answers lead to.
TEST_P(UnsavedChanges, AreAskedAboutAndKeptOnCancel) {
  const CommandCase& command = GetParam();
  OpenFirstProject();
  AddAtlas("Unsaved");
  ClickItem(G().atlasList, 0);
  TakeDialogs();
  const std::string title = Title();
  const std::vector<std::shared_ptr<TAtlas>> atlases = State().projectAtlases;
  dialogs.QueueConfirm(command.ok);
  dialogs.QueuePath(command.chooseOther ? otherPath : "");

  ChooseMenu(G().mainWindow, command.menu);

  const std::vector<DialogRequest> asked = TakeDialogs();
  ASSERT_EQ(KindsOf(asked), command.shown);
  EXPECT_EQ(asked[0].caption, "Ornivel");
  EXPECT_EQ(asked[0].text, "Your project is not saved.\nAre you sure?");
  EXPECT_TRUE(asked[0].serious) << "a warning sign";
  if (asked.back().kind == DialogKind::OpenFile) {
    EXPECT_EQ(asked.back().caption, "Load Project");
    EXPECT_EQ(asked.back().startPath, firstPath);
  }
  EXPECT_EQ(platform::AppTitle(), "Ornivel") << "the caption is the usual one again";

  switch (command.outcome) {
    case Outcome::Kept:
      EXPECT_EQ(Title(), title);
      EXPECT_EQ(State().projectChanged, 1);
      EXPECT_EQ(State().projectAtlases, atlases);
      EXPECT_EQ(Texts(G().atlasList), (std::vector<std::string>{"First", "Unsaved"}));
      EXPECT_EQ(Icons(G().atlasList), (std::vector<int>{0, 0}));
      EXPECT_EQ(currentAtlas()->name, "First") << "the selected atlas stays in the editor";
      EXPECT_EQ(State().projectPath, firstPath);
      break;
    case Outcome::NewProject:
      EXPECT_EQ(Title(), "Ornivel - new project");
      EXPECT_EQ(State().projectChanged, 0);
      EXPECT_TRUE(State().projectAtlases.empty());
      EXPECT_EQ(G().atlasList->CountItems(), 0);
      EXPECT_EQ(currentAtlas(), State().placeholderAtlas);
      EXPECT_EQ(State().projectPath, "");
      break;
    case Outcome::OtherProject:
      EXPECT_EQ(Title(), "Ornivel - " + otherPath);
      EXPECT_EQ(State().projectChanged, 0);
      EXPECT_EQ(Texts(G().atlasList), std::vector<std::string>{"Other"});
      EXPECT_EQ(currentAtlas(), State().placeholderAtlas);
      EXPECT_EQ(State().projectPath, otherPath);
      break;
  }
  const std::string remembered = command.outcome == Outcome::OtherProject ? otherPath : firstPath;
  EXPECT_EQ(State().lastProjectPath, remembered);
  EXPECT_EQ(StoredSetting("lastProjectPath"), remembered);
}

constexpr const char* kConfirm = "confirmation";
constexpr const char* kOpen = "open requester";

INSTANTIATE_TEST_SUITE_P(
    Commands, UnsavedChanges,
    ::testing::Values(
        CommandCase{"NewCancelled", "&New Project", false, false, {kConfirm}, Outcome::Kept},
        CommandCase{"NewConfirmed", "&New Project", true, false, {kConfirm},
                    Outcome::NewProject},
        CommandCase{"OpenCancelled", "&Open Project", false, true, {kConfirm},
                    Outcome::Kept},
        CommandCase{"OpenConfirmed", "&Open Project", true, true, {kConfirm, kOpen},
                    Outcome::OtherProject},
        CommandCase{"OpenConfirmedThenRequesterCancelled", "&Open Project", true, false,
                    {kConfirm, kOpen}, Outcome::Kept}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// Without unsaved changes neither command asks: New starts the new project
// at once, Open shows only its requester.
TEST_F(UnsavedChanges, NothingIsAskedWithoutUnsavedChanges) {
  OpenFirstProject();
  ASSERT_EQ(State().projectChanged, 0);

  ChooseMenu(G().mainWindow, "&New Project");
  EXPECT_TRUE(TakeDialogs().empty());
  EXPECT_EQ(Title(), "Ornivel - new project");

  dialogs.QueuePath(otherPath);
  ChooseMenu(G().mainWindow, "&Open Project");
  const std::vector<DialogRequest> asked = TakeDialogs();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, DialogKind::OpenFile);
  EXPECT_EQ(Texts(G().atlasList), std::vector<std::string>{"Other"});

  // A saved project has no unsaved changes either.
  AddAtlas("Saved");
  ChooseMenu(G().mainWindow, "&Save Project");
  TakeDialogs();
  ChooseMenu(G().mainWindow, "&New Project");
  EXPECT_TRUE(TakeDialogs().empty());
  EXPECT_EQ(G().atlasList->CountItems(), 0);
}

// With the system's own confirmation box: a user who presses Enter or
// Escape at the question keeps the unsaved work, whether quitting, starting
// a new project or opening another.
TEST_F(UnsavedChanges, EnterAndEscapeAtTheQuestionKeepTheWork) {
  OpenFirstProject();
  AddAtlas("Unsaved");
  TakeDialogs();
  const std::string title = Title();
  platform::SystemDialogs* scripted = platform::InstallSystemDialogs(nullptr);
  struct Case {
    const char* menu;
    Qt::Key key;
  };
  for (const Case& c : {Case{"&Exit", Qt::Key_Return}, Case{"&New Project", Qt::Key_Enter},
                        Case{"&Open Project", Qt::Key_Escape}, Case{"&Exit", Qt::Key_Escape}}) {
    SCOPED_TRACE(c.menu);
    bool asked = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      asked = box->text() == "Your project is not saved.\nAre you sure?";
      QTest::keyClick(box, c.key);
    });
    ChooseMenu(G().mainWindow, c.menu);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(State().exitCode);
    EXPECT_EQ(Title(), title);
    EXPECT_EQ(Texts(G().atlasList), (std::vector<std::string>{"First", "Unsaved"}));
  }
  platform::InstallSystemDialogs(scripted);
}

// While a make runs the commands do nothing, so they ask nothing either,
// unsaved changes or not.
TEST_F(UnsavedChanges, NothingIsAskedWhileAMakeRuns) {
  OpenFirstProject();
  AddAtlas("Unsaved");
  ClickItem(G().atlasList, 0);
  TakeDialogs();
  bool ran = false;
  QTimer::singleShot(0, [&] {
    ran = State().makeBusy == 1;
    ChooseMenu(G().mainWindow, "&New Project");
    ChooseMenu(G().mainWindow, "&Open Project");
  });

  Click(G().makeAllButton);

  ASSERT_TRUE(ran) << "the menus were chosen during the make";
  EXPECT_EQ(KindsOf(TakeDialogs()), std::vector<std::string>{}) << "no question, no requester";
  EXPECT_EQ(Texts(G().atlasList), (std::vector<std::string>{"First", "Unsaved"}));
  ASSERT_NE(G().resultsWindow, nullptr);
  test::PressCloseBox(G().resultsWindow);
}

}  // namespace
}  // namespace ornivel::app
