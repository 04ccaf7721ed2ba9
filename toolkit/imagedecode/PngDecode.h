// Decoding a checked PNG through libpng, row by row, with the transforms
// FreeImage's PNG reader sets: palettes and grey kept as indices (expanded
// to 8 bits below 8 bits where FreeImage has no depth for them or a tRNS
// chunk is to be used), grey with alpha turned into RGBA, a single
// transparent colour of grey 16 or RGB turned into an alpha channel, 16-bit
// samples kept as 16-bit types in the machine's byte order, blue first in
// 8-bit colour, and the file's gamma applied for a screen of 2.2. A decode
// ends, as no image, the moment libpng reports an error: its data run out,
// a row that does not inflate, a checksum; its message goes to the debug
// log. Warnings change nothing.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/imagedecode/BitmapLayout.h"
#include "toolkit/imagedecode/RowDecoder.h"

namespace ornivel {

class PngRows final : public RowDecoder {
 public:
  // The PNG bytes, which must outlive the decoder.
  explicit PngRows(std::string_view png);
  ~PngRows() override;
  PngRows(const PngRows&) = delete;
  PngRows& operator=(const PngRows&) = delete;

  // Reads up to the image data and sets up the transforms; false on error.
  bool Start() override;
  const BitmapLayout& layout() const override { return layout_; }
  std::int64_t width() const override { return width_; }
  std::int64_t height() const override { return height_; }

  // The next row from the top, in the layout; nullptr once the decode
  // failed or every row was given. An interlaced image is decoded whole
  // before its first row is given.
  const std::uint8_t* NextRow(std::int64_t& y) override;
  // Reads what follows the image data; true when the decode came to its
  // end without an error.
  bool Finish() override;
  // Keeps the message of the error that ends the decode.
  void NoteError(const char* message);

 private:
  bool ReadAllPasses();
  // Marks the decode failed and logs libpng's message; false.
  bool Failed();

  std::string_view bytes_;
  std::size_t position_ = 0;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  BitmapLayout layout_;
  std::int64_t width_ = 0;
  std::int64_t height_ = 0;
  std::int64_t nextRow_ = 0;
  std::size_t rowBytes_ = 0;
  bool interlaced_ = false;
  int passes_ = 1;
  std::string error_;
  bool failed_ = false;
  // One row, or every row of an interlaced image.
  std::vector<std::uint8_t> rows_;

  friend void ReadPngBytes(png_structp png, png_bytep out, png_size_t count);
};

}  // namespace ornivel
