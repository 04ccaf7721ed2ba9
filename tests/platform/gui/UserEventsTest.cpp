// What the user does becomes events, exactly one per action and of the kind
// the application relies on; what code does to a gadget emits nothing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "platform/gui/Gadgets.h"
#include "tests/support/gui/GuiTestMain.h"

namespace ornivel::platform {
namespace {

// Fixture for the user-event tests: SetUp gives each test a fresh main window with a title bar, a
// menu bar and file drops on, and the recorder holds every event emitted during the test, so each
// test checks how many events came and what they carry.
class UserEvents : public test::GuiTest {
 protected:
  void SetUp() override {
    window = CreateWindow("Ornivel", 0, 0, 800, 560, nullptr,
                          WindowTitleBar | WindowMenuBar | WindowAcceptFiles);
  }

  // The one event recorded, after checking there was exactly one.
  const GuiEvent& Only() {
    // Counting first makes a missing or extra event fail here, not only in the field checks that
    // follow.
    EXPECT_EQ(recorder.events().size(), 1u);
    // With no event recorded, the caller gets this default-built event rather than a read past an
    // empty vector, so its later field checks fail cleanly.
    static const GuiEvent none;
    return recorder.events().empty() ? none : recorder.events().front();
  }

  // The cast holds only for gadgets made by CreateListBox, whose native widget is a QListWidget.
  static QListWidget* List(Gadget* gadget) { return static_cast<QListWidget*>(gadget->NativeWidget()); }

  // Clicks land on the viewport at the centre of the item's rectangle, because an item view takes
  // mouse input on its viewport, not on the list widget itself; Ctrl adds the item to a multiple
  // selection instead of replacing it.
  static void ClickItem(Gadget* list, int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QListWidget* widget = List(list);
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, modifiers,
                      widget->visualItemRect(widget->item(index)).center());
  }

  Gadget* window = nullptr;
  test::EventRecorder recorder;
};

TEST_F(UserEvents, PressingAButtonIsOneGadgetAction) {
  Gadget* button = CreateButton("Make All", 5, 5, 100, 22, window);
  QTest::mouseClick(button->NativeWidget(), Qt::LeftButton);
  const GuiEvent& event = Only();
  EXPECT_EQ(event.id, EventId::GadgetAction);
  EXPECT_EQ(event.source, button);
}

TEST_F(UserEvents, ADisabledButtonGivesNoEvent) {
  Gadget* panel = CreatePanel(0, 0, 200, 100, window);
  Gadget* button = CreateButton("Make This", 5, 5, 100, 22, panel);
  // Only the parent panel is disabled; Qt disables its children with it, so the button's click
  // must give nothing.
  panel->Disable();
  QTest::mouseClick(button->NativeWidget(), Qt::LeftButton);
  EXPECT_TRUE(recorder.events().empty());
}

TEST_F(UserEvents, ClickingACheckBoxReportsItsNewState) {
  Gadget* box = CreateCheckBox("Import PNG", 96, 182, 90, 22, window);
  // The first click checks the box (data 1), the second unchecks it (data 0), so State ends at 0.
  QTest::mouseClick(box->NativeWidget(), Qt::LeftButton);
  QTest::mouseClick(box->NativeWidget(), Qt::LeftButton);
  ASSERT_EQ(recorder.events().size(), 2u);
  EXPECT_EQ(recorder.events()[0].id, EventId::GadgetAction);
  EXPECT_EQ(recorder.events()[0].source, box);
  EXPECT_EQ(recorder.events()[0].data, 1);
  EXPECT_EQ(recorder.events()[1].data, 0);
  EXPECT_EQ(box->State(), 0);
}

TEST_F(UserEvents, EveryEditOfATextFieldIsAnActionAndEnterIsNot) {
  Gadget* field = CreateTextField(5, 5, 200, 22, window);
  // Typing "ab" is two edits and Backspace a third, while Return changes nothing, so exactly 3
  // actions and the text "a" are left.
  QTest::keyClicks(field->NativeWidget(), "ab");
  QTest::keyClick(field->NativeWidget(), Qt::Key_Backspace);
  QTest::keyClick(field->NativeWidget(), Qt::Key_Return);
  ASSERT_EQ(recorder.events().size(), 3u);
  for (const GuiEvent& event : recorder.events()) {
    EXPECT_EQ(event.id, EventId::GadgetAction);
    EXPECT_EQ(event.source, field);
  }
  EXPECT_EQ(field->Text(), "a");
}

TEST_F(UserEvents, TypingInATextAreaIsAnActionPerEditAndKeepsItsLines) {
  Gadget* area = CreateTextArea(5, 5, 200, 80, window);
  // In a text area Return inserts a line break, which is an edit, so "a", "b", Return and "c" give
  // 4 actions and the text "ab\nc".
  QTest::keyClicks(area->NativeWidget(), "ab");
  QTest::keyClick(area->NativeWidget(), Qt::Key_Return);
  QTest::keyClick(area->NativeWidget(), Qt::Key_C);
  ASSERT_EQ(recorder.events().size(), 4u);
  for (const GuiEvent& event : recorder.events()) {
    EXPECT_EQ(event.id, EventId::GadgetAction);
    EXPECT_EQ(event.source, area);
  }
  EXPECT_EQ(area->Text(), "ab\nc");
}

TEST_F(UserEvents, PickingAComboItemIsAnActionWithItsIndex) {
  Gadget* combo = CreateComboBox(5, 5, 200, 22, window);
  for (const char* name : {"JSON", "LibGDX", "Sparrow", "XML"}) {
    combo->AddItem(name);
  }
  // Adding items selects none of them, so the index starts at -1.
  EXPECT_EQ(combo->SelectedItem(), -1);
  // Selecting from code emits nothing, so the single event counted below is the Down key, which
  // moves from "LibGDX" at 1 to "Sparrow" at 2.
  combo->SelectItem(1);
  QTest::keyClick(combo->NativeWidget(), Qt::Key_Down);
  const GuiEvent& event = Only();
  EXPECT_EQ(event.id, EventId::GadgetAction);
  EXPECT_EQ(event.source, combo);
  EXPECT_EQ(event.data, 2);
  EXPECT_EQ(combo->SelectedItem(), 2);
  EXPECT_EQ(combo->Text(), "Sparrow");
}

TEST_F(UserEvents, ClickingListItemsIsASelectWithTheSingleSelectedIndex) {
  Gadget* list = CreateListBox(5, 5, 200, 120, window, ListSelection::Multiple);
  for (const char* path : {"a", "b", "c", "d", "e"}) {
    list->AddItem(path);
  }
  ClickItem(list, 1);
  // Ctrl-clicking item 3 leaves {1, 3} selected; with two items selected the event carries -1, not
  // an index.
  ClickItem(list, 3, Qt::ControlModifier);
  ASSERT_EQ(recorder.events().size(), 2u);
  EXPECT_EQ(recorder.events()[0].id, EventId::GadgetSelect);
  EXPECT_EQ(recorder.events()[0].source, list);
  EXPECT_EQ(recorder.events()[0].data, 1);
  EXPECT_EQ(recorder.events()[1].data, -1);  // two selected: no single index
  EXPECT_EQ(list->SelectedItems(), (std::vector<int>{1, 3}));
  EXPECT_EQ(list->SelectedItem(), -1);
}

TEST_F(UserEvents, KeyboardUseOfListsAndCheckBoxesIsAnEventToo) {
  Gadget* single = CreateListBox(5, 5, 200, 120, window, ListSelection::Single);
  Gadget* multiple = CreateListBox(210, 5, 200, 120, window, ListSelection::Multiple);
  // Each list starts from item 0 clicked and the recorder cleared, so Down gives one select of
  // item 1; in the multiple list a plain Down also replaces the selection, leaving only {1}.
  for (Gadget* list : {single, multiple}) {
    for (const char* name : {"a", "b", "c"}) {
      list->AddItem(name);
    }
    ClickItem(list, 0);
    recorder.Clear();
    QTest::keyClick(List(list)->viewport(), Qt::Key_Down);
    const GuiEvent& event = Only();
    EXPECT_EQ(event.id, EventId::GadgetSelect);
    EXPECT_EQ(event.source, list);
    EXPECT_EQ(event.data, 1);
    EXPECT_EQ(list->SelectedItems(), std::vector<int>{1});
    recorder.Clear();
  }
  // Shift+Down extends the multiple selection from 1 to {1, 2}, so the event's data is -1.
  QTest::keyClick(List(multiple)->viewport(), Qt::Key_Down, Qt::ShiftModifier);
  ASSERT_EQ(recorder.events().size(), 1u);
  EXPECT_EQ(recorder.events()[0].data, -1);
  EXPECT_EQ(multiple->SelectedItems(), (std::vector<int>{1, 2}));

  recorder.Clear();
  Gadget* box = CreateCheckBox("Trim", 5, 130, 200, 22, window);
  // The box needs the keyboard focus for the Space key to reach it; Space then checks it, giving
  // data 1.
  box->Activate();
  QTest::keyClick(box->NativeWidget(), Qt::Key_Space);
  const GuiEvent& event = Only();
  EXPECT_EQ(event.source, box);
  EXPECT_EQ(event.data, 1);
}

TEST_F(UserEvents, EnterOnAListItemIsAnActionWithItsIndex) {
  Gadget* list = CreateListBox(5, 5, 200, 120, window, ListSelection::Single);
  list->AddItem("Tiles");
  list->AddItem("Sheet");
  ClickItem(list, 1);
  // The click gives the select event and Return then gives an action carrying the index of item 1.
  QTest::keyClick(List(list)->viewport(), Qt::Key_Return);
  ASSERT_EQ(recorder.events().size(), 2u);
  EXPECT_EQ(recorder.events()[0].id, EventId::GadgetSelect);
  EXPECT_EQ(recorder.events()[1].id, EventId::GadgetAction);
  EXPECT_EQ(recorder.events()[1].source, list);
  EXPECT_EQ(recorder.events()[1].data, 1);
}

// Some desktops activate list items on a single click; here a click only
// selects, on every desktop.
TEST_F(UserEvents, OnlyADoubleClickOrEnterActivatesAListItem) {
  // A style that asks item views to activate items on a single click, to check that a click still
  // only selects under it.
  class SingleClickActivates : public QProxyStyle {
   public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
      return hint == SH_ItemView_ActivateItemOnSingleClick
                 ? 1
                 : QProxyStyle::styleHint(hint, option, widget, returned);
    }
  };
  SingleClickActivates singleClick;
  // A null style keeps the default one, so the same steps run once under the default style and
  // once under the single-click style.
  for (QStyle* style : {static_cast<QStyle*>(nullptr), static_cast<QStyle*>(&singleClick)}) {
    Gadget* list = CreateListBox(5, 5, 200, 120, window, ListSelection::Single);
    if (style != nullptr) {
      List(list)->setStyle(style);
    }
    list->AddItem("Tiles");
    list->AddItem("Sheet");
    ClickItem(list, 1);
    ASSERT_EQ(recorder.events().size(), 1u);
    EXPECT_EQ(recorder.events()[0].id, EventId::GadgetSelect);
    recorder.Clear();
    // The double click on the already selected item must give one action with its index and no
    // further select.
    QTest::mouseDClick(List(list)->viewport(), Qt::LeftButton, Qt::NoModifier,
                       List(list)->visualItemRect(List(list)->item(1)).center());
    ASSERT_EQ(recorder.events().size(), 1u);
    EXPECT_EQ(recorder.events()[0].id, EventId::GadgetAction);
    EXPECT_EQ(recorder.events()[0].data, 1);
    recorder.Clear();
    // The list is freed so the next pass starts with only its own list at the same place.
    FreeGadget(list);
  }
}

// Every change made from code, on each kind of gadget, must leave the recorder empty, while the
// values read back show the changes took effect.
TEST_F(UserEvents, ValuesSetFromCodeEmitNothing) {
  Gadget* field = CreateTextField(5, 5, 200, 22, window);
  Gadget* box = CreateCheckBox("Trim", 5, 30, 200, 22, window);
  Gadget* combo = CreateComboBox(5, 60, 200, 22, window);
  Gadget* single = CreateListBox(5, 90, 200, 100, window, ListSelection::Single);
  Gadget* multiple = CreateListBox(210, 90, 200, 100, window, ListSelection::Multiple);
  Gadget* button = CreateButton("Make This", 5, 200, 100, 22, window);
  Gadget* area = CreateTextArea(210, 5, 200, 80, window);

  field->SetText("C:/out/atlas.xml");
  area->SetText("first line\nsecond line");
  box->SetState(1);
  for (const char* size : {"64", "128", "256"}) {
    combo->AddItem(size);
  }
  combo->SelectItem(2);
  combo->DeselectItem(2);
  for (Gadget* list : {single, multiple}) {
    list->AddItem("first");
    // Items added as default become selected, which also emits nothing.
    list->AddItem("second", ItemDefault);
    list->AddItem("third", ItemDefault);
    list->SelectItem(0);
    list->DeselectItem(0);
    // Arguments after the text: item flags, an icon of -1, an empty tip and no extra record.
    list->ModifyItem(1, "changed", ItemDefault, -1, "", nullptr);
    list->RemoveItem(1);
    list->ClearItems();
  }
  button->SetText("Making...");
  button->Disable();
  button->Enable();
  window->SetText("Ornivel - new project");

  EXPECT_TRUE(recorder.events().empty());
  EXPECT_EQ(field->Text(), "C:/out/atlas.xml");
  EXPECT_EQ(box->State(), 1);
  EXPECT_EQ(window->Text(), "Ornivel - new project");
  EXPECT_EQ(area->Text(), "first line\nsecond line");
}

// Adding "c" as default moves the single list's selection from 0 to 2, while the multiple list
// keeps both, {0, 2}.
TEST_F(UserEvents, DefaultItemsJoinAMultipleSelectionAndReplaceASingleOne) {
  Gadget* single = CreateListBox(5, 5, 200, 100, window, ListSelection::Single);
  Gadget* multiple = CreateListBox(210, 5, 200, 100, window, ListSelection::Multiple);
  for (Gadget* list : {single, multiple}) {
    list->AddItem("a", ItemDefault);
    list->AddItem("b");
    list->AddItem("c", ItemDefault);
  }
  EXPECT_EQ(single->SelectedItems(), std::vector<int>{2});
  EXPECT_EQ(single->SelectedItem(), 2);
  EXPECT_EQ(multiple->SelectedItems(), (std::vector<int>{0, 2}));
  // Modifying without the default flag keeps the selection.
  multiple->ModifyItem(0, "A", ItemNormal, -1, "", nullptr);
  EXPECT_EQ(multiple->SelectedItems(), (std::vector<int>{0, 2}));
  EXPECT_EQ(multiple->ItemText(0), "A");
  // An index of -1 clears the selection.
  single->SelectItem(-1);
  EXPECT_EQ(single->SelectedItem(), -1);
}

// Removing an item from code takes it out of the selection and moves no
// selection onto another item; the items after it keep theirs.
TEST_F(UserEvents, RemovingAnItemLeavesTheOtherItemsSelectionAlone) {
  // Each case names the list kind, the items selected by clicking, the index removed from code and
  // the selection expected afterwards.
  struct Case {
    const char* name;
    ListSelection selection;
    std::vector<int> selectedBefore;
    int removed;
    std::vector<int> selectedAfter;
  };
  // Example: "multiple: an unselected item" starts with {0, 3}; removing 1 shifts "d" from 3 to 2,
  // so {0, 2} is expected.
  const Case cases[] = {
      {"single: the selected item", ListSelection::Single, {1}, 1, {}},
      {"single: the selected last item", ListSelection::Single, {3}, 3, {}},
      {"single: an item before the selected one", ListSelection::Single, {2}, 0, {1}},
      {"single: an item after the selected one", ListSelection::Single, {1}, 3, {1}},
      {"multiple: one of the selected items", ListSelection::Multiple, {1, 2}, 1, {1}},
      {"multiple: an unselected item", ListSelection::Multiple, {0, 3}, 1, {0, 2}},
      {"multiple: the only selected item", ListSelection::Multiple, {2}, 2, {}},
  };
  for (const Case& c : cases) {
    Gadget* list = CreateListBox(5, 5, 200, 120, window, c.selection);
    for (const char* path : {"a", "b", "c", "d"}) {
      list->AddItem(path);
    }
    for (int index : c.selectedBefore) {
      // Ctrl only in a multiple list, so each click adds to the selection rather than replacing
      // it.
      ClickItem(list, index, c.selection == ListSelection::Multiple ? Qt::ControlModifier
                                                                    : Qt::NoModifier);
    }
    ASSERT_EQ(list->SelectedItems(), c.selectedBefore) << c.name;
    recorder.Clear();
    list->RemoveItem(c.removed);
    EXPECT_EQ(list->SelectedItems(), c.selectedAfter) << c.name;
    // SelectedItem gives an index only when exactly one item is selected, and -1 otherwise.
    EXPECT_EQ(list->SelectedItem(), c.selectedAfter.size() == 1 ? c.selectedAfter[0] : -1)
        << c.name;
    EXPECT_TRUE(recorder.events().empty()) << c.name;
    FreeGadget(list);
  }
  // An item the user left current but code deselected takes no selection
  // with it either.
  Gadget* list = CreateListBox(5, 5, 200, 120, window, ListSelection::Single);
  for (const char* path : {"a", "b", "c"}) {
    list->AddItem(path);
  }
  // The click leaves item 1 current and selected; SelectItem(-1) deselects it but it stays
  // current, so removing it must not select the item that becomes current.
  ClickItem(list, 1);
  list->SelectItem(-1);
  list->RemoveItem(1);
  EXPECT_TRUE(list->SelectedItems().empty());
}

TEST_F(UserEvents, ItemsAddedFromCodeAndTheFocusSelectNothing) {
  for (ListSelection selection : {ListSelection::Single, ListSelection::Multiple}) {
    Gadget* list = CreateListBox(5, 5, 200, 120, window, selection);
    for (const char* path : {"a", "b", "c"}) {
      list->AddItem(path);
    }
    // Inserting at 0 shifts the others, and the modify then changes the old item 0, now at 1.
    list->InsertItem(0, "first");
    list->ModifyItem(1, "A", ItemNormal, -1, "", nullptr);
    window->Activate();
    list->Activate();
    // Lets the activation and focus events be delivered before the selection is checked, because
    // focusing an item view must not select its current item.
    QApplication::processEvents();
    EXPECT_TRUE(list->SelectedItems().empty());
    EXPECT_EQ(list->SelectedItem(), -1);
    EXPECT_TRUE(recorder.events().empty());
    FreeGadget(list);
  }
}

TEST_F(UserEvents, RemovingTheSelectedComboItemLeavesNoneSelected) {
  Gadget* combo = CreateComboBox(5, 5, 200, 22, window);
  for (const char* name : {"JSON", "LibGDX", "Sparrow", "XML"}) {
    combo->AddItem(name);
  }
  // "Sparrow" is at 2; after item 0 is removed it is at 1, and removing that leaves none selected
  // and an empty text.
  combo->SelectItem(2);
  combo->RemoveItem(0);
  EXPECT_EQ(combo->SelectedItem(), 1);
  EXPECT_EQ(combo->Text(), "Sparrow");
  combo->RemoveItem(1);
  EXPECT_EQ(combo->SelectedItem(), -1);
  EXPECT_EQ(combo->Text(), "");
  EXPECT_TRUE(recorder.events().empty());
}

TEST_F(UserEvents, ItemsKeepTheirRecordsAndAreFoundByTheirExtra) {
  Gadget* list = CreateListBox(5, 5, 200, 100, window, ListSelection::Single);
  auto first = std::make_shared<int>(1);
  auto second = std::make_shared<int>(2);
  // Arguments after the text: flags, icon index, tip and extra record; both items have the same
  // text, so only their extras tell them apart.
  list->AddItem("Tiles", ItemNormal, 0, "tip", first);
  // Inserting at 0 moves the first item to index 1, and each item's icon, tip and extra move with
  // it.
  list->InsertItem(0, "Tiles", ItemNormal, 2, "", second);
  EXPECT_EQ(list->CountItems(), 2);
  EXPECT_EQ(list->ItemExtra(0), second);
  EXPECT_EQ(list->ItemExtra(1), first);
  EXPECT_EQ(list->ItemIcon(0), 2);
  EXPECT_EQ(list->ItemTip(1), "tip");
  // Indices out of range give a null extra and an empty text.
  EXPECT_EQ(list->ItemExtra(-1), nullptr);
  EXPECT_EQ(list->ItemText(5), "");
  EXPECT_EQ(List(list)->item(1)->text(), "Tiles");
  EXPECT_EQ(List(list)->item(1)->toolTip(), "tip");
}

TEST_F(UserEvents, DroppedFilesArriveAsOneTextOnePathPerLine) {
  QMimeData data;
  // The https address is not a local file and is left out of the text, leaving three local paths
  // in the order given.
  data.setUrls({QUrl::fromLocalFile("/data/one.png"), QUrl::fromLocalFile("/data/sprites"),
                QUrl("https://example.invalid/remote.png"), QUrl::fromLocalFile("/data/two.jpg")});
  QWidget* target = window->NativeWidget();
  // The drag-enter must be accepted for the drop that follows it to count.
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  const GuiEvent& event = Only();
  EXPECT_EQ(event.id, EventId::FilesDropped);
  EXPECT_EQ(event.source, window);
  EXPECT_EQ(event.text, "/data/one.png\n/data/sprites\n/data/two.jpg");
}

TEST_F(UserEvents, WindowsThatDoNotAcceptFilesIgnoreDrops) {
  // Made without WindowAcceptFiles, unlike the fixture's window.
  Gadget* other = CreateWindow("Export Results", 0, 0, 500, 320, window, WindowTitleBar);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile("/data/one.png")});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(other->NativeWidget(), &enter);
  EXPECT_FALSE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(other->NativeWidget(), &drop);
  EXPECT_TRUE(recorder.events().empty());
}

// While the window takes no files a drag over it is refused, also one that
// entered before, so its source is told nothing was taken (a refused drop
// shows it no action); then it takes them again.
TEST_F(UserEvents, AWindowThatTakesNoFilesForNowRefusesTheDrag) {
  // acceptsAtEnter is the window's setting while the drag enters and moves; acceptsAtDrop is its
  // setting when the drop arrives.
  struct Case {
    const char* name;
    bool acceptsAtEnter;
    bool acceptsAtDrop;
  };
  const Case cases[] = {
      {"taking none", false, false},
      {"stopping during the drag", true, false},
      {"taking files again", true, true},
  };
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile("/data/one.png")});
  QWidget* target = window->NativeWidget();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.Clear();
    SetWindowAcceptsFiles(window, c.acceptsAtEnter);
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(QPoint(60, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    // Changing the setting between the move and the drop checks that the drop is judged by the
    // setting at drop time.
    SetWindowAcceptsFiles(window, c.acceptsAtDrop);
    QDropEvent drop(QPointF(60, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_EQ(enter.isAccepted(), c.acceptsAtEnter);
    EXPECT_EQ(move.isAccepted(), c.acceptsAtEnter);
    EXPECT_EQ(drop.isAccepted(), c.acceptsAtDrop);
    // The drop action counts only when the drop is accepted; a refused drop counts as no action.
    EXPECT_EQ(drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction,
              c.acceptsAtDrop ? Qt::CopyAction : Qt::IgnoreAction);
    EXPECT_EQ(recorder.events().size(), c.acceptsAtDrop ? 1u : 0u);
  }
}

TEST_F(UserEvents, TheCloseBoxIsAnEventAndTheWindowStaysOpen) {
  // close() sends the close event; the window must report it and stay visible, so whether it
  // closes is left to the application.
  window->NativeWidget()->close();
  const GuiEvent& event = Only();
  EXPECT_EQ(event.id, EventId::WindowClose);
  EXPECT_EQ(event.source, window);
  EXPECT_TRUE(window->NativeWidget()->isVisible());

  // A disabled window (under an open dialog) takes no input.
  recorder.Clear();
  // A disabled window's close must give no event and leave it open.
  window->Disable();
  window->NativeWidget()->close();
  EXPECT_TRUE(recorder.events().empty());
  EXPECT_TRUE(window->NativeWidget()->isVisible());

  // Enabled again, it takes input again.
  window->Enable();
  window->NativeWidget()->close();
  EXPECT_EQ(recorder.events().size(), 1u);
}

TEST_F(UserEvents, AWindowMayBeFreedFromTheHookOfItsOwnCloseBox) {
  Gadget* results = CreateWindow("Export Results", 0, 0, 500, 320, window,
                                 WindowTitleBar | WindowToolFrame | WindowCentre);
  CreateListBox(0, 0, results->ClientWidth(), results->ClientHeight(), results,
                ListSelection::Single);
  // The QPointer turns null once the widget is deleted, which tells the frame only hidden apart
  // from the frame destroyed.
  QPointer<QWidget> widget = results->NativeWidget();
  // The hook frees the window from inside the handling of its own close and returns std::nullopt
  // for that event, and the event itself for every other one.
  const int hook = AddEmitEventHook(1, [&](const GuiEvent& event) -> std::optional<GuiEvent> {
    if (event.id == EventId::WindowClose && event.source == results) {
      FreeGadget(results);
      results = nullptr;
      return std::nullopt;
    }
    return event;
  });
  widget->close();
  // Removed right away so the hook, which holds `results` by reference, sees no events after this
  // test's close.
  RemoveEmitEventHook(hook);
  EXPECT_EQ(results, nullptr);
  // Freed but not yet deleted: the widget is hidden and still exists.
  ASSERT_FALSE(widget.isNull());
  EXPECT_FALSE(widget->isVisible());
  // Running the posted deferred deletions is what finally destroys the widget.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(widget.isNull());
}

TEST_F(UserEvents, EventsCanBeSwitchedOffPerGadget) {
  Gadget* button = CreateButton("Add", 5, 5, 100, 22, window);
  // With events off the click emits nothing; turned back on, the same click gives one event.
  button->SetEventsOn(false);
  QTest::mouseClick(button->NativeWidget(), Qt::LeftButton);
  EXPECT_TRUE(recorder.events().empty());
  button->SetEventsOn(true);
  QTest::mouseClick(button->NativeWidget(), Qt::LeftButton);
  EXPECT_EQ(recorder.events().size(), 1u);
}

}  // namespace
}  // namespace ornivel::platform
