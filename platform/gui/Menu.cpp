// Menu entries as Qt actions: under a window's menu bar, under a free root
// shown as a pop-up, or under another entry, which then opens a sub-menu.
#include "platform/gui/Menu.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QWidget>

#include "platform/gui/GadgetTree.h"
#include "platform/pixmap/Pixmap.h"

namespace ornivel::platform {

namespace {

// A hot key of Menu.h as a Qt key; 0 for a code it does not name.
int QtKey(int hotKey) {
  if (hotKey >= KeyF1 && hotKey <= KeyF12) {
    return Qt::Key_F1 + (hotKey - KeyF1);
  }
  if ((hotKey >= 'A' && hotKey <= 'Z') || (hotKey >= '0' && hotKey <= '9')) {
    return hotKey;  // Qt's letter and digit keys are their ASCII codes
  }
  switch (hotKey) {
    case KeyBackspace: return Qt::Key_Backspace;
    case KeyTab: return Qt::Key_Tab;
    case KeyReturn: return Qt::Key_Return;
    case KeyEscape: return Qt::Key_Escape;
    case KeySpace: return Qt::Key_Space;
    case KeyDelete: return Qt::Key_Delete;
    default: return 0;
  }
}

QKeySequence HotKeySequence(int hotKey, int modifier) {
  const int key = QtKey(hotKey);
  if (key == 0) {
    return {};
  }
  Qt::KeyboardModifiers modifiers;
  if (modifier & ModifierShift) modifiers |= Qt::ShiftModifier;
  if (modifier & ModifierControl) modifiers |= Qt::ControlModifier;
  if (modifier & ModifierAlt) modifiers |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

class MenuGadget : public Gadget {
 public:
  enum class Role { BarRoot, FreeRoot, Entry };

  // The root of a window's menu bar.
  MenuGadget(Gadget* window, QMenuBar* bar) : role_(Role::BarRoot), window_(window), bar_(bar) {}

  // A free root, shown as a pop-up.
  MenuGadget() : role_(Role::FreeRoot), submenu_(new QMenu) {}

  // An entry; an empty text makes a separator.
  MenuGadget(const std::string& text, int tag, int hotKey, int modifier)
      : role_(Role::Entry), tag_(tag), action_(new QAction(ToQString(text))) {
    if (text.empty()) {
      action_->setSeparator(true);
      return;
    }
    action_->setShortcut(HotKeySequence(hotKey, modifier));
    QObject::connect(action_, &QAction::triggered, Relay(), [this] { OnChosen(); });
  }

  ~MenuGadget() override {
    if (role_ == Role::BarRoot) {
      ForgetMenuBarRoot(window_);
    }
    if (action_ != nullptr) {
      action_->setVisible(false);
      action_->deleteLater();
    }
    if (submenu_ != nullptr) {
      submenu_->hide();
      submenu_->deleteLater();
    }
  }

  GadgetKind Kind() const override { return GadgetKind::Menu; }
  Role GetRole() const { return role_; }

  std::string Text() const override {
    return action_ != nullptr ? FromQString(action_->text()) : std::string();
  }
  void SetText(const std::string& text) override {
    if (action_ != nullptr) action_->setText(ToQString(text));
  }
  void Enable() override {
    if (action_ != nullptr) action_->setEnabled(true);
  }
  void Disable() override {
    if (action_ != nullptr) action_->setEnabled(false);
  }
  bool IsEnabled() const override { return action_ == nullptr || action_->isEnabled(); }
  void Show() override {
    if (action_ != nullptr) action_->setVisible(true);
  }
  void Hide() override {
    if (action_ != nullptr) action_->setVisible(false);
  }
  bool IsHidden() const override { return action_ != nullptr && !action_->isVisible(); }

  void SetIcon(std::shared_ptr<const Pixmap> icon) override {
    if (action_ != nullptr) {
      action_->setIcon(icon ? QIcon(ToQPixmap(*icon)) : QIcon());
    }
  }

  // Puts a new entry at the end of this menu.
  void Append(MenuGadget* entry) {
    if (role_ == Role::BarRoot) {
      bar_->addAction(entry->action_);
      return;
    }
    if (submenu_ == nullptr) {
      submenu_ = new QMenu;
      action_->setMenu(submenu_);
    }
    submenu_->addAction(entry->action_);
  }

  void Popup(QWidget* over, GadgetExtra extra) {
    popupExtra_ = std::move(extra);
    submenu_->popup(over->mapToGlobal(QPoint(0, 0)));
  }

 private:
  // The bar root or free root this entry hangs under (a bar root's own
  // parent is its window).
  const MenuGadget* Root() const {
    const MenuGadget* menu = this;
    while (auto* up = dynamic_cast<const MenuGadget*>(menu->Parent())) {
      menu = up;
    }
    return menu;
  }

  void OnChosen() {
    const MenuGadget* root = Root();
    // A disabled window takes no input, hot keys of its menu bar included.
    if (root->role_ == Role::BarRoot && !root->window_->NativeWidget()->isEnabled()) {
      return;
    }
    GuiEvent event;
    event.id = EventId::MenuAction;
    event.source = this;
    event.data = tag_;
    if (root->role_ == Role::FreeRoot) {
      event.extra = root->popupExtra_;
    }
    EmitEvent(event);
  }

  Role role_;
  int tag_ = 0;
  Gadget* window_ = nullptr;
  QMenuBar* bar_ = nullptr;
  QAction* action_ = nullptr;
  QMenu* submenu_ = nullptr;
  GadgetExtra popupExtra_;
};

MenuGadget* AsMenu(Gadget* gadget) { return dynamic_cast<MenuGadget*>(UnwrapProxyGadget(gadget)); }

}  // namespace

Gadget* CreateMenuBarRoot(Gadget* window, QMenuBar* bar) {
  return GadgetTree::Adopt(window, std::make_unique<MenuGadget>(window, bar));
}

Gadget* CreateMenu(const std::string& text, int tag, Gadget* parent, int hotKey, int modifier) {
  if (parent == nullptr) {
    return GadgetTree::Adopt(nullptr, std::make_unique<MenuGadget>());
  }
  MenuGadget* parentMenu = AsMenu(parent);
  if (parentMenu == nullptr) {
    return nullptr;
  }
  auto* entry = static_cast<MenuGadget*>(GadgetTree::Adopt(
      parentMenu, std::make_unique<MenuGadget>(text, tag, hotKey, modifier)));
  parentMenu->Append(entry);
  return entry;
}

void PopupWindowMenu(Gadget* gadget, Gadget* root, GadgetExtra extra) {
  Gadget* over = UnwrapProxyGadget(gadget);
  MenuGadget* menu = AsMenu(root);
  if (over == nullptr || over->NativeWidget() == nullptr || menu == nullptr ||
      menu->GetRole() != MenuGadget::Role::FreeRoot) {
    return;
  }
  menu->Popup(over->NativeWidget(), std::move(extra));
}

}  // namespace ornivel::platform
