// The gradient panel: its settings and its painting.
#include "app/gui/PanelEx.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <memory>

#include "app/gui/GuiExtras.h"

namespace ornivel::app {

namespace {

struct Channels {
  float red;
  float green;
  float blue;
};

// One channel's value as a colour byte: truncated toward zero, limited to
// 0..255 (lines past the client area go beyond the end colour).
int ChannelByte(float value) { return static_cast<int>(std::clamp(value, 0.0f, 255.0f)); }

QColor ColourOf(const Channels& value) {
  return QColor(ChannelByte(value.red), ChannelByte(value.green), ChannelByte(value.blue));
}

// The step of one channel per line over n lines; the difference is taken
// wide, so no pair of stored values can overflow.
float Step(std::int32_t start, std::int32_t end, int n) {
  return static_cast<float>(static_cast<std::int64_t>(end) - start) / static_cast<float>(n);
}

}  // namespace

int QuorPanelEx::SetGradient(std::int32_t on, std::int32_t startR, std::int32_t startB,
                             std::int32_t startG, std::int32_t endR, std::int32_t endB,
                             std::int32_t endG, std::int32_t vertical) {
  if (on == 0) {
    if (gradientOn != 0) {
      gradientOn = 0;
      Redraw();
    }
    return 0;
  }
  if (startR == endR && startG == endG && startB == endB) {
    gradientOn = 0;
    SetColour(startR, startG, startB);
    return 0;
  }
  if (gradientOn != 0 && startR == gradientStartR && startG == gradientStartG &&
      startB == gradientStartB && endR == gradientEndR && endG == gradientEndG &&
      endB == gradientEndB && vertical == gradientVertical) {
    return 0;
  }
  gradientOn = 1;
  gradientStartR = startR;
  gradientStartG = startG;
  gradientStartB = startB;
  gradientEndR = endR;
  gradientEndG = endG;
  gradientEndB = endB;
  gradientVertical = vertical;
  Redraw();
  return 0;
}

void QuorPanelEx::PaintBackground(QPainter& painter, const QRect& update) {
  if (gradientOn == 0) {
    platform::PanelGadget::PaintBackground(painter, update);
    return;
  }
  if (IsActive()) {
    return;
  }
  QWidget* frame = NativeWidget();
  const int windowWidth = frame->width();
  const int windowHeight = frame->height();
  // The client area lies inside the border; the panel's own coordinates
  // count from its outer corner, as the update rectangle does.
  const QRect client = NativeClientWidget()->geometry();
  const QRect area = update.isEmpty() ? QRect(0, 0, windowWidth, windowHeight) : update;

  const float translucency = std::clamp(Translucency(), 0.0f, 1.0f);
  const bool buffered = HasPicture() || translucency < 1.0f;
  QImage buffer;
  std::unique_ptr<QPainter> bufferPainter;
  if (buffered) {
    buffer = QImage(windowWidth, windowHeight, QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::transparent);
    bufferPainter = std::make_unique<QPainter>(&buffer);
  }
  QPainter& target = buffered ? *bufferPainter : painter;

  const bool vertical = gradientVertical != 0;
  const int n = vertical ? std::abs(client.height()) : std::abs(client.width());
  const int lines = vertical ? area.height() : area.width();
  if (n == 0) {
    // No client area to spread the colours over: all start colour.
    target.fillRect(area, ColourOf(Channels{static_cast<float>(gradientStartR),
                                            static_cast<float>(gradientStartG),
                                            static_cast<float>(gradientStartB)}));
  } else {
    const Channels step{Step(gradientStartR, gradientEndR, n), Step(gradientStartG, gradientEndG, n),
                        Step(gradientStartB, gradientEndB, n)};
    // The colour of the line offset lines after the client area's first.
    auto colourAt = [&](int offset) {
      const float lineOffset = static_cast<float>(offset);
      return Channels{static_cast<float>(gradientStartR) + lineOffset * step.red,
                      static_cast<float>(gradientStartG) + lineOffset * step.green,
                      static_cast<float>(gradientStartB) + lineOffset * step.blue};
    };
    auto fillLine = [&](int line, const Channels& value) {
      const QRect strip = vertical ? QRect(area.left(), area.top() + line, area.width(), 1)
                                   : QRect(area.left() + line, area.top(), 1, area.height());
      target.fillRect(strip, ColourOf(value));
    };
    // Lines of the update before the client area (under the border) take
    // their own colour; the stepping starts at the first line inside it, so
    // the client area's first line is exactly the start colour however much
    // of the border is repainted with it.
    const int clientFirst = vertical ? client.top() : client.left();
    const int updateFirst = vertical ? area.top() : area.left();
    const int before = std::clamp(clientFirst - updateFirst, 0, lines);
    for (int line = 0; line < before; ++line) {
      fillLine(line, colourAt(updateFirst + line - clientFirst));
    }
    Channels value = colourAt(updateFirst + before - clientFirst);
    for (int line = before; line < lines; ++line) {
      fillLine(line, value);
      value.red += step.red;
      value.green += step.green;
      value.blue += step.blue;
    }
  }
  if (!buffered) {
    return;
  }
  DrawPicture(*bufferPainter, windowWidth, windowHeight);
  bufferPainter->end();
  if (translucency < 1.0f) {
    // The parent has been painted below; the buffer goes over it at a
    // constant alpha of the translucency's 256ths.
    const int alpha = static_cast<int>(translucency * 255.0f) & 0xFF;
    painter.setOpacity(static_cast<qreal>(alpha) / 255.0);
    painter.drawImage(area, buffer, area);
    painter.setOpacity(1.0);
  } else {
    painter.drawImage(0, 0, buffer);
  }
}

QuorPanelEx* CreatePanelEx(std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height, platform::Gadget* group, std::int32_t style,
                           const std::string& text) {
  platform::Gadget* real = UnwrapProxyGadget(group);
  auto panel = std::make_unique<QuorPanelEx>(real != nullptr ? real->NativeClientWidget() : nullptr,
                                             style);
  panel->SetText(text);
  auto* placed = static_cast<QuorPanelEx*>(platform::PlacePanel(std::move(panel), real, x, y, width, height));
  placed->SetEventsOn(true);
  return placed;
}

int SetPanelExGradient(platform::Gadget* gadget, std::int32_t on, std::int32_t startR,
                       std::int32_t startG, std::int32_t startB, std::int32_t endR,
                       std::int32_t endG, std::int32_t endB, std::int32_t vertical) {
  if (auto* panel = dynamic_cast<QuorPanelEx*>(gadget)) {
    panel->SetGradient(on, startR, startB, startG, endR, endB, endG, vertical);
  }
  return 0;
}

}  // namespace ornivel::app
