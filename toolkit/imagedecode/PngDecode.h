// Decoding a checked PNG through libpng, row by row, with the transforms
// FreeImage's PNG reader sets: palettes and grey kept as indices (expanded
// to 8 bits below 8 bits where FreeImage has no depth for them or a tRNS
// chunk is to be used), grey with alpha turned into RGBA, a single
// transparent colour of grey 16 or RGB turned into an alpha channel, 16-bit
// samples kept as 16-bit types in the machine's byte order, blue first in
// 8-bit colour, and the file's gamma applied for a screen of 2.2. An
// interlaced image is given pass by pass, as libpng decodes it, holding one
// row. The decode owns the verdict on the image data, which the gate walked
// but never inflated: it ends, as no image, the moment libpng reports an
// error (its data run out, a row that does not inflate, a checksum), its
// message going to the debug log; a warning once the pixel data begin (too
// much data, data after the stream's end, a checksum read after the last
// row) has the data counted (PngDataWhole) and taken only when they end
// within the margin; and what follows the last row is read no further than
// a real encoder's end of stream can reach, so that data going on past it
// cost no more than that.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/imagedecode/BitmapLayout.h"
#include "toolkit/imagedecode/RowDecoder.h"

namespace ornivel {

// The bytes past the promised size that a PNG's image data may inflate to
// and still be whole (some encoders end the stream with a few spare bytes).
inline constexpr std::uint64_t kPngInflateMargin = 1024;

// Whether the image data of a copy the gate built (CheckPng) inflate to
// what its header promises, within kPngInflateMargin, and end as a whole
// stream, its checksum checked: counted piece by piece, keeping none of
// them, and stopping once they pass the margin.
bool PngDataWhole(std::string_view copy);

class PngRows final : public RowDecoder {
 public:
  // The PNG bytes, which must outlive the decoder.
  explicit PngRows(std::string_view png);
  ~PngRows() override;
  PngRows(const PngRows&) = delete;
  PngRows& operator=(const PngRows&) = delete;

  // Reads up to the image data and sets up the transforms; false on error.
  bool Start() override;

  // The next row from the top, in the layout, or of an interlaced image
  // the next row of the current pass; nullptr once the decode failed or
  // every row was given.
  const std::uint8_t* NextRow(RowPlace& place) override;
  // Reads what follows the image data; true when the decode came to its
  // end without an error and its image data are whole.
  bool Finish() override;
  // Keeps the message of the error that ends the decode.
  void NoteError(const char* message);
  // Notes a warning: one about the image data has them counted at Finish.
  void NoteWarning();

 private:
  // Marks the decode failed and logs libpng's message; false.
  bool Failed();

  std::string_view bytes_;
  std::size_t position_ = 0;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::size_t rowBytes_ = 0;
  bool interlaced_ = false;
  int pass_ = 0;
  std::int64_t rowInPass_ = 0;
  // The rows libpng has still to give, over every pass.
  std::int64_t rowsLeft_ = 0;
  // Where the image data end in the copy.
  std::size_t imageDataEnd_ = 0;
  std::string error_;
  bool failed_ = false;
  bool started_ = false;
  bool warnedOnData_ = false;
  // Where the reading of the last row and what follows it began;
  // kNotFinishing before.
  static constexpr std::size_t kNotFinishing = static_cast<std::size_t>(-1);
  std::size_t finishingAt_ = kNotFinishing;
  std::vector<std::uint8_t> row_;

  friend void ReadPngBytes(png_structp png, png_bytep out, png_size_t count);
};

}  // namespace ornivel
