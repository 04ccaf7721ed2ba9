// Auto-menu items: their titles, icons, enabling and the action they fire.
#include "app/gui/AutoMenuItem.h"

#include <utility>

#include "app/gui/AutoMenu.h"
#include "toolkit/callbacks/Callbacks.h"
#include "toolkit/xml/Language.h"

namespace ornivel::app {

namespace {

// The side icons are shown at when they are taller.
constexpr int kShownIconSide = 12;

// The item's menu entry while it is there: nullptr once its menu ended or
// the window the entry was under was freed.
platform::Gadget* LiveEntry(const QuorAutoMenuItem& item) {
  if (const std::shared_ptr<QuorAutoMenu> owner = item.menu.lock()) {
    owner->ForgetEntriesOfFreedWindow();
  }
  return item.menuGadget;
}

// The title shown: replaces TITLE and the entry's text when it differs.
void ShowTitle(QuorAutoMenuItem& item, const std::string& title) {
  if (title == item.TITLE) {
    return;
  }
  item.TITLE = title;
  if (platform::Gadget* entry = LiveEntry(item)) {
    entry->SetText(title);
  }
}

}  // namespace

std::int32_t QuorAutoMenuItem::OnAction(std::shared_ptr<QuorObject>) { return 0; }

std::int32_t QuorAutoMenuItem::OnTranslate() {
  if (translate == 1) {
    ShowTitle(*this, Translate(titleSentanceId, "", titleSentanceId));
  }
  return 0;
}

std::int32_t QuorAutoMenuItem::OnChangeIcon() {
  const std::shared_ptr<QuorAutoMenu> owner = menu.lock();
  std::shared_ptr<const platform::Pixmap> icon;
  if (owner && owner->icons && iconIndex > 0) {
    icon = owner->icons->Icon(iconIndex);
  }
  if (!icon) {
    if (iconPixmap) {
      iconPixmap.reset();
      if (platform::Gadget* entry = LiveEntry(*this)) {
        entry->SetIcon(nullptr);
      }
    }
    return 0;
  }
  if (icon == iconPixmap) {
    return 0;
  }
  iconPixmap = icon;
  std::shared_ptr<const platform::Pixmap> shown = icon;
  if (icon->width() != kShownIconSide && icon->height() > kShownIconSide) {
    shown = icon->Resize(kShownIconSide, kShownIconSide);
  }
  if (platform::Gadget* entry = LiveEntry(*this)) {
    entry->SetIcon(std::move(shown));
  }
  return 0;
}

std::int32_t QuorAutoMenuItem::OnEnable() {
  if (platform::Gadget* entry = LiveEntry(*this)) {
    entry->Enable();
  }
  return 0;
}

std::int32_t QuorAutoMenuItem::OnDisable() {
  if (platform::Gadget* entry = LiveEntry(*this)) {
    entry->Disable();
  }
  return 0;
}

std::int32_t QuorAutoMenuItem::SetTitle(const std::string& title, std::int32_t translateTitle) {
  translate = translateTitle != 0 ? 1 : 0;
  titleSentanceId = title;
  if (translate == 1) {
    OnTranslate();
  } else {
    ShowTitle(*this, title);
  }
  return 0;
}

std::int32_t QuorAutoMenuAction::OnAction(std::shared_ptr<QuorObject> extra) {
  // The record is handed to the receivers at once, before anything else can
  // take it.
  quorCallbackData* data = GetCallbackData();
  data->object1 = menu.lock();
  data->object2 = weak_from_this().lock();
  data->object3 = std::move(extra);
  data->string1 = path;
  data->string2 = value;
  FireCallback(AutoMenuActionId(), data);
  return 0;
}

}  // namespace ornivel::app
