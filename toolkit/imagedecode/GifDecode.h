// Decoding one frame of a checked GIF through giflib, row by row: the
// header and global colour table of the copy, then the frame's descriptor
// and image data, nothing else. A frame whose image data end before its
// pixels do (a missing or cut LZW stream, an end code too soon) is no
// image (giflib's message goes to the debug log). The frame alone gives FreeImage's layout of it (1, 4 or 8 bits by
// its colour table, the table as palette, its transparent colour in the
// transparency table); composing frames on the screen is GifPages.h.
#pragma once

#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "toolkit/imagedecode/BitmapLayout.h"
#include "toolkit/imagedecode/RowDecoder.h"
#include "toolkit/imagegate/CheckedImage.h"

namespace ornivel {

// The frame's colour indices, one byte a pixel.
class GifFrameIndices {
 public:
  // The checked GIF, which must outlive the decoder, and one of its frames
  // (of at least one pixel).
  GifFrameIndices(const CheckedImage& gif, const GifFrameLayout& frame);
  ~GifFrameIndices();
  GifFrameIndices(const GifFrameIndices&) = delete;
  GifFrameIndices& operator=(const GifFrameIndices&) = delete;

  // Opens the frame's stream; false when giflib refuses it.
  bool Start();
  // The next row of indices and in y its row from the frame's top (an
  // interlaced frame gives its rows in the order of its passes); nullptr
  // once the decode failed or every row was given.
  const std::uint8_t* NextRow(std::int64_t& y);
  // True when every row was given.
  bool Finish() const;
  // The colour table the frame's indices use: its local one, else the
  // global one; empty without either.
  const std::vector<RGBQUAD>& colours() const { return colours_; }
  // The transparent index of its graphic control; -1 for none.
  int transparent() const { return transparent_; }

 private:
  std::string_view Piece(std::size_t index) const;
  // Marks the decode failed and logs giflib's message; false.
  bool Failed();

  const CheckedImage& gif_;
  const GifFrameLayout& frame_;
  GifFileType* file_ = nullptr;
  std::size_t piece_ = 0;
  std::size_t offset_ = 0;
  std::int64_t rowsGiven_ = 0;
  bool failed_ = false;
  std::vector<RGBQUAD> colours_;
  int transparent_ = -1;
  std::vector<std::uint8_t> row_;

  friend int ReadGifBytes(GifFileType* file, GifByteType* out, int count);
};

// A frame decoded alone, in FreeImage's layout of it.
class GifFrameRows final : public RowDecoder {
 public:
  GifFrameRows(const CheckedImage& gif, const GifFrameLayout& frame);
  bool Start() override;
  const std::uint8_t* NextRow(RowPlace& place) override;
  bool Finish() override { return indices_.Finish(); }

 private:
  const GifFrameLayout& frame_;
  GifFrameIndices indices_;
  std::vector<std::uint8_t> packed_;
};

// The 256 colours a frame's indices stand for when it is laid on the
// screen: its colour table, and beyond it the entries of FreeImage's
// default palette.
using GifPalette = std::array<RGBQUAD, 256>;
GifPalette GifFramePalette(const GifFrameIndices& frame);

// Lays one row of a frame's indices onto 32-bit screen pixels (count of
// them from out): each opaque in its palette colour, but where its index is
// the transparent one (-1 for none).
void LayFrameRow(const std::uint8_t* indices, std::uint32_t count, int transparent, const GifPalette& palette,
                 std::uint32_t* out);

}  // namespace ornivel
