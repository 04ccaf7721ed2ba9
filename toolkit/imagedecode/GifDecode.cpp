/*
 * Feeds giflib one frame of a checked GIF as a stream put together from pieces of the file, reads
 * its rows of indices, and turns them into FreeImage's layout or screen pixels. GifFrameIndices
 * opens the stream with ReadGifBytes as reader, which walks the pieces through piece_ and offset_;
 * NextRow gives nothing until Start has opened it, then rows until height rows were given or
 * giflib fails. GifFrameRows wraps it as a row decoder, packing indices below 8 bits, while
 * GifFramePalette and LayFrameRow serve laying a frame on the screen.
 */
#include "toolkit/imagedecode/GifDecode.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/text/DebugLog.h"

namespace ornivel {

namespace {

// The rows of the four passes of an interlaced frame: first row, step.
constexpr int kPassStart[] = {0, 4, 2, 1};
constexpr int kPassStep[] = {8, 8, 4, 2};

// Row n of the frame's data in an interlaced frame of height rows.
std::int64_t InterlacedRow(std::int64_t n, std::int64_t height) {
  // Height 10 has passes of 2, 1, 2 and 5 rows (0 8, 4, 2 6, 1 3 5 7 9), so n = 3 falls in the
  // third pass and gives row 2; n past every pass gives -1.
  for (int pass = 0; pass < 4; ++pass) {
    const std::int64_t rows = height > kPassStart[pass] ? (height - kPassStart[pass] + kPassStep[pass] - 1) / kPassStep[pass] : 0;
    if (n < rows) return kPassStart[pass] + n * kPassStep[pass];
    n -= rows;
  }
  return -1;
}

}  // namespace

int ReadGifBytes(GifFileType* file, GifByteType* out, int count) {
  auto* frame = static_cast<GifFrameIndices*>(file->UserData);
  int given = 0;
  while (given < count) {
    // UserData is the GifFrameIndices that DGifOpen was given; fewer bytes than count tell giflib
    // the stream ended.
    const std::string_view piece = frame->Piece(frame->piece_);
    if (piece.empty()) break;
    const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(count - given), piece.size() - frame->offset_);
    std::memcpy(out + given, piece.data() + frame->offset_, take);
    given += static_cast<int>(take);
    frame->offset_ += take;
    if (frame->offset_ == piece.size()) {
      ++frame->piece_;
      frame->offset_ = 0;
    }
  }
  return given;
}

GifPalette GifFramePalette(const GifFrameIndices& frame) {
  GifPalette palette{};
  // Entries beyond the frame's table keep FreeImage's default 8-bit palette, or zero when that
  // bitmap cannot be made.
  if (const platform::BitmapHandle standard{FreeImage_Allocate(1, 1, 8)}) {
    std::copy_n(FreeImage_GetPalette(standard.get()), palette.size(), palette.begin());
  }
  const std::vector<RGBQUAD>& colours = frame.colours();
  std::copy_n(colours.begin(), std::min(colours.size(), palette.size()), palette.begin());
  return palette;
}

void LayFrameRow(const std::uint8_t* indices, std::uint32_t count, int transparent, const GifPalette& palette,
                 std::uint32_t* out) {
  for (std::uint32_t x = 0; x < count; ++x) {
    // Transparent pixels leave out as it was, so what lay there shows through; -1 matches no byte
    // index, so then every pixel is written.
    if (indices[x] == transparent) continue;
    const RGBQUAD& colour = palette[indices[x]];
    out[x] = std::uint32_t{colour.rgbRed} << FI_RGBA_RED_SHIFT | std::uint32_t{colour.rgbGreen} << FI_RGBA_GREEN_SHIFT |
             std::uint32_t{colour.rgbBlue} << FI_RGBA_BLUE_SHIFT | std::uint32_t{255} << FI_RGBA_ALPHA_SHIFT;
  }
}

GifFrameIndices::GifFrameIndices(const CheckedImage& gif, const GifFrameLayout& frame) : gif_(gif), frame_(frame) {}

GifFrameIndices::~GifFrameIndices() {
  if (file_) {
    int error = 0;
    DGifCloseFile(file_, &error);
  }
}

// The frame's stream: the header with the global colour table, the image
// descriptor with its data, and the trailer.
std::string_view GifFrameIndices::Piece(std::size_t index) const {
  const std::string_view copy = gif_.bytes;
  switch (index) {
    case 0:
      return copy.substr(0, gif_.gif.headerEnd);
    case 1:
      return copy.substr(frame_.imageBegin, frame_.imageEnd - frame_.imageBegin);
    case 2:
      // The GIF trailer byte, so giflib finds the stream's end right after the frame.
      return ";";
    default:
      return {};
  }
}

bool GifFrameIndices::Failed() {
  failed_ = true;
  const char* message = GifErrorString(file_->Error);
  platform::DebugLog(std::string("giflib: ") + (message ? message : "the frame's data are damaged"));
  return false;
}

bool GifFrameIndices::Start() {
  int error = 0;
  file_ = DGifOpen(this, ReadGifBytes, &error);
  GifRecordType record = UNDEFINED_RECORD_TYPE;
  if (!file_) {
    platform::DebugLog(std::string("giflib: ") + GifErrorString(error));
    failed_ = true;
    return false;
  }
  // The pieces run from the header straight to the frame, so its descriptor must be the first
  // record, and its size must match the checked layout.
  if (DGifGetRecordType(file_, &record) == GIF_ERROR || record != IMAGE_DESC_RECORD_TYPE ||
      DGifGetImageDesc(file_) == GIF_ERROR || file_->Image.Width != static_cast<int>(frame_.width) ||
      file_->Image.Height != static_cast<int>(frame_.height)) {
    return Failed();
  }
  const ColorMapObject* table = file_->Image.ColorMap ? file_->Image.ColorMap : file_->SColorMap;
  if (table) {
    for (int i = 0; i < table->ColorCount; ++i) {
      RGBQUAD entry{};
      entry.rgbRed = table->Colors[i].Red;
      entry.rgbGreen = table->Colors[i].Green;
      entry.rgbBlue = table->Colors[i].Blue;
      colours_.push_back(entry);
    }
  }
  // Bit 0 of the packed byte flags a transparent index; the length check keeps byte 6 inside the
  // block.
  if (frame_.control && (*frame_.control & 1) && frame_.controlEnd - frame_.controlBegin > 6) {
    // The transparent index follows the packed byte and the delay.
    transparent_ = static_cast<std::uint8_t>(gif_.bytes[frame_.controlBegin + 6]);
  }
  row_.assign(frame_.width, 0);
  return true;
}

const std::uint8_t* GifFrameIndices::NextRow(std::int64_t& y) {
  if (failed_ || !file_ || rowsGiven_ >= frame_.height) return nullptr;
  if (DGifGetLine(file_, row_.data(), static_cast<int>(frame_.width)) == GIF_ERROR) {
    Failed();
    return nullptr;
  }
  y = file_->Image.Interlace ? InterlacedRow(rowsGiven_, frame_.height) : rowsGiven_;
  // An interlaced frame of at most four rows has its first row alone
  // placed, and its other rows left at index 0, as FreeImage has always
  // given it: its second pass starts below the frame, and the rows of the
  // passes after it are dropped.
  if (file_->Image.Interlace && frame_.height <= 4 && rowsGiven_ > 0) {
    y = rowsGiven_;
    std::fill(row_.begin(), row_.end(), 0);
  }
  ++rowsGiven_;
  return row_.data();
}

bool GifFrameIndices::Finish() const { return !failed_ && rowsGiven_ == frame_.height; }

GifFrameRows::GifFrameRows(const CheckedImage& gif, const GifFrameLayout& frame) : frame_(frame), indices_(gif, frame) {}

bool GifFrameRows::Start() {
  if (!indices_.Start()) return false;
  width_ = frame_.width;
  height_ = frame_.height;
  layout_.bitsPerPixel = GifFrameBitsPerPixel(frame_);
  layout_.palette = indices_.colours();
  // A table of one entry for each colour the depth holds; none for a
  // transparent index beyond them.
  const std::size_t depthColours = std::size_t{1} << layout_.bitsPerPixel;
  // At 4 bits the table has 16 entries with index 5 made clear; an index of 20 gets no table at
  // all.
  if (indices_.transparent() >= 0 && static_cast<std::size_t>(indices_.transparent()) < depthColours) {
    layout_.transparency.assign(depthColours, 0xFF);
    layout_.transparency[static_cast<std::size_t>(indices_.transparent())] = 0;
  }
  // Packed rows hold RowBytes: 10 pixels at 4 bits take 5 bytes.
  packed_.assign(static_cast<std::size_t>(layout_.RowBytes(frame_.width)), 0);
  return true;
}

const std::uint8_t* GifFrameRows::NextRow(RowPlace& place) {
  std::int64_t y = 0;
  const std::uint8_t* indices = indices_.NextRow(y);
  // The place is set even when no row came, with y left at 0.
  place = RowPlace{y, 0, 1, width_};
  if (!indices || layout_.bitsPerPixel == 8) return indices;
  const int bits = layout_.bitsPerPixel;
  const unsigned mask = (1u << bits) - 1;
  std::fill(packed_.begin(), packed_.end(), 0);
  // Indices are packed high bits first: at 4 bits pixel 0 fills the upper half of byte 0 and pixel
  // 1 the lower; the mask drops bits the depth cannot hold.
  for (std::uint32_t x = 0; x < frame_.width; ++x) {
    const std::size_t bit = std::size_t{x} * bits;
    packed_[bit / 8] |= static_cast<std::uint8_t>((indices[x] & mask) << (8 - bits - bit % 8));
  }
  return packed_.data();
}

}  // namespace ornivel
