// List batches read back from the Qt lists and the item records: batched
// items go to their index, nest per list box, leave other batches and the
// items added the ordinary way alone, and the list's events come back as
// the batch found them.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>

#include "app/gui/GuiExtras.h"
#include "app/gui/ListBatch.h"
#include "platform/gui/Gadgets.h"
#include "tests/support/gui/GuiTestMain.h"

namespace ornivel::app {
namespace {

using platform::Gadget;

// Each test starts from a fresh extras module and a window holding two list boxes, one allowing
// multiple selection and one single, so a batch on one box can be checked against the other.
class ListBatches : public test::GuiTest {
 protected:
  void SetUp() override {
    GuiExtrasModuleInit();
    window = platform::CreateWindow("W", 0, 0, 500, 400, nullptr, platform::WindowTitleBar);
    list = platform::CreateListBox(5, 5, 200, 300, window, platform::ListSelection::Multiple);
    other = platform::CreateListBox(210, 5, 200, 300, window, platform::ListSelection::Single);
  }

  // The rows the Qt list shows, top to bottom.
  static std::vector<std::string> Rows(Gadget* gadget) {
    // Reads the native Qt widget directly, so what the user sees can be compared with the gadget's
    // own item records from Records.
    auto* widget = static_cast<QListWidget*>(gadget->NativeWidget());
    std::vector<std::string> rows;
    for (int row = 0; row < widget->count(); ++row) {
      rows.push_back(widget->item(row)->text().toStdString());
    }
    return rows;
  }

  // The gadget's item texts in index order; once a batch ends these must match the rows Qt shows.
  static std::vector<std::string> Records(Gadget* gadget) {
    std::vector<std::string> records;
    for (int index = 0; index < gadget->CountItems(); ++index) {
      records.push_back(gadget->ItemText(index));
    }
    return records;
  }

  // Adds through the batched path at index -1, with a tip derived from the text, so tests can
  // check the tip landed on the right item.
  static void Add(Gadget* gadget, const std::string& text, int flags = platform::ItemNormal) {
    AddListItemBatched(gadget, text, flags, -1, "tip " + text, nullptr);
  }

  Gadget* window = nullptr;
  Gadget* list = nullptr;
  Gadget* other = nullptr;
};

TEST_F(ListBatches, BatchedItemsFollowTheItemsTheListHeld) {
  for (const char* text : {"a", "b", "c"}) {
    list->AddItem(text);
  }
  // The three items added before the batch stay in front; batched items follow them in order.
  BeginListBatch(list);
  Add(list, "d");
  // The gadget's count already includes the batched item before EndListBatch, so code reading
  // CountItems mid-batch sees it.
  EXPECT_EQ(list->CountItems(), 4);
  Add(list, "e", platform::ItemDefault);
  EndListBatch(list);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(Records(list), Rows(list));
  EXPECT_EQ(list->ItemTip(3), "tip d");
  EXPECT_EQ(list->ItemFlags(4), platform::ItemDefault);
  // ItemDefault on a batched add does not select the item, unlike the ordinary add in the nested
  // test below.
  EXPECT_TRUE(list->SelectedItems().empty()) << "batched items select nothing";
}

TEST_F(ListBatches, NestedBatchesOnOneListOnlyCount) {
  // A second Begin on the same list only raises the lock's count, so one End leaves the batch open
  // with refCount 1.
  BeginListBatch(list);
  BeginListBatch(list);
  EndListBatch(list);
  ASSERT_NE(QuorListBatchLock::Find(list), nullptr);
  EXPECT_EQ(QuorListBatchLock::Find(list)->refCount, 1);
  EXPECT_FALSE(list->EventsOn());
  Add(list, "a", platform::ItemDefault);
  EXPECT_TRUE(list->SelectedItems().empty()) << "still batched";
  // The matching End removes the lock, and the list's events come back on.
  EndListBatch(list);
  EXPECT_EQ(QuorListBatchLock::Find(list), nullptr);
  EXPECT_TRUE(list->EventsOn());
  Add(list, "b", platform::ItemDefault);
  // With no batch, ItemDefault selects the new item, here index 1.
  EXPECT_EQ(list->SelectedItems(), std::vector<int>{1}) << "the ordinary add again";
  // An End with no open batch is ignored.
  EndListBatch(list);  // harmless without a batch
}

// Each list box keeps its own lock, so ending one batch leaves the other open and its items in
// place.
TEST_F(ListBatches, BatchesOnTwoListsAreIndependent) {
  BeginListBatch(list);
  BeginListBatch(other);
  Add(list, "one");
  Add(other, "two");
  EndListBatch(list);
  EXPECT_EQ(QuorListBatchLock::Find(list), nullptr);
  ASSERT_NE(QuorListBatchLock::Find(other), nullptr);
  Add(other, "three", platform::ItemDefault);
  EndListBatch(other);
  EXPECT_EQ(Rows(list), std::vector<std::string>{"one"});
  EXPECT_EQ(Rows(other), (std::vector<std::string>{"two", "three"}));
  // ItemDefault inside the batch on the single-selection list still selects nothing.
  EXPECT_EQ(other->SelectedItem(), -1);
}

TEST_F(ListBatches, ItemsAddedTheOrdinaryWayDuringABatchAreKept) {
  list->AddItem("first");
  BeginListBatch(list);
  Add(list, "a");
  // An ordinary add during the batch is kept, but the rows end as first, a, b, x: the batched
  // items stay together after the items held at Begin.
  list->AddItem("x", platform::ItemNormal, -1, "tip x", nullptr);
  Add(list, "b");
  EndListBatch(list);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"first", "a", "b", "x"}));
  EXPECT_EQ(Records(list), Rows(list));
  EXPECT_EQ(list->ItemTip(3), "tip x");

  // Items removed meanwhile leave no gap: the next one goes last.
  BeginListBatch(other);
  // The item added and cleared during the batch leaves no hole, so c ends at index 0.
  other->AddItem("gone");
  other->ClearItems();
  Add(other, "c");
  EndListBatch(other);
  EXPECT_EQ(Rows(other), std::vector<std::string>{"c"});
}

TEST_F(ListBatches, TheListsEventsAreOffDuringABatchAndComeBackAsTheyWere) {
  list->AddItem("a");
  test::EventRecorder recorder;
  BeginListBatch(list);
  auto* widget = static_cast<QListWidget*>(list->NativeWidget());
  // A real click on the first row while the batch is open must reach no recorder.
  QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier,
                    widget->visualItemRect(widget->item(0)).center());
  EXPECT_TRUE(recorder.events().empty());
  EndListBatch(list);
  EXPECT_TRUE(list->EventsOn());

  // The batch saves the events state it found and restores it on End, so a list switched off
  // beforehand stays off.
  other->SetEventsOn(false);
  BeginListBatch(other);
  EndListBatch(other);
  EXPECT_FALSE(other->EventsOn()) << "the batch puts back the state it found";
}

TEST_F(ListBatches, OtherGadgetsTakeTheOrdinaryAdd) {
  // A combo box is not batched: no lock is made and Add falls back to the ordinary add, where
  // ItemDefault selects item 0.
  Gadget* combo = platform::CreateComboBox(5, 320, 100, 18, window);
  BeginListBatch(combo);
  EXPECT_EQ(QuorListBatchLock::Find(combo), nullptr);
  Add(combo, "64", platform::ItemDefault);
  EXPECT_EQ(combo->CountItems(), 1);
  EXPECT_EQ(combo->SelectedItem(), 0);
  // Null is accepted by Begin, Add and End without effect.
  BeginListBatch(nullptr);
  Add(nullptr, "none");
  EndListBatch(nullptr);
}

TEST_F(ListBatches, AFreedListLeavesNoBatchBehind) {
  BeginListBatch(list);
  // Freeing a list while its batch is open drops its lock; a later batch on another list is
  // unaffected.
  platform::FreeGadget(list);
  EXPECT_EQ(QuorListBatchLock::Find(list), nullptr);
  BeginListBatch(other);
  EXPECT_NE(QuorListBatchLock::Find(other), nullptr);
  EndListBatch(other);
}

TEST_F(ListBatches, ABatchBegunThroughAProxyIsFoundThroughThatProxy) {
  // The lock is keyed by the gadget passed in, so a batch begun through a proxy is found only
  // through the proxy, while the items still reach the list it stands for.
  platform::ProxyGadget proxy(list);
  BeginListBatch(&proxy);
  EXPECT_NE(QuorListBatchLock::Find(&proxy), nullptr);
  EXPECT_EQ(QuorListBatchLock::Find(list), nullptr);
  Add(&proxy, "a");
  EndListBatch(&proxy);
  EXPECT_EQ(Rows(list), std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace ornivel::app
