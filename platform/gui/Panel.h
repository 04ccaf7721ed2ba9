// The toolkit's panel: a gadget that holds other gadgets in its client area
// inside an optional border, and paints a background behind them: nothing
// of its own (its parent shows through) until it is given a plain colour, a
// picture or a translucency. Panels of our own kinds derive from PanelGadget
// and paint their own background; CreatePanel (Gadgets.h) makes the plain
// one.
#pragma once

#include <QColor>
#include <QPixmap>

#include <memory>
#include <optional>

#include "platform/gui/Gadget.h"
#include "platform/gui/Gadgets.h"

class QPainter;
class QRect;

namespace ornivel::platform {

// Panel style bits: the border (none, raised or sunken) and the active
// kind, a panel that paints its own content over its background.
enum PanelStyle : int {
  PanelStyleRaised = 1,
  PanelStyleSunken = 2,
  PanelStyleActive = 8,
};

// How a panel's picture is placed: the low three bits of its picture flags.
enum PanelPictureMode : int {
  PanelPictureTiled = 0,
  PanelPictureCentred = 1,
  PanelPictureFitted = 2,
  PanelPictureStretched = 3,
  PanelPictureScaledToWidth = 4,
};

class PanelGadget : public Gadget {
 public:
  // A panel whose widget goes into parentWidget (the client window of its
  // group, or nullptr); PlacePanel gives it its place in the gadget tree.
  PanelGadget(QWidget* parentWidget, int style);
  ~PanelGadget() override;

  GadgetKind Kind() const override { return GadgetKind::Panel; }
  void SetShape(int x, int y, int width, int height) override;
  QWidget* NativeClientWidget() const override;

  // Made with PanelStyleActive.
  bool IsActive() const { return (style_ & PanelStyleActive) != 0; }

  // The plain background colour; it is painted from now on.
  void SetColour(int red, int green, int blue);
  // The picture painted over the background, placed by the mode in the low
  // three bits of flags; nullptr removes it. A 32-bit picture is blended by
  // its own alpha.
  void SetPicture(std::shared_ptr<const Pixmap> picture, int flags);
  // How opaque the whole background is, from 0 (not seen) to 1 (opaque,
  // when made); limited to that range.
  void SetTranslucency(float translucency);
  float Translucency() const { return translucency_; }

  // The background, painted over update (in the panel's own coordinates,
  // its border included) before the border is drawn; the parent has been
  // painted below already. The toolkit's panel paints its colour and its
  // picture at its translucency.
  virtual void PaintBackground(QPainter& painter, const QRect& update);

 protected:
  // Whether there is a picture of a width and height that are not 0.
  bool HasPicture() const;
  // Draws the picture into a painter over a width by height area, placed
  // by its mode (an unknown mode draws nothing).
  void DrawPicture(QPainter& painter, int width, int height) const;

 private:
  int style_;
  int edge_;
  QWidget* client_ = nullptr;
  std::optional<QColor> colour_;
  QPixmap picture_;
  int pictureMode_ = PanelPictureTiled;
  bool pictureHasAlpha_ = false;
  float translucency_ = 1.0f;
};

// Gives panel its place as the last child of group (proxies unwrapped; the
// toolkit's top level for nullptr), at x, y with the size width by height,
// and shows it. The panel's widget must have been made in group's client
// window. Returns the panel.
PanelGadget* PlacePanel(std::unique_ptr<PanelGadget> panel, Gadget* group, int x, int y,
                        int width, int height);

// The toolkit's own panel operations on any gadget; other gadgets than
// panels (and nullptr) are left alone. Proxies answer for their gadget.
void SetPanelPicture(Gadget* panel, std::shared_ptr<const Pixmap> picture, int flags);
void SetPanelTranslucency(Gadget* panel, float translucency);

}  // namespace ornivel::platform
