// The gadget base: its tree links, the operations every kind shares, the
// proxy gadget and freeing.
#include "platform/gui/Gadget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

#include "platform/gui/GadgetTree.h"
#include "platform/gui/IconStrip.h"
#include "platform/gui/NativeHandles.h"
#include "platform/pixmap/Pixmap.h"
#include "platform/state/ModuleState.h"

namespace ornivel::platform {

namespace {

// Owns the gadgets that have no parent; each other gadget is owned by its parent's children_ list.
struct GadgetModule {
  std::vector<std::unique_ptr<Gadget>> topLevel;
};

std::vector<std::unique_ptr<Gadget>>& TopLevel() { return ModuleState<GadgetModule>().topLevel; }

// The proxies met walking from a gadget through the gadgets they stand for,
// in order, and where the walk ended: the first gadget that is no proxy
// (nullptr included), or nullptr when a proxy came round a second time.
struct ProxyWalk {
  std::vector<const Gadget*> proxies;
  Gadget* end = nullptr;
};

// For example, A stands for B and B stands for C, which is no proxy: the walk gives proxies [A, B]
// and end C. For a loop A to B to A, it stops when A comes round again and leaves end nullptr.
ProxyWalk WalkProxies(Gadget* gadget) {
  ProxyWalk walk;
  // dynamic_cast of nullptr gives nullptr, so a proxy that stands for nothing ends the walk with
  // end nullptr.
  while (dynamic_cast<const ProxyGadget*>(gadget) != nullptr) {
    if (std::find(walk.proxies.begin(), walk.proxies.end(), gadget) != walk.proxies.end()) {
      return walk;
    }
    walk.proxies.push_back(gadget);
    gadget = gadget->Proxied();
  }
  walk.end = gadget;
  return walk;
}

}  // namespace

// The parent is recorded before ownership moves into the parent's children_ list, or into the
// top-level list for nullptr. The raw pointer returned stays valid until Release destroys the
// gadget.
Gadget* GadgetTree::Adopt(Gadget* parent, std::unique_ptr<Gadget> gadget) {
  Gadget* raw = gadget.get();
  raw->parent_ = parent;
  (parent != nullptr ? parent->children_ : TopLevel()).push_back(std::move(gadget));
  return raw;
}

// A gadget missing from the list its parent link points to is left alone.
void GadgetTree::Release(Gadget* gadget) {
  auto& owner = gadget->parent_ != nullptr ? gadget->parent_->children_ : TopLevel();
  auto found = std::find_if(owner.begin(), owner.end(),
                            [gadget](const std::unique_ptr<Gadget>& held) { return held.get() == gadget; });
  if (found == owner.end()) {
    return;
  }
  // Moved out first, so the owner's list is whole while the gadget goes.
  std::unique_ptr<Gadget> released = std::move(*found);
  // The gadget's destructor runs when released leaves scope, after this erase, so while its
  // children are torn down the owner's list no longer holds it.
  owner.erase(found);
}

// Frees top-level gadgets from last to first, popping each before it is destroyed. Children go
// with their parents' destructors, and the loop also copes with gadgets added to the list during a
// destruction.
void GadgetTree::ReleaseAll() {
  auto& gadgets = TopLevel();
  while (!gadgets.empty()) {
    std::unique_ptr<Gadget> last = std::move(gadgets.back());
    gadgets.pop_back();
  }
}

// Child widgets are placed in the group's client widget; a null group or a cyclic proxy chain
// gives nullptr.
QWidget* GroupWidget(Gadget* group) {
  Gadget* real = UnwrapProxyGadget(group);
  return real != nullptr ? real->NativeClientWidget() : nullptr;
}

QPixmap ToQPixmap(const Pixmap& pixmap) {
  // Format 5 holds bytes blue, green, red, alpha: Qt's ARGB32 word order on a
  // little-endian machine; format 4 bytes blue, green, red; format 1 grey.
  // The image only borrows the bytes; the pixmap conversion copies them.
  QImage::Format format = QImage::Format_Invalid;
  switch (pixmap.format()) {
    case PF_BGRA8888: format = QImage::Format_ARGB32; break;
    case PF_RGB888: format = QImage::Format_BGR888; break;
    case PF_I8: format = QImage::Format_Grayscale8; break;
    // Any other pixmap format gives a null QPixmap.
    default: return {};
  }
  // pitch is the number of bytes from one row to the next, which may exceed width times the pixel
  // size.
  const QImage image(pixmap.data(), pixmap.width(), pixmap.height(), pixmap.pitch(), format);
  return QPixmap::fromImage(image);
}

// Each gadget gets its own relay object, which serves as the context of its Qt connections.
Gadget::Gadget() : relay_(std::make_unique<QObject>()) {}

// Order matters here. The life token goes first, so weak references from LifeToken expire and
// proxies stop reaching this gadget. The children are destroyed next, then the relay, which ends
// connections made with it as context. The widget is then hidden and only scheduled for deletion,
// which happens when deferred deletes are processed.
Gadget::~Gadget() {
  life_.reset();
  children_.clear();
  relay_.reset();
  if (widget_ != nullptr) {
    ReleaseNativeHandles(widget_);
    widget_->hide();
    widget_->deleteLater();
  }
}

// Dropped while events are off or while any CodeChange is active (codeChanges_ > 0); otherwise the
// event, with this gadget as source, goes to the emit hooks.
void Gadget::EmitUserEvent(EventId id, int data, const std::string& text) {
  if (!eventsOn_ || codeChanges_ > 0) {
    return;
  }
  GuiEvent event;
  event.id = id;
  event.source = this;
  event.data = data;
  event.text = text;
  EmitEvent(event);
}

// Geometry is the widget's, relative to its parent widget; a gadget without a widget reports 0.
int Gadget::X() const { return widget_ != nullptr ? widget_->x() : 0; }
int Gadget::Y() const { return widget_ != nullptr ? widget_->y() : 0; }
int Gadget::Width() const { return widget_ != nullptr ? widget_->width() : 0; }
int Gadget::Height() const { return widget_ != nullptr ? widget_->height() : 0; }

int Gadget::ClientWidth() const {
  QWidget* client = NativeClientWidget();
  return client != nullptr ? client->width() : 0;
}

int Gadget::ClientHeight() const {
  QWidget* client = NativeClientWidget();
  return client != nullptr ? client->height() : 0;
}

void Gadget::SetShape(int x, int y, int width, int height) {
  if (widget_ != nullptr) {
    widget_->setGeometry(x, y, width, height);
  }
}

std::string Gadget::Text() const { return {}; }
void Gadget::SetText(const std::string&) {}

void Gadget::Enable() {
  if (widget_ != nullptr) {
    widget_->setEnabled(true);
  }
}

void Gadget::Disable() {
  if (widget_ != nullptr) {
    widget_->setEnabled(false);
  }
}

// WA_ForceDisabled is set only by setEnabled(false) on this widget itself, so a gadget inside a
// disabled parent still reports enabled.
bool Gadget::IsEnabled() const {
  return widget_ != nullptr && !widget_->testAttribute(Qt::WA_ForceDisabled);
}

void Gadget::Show() {
  if (widget_ != nullptr) {
    widget_->show();
  }
}

void Gadget::Hide() {
  if (widget_ != nullptr) {
    widget_->hide();
  }
}

// isHidden reflects only this widget's own hide and show, not a hidden ancestor; a gadget without
// a widget counts as hidden.
bool Gadget::IsHidden() const { return widget_ == nullptr || widget_->isHidden(); }

void Gadget::Activate() {
  if (widget_ != nullptr) {
    widget_->setFocus(Qt::OtherFocusReason);
  }
}

void Gadget::Redraw() {
  if (widget_ != nullptr) {
    widget_->update();
  }
}

// These defaults serve kinds without state or items: -1 means no selected item or no icon.
int Gadget::State() const { return 0; }
void Gadget::SetState(int) {}

int Gadget::CountItems() const { return 0; }
void Gadget::AddItem(const std::string&, int, int, const std::string&, GadgetExtra) {}
void Gadget::InsertItem(int, const std::string&, int, int, const std::string&, GadgetExtra) {}
void Gadget::ModifyItem(int, const std::string&, int, int, const std::string&, GadgetExtra) {}
void Gadget::RemoveItem(int) {}
void Gadget::ClearItems() {}
void Gadget::SelectItem(int) {}
void Gadget::DeselectItem(int) {}
int Gadget::SelectedItem() const { return -1; }
std::vector<int> Gadget::SelectedItems() const { return {}; }
bool Gadget::IsItemSelected(int) const { return false; }
std::string Gadget::ItemText(int) const { return {}; }
int Gadget::ItemFlags(int) const { return 0; }
int Gadget::ItemIcon(int) const { return -1; }
std::string Gadget::ItemTip(int) const { return {}; }
GadgetExtra Gadget::ItemExtra(int) const { return nullptr; }

void Gadget::SetIconStrip(std::shared_ptr<const IconStrip>) {}
std::shared_ptr<const IconStrip> Gadget::GetIconStrip() const { return nullptr; }
void Gadget::SetIcon(std::shared_ptr<const Pixmap>) {}

QWidget* Gadget::NativeWidget() const { return widget_; }
// GroupWidget places children in this client widget, which by default is the gadget's own widget.
QWidget* Gadget::NativeClientWidget() const { return widget_; }

// Refuses a target whose chain leads back to this proxy. For example, if Q stands for P,
// P.SetProxy(Q) walks [Q, P], finds P and changes nothing. nullptr clears the link. The life token
// lets the proxy tell when its target was freed.
void ProxyGadget::SetProxy(Gadget* proxy) {
  const ProxyWalk walk = WalkProxies(proxy);
  if (std::find(walk.proxies.begin(), walk.proxies.end(), this) == walk.proxies.end()) {
    proxy_ = proxy;
    proxyLife_ = proxy != nullptr ? proxy->LifeToken() : std::weak_ptr<const bool>();
  }
}

// The link is cleared before the target is freed, so for a loop P to Q to P, freeing Q's target P
// finds P already unlinked and stops at FreeGadget(nullptr).
void ProxyGadget::Cleanup() {
  Gadget* proxy = Proxy();
  proxy_ = nullptr;
  proxyLife_.reset();
  FreeGadget(proxy);
}

// Without a target, a proxy reports Window kind and the same empty values as the Gadget defaults.
GadgetKind ProxyGadget::Kind() const { return Proxy() ? Proxy()->Kind() : GadgetKind::Window; }
Gadget* ProxyGadget::Parent() const { return Proxy() ? Proxy()->Parent() : nullptr; }
int ProxyGadget::X() const { return Proxy() ? Proxy()->X() : 0; }
int ProxyGadget::Y() const { return Proxy() ? Proxy()->Y() : 0; }
int ProxyGadget::Width() const { return Proxy() ? Proxy()->Width() : 0; }
int ProxyGadget::Height() const { return Proxy() ? Proxy()->Height() : 0; }
int ProxyGadget::ClientWidth() const { return Proxy() ? Proxy()->ClientWidth() : 0; }
int ProxyGadget::ClientHeight() const { return Proxy() ? Proxy()->ClientHeight() : 0; }

void ProxyGadget::SetShape(int x, int y, int width, int height) {
  if (Proxy()) Proxy()->SetShape(x, y, width, height);
}

std::string ProxyGadget::Text() const { return Proxy() ? Proxy()->Text() : std::string(); }
void ProxyGadget::SetText(const std::string& text) {
  if (Proxy()) Proxy()->SetText(text);
}
void ProxyGadget::Enable() {
  if (Proxy()) Proxy()->Enable();
}
void ProxyGadget::Disable() {
  if (Proxy()) Proxy()->Disable();
}
bool ProxyGadget::IsEnabled() const { return Proxy() && Proxy()->IsEnabled(); }
void ProxyGadget::Show() {
  if (Proxy()) Proxy()->Show();
}
void ProxyGadget::Hide() {
  if (Proxy()) Proxy()->Hide();
}
bool ProxyGadget::IsHidden() const { return !Proxy() || Proxy()->IsHidden(); }
void ProxyGadget::Activate() {
  if (Proxy()) Proxy()->Activate();
}
void ProxyGadget::Redraw() {
  if (Proxy()) Proxy()->Redraw();
}
int ProxyGadget::State() const { return Proxy() ? Proxy()->State() : 0; }
void ProxyGadget::SetState(int state) {
  if (Proxy()) Proxy()->SetState(state);
}
int ProxyGadget::CountItems() const { return Proxy() ? Proxy()->CountItems() : 0; }
void ProxyGadget::AddItem(const std::string& text, int flags, int icon, const std::string& tip,
                          GadgetExtra extra) {
  if (Proxy()) Proxy()->AddItem(text, flags, icon, tip, std::move(extra));
}
void ProxyGadget::InsertItem(int index, const std::string& text, int flags, int icon,
                             const std::string& tip, GadgetExtra extra) {
  if (Proxy()) Proxy()->InsertItem(index, text, flags, icon, tip, std::move(extra));
}
void ProxyGadget::ModifyItem(int index, const std::string& text, int flags, int icon,
                             const std::string& tip, GadgetExtra extra) {
  if (Proxy()) Proxy()->ModifyItem(index, text, flags, icon, tip, std::move(extra));
}
void ProxyGadget::RemoveItem(int index) {
  if (Proxy()) Proxy()->RemoveItem(index);
}
void ProxyGadget::ClearItems() {
  if (Proxy()) Proxy()->ClearItems();
}
void ProxyGadget::SelectItem(int index) {
  if (Proxy()) Proxy()->SelectItem(index);
}
void ProxyGadget::DeselectItem(int index) {
  if (Proxy()) Proxy()->DeselectItem(index);
}
int ProxyGadget::SelectedItem() const { return Proxy() ? Proxy()->SelectedItem() : -1; }
std::vector<int> ProxyGadget::SelectedItems() const {
  return Proxy() ? Proxy()->SelectedItems() : std::vector<int>();
}
bool ProxyGadget::IsItemSelected(int index) const { return Proxy() && Proxy()->IsItemSelected(index); }
std::string ProxyGadget::ItemText(int index) const {
  return Proxy() ? Proxy()->ItemText(index) : std::string();
}
int ProxyGadget::ItemFlags(int index) const { return Proxy() ? Proxy()->ItemFlags(index) : 0; }
int ProxyGadget::ItemIcon(int index) const { return Proxy() ? Proxy()->ItemIcon(index) : -1; }
std::string ProxyGadget::ItemTip(int index) const {
  return Proxy() ? Proxy()->ItemTip(index) : std::string();
}
GadgetExtra ProxyGadget::ItemExtra(int index) const {
  return Proxy() ? Proxy()->ItemExtra(index) : nullptr;
}
void ProxyGadget::SetIconStrip(std::shared_ptr<const IconStrip> strip) {
  if (Proxy()) Proxy()->SetIconStrip(std::move(strip));
}
std::shared_ptr<const IconStrip> ProxyGadget::GetIconStrip() const {
  return Proxy() ? Proxy()->GetIconStrip() : nullptr;
}
void ProxyGadget::SetIcon(std::shared_ptr<const Pixmap> icon) {
  if (Proxy()) Proxy()->SetIcon(std::move(icon));
}
void ProxyGadget::SetEventsOn(bool on) {
  if (Proxy()) Proxy()->SetEventsOn(on);
}
bool ProxyGadget::EventsOn() const { return Proxy() && Proxy()->EventsOn(); }
QWidget* ProxyGadget::NativeWidget() const { return Proxy() ? Proxy()->NativeWidget() : nullptr; }
QWidget* ProxyGadget::NativeClientWidget() const {
  return Proxy() ? Proxy()->NativeClientWidget() : nullptr;
}

// Gives nullptr for a null gadget or a proxy chain that loops.
Gadget* UnwrapProxyGadget(Gadget* gadget) { return WalkProxies(gadget).end; }

// Freeing a proxy frees what it stands for and keeps the proxy object itself; any other gadget is
// destroyed together with its children.
void FreeGadget(Gadget* gadget) {
  if (gadget == nullptr) {
    return;
  }
  if (auto* proxy = dynamic_cast<ProxyGadget*>(gadget)) {
    proxy->Cleanup();
    return;
  }
  GadgetTree::Release(gadget);
}

void FreeAllGadgets() {
  GadgetTree::ReleaseAll();
  if (QCoreApplication::instance() != nullptr) {
    // Runs the deleteLater deletions of the freed widgets now instead of waiting for the event
    // loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace ornivel::platform
