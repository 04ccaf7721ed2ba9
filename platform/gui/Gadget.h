// The gadget: one element of the GUI tree (window, panel, label, button,
// check box, text field, text area, combo box, list box or menu entry) and the
// operations every gadget answers, plus the proxy gadget that stands in for
// another one. The kinds are made by Gadgets.h and Menu.h; their Qt widgets
// stay inside this layer except through NativeWidget for the GUI helpers.
//
// Geometry: x, y, width and height in pixels, relative to the client area of
// the parent (the desktop for a window). A window's width and height are its
// outer size; its client size follows from the fixed frame allowance of
// Gadgets.h. A panel's client area lies inside its border.
//
// Setting a text, a check state or a selection from code emits no event;
// only what the user does becomes an event (Events.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Events.h"

class QObject;
class QWidget;

namespace ornivel::platform {

class IconStrip;
class Pixmap;

enum class GadgetKind {
  Window,
  Panel,
  Label,
  Button,
  CheckBox,
  TextField,
  TextArea,
  ComboBox,
  ListBox,
  Menu,
};

// Item flags of list and combo items.
enum ItemFlags : int {
  ItemNormal = 0,
  // Adding or modifying the item also selects it (in a multi-select list the
  // item joins the selection; in a single-select list or a combo it becomes
  // the one selected).
  ItemDefault = 1,
};

// What a list or combo item holds. The icon is an index into the gadget's
// icon strip; -1 (or any index the strip lacks) shows none.
struct GadgetItem {
  std::string text;
  int flags = ItemNormal;
  int icon = -1;
  std::string tip;
  GadgetExtra extra;
};

// Every operation is answered by every gadget; one that does not apply to a
// gadget's kind does nothing and reads as 0, "", -1 or none. Gadgets are
// owned by their parent (windows and free menu roots by the toolkit) and
// live until FreeGadget frees them or an ancestor.
class Gadget : public EventSource {
 public:
  Gadget(const Gadget&) = delete;
  Gadget& operator=(const Gadget&) = delete;
  ~Gadget() override;

  virtual GadgetKind Kind() const = 0;
  // The gadget this one was created in; nullptr for windows without a parent
  // window and for free menu roots.
  virtual Gadget* Parent() const { return parent_; }
  // The gadget a proxy stands in for; nullptr for every other gadget.
  virtual Gadget* Proxied() const { return nullptr; }

  virtual int X() const;
  virtual int Y() const;
  virtual int Width() const;
  virtual int Height() const;
  // The size of the area children are placed in, as laid out after creation.
  virtual int ClientWidth() const;
  virtual int ClientHeight() const;
  // Moves and sizes the gadget (outer size for windows).
  virtual void SetShape(int x, int y, int width, int height);

  // The label of a label, button or check box, the content of a text field
  // or text area, the title of a window, the text of a menu entry; the selected item's
  // text for a combo box.
  virtual std::string Text() const;
  virtual void SetText(const std::string& text);

  virtual void Enable();
  virtual void Disable();
  // The gadget's own enabled state (a gadget inside a disabled panel still
  // reads as enabled here, though the user cannot reach it).
  virtual bool IsEnabled() const;
  virtual void Show();
  virtual void Hide();
  // The gadget's own hidden flag; parents are not looked at.
  virtual bool IsHidden() const;
  // Gives the gadget the keyboard focus; a window is raised and activated.
  virtual void Activate();
  virtual void Redraw();

  // Check box state: 0 unticked, 1 ticked.
  virtual int State() const;
  virtual void SetState(int state);

  // Items of list boxes and combo boxes. Indices count from 0; an index out
  // of range changes nothing and reads as "", -1 or none.
  virtual int CountItems() const;
  virtual void AddItem(const std::string& text, int flags = ItemNormal, int icon = -1,
                       const std::string& tip = "", GadgetExtra extra = nullptr);
  virtual void InsertItem(int index, const std::string& text, int flags = ItemNormal,
                          int icon = -1, const std::string& tip = "",
                          GadgetExtra extra = nullptr);
  // Replaces the item's text, flags, icon, tip and extra. The selection is
  // kept; ItemDefault in the flags also selects the item.
  virtual void ModifyItem(int index, const std::string& text, int flags, int icon,
                          const std::string& tip, GadgetExtra extra);
  virtual void RemoveItem(int index);
  virtual void ClearItems();
  // Selects one item: in a single-select list or a combo it replaces the
  // selection, in a multi-select list it joins it. -1 clears the selection.
  virtual void SelectItem(int index);
  virtual void DeselectItem(int index);
  // The selected item's index; -1 unless exactly one item is selected.
  virtual int SelectedItem() const;
  // Every selected index, ascending.
  virtual std::vector<int> SelectedItems() const;
  virtual bool IsItemSelected(int index) const;
  virtual std::string ItemText(int index) const;
  virtual int ItemFlags(int index) const;
  virtual int ItemIcon(int index) const;
  virtual std::string ItemTip(int index) const;
  virtual GadgetExtra ItemExtra(int index) const;

  // The strip the item icons of a list box are cut from; nullptr shows none.
  virtual void SetIconStrip(std::shared_ptr<const IconStrip> strip);
  virtual std::shared_ptr<const IconStrip> GetIconStrip() const;
  // The picture shown beside a menu entry; nullptr removes it.
  virtual void SetIcon(std::shared_ptr<const Pixmap> icon);

  // Whether the gadget's user actions become events (on after creation).
  // Off, the user can still work the gadget but nothing is emitted.
  virtual void SetEventsOn(bool on) { eventsOn_ = on; }
  virtual bool EventsOn() const { return eventsOn_; }

  // The native window of the gadget (for a menu entry, nullptr) and the
  // native window its children go in; for the GUI helpers' own drawing.
  virtual QWidget* NativeWidget() const;
  virtual QWidget* NativeClientWidget() const;

  // Expires when the gadget is destroyed, so a holder of a plain pointer
  // (a proxy) can tell that it is gone.
  std::weak_ptr<const bool> LifeToken() const { return life_; }

 protected:
  Gadget();

  // Open while code changes the gadget, so that the Qt signals the change
  // raises emit no event.
  class CodeChange {
   public:
    explicit CodeChange(Gadget& gadget) : gadget_(gadget) { ++gadget_.codeChanges_; }
    ~CodeChange() { --gadget_.codeChanges_; }
    CodeChange(const CodeChange&) = delete;
    CodeChange& operator=(const CodeChange&) = delete;

   private:
    Gadget& gadget_;
  };

  // Emits an event with this gadget as its source for a user action; nothing
  // while events are off or a CodeChange is open.
  void EmitUserEvent(EventId id, int data = 0, const std::string& text = "");
  // The context object of the gadget's Qt connections: they end with it.
  QObject* Relay() const { return relay_.get(); }

  // The gadget's outer Qt widget (nullptr for menu entries); hidden and
  // handed to Qt for deletion when the gadget goes.
  QWidget* widget_ = nullptr;

 private:
  friend class GadgetTree;
  Gadget* parent_ = nullptr;
  std::vector<std::unique_ptr<Gadget>> children_;
  std::unique_ptr<QObject> relay_;
  std::shared_ptr<const bool> life_ = std::make_shared<const bool>(true);
  bool eventsOn_ = true;
  int codeChanges_ = 0;
};

// A gadget that stands in for another gadget (its proxy) and hands every
// operation on to it. Its kind and state are the proxied gadget's; events
// keep the proxied gadget as their source. Owned by whoever made it, not by
// the gadget tree; derive from it to add behaviour around a toolkit gadget.
class ProxyGadget : public Gadget {
 public:
  explicit ProxyGadget(Gadget* proxy = nullptr) { SetProxy(proxy); }

  // The gadget stood for; nullptr once that gadget has been freed, however
  // it was freed.
  Gadget* Proxy() const { return proxyLife_.expired() ? nullptr : proxy_; }
  // Stands in for proxy from now on (nullptr: for nothing). A gadget whose
  // proxies lead back to this one would make a ring that no operation could
  // leave; it is refused and the proxy keeps the gadget it had.
  void SetProxy(Gadget* proxy);
  // Frees the proxied gadget and forgets it.
  virtual void Cleanup();

  // A proxy without a gadget answers as a window that has nothing.
  GadgetKind Kind() const override;
  Gadget* Parent() const override;
  Gadget* Proxied() const override { return Proxy(); }
  int X() const override;
  int Y() const override;
  int Width() const override;
  int Height() const override;
  int ClientWidth() const override;
  int ClientHeight() const override;
  void SetShape(int x, int y, int width, int height) override;
  std::string Text() const override;
  void SetText(const std::string& text) override;
  void Enable() override;
  void Disable() override;
  bool IsEnabled() const override;
  void Show() override;
  void Hide() override;
  bool IsHidden() const override;
  void Activate() override;
  void Redraw() override;
  int State() const override;
  void SetState(int state) override;
  int CountItems() const override;
  void AddItem(const std::string& text, int flags, int icon, const std::string& tip,
               GadgetExtra extra) override;
  void InsertItem(int index, const std::string& text, int flags, int icon,
                  const std::string& tip, GadgetExtra extra) override;
  void ModifyItem(int index, const std::string& text, int flags, int icon,
                  const std::string& tip, GadgetExtra extra) override;
  void RemoveItem(int index) override;
  void ClearItems() override;
  void SelectItem(int index) override;
  void DeselectItem(int index) override;
  int SelectedItem() const override;
  std::vector<int> SelectedItems() const override;
  bool IsItemSelected(int index) const override;
  std::string ItemText(int index) const override;
  int ItemFlags(int index) const override;
  int ItemIcon(int index) const override;
  std::string ItemTip(int index) const override;
  GadgetExtra ItemExtra(int index) const override;
  void SetIconStrip(std::shared_ptr<const IconStrip> strip) override;
  std::shared_ptr<const IconStrip> GetIconStrip() const override;
  void SetIcon(std::shared_ptr<const Pixmap> icon) override;
  void SetEventsOn(bool on) override;
  bool EventsOn() const override;
  QWidget* NativeWidget() const override;
  QWidget* NativeClientWidget() const override;

 private:
  Gadget* proxy_ = nullptr;
  std::weak_ptr<const bool> proxyLife_;
};

// Follows proxies down to the gadget that is no proxy: a proxy gives what
// the gadget it stands for gives, any other gadget (nullptr too) itself. A
// proxy that stands for nothing gives nullptr, and so does a ring of proxies
// (the walk ends when it meets a proxy a second time).
Gadget* UnwrapProxyGadget(Gadget* gadget);

// Frees a gadget made by this layer with everything inside it (a window's
// menus and child windows included). Its widgets vanish at once and are
// deleted once control is back in the event loop, so a gadget may be freed
// from the hook handling its own event. For a proxy gadget it runs the
// proxy's Cleanup instead (the proxy object stays with its maker). nullptr
// changes nothing.
void FreeGadget(Gadget* gadget);

// Frees every window and free menu root still alive, and deletes the widgets
// of freed gadgets; for the end of the program or of a test, while the
// application object still exists.
void FreeAllGadgets();

}  // namespace ornivel::platform
