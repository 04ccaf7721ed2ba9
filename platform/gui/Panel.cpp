// Panels: a Qt frame with a client widget inside its border, and the
// background painting the frame asks its gadget for.
#include "platform/gui/Panel.h"

#include <QFrame>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

#include "platform/gui/GadgetTree.h"
#include "platform/pixmap/Pixmap.h"

namespace ornivel::platform {

namespace {

// The Qt side of a panel: asks its gadget for the background, then draws
// the border over it. It outlives its gadget a little (deleted later).
class PanelFrame : public QFrame {
 public:
  using QFrame::QFrame;
  // Null once the gadget has been destroyed. The frame is deleted later than its gadget, so paint
  // events that arrive in that gap draw only the border.
  PanelGadget* owner = nullptr;

 protected:
  // The background is painted first, clipped to the region being repainted. QFrame then draws the
  // border on top, so the background never covers the border.
  void paintEvent(QPaintEvent* event) override {
    if (owner != nullptr) {
      QPainter painter(this);
      painter.setClipRegion(event->region());
      owner->PaintBackground(painter, event->rect());
    }
    QFrame::paintEvent(event);
  }
};

// Proxies are unwrapped first, so a proxy answers for its panel. Any other kind of gadget gives
// nullptr, and the callers below then do nothing.
PanelGadget* AsPanel(Gadget* gadget) { return dynamic_cast<PanelGadget*>(UnwrapProxyGadget(gadget)); }

}  // namespace

// The edge is kPanelEdge when the raised or sunken bit is set, otherwise 0. With both bits set,
// the ternary below picks Raised. A style of only PanelStyleActive gives no frame style and no
// edge.
PanelGadget::PanelGadget(QWidget* parentWidget, int style)
    : style_(style), edge_((style & (PanelStyleRaised | PanelStyleSunken)) != 0 ? kPanelEdge : 0) {
  auto* frame = new PanelFrame(parentWidget);
  frame->owner = this;
  if (edge_ != 0) {
    frame->setFrameStyle(QFrame::Panel |
                         ((style & PanelStyleRaised) != 0 ? QFrame::Raised : QFrame::Sunken));
    frame->setLineWidth(kPanelEdge);
  }
  widget_ = frame;
  // The client widget is a child of the frame; SetShape places it inside the border.
  client_ = new QWidget(frame);
}

// The cast holds because the constructor always makes widget_ a PanelFrame. Clearing owner stops
// the frame from calling back into the freed gadget.
PanelGadget::~PanelGadget() { static_cast<PanelFrame*>(widget_)->owner = nullptr; }

void PanelGadget::SetShape(int x, int y, int width, int height) {
  widget_->setGeometry(x, y, width, height);
  // With an edge of e, a width of 100 leaves a client 100 - 2e wide, starting at e. A width below
  // 2e gives 0 rather than a negative size.
  client_->setGeometry(edge_, edge_, std::max(0, width - 2 * edge_), std::max(0, height - 2 * edge_));
}

QWidget* PanelGadget::NativeClientWidget() const { return client_; }

void PanelGadget::SetColour(int red, int green, int blue) {
  // Each channel is clamped, so (300, -5, 128) becomes (255, 0, 128). Once set, the optional
  // colour is filled on every paint.
  colour_ = QColor(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
  Redraw();
}

void PanelGadget::SetPicture(std::shared_ptr<const Pixmap> picture, int flags) {
  // A null picture leaves an empty QPixmap, so HasPicture is false and nothing is drawn.
  picture_ = picture ? ToQPixmap(*picture) : QPixmap();
  pictureHasAlpha_ = picture && picture->format() == PF_BGRA8888;
  // Only the low three bits are kept: flags 9 gives mode 1 (centred). Values 5 to 7 reach the
  // default case and draw nothing.
  pictureMode_ = flags & 7;
  Redraw();
}

void PanelGadget::SetTranslucency(float translucency) {
  translucency_ = std::clamp(translucency, 0.0f, 1.0f);
  Redraw();
}

void PanelGadget::PaintBackground(QPainter& painter, const QRect& update) {
  // The opacity applies to both the colour and the picture.
  painter.setOpacity(translucency_);
  if (colour_) {
    painter.fillRect(update, *colour_);
  }
  // The picture is laid out over the whole widget, border included, not just the update rectangle.
  // The clip region limits what is actually touched.
  DrawPicture(painter, widget_->width(), widget_->height());
}

bool PanelGadget::HasPicture() const { return picture_.width() != 0 && picture_.height() != 0; }

void PanelGadget::DrawPicture(QPainter& painter, int width, int height) const {
  if (!HasPicture()) {
    return;
  }
  const int bw = picture_.width();
  const int bh = picture_.height();
  // A picture without alpha is copied as it is; one with alpha is blended.
  painter.setCompositionMode(pictureHasAlpha_ ? QPainter::CompositionMode_SourceOver
                                              : QPainter::CompositionMode_Source);
  // Centres a picture scaled by scale. Fitted, a 50x50 picture in a 200x100 panel takes min(4, 2)
  // = 2 and is drawn 100x100 at (50, 0).
  auto scaled = [&](float scale) {
    const int sw = static_cast<int>(static_cast<float>(bw) * scale);
    const int sh = static_cast<int>(static_cast<float>(bh) * scale);
    painter.drawPixmap(QRect((width - sw) / 2, (height - sh) / 2, sw, sh), picture_);
  };
  switch (pictureMode_) {
    case PanelPictureTiled:
      // Tiles start at the top-left corner; the last row and column overrun the area and are
      // clipped.
      for (int y = 0; y < height; y += bh) {
        for (int x = 0; x < width; x += bw) {
          painter.drawPixmap(x, y, picture_);
        }
      }
      break;
    case PanelPictureCentred:
      // A picture larger than the area gets negative offsets and is cropped equally on both sides.
      painter.drawPixmap((width - bw) / 2, (height - bh) / 2, picture_);
      break;
    case PanelPictureFitted:
      scaled(std::min(static_cast<float>(width) / static_cast<float>(bw),
                      static_cast<float>(height) / static_cast<float>(bh)));
      break;
    case PanelPictureScaledToWidth:
      // The height follows the width and may overrun the area. A 100x80 picture in a panel 200
      // wide is drawn 200x160, centred vertically.
      scaled(static_cast<float>(width) / static_cast<float>(bw));
      break;
    case PanelPictureStretched:
      painter.drawPixmap(QRect(0, 0, width, height), picture_);
      break;
    default:
      break;
  }
  // Restores the default mode for whatever the caller paints next with this painter.
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

PanelGadget* PlacePanel(std::unique_ptr<PanelGadget> panel, Gadget* group, int x, int y,
                        int width, int height) {
  // The shape is set only after the tree has adopted the panel; the panel is then shown.
  auto* placed = static_cast<PanelGadget*>(GadgetTree::Adopt(UnwrapProxyGadget(group), std::move(panel)));
  placed->SetShape(x, y, width, height);
  placed->Show();
  return placed;
}

void SetPanelPicture(Gadget* panel, std::shared_ptr<const Pixmap> picture, int flags) {
  if (PanelGadget* real = AsPanel(panel)) {
    real->SetPicture(std::move(picture), flags);
  }
}

void SetPanelTranslucency(Gadget* panel, float translucency) {
  if (PanelGadget* real = AsPanel(panel)) {
    real->SetTranslucency(translucency);
  }
}

}  // namespace ornivel::platform
