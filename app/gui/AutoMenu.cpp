// The auto menu: binding to a menu bar or a free root, items made from
// paths, icons from the strip, deferred rebuilds, the emit hook that routes
// menu actions to their menu, and pop-ups shown from a one-shot tick.
#include "app/gui/AutoMenu.h"

#include <utility>

#include "app/gui/GuiExtras.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/gui/Menu.h"
#include "platform/gui/NativeHandles.h"
#include "platform/state/ModuleState.h"
#include "platform/text/TextConvert.h"
#include "toolkit/callbacks/Tick.h"
#include "toolkit/text/Text.h"
#include "toolkit/xml/Language.h"

namespace ornivel::app {

namespace {

struct AutoMenuModule {
  // Every bound menu; none while there is none.
  std::unique_ptr<QuorAutoMenuList> menus;
  // The emit hook, attached while there are menus.
  std::optional<int> hookId;
  platform::OnceFlag setUp;
  // The ids of "Auto Menu Action" and "Auto Menu Tick".
  std::int32_t actionId = -1;
  std::int32_t tickId = -1;
};

// Never destroyed, like the callback module's state: menus alive at exit
// are not torn down after the modules they use.
AutoMenuModule& Module() { return platform::ModuleState<AutoMenuModule>(); }

// The gadget a pop-up is to be shown over, as the pop-up's tick carries it:
// the gadget its proxies stand for, with the native handle of its window,
// which is withdrawn when the gadget is freed.
class PopupTarget : public QuorObject {
 public:
  explicit PopupTarget(platform::Gadget* gadget)
      : gadget_(platform::UnwrapProxyGadget(gadget)), handle_(GadgetHandle(gadget_)) {}

  // The gadget while it is still there; nullptr once it was freed (or when
  // it never had a window to show a menu over).
  platform::Gadget* Gadget() const { return platform::HandleWidget(handle_) != nullptr ? gadget_ : nullptr; }

 private:
  platform::Gadget* gadget_;
  std::int32_t handle_;
};

}  // namespace

std::optional<platform::GuiEvent> QuorAutoMenu::EventHook(const platform::GuiEvent& event) {
  const AutoMenuModule& module = Module();
  if (!module.menus || event.source == nullptr) {
    return event;
  }
  std::shared_ptr<QuorAutoMenu> owner;
  for (const std::shared_ptr<QuorAutoMenu>& menu : *module.menus) {
    // A freed window's entries must not be matched by a new gadget made
    // where one of them was.
    menu->ForgetEntriesOfFreedWindow();
    if (menu->Lookup.count(event.source) > 0) {
      owner = menu;
      break;
    }
  }
  // Held while it handles the event, which may clean it up.
  return owner ? owner->OnEvent(event) : event;
}

QuorAutoMenu* QuorAutoMenu::Create(platform::Gadget* window, std::int32_t flags) {
  AutoMenuModule& module = Module();
  if (!allLink) {
    if (auto self = std::dynamic_pointer_cast<QuorAutoMenu>(weak_from_this().lock())) {
      if (!module.menus) {
        module.menus = std::make_unique<QuorAutoMenuList>();
        module.hookId = platform::AddEmitEventHook(1, &QuorAutoMenu::EventHook);
      }
      module.menus->push_back(std::move(self));
      allLink = std::prev(module.menus->end());
    }
  }
  Window = window;
  windowHandle_ = GadgetHandle(window);
  if (window != nullptr) {
    rootGadget = platform::WindowMenu(window);
  } else {
    rootGadget = platform::CreateMenu("", 0, nullptr);
    SetProxy(rootGadget);
  }
  if ((flags & 1) != 0) {
    Lock();
  }
  Rebuild();
  return this;
}

std::int32_t QuorAutoMenu::OnRebuild() {
  dirtyBuild = 0;
  ForgetEntriesOfFreedWindow();
  if (Window != nullptr) {
    platform::UpdateWindowMenu(Window);
  }
  return 0;
}

std::int32_t QuorAutoMenu::Rebuild() {
  if (lockCount > 0) {
    dirtyBuild = 1;
    return 0;
  }
  return OnRebuild();
}

std::string QuorAutoMenu::FixPath(const std::string& path) {
  return platform::LowerAscii(TrimChars(path, " /", 1, 1));
}

std::shared_ptr<QuorAutoMenuItem> QuorAutoMenu::BuildPath(const std::string& path) {
  const std::string fixed = FixPath(path);
  if (fixed.empty()) {
    return nullptr;
  }
  if (auto found = paths.find(fixed); found != paths.end()) {
    return found->second;
  }
  std::shared_ptr<QuorAutoMenuItem> last;
  std::string prefix;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = fixed.find('/', start);
    const std::string segment = fixed.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    prefix += (prefix.empty() ? "" : "/") + segment;
    last = AddItem(prefix, segment, 0, "0", 1, 0, platform::ModifierNone);
    if (slash == std::string::npos) {
      return last;
    }
    start = slash + 1;
  }
}

std::shared_ptr<QuorAutoMenuItem> QuorAutoMenu::GetItem(const std::string& path) {
  const auto found = paths.find(FixPath(path));
  return found != paths.end() ? found->second : nullptr;
}

std::shared_ptr<QuorAutoMenuItem> QuorAutoMenu::AddItem(const std::string& path, const std::string& title,
                                                        std::int32_t iconIndex, const std::string& value,
                                                        std::int32_t translate, std::int32_t hotkey,
                                                        std::int32_t modifier) {
  const std::string fixed = FixPath(path);
  if (paths.count(fixed) > 0) {
    return nullptr;
  }
  ForgetEntriesOfFreedWindow();
  const std::string parentPath = platform::ExtractDir(fixed);
  std::shared_ptr<QuorAutoMenuItem> parent;
  platform::Gadget* parentGadget = rootGadget;
  if (!parentPath.empty()) {
    parent = BuildPath(parentPath);
    parentGadget = parent ? parent->menuGadget : nullptr;
  }

  auto item = std::make_shared<QuorAutoMenuAction>();
  item->menu = std::dynamic_pointer_cast<QuorAutoMenu>(weak_from_this().lock());
  item->id = platform::StripAll(fixed);
  item->value = value;
  item->path = fixed;
  item->parent = parent;
  item->iconIndex = iconIndex;
  item->translate = translate != 0 ? 1 : 0;
  item->titleSentanceId = title;
  item->TITLE = item->translate == 1 ? Translate(title, "", title) : title;

  ++itemTagCount;
  // No entry without a menu to put it in (an unbound or ended menu):
  // CreateMenu would make a free root instead.
  if (parentGadget != nullptr) {
    item->menuGadget = platform::CreateMenu(item->TITLE, itemTagCount, parentGadget, hotkey, modifier);
  }
  item->OnChangeIcon();

  if (parent) {
    if (!parent->children) {
      parent->children = std::make_unique<QuorAutoMenuItemList>();
    }
    parent->children->push_back(item);
  }
  items.push_back(item);
  paths.emplace(fixed, item);
  if (item->menuGadget != nullptr) {
    Lookup.emplace(item->menuGadget, item);
  }
  Rebuild();
  return item;
}

std::int32_t QuorAutoMenu::AddSpacer(const std::string& path) {
  const std::shared_ptr<QuorAutoMenuItem> parent = BuildPath(path);
  ForgetEntriesOfFreedWindow();
  platform::Gadget* parentGadget = parent ? parent->menuGadget : rootGadget;
  if (parentGadget != nullptr) {
    platform::CreateMenu("", 0, parentGadget);
  }
  Rebuild();
  return 0;
}

std::int32_t QuorAutoMenu::EnableItem(const std::string& path) {
  if (const auto item = GetItem(path)) {
    item->OnEnable();
    Rebuild();
  }
  return 0;
}

std::int32_t QuorAutoMenu::DisableItem(const std::string& path) {
  if (const auto item = GetItem(path)) {
    item->OnDisable();
    Rebuild();
  }
  return 0;
}

std::int32_t QuorAutoMenu::SetItemTitle(const std::string& path, const std::string& title,
                                        std::int32_t translate) {
  if (const auto item = GetItem(path)) {
    item->SetTitle(title, translate);
  }
  return 0;
}

std::int32_t QuorAutoMenu::Popup(platform::Gadget* gadget, std::shared_ptr<QuorObject> extra) {
  if (Window != nullptr || rootGadget == nullptr || AutoMenuTickId() < 0) {
    return 0;
  }
  QuorTickArguments arguments;
  arguments.callbackObject1 = weak_from_this().lock();
  arguments.callbackObject2 = std::make_shared<PopupTarget>(gadget);
  arguments.callbackObject3 = std::move(extra);
  // One handler however many requests wait: each tick of this menu finds
  // it, and the last one takes it away.
  AddCallback(AutoMenuTickId());
  ++pendingPopups_;
  CreateDelayTick(1, AutoMenuTickId(), arguments);
  return 0;
}

void QuorAutoMenu::SetIconStrip(std::shared_ptr<const platform::IconStrip> strip) {
  if (strip == icons) {
    return;
  }
  icons = std::move(strip);
  Lock();
  for (const std::shared_ptr<QuorAutoMenuItem>& item : items) {
    item->OnChangeIcon();
  }
  Rebuild();
  Unlock();
}

std::optional<platform::GuiEvent> QuorAutoMenu::OnEvent(const platform::GuiEvent& event) {
  if (event.id != platform::EventId::MenuAction) {
    return event;
  }
  const auto found = Lookup.find(event.source);
  if (found == Lookup.end()) {
    return event;
  }
  // The extra is the object given to the pop-up that showed the menu; a
  // menu bar's actions carry none.
  std::shared_ptr<QuorObject> extra;
  if (shownExtra_ && event.extra.get() == static_cast<void*>(shownExtra_.get())) {
    extra = shownExtra_;
  }
  const std::shared_ptr<QuorAutoMenuItem> item = found->second;
  item->OnAction(std::move(extra));
  return std::nullopt;
}

std::int32_t QuorAutoMenu::OnCallback(std::int32_t id, quorCallbackData* data) {
  QuorBaseGadget::OnCallback(id, data);
  if (id != AutoMenuTickId() || data == nullptr || data->object1.get() != static_cast<QuorObject*>(this)) {
    return 0;
  }
  if (pendingPopups_ > 0) {
    --pendingPopups_;
  }
  if (pendingPopups_ == 0) {
    RemoveCallback(AutoMenuTickId());
  }
  // Shown over a gadget that is still there; popping up returns at once, so
  // the tick pass goes on while the menu is open.
  const auto* target = dynamic_cast<const PopupTarget*>(data->object2.get());
  platform::Gadget* over = target != nullptr ? target->Gadget() : nullptr;
  if (over != nullptr && rootGadget != nullptr) {
    shownExtra_ = data->object3;
    platform::PopupWindowMenu(over, rootGadget, shownExtra_);
  }
  return 1;
}

std::int32_t QuorAutoMenu::OnUnlock() {
  if (dirtyBuild == 1) {
    OnRebuild();
  }
  return 0;
}

std::int32_t QuorAutoMenu::OnTranslate() {
  Lock();
  for (const std::shared_ptr<QuorAutoMenuItem>& item : items) {
    item->OnTranslate();
  }
  Unlock();
  return 0;
}

std::int32_t QuorAutoMenu::OnFree() {
  AutoMenuModule& module = Module();
  // The list's reference may be the last one: keep this menu alive until
  // the function is done with it.
  const std::shared_ptr<QuorObject> self = weak_from_this().lock();
  if (allLink && module.menus) {
    module.menus->erase(*allLink);
    allLink.reset();
    if (module.menus->empty()) {
      module.menus.reset();
      platform::RemoveEmitEventHook(*module.hookId);
      module.hookId.reset();
    }
  }
  // The entries go with the free root (or stay with the window): nothing of
  // the ended menu may reach them any more.
  ForgetEntries();
  pendingPopups_ = 0;
  shownExtra_.reset();
  return QuorBaseGadget::OnFree();
}

void QuorAutoMenu::ForgetEntriesOfFreedWindow() {
  if (Window != nullptr && platform::HandleWidget(windowHandle_) == nullptr) {
    ForgetEntries();
  }
}

void QuorAutoMenu::ForgetEntries() {
  for (const std::shared_ptr<QuorAutoMenuItem>& item : items) {
    item->menuGadget = nullptr;
  }
  Lookup.clear();
  rootGadget = nullptr;
  Window = nullptr;
  windowHandle_ = 0;
}

std::shared_ptr<QuorAutoMenu> CreateAutoMenu(platform::Gadget* window, std::int32_t flags) {
  auto menu = std::make_shared<QuorAutoMenu>();
  menu->Create(window, flags);
  return menu;
}

const QuorAutoMenuList* AllAutoMenus() { return Module().menus.get(); }

std::int32_t AutoMenuActionId() { return Module().actionId; }
std::int32_t AutoMenuTickId() { return Module().tickId; }

void AutoMenuModuleInit() {
  platform::RunOnce(Module().setUp, [] {
    // The base gadget's set-up sets up the GUI driver and the callback
    // module first.
    BaseGadgetModuleInit();
    Module().actionId = RegisterCallbackId("Auto Menu Action");
    Module().tickId = RegisterCallbackId("Auto Menu Tick");
  });
}

}  // namespace ornivel::app
