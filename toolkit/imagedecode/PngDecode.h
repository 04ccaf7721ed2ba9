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

// How an interlaced image's rows are given: put together, each row whole
// (every row held until the last pass), or each pass's rows as libpng
// decodes them (one row held).
enum class PngInterlace { Combined, ByPass };

class PngRows final : public RowDecoder {
 public:
  // The PNG bytes, which must outlive the decoder; checkData when the gate
  // left the image data unchecked (CheckedImage::dataChecked unset).
  PngRows(std::string_view png, bool checkData, PngInterlace passes = PngInterlace::Combined);
  ~PngRows() override;
  PngRows(const PngRows&) = delete;
  PngRows& operator=(const PngRows&) = delete;

  // Reads up to the image data and sets up the transforms; false on error.
  bool Start() override;

  // The next row from the top, in the layout; nullptr once the decode
  // failed or every row was given. An interlaced image is decoded whole
  // before its first row is given; nullptr at once when its passes are
  // given ByPass.
  const std::uint8_t* NextRow(std::int64_t& y) override;
  // Of an interlaced image decoded ByPass: the next row of the current
  // pass, in the layout (place.width pixels of it), and where its pixels
  // lie; nullptr once the decode failed or every row was given, and for any
  // other image.
  const std::uint8_t* NextPassRow(RowPlace& place);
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
  int pass_ = 0;
  std::int64_t rowInPass_ = 0;
  // The rows libpng has still to give, over every pass.
  std::int64_t passRowsLeft_ = 0;
  std::string error_;
  bool failed_ = false;
  const bool checkData_;
  const bool byPass_;
  bool started_ = false;
  bool warnedOnData_ = false;
  // One row, or every row of an interlaced image whose passes are Combined.
  std::vector<std::uint8_t> rows_;

  friend void ReadPngBytes(png_structp png, png_bytep out, png_size_t count);
};

}  // namespace ornivel
