// Inside the GUI layer only: the ownership links of the gadget tree and the
// small conversions every kind of gadget shares. Not for the application,
// which makes gadgets through Gadgets.h and Menu.h.
#pragma once

#include <QString>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/Gadget.h"

class QMenuBar;
class QPixmap;

namespace ornivel::platform {

class GadgetTree {
 public:
  // Gives gadget to parent (nullptr: to the toolkit's list of top-level
  // gadgets), links it and returns it.
  static Gadget* Adopt(Gadget* parent, std::unique_ptr<Gadget> gadget);
  // Takes the gadget out of its owner, which destroys it and its children.
  static void Release(Gadget* gadget);
  // Destroys every top-level gadget.
  static void ReleaseAll();
};

// The Qt widget that children of group go in, proxies unwrapped; nullptr for
// no group.
QWidget* GroupWidget(Gadget* group);

inline QString ToQString(const std::string& text) { return QString::fromUtf8(text); }
inline std::string FromQString(const QString& text) { return text.toUtf8().toStdString(); }

// Makes a gadget of class G inside group (proxies unwrapped): G is built
// from the Qt widget its widget goes in and args, then placed at x, y with
// the size width by height and shown.
template <class G, class... Args>
Gadget* MakeChildGadget(Gadget* group, int x, int y, int width, int height, Args&&... args) {
  Gadget* parent = UnwrapProxyGadget(group);
  auto gadget = std::make_unique<G>(GroupWidget(parent), std::forward<Args>(args)...);
  Gadget* made = GadgetTree::Adopt(parent, std::move(gadget));
  made->SetShape(x, y, width, height);
  made->Show();
  return made;
}

// The root of a window's menu bar: a menu gadget owned by the window whose
// entries go into bar.
Gadget* CreateMenuBarRoot(Gadget* window, QMenuBar* bar);
// Tells the window that its menu-bar root is gone, so WindowMenu gives
// nullptr from then on.
void ForgetMenuBarRoot(Gadget* window);

// A Qt pixmap with the pixels of a 32-, 24- or 8-bit pixmap; a null one for
// another format.
QPixmap ToQPixmap(const Pixmap& pixmap);

}  // namespace ornivel::platform
