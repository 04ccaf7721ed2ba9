// Making gadgets: windows (top-level and tool windows), panels with a border
// style, labels, push buttons, check boxes, text fields, text areas, combo
// boxes and list boxes, each at a given place in its group (a window or a panel; a
// proxy gadget stands for the gadget it proxies). Menus are made by Menu.h.
// The operations on made gadgets are Gadget's (Gadget.h).
#pragma once

#include <string>

#include "platform/gui/Gadget.h"

namespace ornivel::platform {

// Window settings, combined with |.
enum WindowStyle : int {
  WindowTitleBar = 1,
  // The user may resize the window; without it the window has a fixed size.
  WindowResizable = 2,
  // The window has a menu bar (Menu.h: WindowMenu).
  WindowMenuBar = 4,
  // A tool-window frame: the smaller title bar of palettes and dialogs.
  WindowToolFrame = 8,
  // Centred on its parent window, or on the desktop without one; x and y
  // are then ignored.
  WindowCentre = 16,
  // Files dropped on the window arrive as FilesDropped events.
  WindowAcceptFiles = 32,
  // Created hidden; Show opens it.
  WindowHidden = 64,
};

// The frame allowance between a window's outer size and its client size.
// The window is given its outer size; the client area is the outer size less
// kWindowFrame on the left, right and bottom, and on top less kWindowFrame,
// the title bar (kTitleBarHeight, or kToolTitleBarHeight with a tool-window
// frame, none without a title bar) and kMenuBarHeight with a menu bar. The
// allowance is fixed, whatever frame the desktop draws, so layouts computed
// from the client size are the same everywhere: an 800 by 560 window with a
// title and menu bar has a client area of 794 by 511.
inline constexpr int kWindowFrame = 3;
inline constexpr int kTitleBarHeight = 23;
inline constexpr int kToolTitleBarHeight = 17;
inline constexpr int kMenuBarHeight = 20;

// A panel's border. Raised and sunken borders take kPanelEdge pixels on
// every side from the panel's client area.
enum class PanelBorder { None, Raised, Sunken };
inline constexpr int kPanelEdge = 1;

enum class LabelAlign { Left, Centre, Right };

enum class ListSelection { Single, Multiple };

// A window titled title with its outer top-left corner at (x, y) on the
// desktop and the outer size width by height. parent (a window, or nullptr
// for a top-level window) makes it a child window: it stays above its
// parent and is freed with it, but is enabled and disabled on its own.
// Shown at once unless WindowHidden is given.
Gadget* CreateWindow(const std::string& title, int x, int y, int width, int height,
                     Gadget* parent, int style);

// Whether a window made with WindowAcceptFiles takes dropped files for now
// (it does from its creation). While it does not, a drag over it is refused
// and a drop on it ignored, so the drag's source is told nothing was taken,
// and no FilesDropped event is emitted. Nothing for other gadgets.
void SetWindowAcceptsFiles(Gadget* window, bool accepts);

Gadget* CreatePanel(int x, int y, int width, int height, Gadget* group,
                    PanelBorder border = PanelBorder::None);

Gadget* CreateLabel(const std::string& text, int x, int y, int width, int height, Gadget* group,
                    LabelAlign align = LabelAlign::Left);

// A plain push button, never the default button of its window, so Enter in
// a text field does not press it.
Gadget* CreateButton(const std::string& text, int x, int y, int width, int height,
                     Gadget* group);

// A check box, unticked (state 0) when made.
Gadget* CreateCheckBox(const std::string& text, int x, int y, int width, int height,
                       Gadget* group);

// A one-line text field, empty when made. Every edit by the user is a
// GadgetAction; Enter does nothing.
Gadget* CreateTextField(int x, int y, int width, int height, Gadget* group);

// A text area of several lines with scroll bars, empty when made: a
// formatted-text control showing plain text. Every edit by the user is a
// GadgetAction.
Gadget* CreateTextArea(int x, int y, int width, int height, Gadget* group);

// A combo box that is not editable: the user picks one of its items. No item
// is selected until the user or code selects one.
Gadget* CreateComboBox(int x, int y, int width, int height, Gadget* group);

// A list box of one column. With Multiple selection the user adds to the
// selection with Ctrl and Shift, as in the desktop's file lists.
Gadget* CreateListBox(int x, int y, int width, int height, Gadget* group,
                      ListSelection selection);

}  // namespace ornivel::platform
