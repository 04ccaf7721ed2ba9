// The gradient panel: a toolkit panel (platform/gui/Panel.h) that can paint
// a linear gradient between two colours as its background, from top to
// bottom or from left to right. Everything else (children, picture,
// translucency, events) is the toolkit panel's.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gui/Panel.h"

namespace ornivel::app {

class QuorPanelEx : public platform::PanelGadget {
 public:
  using platform::PanelGadget::PanelGadget;

  // 1 while the panel paints the gradient.
  std::int32_t gradientOn = 0;
  // Not 0: the colour changes from top to bottom; 0: from left to right.
  std::int32_t gradientVertical = 1;
  // The start colour (top or left edge) and the end colour (bottom or
  // right edge), each channel 0 to 255.
  std::int32_t gradientStartR = 255;
  std::int32_t gradientStartG = 255;
  std::int32_t gradientStartB = 255;
  std::int32_t gradientEndR = 0;
  std::int32_t gradientEndG = 0;
  std::int32_t gradientEndB = 0;

  // Turns the gradient on or off, each colour given with its blue before
  // its green. Off: the panel paints as the toolkit's panel again, the
  // stored gradient kept. On with two equal colours: the gradient goes off
  // and the panel gets that plain background colour. Otherwise the
  // gradient is stored and the panel redrawn, unless it was on with the
  // very same values. Returns 0.
  int SetGradient(std::int32_t on, std::int32_t startR, std::int32_t startB, std::int32_t startG,
                  std::int32_t endR, std::int32_t endB, std::int32_t endG, std::int32_t vertical);

  // With the gradient on: the gradient over update (in the panel's own
  // coordinates, its border included), each line (or column) of it one
  // colour stepped in 32-bit floats from the start colour at the client
  // area's first line to the end colour over the client area's height (or
  // width), whatever part is painted; lines before and beyond the client
  // area (under the border) go on past the start and end colours, each
  // channel limited to 0..255, and a client area of no height (or width)
  // is all start colour. The picture goes over it, and the whole at the
  // translucency. An active panel paints nothing. With the gradient off,
  // the toolkit panel's background.
  void PaintBackground(QPainter& painter, const QRect& update) override;
};

// A gradient panel made as the toolkit makes its panels: in group (a proxy
// gives the gadget it stands for) with the toolkit's panel style bits, at
// x, y with the size width by height, shown, its events on. Panels keep no
// text of their own, so text is given to the panel and kept by none.
QuorPanelEx* CreatePanelEx(std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height, platform::Gadget* group, std::int32_t style,
                           const std::string& text);

// The gradient of a QuorPanelEx, its colours given red, green, blue:
// SetGradient in its own order. Any other gadget (nullptr too): nothing.
// Returns 0.
int SetPanelExGradient(platform::Gadget* gadget, std::int32_t on, std::int32_t startR,
                       std::int32_t startG, std::int32_t startB, std::int32_t endR,
                       std::int32_t endG, std::int32_t endB, std::int32_t vertical);

}  // namespace ornivel::app
