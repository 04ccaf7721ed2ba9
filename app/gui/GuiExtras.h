// GUI extras: the module set-up, and the calls that reach past the
// toolkit's gadgets to the native windows behind them (handles, focus,
// parent windows, proxies, stacking order, frames, borders, redraw
// suspension, screen positions and point tests). Every gadget call goes
// through the gadget's native handle (platform/gui/NativeHandles.h), so a
// proxy answers for the gadget it stands for, and a gadget without a native
// window (a menu entry, an empty proxy, nullptr) makes the call do nothing.
// Text fields and areas are TextGadgets.h, list batches ListBatch.h, mouse
// pointers CustomPointer.h, colours CustomColours.h, fonts PrivateFonts.h,
// embedded-file paths IncbinPaths.h, the gradient panel PanelEx.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/gui/Gadget.h"

class QWidget;

namespace ornivel::app {

// Sets the module up once (later calls return at once): the GUI driver
// (the Qt application object) and the system extras. Run before any other
// call of the GUI helper modules; the base gadget's set-up runs it.
void GuiExtrasModuleInit();

// The native handle of the gadget's window; 0 when it has none.
std::int32_t GadgetHandle(platform::Gadget* gadget);

// The Qt widget the gadget's native handle stands for; nullptr when it has
// none. The GUI helper modules reach every native window through it.
QWidget* GadgetNativeWindow(platform::Gadget* gadget);

// Gives the keyboard focus to the gadget's native window. A window is
// activated as well, so the focus lands in it. Returns 0.
int FocusGadget(platform::Gadget* gadget);

// The nearest window among the gadget's ancestors, starting at its parent
// (the gadget itself is not considered); nullptr when there is none.
platform::Gadget* GadgetParentWindow(platform::Gadget* gadget);

// A proxy gives what the gadget it stands for gives; any other gadget
// itself (see platform/gui/Gadget.h).
using platform::UnwrapProxyGadget;

// Keeps a window above every window that is not kept above (on set) or lets
// it take its ordinary place again (off), without moving, resizing or
// activating it. A child gadget set topmost is raised above its siblings.
// Desktops that manage stacking themselves (Wayland compositors) may ignore
// it. Returns 0.
int SetWindowTopmost(platform::Gadget* gadget, int on);

// Raises the gadget's native window in the stacking order (a child among
// its siblings) without moving or activating it. Returns 0.
int BringWindowToTop(platform::Gadget* gadget);

// Lays the gadget's frame out anew and repaints the gadget at once (its
// children are not asked to repaint). Returns 0.
int RefreshWindowFrame(platform::Gadget* gadget);

// Takes the border off a text field, text area or list box and refreshes
// its frame; a gadget without a border is left untouched. Other kinds:
// nothing. Returns 0.
int RemoveGadgetBorder(platform::Gadget* gadget);

// Stops the painting of the gadget's native window (its children included)
// until ResumeRedraw; what is asked to redraw meanwhile is not painted.
// Always 1.
int SuspendRedraw(platform::Gadget* gadget);
// Lets the native window paint again. Asks for no redraw itself (Qt paints
// the window once as its updates come back on); callers ask the gadget to
// redraw when its contents changed. Always 1.
int ResumeRedraw(platform::Gadget* gadget);

// The screen position of the origin of the gadget's native window (client
// 0) or of its client window, where its children go (client not 0), as
// {x, y}; {0, 0} without a window.
std::array<std::int32_t, 2> GadgetScreenPosition(platform::Gadget* gadget, int client);

// 1 exactly when x >= left, x < left + width, y >= top and y < top + height.
int PointInRectFloat(float x, float y, float left, float top, float width, float height);

// 1 when the point lies over the gadget: inside the rectangle of the
// gadget's size at its window's screen position. x and y count from the
// origin of relativeTo's window, or from the screen's without relativeTo.
// 0 for nullptr and for a gadget whose own hidden flag is set (its parents'
// flags are not looked at).
int PointOverGadget(std::int32_t x, std::int32_t y, platform::Gadget* gadget,
                    platform::Gadget* relativeTo);

// Shows the information message box with text, captioned title (the
// application-wide title is title for this one box and then what it was
// before). Returns 0.
int NotifyWithTitle(const std::string& title, const std::string& text);

// A fresh negative id on every call: -1, -2, -3 and so on; never reset.
std::int32_t NextNegativeId();

}  // namespace ornivel::app
