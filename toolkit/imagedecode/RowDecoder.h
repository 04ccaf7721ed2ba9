// What every format's row decoder gives: the layout of its rows once its
// header is read, then its rows one at a time, each with where its pixels
// lie (a whole row, or the sparser row of one pass of an interlaced image),
// then whether the whole image was read without trouble. The decoders are
// PngDecode.h, JpegDecode.h and GifDecode.h; ImageDecode.h puts their rows
// together.
#pragma once

#include <cstdint>

#include "toolkit/imagedecode/BitmapLayout.h"

namespace ornivel {

// Where the pixels of a row a decoder gives lie in the image: row y,
// columns x0, x0 + step, ... (width of them). A whole row starts at 0 with
// step 1; a row of one pass of an interlaced image is sparser.
struct RowPlace {
  std::int64_t y = 0;
  std::int64_t x0 = 0;
  std::int64_t step = 1;
  std::int64_t width = 0;
};

class RowDecoder {
 public:
  virtual ~RowDecoder() = default;
  // Reads the header, up to the pixel data, and sets the layout and size;
  // false when the library takes no image of it.
  virtual bool Start() = 0;
  const BitmapLayout& layout() const { return layout_; }
  std::int64_t width() const { return width_; }
  std::int64_t height() const { return height_; }
  // The next row in the layout (place.width pixels of it), and in place
  // where those pixels lie; rows and passes may come in any order, each
  // pixel once. nullptr once the decode failed or every row was given.
  // Valid until the next call.
  virtual const std::uint8_t* NextRow(RowPlace& place) = 0;
  // True when every row was given and the data after them hold no error.
  virtual bool Finish() = 0;

 protected:
  BitmapLayout layout_;
  std::int64_t width_ = 0;
  std::int64_t height_ = 0;
};

}  // namespace ornivel
