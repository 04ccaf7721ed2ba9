// Icon strips: decoding the strip image with Qt and cutting it into square
// pixmaps once, so every request for an icon gives the same object.
#include "platform/gui/IconStrip.h"

#include <QByteArray>
#include <QImage>

#include <cstring>

#include "platform/http/PathStream.h"

namespace ornivel::platform {

std::shared_ptr<IconStrip> IconStrip::FromPixmap(const Pixmap& strip) {
  const int side = strip.height();
  if (strip.format() != PF_BGRA8888 || side <= 0 || strip.width() < side) {
    return nullptr;
  }
  std::shared_ptr<IconStrip> icons(new IconStrip);
  icons->iconSize_ = side;
  for (int n = 0; n < strip.width() / side; ++n) {
    std::shared_ptr<Pixmap> icon = Pixmap::Create(side, side);
    for (int y = 0; y < side; ++y) {
      std::memcpy(icon->PixelPtr(0, y), strip.PixelPtr(n * side, y), static_cast<std::size_t>(side) * 4);
    }
    icons->icons_.push_back(std::move(icon));
  }
  return icons;
}

std::shared_ptr<const Pixmap> IconStrip::Icon(int n) const {
  if (n < 0 || n >= Count()) {
    return nullptr;
  }
  return icons_[n];
}

std::shared_ptr<IconStrip> LoadIconStrip(const std::string& path) {
  std::unique_ptr<Stream> stream = ReadStream(path);
  if (!stream) {
    return nullptr;
  }
  QByteArray bytes;
  char buffer[4096];
  for (std::size_t got; (got = stream->Read(buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<qsizetype>(got));
  }
  QImage image;
  if (!image.loadFromData(bytes)) {
    return nullptr;
  }
  // ARGB32 words are bytes blue, green, red, alpha in memory: format 5.
  image = image.convertToFormat(QImage::Format_ARGB32);
  std::shared_ptr<Pixmap> pixels = Pixmap::Create(image.width(), image.height());
  if (!pixels) {
    return nullptr;
  }
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(pixels->PixelPtr(0, y), image.constScanLine(y), static_cast<std::size_t>(image.width()) * 4);
  }
  return IconStrip::FromPixmap(*pixels);
}

}  // namespace ornivel::platform
