// System dialogs: the scripted provider answers in order and records what
// was asked, message boxes take the application title as caption, and the
// requesters' filter texts are read as the application writes them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "platform/gui/FileFilter.h"
#include "tests/support/gui/ScriptedSystemDialogs.h"
#include "platform/gui/SystemDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/GuiTestMain.h"

namespace ornivel::platform {
namespace {

// Puts the scripted provider in place for each test and restores the one before it afterwards.
class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override { previous = InstallSystemDialogs(&scripted); }
  void TearDown() override {
    InstallSystemDialogs(previous);
    // Tests change the application title, which outlives the test, so it is set back to the value
    // the first test expects.
    SetAppTitle("Ornivel");
  }
  ScriptedSystemDialogs scripted;
  SystemDialogs* previous = nullptr;
};

TEST_F(Dialogs, MessageBoxesTakeTheApplicationTitleOfTheMomentAsCaption) {
  // The title is "Ornivel" at the start, which TearDown restores after every test.
  EXPECT_EQ(AppTitle(), "Ornivel");
  SetAppTitle("Error");
  // Notify takes the title current at the call as its caption, so the later title changes do not
  // reach this box.
  Notify("Unable to save project to '/x.ornivel'");
  SetAppTitle("Ornivel");
  SetAppTitle("Quit Ornivel?");
  // The queued answer must be in place before Confirm, which takes the next one.
  scripted.QueueConfirm(true);
  EXPECT_TRUE(Confirm("Your project is not saved.\nAre you sure?", true));

  // Every call is recorded in the order made, answered or not.
  ASSERT_EQ(scripted.Requests().size(), 2u);
  const DialogRequest& box = scripted.Requests()[0];
  EXPECT_EQ(box.kind, DialogKind::Notify);
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.text, "Unable to save project to '/x.ornivel'");
  // Notify was called without the serious flag; Confirm's second argument true is recorded as
  // serious.
  EXPECT_FALSE(box.serious);
  const DialogRequest& confirm = scripted.Requests()[1];
  EXPECT_EQ(confirm.kind, DialogKind::Confirm);
  EXPECT_EQ(confirm.caption, "Quit Ornivel?");
  EXPECT_TRUE(confirm.serious);
  EXPECT_TRUE(confirm.answered);
}

TEST_F(Dialogs, RequestersAnswerInOrderAndRecordWhatTheyWereAsked) {
  // Answers are taken in queue order across RequestFile and RequestDir alike; the empty path
  // stands for a cancel.
  scripted.QueuePath("/projects/project.ornivel");
  scripted.QueuePath("");
  scripted.QueuePath("/sprites");
  scripted.QueueChosenFiles({{"/img", "a.png"}, {"/img", "b.png"}});

  // The third argument true records a SaveFile request, false an OpenFile one.
  EXPECT_EQ(RequestFile("Save Project", "Ornivel Project File:ornivel", true, "/last.ornivel"),
            "/projects/project.ornivel");
  EXPECT_EQ(RequestFile("Add source folder", "Image File:png,jpg,jpeg", false, "/img/"), "");
  EXPECT_EQ(RequestDir("Add source folder", "/img/"), "/sprites");
  // In order: caption, filter, filter index, save, multiple selection, initial name, initial
  // folder.
  const FileRequest files{"Add files", "Image File:png", 1, false, true, "a.png", "/img"};
  EXPECT_EQ(RequestFiles(files), (std::vector<ChosenFile>{{"/img", "a.png"}, {"/img", "b.png"}}));

  const std::vector<DialogRequest>& asked = scripted.Requests();
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[0].kind, DialogKind::SaveFile);
  EXPECT_EQ(asked[0].caption, "Save Project");
  EXPECT_EQ(asked[0].filter, "Ornivel Project File:ornivel");
  EXPECT_EQ(asked[0].startPath, "/last.ornivel");
  EXPECT_EQ(asked[1].kind, DialogKind::OpenFile);
  EXPECT_EQ(asked[1].filter, "Image File:png,jpg,jpeg");
  // A queued empty answer still counts as answered, unlike the unanswered cases of the next test.
  EXPECT_TRUE(asked[1].answered);  // answered with a cancel
  EXPECT_EQ(asked[2].kind, DialogKind::Folder);
  EXPECT_EQ(asked[2].startPath, "/img/");
  EXPECT_EQ(asked[3].kind, DialogKind::FileList);
  EXPECT_EQ(asked[3].caption, "Add files");
  EXPECT_EQ(asked[3].filter, "Image File:png");
  EXPECT_EQ(asked[3].fileRequest.filterIndex, 1);
  EXPECT_TRUE(asked[3].fileRequest.multiSelect);
  EXPECT_FALSE(asked[3].fileRequest.save);
  EXPECT_EQ(asked[3].fileRequest.initialName, "a.png");
  EXPECT_EQ(asked[3].fileRequest.initialFolder, "/img");
}

// With nothing queued, each requester gives its cancel value: false, empty paths and an empty
// list.
TEST_F(Dialogs, ADialogWithoutAnAnswerIsCancelledAndSaysSo) {
  EXPECT_FALSE(Confirm("Sure?"));
  EXPECT_EQ(RequestFile("Load Project", "Ornivel Project File:ornivel", false, ""), "");
  EXPECT_EQ(RequestDir("Add source folder", ""), "");
  EXPECT_TRUE(RequestFiles(FileRequest{"Add files", "", 0, false, true, "", ""}).empty());
  ASSERT_EQ(scripted.Requests().size(), 4u);
  for (const DialogRequest& request : scripted.Requests()) {
    EXPECT_FALSE(request.answered);
  }
  // ClearRequests empties the log of what was asked.
  scripted.ClearRequests();
  EXPECT_TRUE(scripted.Requests().empty());
}

TEST_F(Dialogs, InstallingNothingPutsQtsDialogsBack) {
  EXPECT_EQ(&CurrentSystemDialogs(), &scripted);
  // Installing returns the provider it replaces; nullptr puts Qt's provider in, a different object
  // from the scripted one.
  EXPECT_EQ(InstallSystemDialogs(nullptr), &scripted);
  EXPECT_NE(&CurrentSystemDialogs(), &scripted);
  // Puts the scripted provider back so TearDown's restore works from the same state as in other
  // tests.
  InstallSystemDialogs(&scripted);
}

// Qt's dialogs as the provider sets them up: looked at while they are open,
// then answered as a user answers them.
class QtDialogs : public test::GuiTest {
 protected:
  // Installing nullptr makes the calls open real Qt dialogs, which the tests then answer.
  void SetUp() override { previous = InstallSystemDialogs(nullptr); }
  void TearDown() override {
    InstallSystemDialogs(previous);
    SetAppTitle("Ornivel");
    // The base fixture's TearDown runs last, after the provider and title are restored.
    test::GuiTest::TearDown();
  }

  // Runs look on the dialog once it is open; look answers it.
  template <class D>
  void WhenOpen(std::function<void(D&)> look) {
    // The zero-delay timer fires once the dialog's own event loop runs, when the dialog is the
    // active modal widget; look is captured by value because WhenOpen returns before it fires.
    QTimer::singleShot(0, [look] {
      auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      look(*dialog);
    });
  }

  SystemDialogs* previous = nullptr;
};

TEST_F(QtDialogs, RequestersOpenOnlyExistingFilesAskBeforeReplacingAndGiveNothingWhenCancelled) {
  struct Case {
    const char* caption;
    bool save;
    QFileDialog::AcceptMode acceptMode;
    QFileDialog::FileMode fileMode;
  };
  const Case cases[] = {
      {"Load Project", false, QFileDialog::AcceptOpen, QFileDialog::ExistingFile},
      {"Save Project", true, QFileDialog::AcceptSave, QFileDialog::AnyFile},
  };
  test::TempDir dir;
  const std::string start = dir.Write("project.ornivel", "<project/>");
  for (const Case& c : cases) {
    WhenOpen<QFileDialog>([&c](QFileDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle(), c.caption);
      EXPECT_EQ(dialog.acceptMode(), c.acceptMode) << c.caption;
      EXPECT_EQ(dialog.fileMode(), c.fileMode) << c.caption;
      // With DontConfirmOverwrite off, Qt asks before replacing an existing file.
      EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite)) << c.caption;
      // "label:ext" becomes Qt's "label (*.ext)".
      EXPECT_EQ(dialog.nameFilters(), QStringList{"Ornivel Project File (*.ornivel)"})
          << c.caption;
      // The start path preselects the file it names.
      EXPECT_TRUE(dialog.selectedFiles().value(0).endsWith("/project.ornivel")) << c.caption;
      // A rejected dialog makes RequestFile return the empty path.
      dialog.reject();
    });
    EXPECT_EQ(RequestFile(c.caption, "Ornivel Project File:ornivel", c.save, start), "")
        << c.caption;
  }
}

TEST_F(QtDialogs, FileListRequesterSetsUpItsModeFolderNameAndGroup) {
  // Three groups, split at ";", each with its label before ":".
  const char* filter = "Generic XML:xml;Images:png,jpg;LibGDX:txt";
  struct Case {
    const char* name;
    bool save;
    bool multiSelect;
    int filterIndex;
    QFileDialog::AcceptMode acceptMode;
    QFileDialog::FileMode fileMode;
    const char* shownFilter;
  };
  // The index counts groups from 1: 2 shows the second group, 3 the third, while 0 and an index
  // past the three groups fall back to the first.
  const Case cases[] = {
      {"open one", false, false, 0, QFileDialog::AcceptOpen, QFileDialog::ExistingFile, "Generic XML (*.xml)"},
      {"open several", false, true, 2, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles, "Images (*.png *.jpg)"},
      {"save", true, true, 3, QFileDialog::AcceptSave, QFileDialog::AnyFile, "LibGDX (*.txt)"},
      {"index beyond the groups", false, false, 9, QFileDialog::AcceptOpen, QFileDialog::ExistingFile,
       "Generic XML (*.xml)"},
  };
  test::TempDir dir;
  dir.Write("art/a.png", "x");
  for (const Case& c : cases) {
    WhenOpen<QFileDialog>([&c, &dir](QFileDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle(), "Choose") << c.name;
      EXPECT_EQ(dialog.acceptMode(), c.acceptMode) << c.name;
      EXPECT_EQ(dialog.fileMode(), c.fileMode) << c.name;
      EXPECT_EQ(dialog.selectedNameFilter(), c.shownFilter) << c.name;
      // The initial folder is the one the dialog opens in.
      EXPECT_EQ(dialog.directory().absolutePath(), QString::fromStdString(dir.File("art"))) << c.name;
      EXPECT_TRUE(dialog.selectedFiles().value(0).endsWith("/art/a.png")) << c.name;
      dialog.reject();
    });
    const FileRequest request{"Choose", filter, c.filterIndex, c.save, c.multiSelect, "a.png", dir.File("art")};
    EXPECT_TRUE(RequestFiles(request).empty()) << c.name;
  }
}

// Names holding ";" come back as the requester chose them, each as its
// folder and its name, and the keyboard focus returns where it was.
TEST_F(QtDialogs, FileListRequesterGivesEachChosenFileAsFolderAndName) {
  test::TempDir dir;
  // A name holding ";", which must not be split as a separator.
  dir.Write("art/one;two.png", "x");
  dir.Write("art/b.png", "x");
  QWidget window;
  auto* field = new QLineEdit(&window);
  window.show();
  window.activateWindow();
  // The window must be active before focus can be set on the field and compared after the dialog.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  field->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), field);
  WhenOpen<QFileDialog>([](QFileDialog& dialog) {
    // Several names are given quoted and space-separated, the form Qt's file name field takes for
    // many files.
    dialog.selectFile("\"one;two.png\" \"b.png\"");
    // As the user's click on "Open" does (the slot is not public).
    QMetaObject::invokeMethod(&dialog, "accept");
  });
  const FileRequest request{"Add", "Images:png", 0, false, true, "", dir.File("art")};
  // Each chosen file comes back as its folder and its name, with the ";" kept inside the name.
  EXPECT_EQ(RequestFiles(request),
            (std::vector<ChosenFile>{{dir.File("art"), "one;two.png"}, {dir.File("art"), "b.png"}}));
  // After the dialog closes, the window is active again and the field has the focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(QApplication::focusWidget(), field);
}

TEST_F(QtDialogs, BoxesTakeTheApplicationTitleAndConfirmationsAnswerOkOrCancel) {
  SetAppTitle("Quit Ornivel?");
  // Confirm returns true for Ok and false for Cancel; a serious confirmation shows the Warning
  // icon.
  for (bool ok : {true, false}) {
    WhenOpen<QMessageBox>([ok](QMessageBox& box) {
      EXPECT_EQ(box.windowTitle(), "Quit Ornivel?");
      EXPECT_EQ(box.text(), "Your project is not saved.\nAre you sure?");
      EXPECT_EQ(box.icon(), QMessageBox::Warning);
      EXPECT_EQ(box.standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
      box.button(ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
    });
    EXPECT_EQ(Confirm("Your project is not saved.\nAre you sure?", true), ok);
  }
  // Notify shows the Information icon with an Ok button alone.
  SetAppTitle("Error");
  WhenOpen<QMessageBox>([](QMessageBox& box) {
    EXPECT_EQ(box.windowTitle(), "Error");
    EXPECT_EQ(box.icon(), QMessageBox::Information);
    EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
    box.button(QMessageBox::Ok)->click();
  });
  Notify("Unable to load project '/x.ornivel'");
}

// Enter and Escape both answer Cancel: a key pressed by habit keeps the work.
TEST_F(QtDialogs, ConfirmationsTakeCancelForEnterAndEscape) {
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    WhenOpen<QMessageBox>([key](QMessageBox& box) {
      // Cancel as default button answers Return and Enter; Cancel as escape button answers Escape.
      EXPECT_EQ(static_cast<QAbstractButton*>(box.defaultButton()), box.button(QMessageBox::Cancel));
      EXPECT_EQ(box.escapeButton(), box.button(QMessageBox::Cancel));
      QTest::keyClick(&box, key);
    });
    EXPECT_FALSE(Confirm("Your project is not saved.\nAre you sure?", true)) << key;
  }
}

TEST_F(QtDialogs, TheColourRequesterShowsAndGivesBackTheSharedCustomColours) {
  // Colours are held as 0xBBGGRR, so 0x0000FF shows as QColor(255, 0, 0) in the dialog below.
  auto colours = std::make_shared<CustomColourArray>(kCustomColourCount, 0xFFFFFF);
  (*colours)[0] = 0x0000FF;  // red
  // The requester shares this array, reading its custom colours from it and writing them back.
  SetColourRequesterCustomColours(colours);
  WhenOpen<QColorDialog>([](QColorDialog& dialog) {
    EXPECT_EQ(dialog.currentColor(), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(QColorDialog::customColor(0), QColor(255, 0, 0));
    EXPECT_EQ(QColorDialog::customColor(1), QColor(255, 255, 255));
    // The user keeps a custom colour and picks another.
    QColorDialog::setCustomColor(1, QColor(1, 2, 3));
    dialog.setCurrentColor(QColor(0x0A, 0x14, 0x1E));
    dialog.accept();
  });
  // The start 0x302010 opens as QColor(0x10, 0x20, 0x30); the chosen QColor(0x0A, 0x14, 0x1E)
  // comes back as 0x1E140A.
  EXPECT_EQ(RequestColour(0x302010), 0x1E140A);
  // The custom colour QColor(1, 2, 3) set in the dialog is written back as 0x030201.
  EXPECT_EQ((*colours)[1], 0x030201);
  EXPECT_EQ((*colours)[0], 0x0000FF);

  WhenOpen<QColorDialog>([](QColorDialog& dialog) { dialog.reject(); });
  // A rejected colour requester returns -1.
  EXPECT_EQ(RequestColour(0), -1);
  // Arrays shorter than the requester's 16 are refused.
  SetColourRequesterCustomColours(std::make_shared<CustomColourArray>(3, 0));
  // The earlier array stays in use after the short one is refused.
  EXPECT_EQ(ColourRequesterCustomColours(), colours);
}

// A path may hold what would be markup: the box shows the text as it is.
TEST_F(QtDialogs, BoxesShowTheirTextAsPlainText) {
  // Holds tags and "&" that rich text would turn into formatting.
  const std::string text = "Unable to load project '/art/<b>bold</b> & <i>co</i>.ornivel'";
  auto shownAsIs = [&text](QMessageBox& box) {
    // "qt_msgbox_label" is the object name QMessageBox gives the label showing its text.
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text().toStdString(), text);
    box.button(QMessageBox::Ok)->click();
  };
  // The same check runs for Notify and Confirm; its Ok click makes Confirm return true.
  WhenOpen<QMessageBox>(shownAsIs);
  Notify(text);
  WhenOpen<QMessageBox>(shownAsIs);
  EXPECT_TRUE(Confirm(text, true));
}

// ";" splits groups, ":" splits a label from its extensions and "," splits extensions.
TEST(FileFilter, ReadsLabelledGroupsOfExtensions) {
  struct Case {
    const char* filter;
    std::vector<std::string> qtFilters;
  };
  // Without a label the group is called "Files", an empty extension list gives "*", empty items
  // and groups are dropped, and an empty filter gives no groups.
  const Case cases[] = {
      {"Image File:png,jpg,jpeg", {"Image File (*.png *.jpg *.jpeg)"}},
      {"Ornivel Project File:ornivel", {"Ornivel Project File (*.ornivel)"}},
      {"Generic XML File:xml;LibGDX File:txt", {"Generic XML File (*.xml)", "LibGDX File (*.txt)"}},
      {"png,jpg", {"Files (*.png *.jpg)"}},
      {"Anything:", {"Anything (*)"}},
      {"Image File:png,,jpg;;", {"Image File (*.png *.jpg)"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> written;
    for (const FileFilterGroup& group : ParseFileFilter(c.filter)) {
      written.push_back(QtNameFilter(group));
    }
    EXPECT_EQ(written, c.qtFilters) << c.filter;
  }
  // A group holds its label and bare extensions, without the "*." that QtNameFilter adds.
  const std::vector<FileFilterGroup> groups = ParseFileFilter("Image File:png,jpg");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].label, "Image File");
  EXPECT_EQ(groups[0].extensions, (std::vector<std::string>{"png", "jpg"}));
}

}  // namespace
}  // namespace ornivel::platform
