// Working the atlas list as a user: adding, naming, renaming, copying,
// deleting and clearing atlases through the buttons and the name dialog,
// and selecting atlases in the list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

#include "app/core/AtlasListIcons.h"
#include "tests/app/core/RunningApp.h"
#include "tests/app/core/UserActions.h"

namespace ornivel::app {
namespace {

using Names = std::vector<std::string>;

// Every helper reads what the gadgets show, so the tests check the screen as a user sees it, not
// only the project state.
class AtlasEditing : public RunningApp {
 public:
  // The name dialog as the user sees it: open, its OK caption, its text.
  bool DialogOpen() { return G().nameDialog != nullptr; }
  // Window activation can arrive after the click returns, so this polls with QTest::qWaitFor and
  // gives false only when its timeout runs out.
  bool MainWindowActive() {
    return QTest::qWaitFor(
        [this] { return QApplication::activeWindow() == G().mainWindow->NativeWidget(); });
  }
  // All five must be enabled. AtlasButtonsDisabled needs all five disabled, so a mixed state fails
  // both; the namesake delete test below checks such a state button by button.
  bool AtlasButtonsEnabled() {
    return G().editAtlasButton->IsEnabled() && G().copyAtlasButton->IsEnabled() &&
           G().deleteAtlasButton->IsEnabled() && G().clearAtlasesButton->IsEnabled() &&
           G().makeAllButton->IsEnabled();
  }
  bool AtlasButtonsDisabled() {
    return !G().editAtlasButton->IsEnabled() && !G().copyAtlasButton->IsEnabled() &&
           !G().deleteAtlasButton->IsEnabled() && !G().clearAtlasesButton->IsEnabled() &&
           !G().makeAllButton->IsEnabled();
  }
  // As after a save: the title without the changed marker.
  void Saved() { SetTitle(); }
  // Marks every atlas item with kIconMade, so the icon checks that follow show what the action
  // under test does to the icons.
  void ShowAllMade() { SetAllItemIcons(G().atlasList, kIconMade); }
};

TEST_F(AtlasEditing, AddOpensTheNameDialogOverTheDisabledMainWindow) {
  Click(G().addAtlasButton);
  ASSERT_TRUE(DialogOpen());
  EXPECT_EQ(G().nameDialog->Text(), "Atlas Name");
  EXPECT_EQ(G().nameDialog->Width(), 240);
  EXPECT_EQ(G().nameDialog->Height(), 90);
  EXPECT_EQ(G().nameField->Text(), "");
  EXPECT_EQ(G().nameOKButton->Text(), "New Atlas");
  EXPECT_EQ(G().nameCancelButton->Text(), "Cancel");
  EXPECT_FALSE(G().nameOKButton->IsEnabled());
  EXPECT_FALSE(G().mainWindow->IsEnabled());
  // Focus, like activation, may arrive late, so it is polled too.
  EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == G().nameField->NativeWidget(); }));

  // The disabled main window takes no clicks meanwhile.
  Click(G().addAtlasButton);
  // Still 0: the click reached nothing, and the open dialog has not confirmed a name.
  EXPECT_EQ(G().atlasList->CountItems(), 0);
}

// The 240 by 90 tool window has a client area of 234 by 67: the field across
// the top, the two buttons sharing the rest below it.
TEST_F(AtlasEditing, TheNameDialogIsLaidOutFromItsClientArea) {
  Click(G().addAtlasButton);
  ASSERT_TRUE(DialogOpen());
  const auto shape = [](const Gadget* gadget) {
    return std::to_string(gadget->X()) + "," + std::to_string(gadget->Y()) + "," +
           std::to_string(gadget->Width()) + "," + std::to_string(gadget->Height());
  };
  EXPECT_EQ(std::to_string(G().nameDialog->ClientWidth()) + "x" +
                std::to_string(G().nameDialog->ClientHeight()),
            "234x67");
  // There are 5-pixel margins: the field is 234 - 2*5 = 224 wide, and the buttons start at 5 + 22
  // + 4 = 31.
  EXPECT_EQ(shape(G().nameField), "5,5,224,22");
  EXPECT_EQ(shape(G().nameOKButton), "5,31,110,31");
  // The second button starts 4 pixels after the first (5 + 110 + 4 = 119) and ends 5 short of the
  // edge (119 + 110 = 229).
  EXPECT_EQ(shape(G().nameCancelButton), "119,31,110,31");
  // Centred on the main window.
  EXPECT_EQ(G().nameDialog->X(), G().mainWindow->X() + (800 - 240) / 2);
  // 800 by 560 is the main window's size in the test, so the offsets are 280 and 235.
  EXPECT_EQ(G().nameDialog->Y(), G().mainWindow->Y() + (560 - 90) / 2);
}

TEST_F(AtlasEditing, NamingAnAtlasAddsSelectsAndShowsIt) {
  AddAtlas("Tiles");
  EXPECT_FALSE(DialogOpen());
  EXPECT_TRUE(G().mainWindow->IsEnabled());
  EXPECT_TRUE(MainWindowActive());

  EXPECT_EQ(Texts(G().atlasList), Names{"Tiles"});
  // A new atlas's item shows icon 0.
  EXPECT_EQ(Icons(G().atlasList), std::vector<int>{0});
  EXPECT_EQ(G().atlasList->SelectedItem(), 0);
  ASSERT_EQ(State().projectAtlases.size(), 1u);
  EXPECT_EQ(currentAtlas(), State().projectAtlases[0]);
  EXPECT_EQ(Current().name, "Tiles");
  // XML is the exporter a new atlas starts with.
  EXPECT_EQ(Current().exporterName, "XML");
  EXPECT_FALSE(G().atlasEditorPanel->IsHidden());
  EXPECT_TRUE(G().atlasEditorPanel->IsEnabled());
  EXPECT_TRUE(G().noAtlasPanel->IsHidden());
  EXPECT_TRUE(AtlasButtonsEnabled());
  // Make This stays disabled for a fresh atlas. The selection test below shows it enabled for an
  // atlas with a source path and a destination.
  EXPECT_FALSE(G().makeThisButton->IsEnabled());
  // Adding marks the project as changed: a star before the name and "(changed)" after it.
  EXPECT_EQ(Title(), "Ornivel - *new project (changed)");
}

TEST_F(AtlasEditing, OKFollowsTheNameFieldAndEnterDoesNotConfirm) {
  Click(G().addAtlasButton);
  Type(G().nameField, "ab");
  EXPECT_TRUE(G().nameOKButton->IsEnabled());
  Erase(G().nameField, 2);
  EXPECT_FALSE(G().nameOKButton->IsEnabled());
  Type(G().nameField, " ");
  EXPECT_TRUE(G().nameOKButton->IsEnabled());
  // Return is sent to the field itself. The dialog must stay open and the list empty.
  QTest::keyClick(G().nameField->NativeWidget(), Qt::Key_Return);
  EXPECT_TRUE(DialogOpen());
  EXPECT_EQ(G().atlasList->CountItems(), 0);

  // A name of blanks is taken as typed.
  Click(G().nameOKButton);
  EXPECT_EQ(Texts(G().atlasList), Names{" "});
}

TEST_F(AtlasEditing, CancelAndTheCloseBoxCloseWithoutAChange) {
  Click(G().addAtlasButton);
  Type(G().nameField, "Tiles");
  Click(G().nameCancelButton);
  EXPECT_FALSE(DialogOpen());
  EXPECT_TRUE(G().mainWindow->IsEnabled());
  EXPECT_TRUE(MainWindowActive());

  Click(G().addAtlasButton);
  ASSERT_TRUE(DialogOpen());
  // The close box is a second way out, and it must leave the same state as Cancel.
  test::PressCloseBox(G().nameDialog);
  EXPECT_FALSE(DialogOpen());
  EXPECT_TRUE(G().mainWindow->IsEnabled());

  EXPECT_EQ(G().atlasList->CountItems(), 0);
  // Neither way out marks the project as changed.
  EXPECT_EQ(State().projectChanged, 0);
  EXPECT_EQ(Title(), "Ornivel - new project");
}

TEST_F(AtlasEditing, EditRenamesTheAtlasAndItsItemOnly) {
  AddAtlas("Tiles");
  AddAtlas("Icons");
  // Adding selected "Icons", so "Tiles" is selected first to make it the atlas that Edit works on.
  ClickItem(G().atlasList, 0);
  ShowAllMade();
  Click(G().editAtlasButton);
  ASSERT_TRUE(DialogOpen());
  EXPECT_EQ(G().nameOKButton->Text(), "Update Atlas");
  EXPECT_EQ(G().nameField->Text(), "Tiles");
  EXPECT_TRUE(G().nameOKButton->IsEnabled());
  Erase(G().nameField, 5);
  Type(G().nameField, "Sprites");
  Click(G().nameOKButton);

  EXPECT_EQ(Texts(G().atlasList), (Names{"Sprites", "Icons"}));
  EXPECT_EQ(State().projectAtlases[0]->name, "Sprites");
  // The item still carries the same atlas object, so the rename changed the name in place.
  EXPECT_EQ(G().atlasList->ItemExtra(0).get(), State().projectAtlases[0].get());
  EXPECT_EQ(G().atlasList->SelectedItem(), 0);
  // Both icons are back at 0 after the edit, including that of the item that was not renamed.
  EXPECT_EQ(Icons(G().atlasList), (std::vector<int>{0, 0}));
  EXPECT_EQ(G().atlasList->CountItems(), 2);
}

TEST_F(AtlasEditing, EditWithTheSameNameStillMarksTheProjectChanged) {
  AddAtlas("Tiles");
  // Saving first clears the changed marker, so the title check below shows that the edit itself
  // set it again.
  Saved();
  ShowAllMade();
  Click(G().editAtlasButton);
  Click(G().nameOKButton);
  EXPECT_EQ(Texts(G().atlasList), Names{"Tiles"});
  EXPECT_EQ(Icons(G().atlasList), std::vector<int>{0});
  EXPECT_EQ(Title(), "Ornivel - *new project (changed)");
}

TEST_F(AtlasEditing, CopyTakesEverySettingAndAListOfItsOwn) {
  AddAtlas("Tiles");
  Choose(G().exporterCombo, "JSON");
  Choose(G().maxTextureSizeCombo, "1024");
  Click(G().prefixItemNamesCheck);
  Drop({"/art/a", "/art/b.png"});
  Type(G().destinationField, "/out/tiles.json");
  ShowAllMade();

  Click(G().copyAtlasButton);
  ASSERT_TRUE(DialogOpen());
  EXPECT_EQ(G().nameOKButton->Text(), "Copy Atlas");
  // The proposed name is "copy of " followed by the original's name.
  EXPECT_EQ(G().nameField->Text(), "copy of Tiles");
  EXPECT_TRUE(G().nameOKButton->IsEnabled());
  Click(G().nameOKButton);

  ASSERT_EQ(State().projectAtlases.size(), 2u);
  const TAtlas& original = *State().projectAtlases[0];
  const TAtlas& copy = *State().projectAtlases[1];
  // The copy goes to the end of the list and becomes the current atlas.
  EXPECT_EQ(currentAtlas(), State().projectAtlases[1]);
  EXPECT_EQ(G().atlasList->SelectedItem(), 1);
  EXPECT_EQ(Texts(G().atlasList), (Names{"Tiles", "copy of Tiles"}));
  EXPECT_EQ(Icons(G().atlasList), (std::vector<int>{0, 0}));
  EXPECT_EQ(copy.exporterName, "JSON");
  EXPECT_EQ(copy.size, 1024);
  EXPECT_EQ(copy.prefixItemNames, 1);
  EXPECT_EQ(copy.destinationPath, "/out/tiles.json");
  EXPECT_EQ(copy.sourcePaths, (Names{"/art/a", "/art/b.png"}));
  EXPECT_EQ(Texts(G().sourcePathList), (Names{"/art/a", "/art/b.png"}));

  // Clearing the copy's source paths leaves the original's list whole, so each atlas holds a list
  // of its own.
  Click(G().clearAllButton);
  EXPECT_TRUE(copy.sourcePaths.empty());
  EXPECT_EQ(original.sourcePaths, (Names{"/art/a", "/art/b.png"}));
}

TEST_F(AtlasEditing, DeletingTheOnlyAtlasLeavesTheEmptyState) {
  AddAtlas("Tiles");
  Saved();
  Click(G().deleteAtlasButton);
  EXPECT_EQ(G().atlasList->CountItems(), 0);
  EXPECT_TRUE(State().projectAtlases.empty());
  // With no atlas left, the current atlas is the placeholder.
  EXPECT_EQ(currentAtlas(), State().placeholderAtlas);
  EXPECT_FALSE(G().noAtlasPanel->IsHidden());
  EXPECT_TRUE(G().atlasEditorPanel->IsHidden());
  EXPECT_TRUE(AtlasButtonsDisabled());
  EXPECT_TRUE(G().addAtlasButton->IsEnabled());
  EXPECT_EQ(Title(), "Ornivel - *new project (changed)");
  // No dialog was requested, so the delete happened without asking.
  EXPECT_TRUE(dialogs.Requests().empty());
}

// Items are found by their atlas, not their text.
TEST_F(AtlasEditing, DeleteRemovesTheSelectedAtlasAmongNamesakes) {
  AddAtlas("Tiles");
  AddAtlas("Tiles");
  AddAtlas("Icons");
  const auto first = State().projectAtlases[0];
  const auto last = State().projectAtlases[2];
  // The middle one of two items named "Tiles" is deleted. The checks below show by identity that
  // the first and the last remain.
  ClickItem(G().atlasList, 1);
  Click(G().deleteAtlasButton);
  EXPECT_EQ(Texts(G().atlasList), (Names{"Tiles", "Icons"}));
  EXPECT_EQ(State().projectAtlases, (std::vector<std::shared_ptr<TAtlas>>{first, last}));
  EXPECT_EQ(G().atlasList->ItemExtra(0).get(), first.get());
  // After the delete nothing is selected. Edit is disabled, but Clear and Make All stay enabled
  // because atlases remain.
  EXPECT_EQ(G().atlasList->SelectedItem(), -1);
  EXPECT_FALSE(G().editAtlasButton->IsEnabled());
  EXPECT_TRUE(G().clearAtlasesButton->IsEnabled());
  EXPECT_TRUE(G().makeAllButton->IsEnabled());
}

TEST_F(AtlasEditing, ClearEmptiesTheProjectWithoutAsking) {
  AddAtlas("Tiles");
  AddAtlas("Icons");
  Saved();
  Click(G().clearAtlasesButton);
  EXPECT_EQ(G().atlasList->CountItems(), 0);
  EXPECT_TRUE(State().projectAtlases.empty());
  EXPECT_FALSE(G().noAtlasPanel->IsHidden());
  EXPECT_TRUE(AtlasButtonsDisabled());
  EXPECT_EQ(Title(), "Ornivel - *new project (changed)");
  EXPECT_TRUE(dialogs.Requests().empty());
}

TEST_F(AtlasEditing, SelectingAnAtlasShowsItsSettingsWithoutAChange) {
  AddAtlas("Tiles");
  Choose(G().borderCombo, "7");
  Click(G().importJPEGCheck);
  Drop({"/art/tiles"});
  Type(G().destinationField, "/out/tiles.xml");
  AddAtlas("Icons");
  // "Icons" is added after the settings were changed, so it keeps the defaults checked further
  // down: border 3, JPEG import on.
  Saved();

  ClickItem(G().atlasList, 0);
  EXPECT_EQ(Current().name, "Tiles");
  EXPECT_EQ(G().borderCombo->Text(), "7");
  // A single click turned the JPEG check off, from the default state 1 that "Icons" shows.
  EXPECT_EQ(G().importJPEGCheck->State(), 0);
  EXPECT_EQ(G().destinationField->Text(), "/out/tiles.xml");
  EXPECT_EQ(Texts(G().sourcePathList), Names{"/art/tiles"});
  EXPECT_TRUE(G().sourcePathList->SelectedItems().empty());
  EXPECT_TRUE(G().clearAllButton->IsEnabled());
  // No source path is selected, so only Clear All is enabled.
  EXPECT_FALSE(G().clearSelectedButton->IsEnabled());
  EXPECT_TRUE(G().makeThisButton->IsEnabled());

  ClickItem(G().atlasList, 1);
  EXPECT_EQ(Current().name, "Icons");
  EXPECT_EQ(G().borderCombo->Text(), "3");
  EXPECT_EQ(G().importJPEGCheck->State(), 1);
  EXPECT_EQ(G().destinationField->Text(), "");
  EXPECT_EQ(G().sourcePathList->CountItems(), 0);
  EXPECT_FALSE(G().clearAllButton->IsEnabled());
  EXPECT_FALSE(G().makeThisButton->IsEnabled());
  // Switching atlases shows their settings without marking the project as changed.
  EXPECT_EQ(State().projectChanged, 0);
}

// The option boxes follow the exporter of the atlas selected.
TEST_F(AtlasEditing, SelectingAnAtlasBringsTheOptionBoxesInLineWithItsExporter) {
  AddAtlas("Sheet");
  Choose(G().exporterCombo, "Sparrow");
  AddAtlas("Tiles");
  EXPECT_TRUE(G().multiplePagesCheck->IsEnabled());
  ClickItem(G().atlasList, 0);
  // "Sheet" uses the Sparrow exporter, so its multiple-pages box is disabled and shows 0. "Tiles"
  // keeps XML, where the box is enabled and shows 1.
  EXPECT_FALSE(G().multiplePagesCheck->IsEnabled());
  EXPECT_EQ(G().multiplePagesCheck->State(), 0);
  ClickItem(G().atlasList, 1);
  EXPECT_TRUE(G().multiplePagesCheck->IsEnabled());
  EXPECT_EQ(G().multiplePagesCheck->State(), 1);
}

}  // namespace
}  // namespace ornivel::app
