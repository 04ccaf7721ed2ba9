// Icon strips: one image cut into square icons side by side (each as wide as
// the strip is high), as list boxes and menus show them. Loaded from a file
// or an embedded file ("incbin::" + name); the icons are our own pixmaps so
// the GUI helpers can scale and compare them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/pixmap/Pixmap.h"

namespace ornivel::platform {

class IconStrip {
 public:
  // Cuts a 32-bit (format 5) pixmap into icons of its height; nullptr for no
  // pixmap, another format, or a strip narrower than it is high.
  static std::shared_ptr<IconStrip> FromPixmap(const Pixmap& strip);

  // How many whole icons the strip holds (its width divided by its height).
  int Count() const { return static_cast<int>(icons_.size()); }
  // The side of every icon in pixels: the strip's height.
  int IconSize() const { return iconSize_; }
  // Icon n: the square at x = n * IconSize(). The same pixmap object on
  // every call; nullptr for n below 0 or at or above Count().
  std::shared_ptr<const Pixmap> Icon(int n) const;

 private:
  IconStrip() = default;
  int iconSize_ = 0;
  std::vector<std::shared_ptr<const Pixmap>> icons_;
};

// Reads a PNG (or any image Qt can decode) from a path that ReadStream opens,
// "incbin::resources/atlas-icons.png" included, and cuts it into icons; an
// image without alpha gets opaque pixels. nullptr when the path cannot be
// read or holds no image.
std::shared_ptr<IconStrip> LoadIconStrip(const std::string& path);

}  // namespace ornivel::platform
