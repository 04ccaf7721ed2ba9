// Menus: entries with a text, a tag, a parent, a hot key and a modifier,
// under a window's menu bar or under a free root shown as a pop-up over a
// gadget. Choosing an entry (by mouse or hot key) emits a MenuAction event
// whose source is the entry and whose datum is its tag. Entries are gadgets
// of kind Menu: SetText, Enable, Disable and SetIcon work on them.
#pragma once

#include <string>

#include "platform/gui/Gadget.h"

namespace ornivel::platform {

// Hot-key modifiers, combined with |.
enum KeyModifier : int {
  ModifierNone = 0,
  ModifierShift = 1,
  ModifierControl = 2,
  ModifierAlt = 4,
};

// Hot keys: the upper-case letters "A" to "Z" and the digits "0" to "9" by
// their ASCII codes ('N' for Ctrl+N), and these keys by their Windows key
// codes (the lower-case letter codes are the function keys').
inline constexpr int KeyBackspace = 8;
inline constexpr int KeyTab = 9;
inline constexpr int KeyReturn = 13;
inline constexpr int KeyEscape = 27;
inline constexpr int KeySpace = 32;
inline constexpr int KeyDelete = 46;
inline constexpr int KeyF1 = 112;  // KeyF1 + n - 1 is Fn, up to F12
inline constexpr int KeyF4 = 115;
inline constexpr int KeyF12 = 123;

// The root of a window's menu bar: entries made under it are the bar's
// menus. nullptr for a window made without WindowMenuBar, or for no window.
Gadget* WindowMenu(Gadget* window);

// Makes a menu entry at the end of parent (a window's menu root, a free root
// or another entry, which then opens a sub-menu). An empty text makes a
// separator. hotKey 0 gives none; a hot key is shown beside the text and
// chooses the entry while its window is active and enabled. parent nullptr
// makes a free root for pop-ups (text, tag and hot key unused), owned by the
// toolkit until FreeGadget. Entries take effect as they are made. nullptr
// when parent is no menu gadget.
Gadget* CreateMenu(const std::string& text, int tag, Gadget* parent, int hotKey = 0,
                   int modifier = ModifierNone);

// Redraws a window's menu bar after its entries changed; called once after
// all entries of a bar exist. Nothing for a window without a menu bar.
void UpdateWindowMenu(Gadget* window);

// Shows a free root's entries as a pop-up menu at the top-left corner of the
// gadget and returns at once. The entry the user then chooses emits a
// MenuAction event carrying extra. Nothing when the gadget or the root is
// missing, or the root is not a free root.
void PopupWindowMenu(Gadget* gadget, Gadget* root, GadgetExtra extra = nullptr);

}  // namespace ornivel::platform
