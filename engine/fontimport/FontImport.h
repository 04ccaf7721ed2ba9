// The records of a bitmap-font import into the packing engine: one glyph
// with its image and packer rectangle (TChar), one kerning pair (TKerning)
// and the interface of an importer (TImporter). Declarations only: an
// importer derives from them. Attribute lines are read by Attributes.h.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/packer/QuorPackerRect.h"
#include "toolkit/image/ImageToolKit.h"

namespace ornivel {

// One glyph. It owns its image and its rectangle: both go with it.
class TChar {
 public:
  virtual ~TChar() = default;
  // Releases what the glyph holds; each importer says what that is.
  virtual void OnFree() = 0;

  int index = 0;
  std::shared_ptr<QuorImageToolKit> image;
  // Size of the glyph's source image.
  int sourceWidth = 0;
  int sourceHeight = 0;
  // Its rectangle in the packer; none until it is added to one.
  std::optional<QuorPackerRect> rect;
  int offsetX = 0;
  int offsetY = 0;
  // Horizontal cursor advance.
  int cursorX = 0;
  int paddingLeft = 0;
  int paddingRight = 0;
  int paddingTop = 0;
  int paddingBottom = 0;
};

// One kerning pair: the advance between the glyphs of two character indices
// changes by amount.
class TKerning {
 public:
  virtual ~TKerning() = default;
  virtual void OnFree() = 0;

  int firstIndex = 0;
  int secondIndex = 0;
  int amount = 0;
};

// Reads a font description file into glyphs and kerning pairs.
class TImporter {
 public:
  virtual ~TImporter() = default;
  // Imports the font described at path; 1 on success, else 0.
  virtual int OnImport(const std::string& path) = 0;
};

}  // namespace ornivel
