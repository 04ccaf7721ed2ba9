// Combo boxes and list boxes: the item records (text, flags, icon, tip,
// extra) kept beside their Qt widgets, which show the text, the tip and the
// icon cut from the gadget's strip. Changes from code run inside a
// CodeChange, so only the user's picks and selections become events.
#include <QComboBox>
#include <QIcon>
#include <QKeyEvent>
#include <QListWidget>
#include <QPixmap>

#include "platform/gui/GadgetTree.h"
#include "platform/gui/Gadgets.h"
#include "platform/gui/IconStrip.h"
#include "platform/gui/ListInsert.h"

namespace ornivel::platform {

namespace {

// The records and the icon strip, shared by both kinds; the Qt side is the
// subclass's.
class ItemGadget : public Gadget {
 public:
  int CountItems() const override { return static_cast<int>(items_.size()); }

  void AddItem(const std::string& text, int flags, int icon, const std::string& tip,
               GadgetExtra extra) override {
    InsertItem(CountItems(), text, flags, icon, tip, std::move(extra));
  }

  void InsertItem(int index, const std::string& text, int flags, int icon, const std::string& tip,
                  GadgetExtra extra) override {
    if (InsertRecord(index, GadgetItem{text, flags, icon, tip, std::move(extra)}) &&
        (flags & ItemDefault)) {
      SelectItem(index);
    }
  }

  // The record and its Qt row, nothing selected; false for an index out of
  // range.
  bool InsertRecord(int index, GadgetItem item) {
    if (index < 0 || index > CountItems()) {
      return false;
    }
    CodeChange change(*this);
    items_.insert(items_.begin() + index, std::move(item));
    QtInsert(index);
    return true;
  }

  void ModifyItem(int index, const std::string& text, int flags, int icon, const std::string& tip,
                  GadgetExtra extra) override {
    if (!Valid(index)) {
      return;
    }
    CodeChange change(*this);
    items_[index] = GadgetItem{text, flags, icon, tip, std::move(extra)};
    QtUpdate(index);
    if (flags & ItemDefault) {
      SelectItem(index);
    }
  }

  void RemoveItem(int index) override {
    if (!Valid(index)) {
      return;
    }
    CodeChange change(*this);
    items_.erase(items_.begin() + index);
    QtRemove(index);
  }

  void ClearItems() override {
    CodeChange change(*this);
    items_.clear();
    QtClear();
  }

  std::string ItemText(int index) const override { return Valid(index) ? items_[index].text : ""; }
  int ItemFlags(int index) const override { return Valid(index) ? items_[index].flags : 0; }
  int ItemIcon(int index) const override { return Valid(index) ? items_[index].icon : -1; }
  std::string ItemTip(int index) const override { return Valid(index) ? items_[index].tip : ""; }
  GadgetExtra ItemExtra(int index) const override {
    return Valid(index) ? items_[index].extra : nullptr;
  }

  void SetIconStrip(std::shared_ptr<const IconStrip> strip) override {
    strip_ = std::move(strip);
    QtIconSize(strip_ ? strip_->IconSize() : 0);
    for (int index = 0; index < CountItems(); ++index) {
      QtUpdate(index);
    }
  }
  std::shared_ptr<const IconStrip> GetIconStrip() const override { return strip_; }

 protected:
  bool Valid(int index) const { return index >= 0 && index < CountItems(); }
  const GadgetItem& Item(int index) const { return items_[index]; }

  // The item's icon cut from the strip; none without a strip or for an index
  // the strip lacks.
  QIcon IconOf(int index) const {
    std::shared_ptr<const Pixmap> icon = strip_ ? strip_->Icon(items_[index].icon) : nullptr;
    return icon ? QIcon(ToQPixmap(*icon)) : QIcon();
  }

  // The Qt side: item index was just inserted, changed or removed.
  virtual void QtInsert(int index) = 0;
  virtual void QtUpdate(int index) = 0;
  virtual void QtRemove(int index) = 0;
  virtual void QtClear() = 0;
  virtual void QtIconSize(int side) = 0;

 private:
  std::vector<GadgetItem> items_;
  std::shared_ptr<const IconStrip> strip_;
};

class ComboBoxGadget : public ItemGadget {
 public:
  explicit ComboBoxGadget(QWidget* parentWidget) {
    auto* combo = new QComboBox(parentWidget);
    combo->setEditable(false);
    QObject::connect(combo, &QComboBox::activated, Relay(),
                     [this](int index) { EmitUserEvent(EventId::GadgetAction, index); });
    widget_ = combo;
  }

  GadgetKind Kind() const override { return GadgetKind::ComboBox; }
  std::string Text() const override { return ItemText(SelectedItem()); }

  void SelectItem(int index) override {
    if (index < -1 || index >= CountItems()) {
      return;
    }
    CodeChange change(*this);
    Combo()->setCurrentIndex(index);
  }
  void DeselectItem(int index) override {
    if (index >= 0 && index == SelectedItem()) {
      SelectItem(-1);
    }
  }
  int SelectedItem() const override { return Combo()->currentIndex(); }
  std::vector<int> SelectedItems() const override {
    return SelectedItem() >= 0 ? std::vector<int>{SelectedItem()} : std::vector<int>{};
  }
  bool IsItemSelected(int index) const override { return index >= 0 && index == SelectedItem(); }

 protected:
  void QtInsert(int index) override {
    // Qt selects the first item put into an empty combo; ours stays without
    // a selection until one is made.
    const bool none = Combo()->currentIndex() < 0;
    Combo()->insertItem(index, IconOf(index), ToQString(Item(index).text));
    Combo()->setItemData(index, ToQString(Item(index).tip), Qt::ToolTipRole);
    if (none) {
      Combo()->setCurrentIndex(-1);
    }
  }
  void QtUpdate(int index) override {
    Combo()->setItemText(index, ToQString(Item(index).text));
    Combo()->setItemIcon(index, IconOf(index));
    Combo()->setItemData(index, ToQString(Item(index).tip), Qt::ToolTipRole);
  }
  void QtRemove(int index) override {
    // Qt moves the selection of a removed item onto a neighbour; a combo
    // whose selected item goes is left without a selection.
    const bool selected = index == Combo()->currentIndex();
    Combo()->removeItem(index);
    if (selected) {
      Combo()->setCurrentIndex(-1);
    }
  }
  void QtClear() override { Combo()->clear(); }
  void QtIconSize(int side) override { Combo()->setIconSize(QSize(side, side)); }

 private:
  QComboBox* Combo() const { return static_cast<QComboBox*>(widget_); }
};

// A Qt list that tells whether an item activation comes from the keyboard:
// desktops that activate items on a single click make a click an activation
// too, and here a click only selects.
class KeyedListWidget : public QListWidget {
 public:
  using QListWidget::QListWidget;
  bool ActivatingByKey() const { return byKey_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    byKey_ = true;
    QListWidget::keyPressEvent(event);
    byKey_ = false;
  }

 private:
  bool byKey_ = false;
};

class ListBoxGadget : public ItemGadget {
 public:
  ListBoxGadget(QWidget* parentWidget, ListSelection selection)
      : multiple_(selection == ListSelection::Multiple) {
    auto* list = new KeyedListWidget(parentWidget);
    list->setSelectionMode(multiple_ ? QAbstractItemView::ExtendedSelection
                                     : QAbstractItemView::SingleSelection);
    QObject::connect(list, &QListWidget::itemSelectionChanged, Relay(),
                     [this] { EmitUserEvent(EventId::GadgetSelect, SelectedItem()); });
    // An item is activated by a double click or by Enter, on every desktop.
    QObject::connect(list, &QListWidget::itemDoubleClicked, Relay(),
                     [this](QListWidgetItem* item) {
                       EmitUserEvent(EventId::GadgetAction, List()->row(item));
                     });
    QObject::connect(list, &QListWidget::itemActivated, Relay(),
                     [this, list](QListWidgetItem* item) {
                       if (list->ActivatingByKey()) {
                         EmitUserEvent(EventId::GadgetAction, List()->row(item));
                       }
                     });
    widget_ = list;
  }

  GadgetKind Kind() const override { return GadgetKind::ListBox; }

  void SelectItem(int index) override {
    if (index < -1 || index >= CountItems()) {
      return;
    }
    CodeChange change(*this);
    if (index < 0) {
      List()->clearSelection();
    } else if (multiple_) {
      List()->item(index)->setSelected(true);
    } else {
      List()->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    }
  }
  void DeselectItem(int index) override {
    if (Valid(index)) {
      CodeChange change(*this);
      List()->item(index)->setSelected(false);
    }
  }
  int SelectedItem() const override {
    const std::vector<int> selected = SelectedItems();
    return selected.size() == 1 ? selected.front() : -1;
  }
  std::vector<int> SelectedItems() const override {
    std::vector<int> selected;
    for (int index = 0; index < List()->count(); ++index) {
      if (List()->item(index)->isSelected()) {
        selected.push_back(index);
      }
    }
    return selected;
  }
  bool IsItemSelected(int index) const override {
    return Valid(index) && List()->item(index)->isSelected();
  }

 protected:
  void QtInsert(int index) override {
    List()->insertItem(index, new QListWidgetItem);
    QtUpdate(index);
  }
  void QtUpdate(int index) override {
    QListWidgetItem* item = List()->item(index);
    item->setText(ToQString(Item(index).text));
    item->setToolTip(ToQString(Item(index).tip));
    item->setIcon(IconOf(index));
  }
  void QtRemove(int index) override {
    // A single-select Qt list selects the item that becomes current when
    // the current one goes; here the selection goes with the removed item
    // and the others keep theirs.
    std::vector<int> kept;
    for (int selected : SelectedItems()) {
      if (selected != index) {
        kept.push_back(selected < index ? selected : selected - 1);
      }
    }
    delete List()->takeItem(index);
    if (SelectedItems() != kept) {
      List()->clearSelection();
      for (int selected : kept) {
        List()->item(selected)->setSelected(true);
      }
    }
  }
  void QtClear() override { List()->clear(); }
  void QtIconSize(int side) override { List()->setIconSize(QSize(side, side)); }

 private:
  QListWidget* List() const { return static_cast<QListWidget*>(widget_); }
  bool multiple_;
};

}  // namespace

Gadget* CreateComboBox(int x, int y, int width, int height, Gadget* group) {
  return MakeChildGadget<ComboBoxGadget>(group, x, y, width, height);
}

Gadget* CreateListBox(int x, int y, int width, int height, Gadget* group,
                      ListSelection selection) {
  return MakeChildGadget<ListBoxGadget>(group, x, y, width, height, selection);
}

bool InsertListItemQuietly(Gadget* listBox, int index, GadgetItem item) {
  auto* list = dynamic_cast<ListBoxGadget*>(UnwrapProxyGadget(listBox));
  return list != nullptr && list->InsertRecord(index, std::move(item));
}

}  // namespace ornivel::platform
