// Decoding a checked PNG through libpng, row by row, with the transforms
// FreeImage's PNG reader sets: palettes and grey kept as indices (expanded
// to 8 bits below 8 bits where FreeImage has no depth for them or a tRNS
// chunk is to be used), grey with alpha turned into RGBA, a single
// transparent colour of grey 16 or RGB turned into an alpha channel, 16-bit
// samples kept as 16-bit types in the machine's byte order, blue first in
// 8-bit colour, and the file's gamma applied for a screen of 2.2. A decode
// ends, as no image, the moment libpng reports an error: its data run out,
// a row that does not inflate, a checksum; its message goes to the debug
// log. Warnings change nothing, but for a copy whose image data the gate
// left unchecked: libpng inflates them all the same, and a warning once the
// pixel data begin (too much data, data after the stream's end, a checksum
// read after the last row) has the data checked as the gate checks them.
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
  // The PNG bytes, which must outlive the decoder; checkData when the gate
  // left the image data unchecked (CheckedImage::dataChecked unset).
  PngRows(std::string_view png, bool checkData);
  ~PngRows() override;
  PngRows(const PngRows&) = delete;
  PngRows& operator=(const PngRows&) = delete;

  // Reads up to the image data and sets up the transforms; false on error.
  bool Start() override;

  // The next row from the top, in the layout; nullptr once the decode
  // failed or every row was given. An interlaced image is decoded whole
  // before its first row is given.
  const std::uint8_t* NextRow(std::int64_t& y) override;
  // Reads what follows the image data; true when the decode came to its
  // end without an error.
  bool Finish() override;
  // Keeps the message of the error that ends the decode.
  void NoteError(const char* message);
  // Notes a warning: one about the image data has them checked at Finish.
  void NoteWarning();

 private:
  bool ReadAllPasses();
  // Marks the decode failed and logs libpng's message; false.
  bool Failed();

  std::string_view bytes_;
  std::size_t position_ = 0;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::int64_t nextRow_ = 0;
  std::size_t rowBytes_ = 0;
  bool interlaced_ = false;
  int passes_ = 1;
  std::string error_;
  bool failed_ = false;
  const bool checkData_;
  bool started_ = false;
  bool warnedOnData_ = false;
  // One row, or every row of an interlaced image.
  std::vector<std::uint8_t> rows_;

  friend void ReadPngBytes(png_structp png, png_bytep out, png_size_t count);
};

}  // namespace ornivel
