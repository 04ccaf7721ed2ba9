#include "toolkit/imagedecode/PngDecode.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "platform/bytes/ByteOrder.h"
#include "platform/text/DebugLog.h"
#include "toolkit/imagegate/PngReader.h"
#include "toolkit/png/InflateCount.h"

namespace ornivel {

namespace {

using platform::BigEndian32;

// The image data libpng may read beyond those of the last row: a real
// encoder's stream ends within a few bytes of it (its last block, a flush,
// the checksum), and data within kPngInflateMargin take little more than
// that stored. libpng inflates what follows the last row to the stream's
// end as it reads that row; reading no further than the row (twice its
// bytes, however it is stored) and these bounds that inflate to what the
// bytes can give (about 1032 bytes out for each in).
constexpr std::size_t kLongestStreamEnd = 16384;
// Image data are counted in pieces of at most this many bytes.
constexpr std::size_t kDataPiece = 65536;

// The copy's chunks, from the header on: each one's type and data.
struct CopyChunk {
  std::string_view type;
  std::string_view data;
  // Where its data end in the copy.
  std::size_t dataEnd = 0;
};

// Calls visit on each chunk of a copy CheckPng built (the signature, then
// whole chunks, the header first).
template <typename Visit>
void ForEachChunk(std::string_view copy, Visit visit) {
  for (std::size_t at = kPngSignature.size(); at + 12 <= copy.size();) {
    const std::uint32_t length = BigEndian32(copy, at);
    visit(CopyChunk{copy.substr(at + 4, 4), copy.substr(at + 8, length), at + 8 + length});
    at += std::size_t{length} + 12;
  }
}

// Keeps libpng's message for the debug log, then leaves the call.
[[noreturn]] void FailDecode(png_structp png, png_const_charp message) {
  static_cast<PngRows*>(png_get_error_ptr(png))->NoteError(message);
  png_longjmp(png, 1);
}
void NoteWarning(png_structp png, png_const_charp) { static_cast<PngRows*>(png_get_error_ptr(png))->NoteWarning(); }

// The transforms that give FreeImage's layout of the header's kind; false
// for a kind FreeImage does not decode.
bool ConfigureTransforms(png_structp png, png_infop info, FREE_IMAGE_TYPE& type) {
  const int colourType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  type = FIT_BITMAP;
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
      if (depth == 16) {
        type = FIT_UINT16;
        if (transparency) {
          png_set_tRNS_to_alpha(png);
          png_set_gray_to_rgb(png);
          type = FIT_RGBA16;
        }
      } else if (depth == 2 || (transparency && depth < 8)) {
        png_set_expand_gray_1_2_4_to_8(png);
      }
      break;
    case PNG_COLOR_TYPE_RGB:
      if (depth == 16) type = transparency ? FIT_RGBA16 : FIT_RGB16;
      if (transparency) png_set_tRNS_to_alpha(png);
      break;
    case PNG_COLOR_TYPE_PALETTE:
      if (depth == 2 || (transparency && depth < 8)) png_set_packing(png);
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      if (depth == 16) type = FIT_RGBA16;
      png_set_gray_to_rgb(png);
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      if (depth == 16) type = FIT_RGBA16;
      break;
    default:
      return false;
  }
  if (depth == 16) png_set_swap(png);
  if (type == FIT_BITMAP && (colourType == PNG_COLOR_TYPE_RGB || colourType == PNG_COLOR_TYPE_RGB_ALPHA)) {
    png_set_bgr(png);
  }
  // The file's gamma, for a screen of 2.2; none once libpng found the
  // colour space invalid (an impossible cHRM among others).
  double gamma = 0;
  if (png_get_valid(png, info, PNG_INFO_gAMA) && png_get_gAMA(png, info, &gamma)) png_set_gamma(png, 2.2, gamma);
  png_read_update_info(png, info);
  return true;
}

// The palette and transparency table FreeImage gives the decoded kind.
void DescribeColours(png_structp png, png_infop info, BitmapLayout& layout) {
  const int colourType = png_get_color_type(png, info);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_bytep alpha = nullptr;
    int count = 0;
    png_color_16p colour = nullptr;
    png_get_tRNS(png, info, &alpha, &count, &colour);
    if (colourType == PNG_COLOR_TYPE_GRAY && colour) {
      if (colour->gray < 256) {
        layout.transparency.assign(256, 0xFF);
        layout.transparency[colour->gray] = 0;
      } else if (alpha && layout.bitsPerPixel <= 8) {
        layout.transparency.assign(alpha, alpha + count);
      }
    } else if (colourType == PNG_COLOR_TYPE_PALETTE && alpha) {
      layout.transparency.assign(alpha, alpha + count);
    }
  }
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &entries, &count);
    for (int i = 0; i < count; ++i) {
      RGBQUAD entry{};
      entry.rgbRed = entries[i].red;
      entry.rgbGreen = entries[i].green;
      entry.rgbBlue = entries[i].blue;
      layout.palette.push_back(entry);
    }
  } else if (colourType == PNG_COLOR_TYPE_GRAY && layout.bitsPerPixel <= 8) {
    const int entries = 1 << layout.bitsPerPixel;
    for (int i = 0; i < entries; ++i) {
      RGBQUAD entry{};
      entry.rgbRed = entry.rgbGreen = entry.rgbBlue = static_cast<BYTE>(i * 255 / (entries - 1));
      layout.palette.push_back(entry);
    }
  }
}

}  // namespace

bool PngDataWhole(std::string_view copy) {
  if (copy.size() < kPngSignature.size() + 25) return false;
  const std::string_view header = copy.substr(kPngSignature.size() + 8, 13);
  const int bitsPerPixel =
      PngBitsPerPixel(static_cast<std::uint8_t>(header[8]), static_cast<std::uint8_t>(header[9]));
  const std::uint64_t promised =
      PngInflatedSize(BigEndian32(header, 0), BigEndian32(header, 4), bitsPerPixel, header[12] == 1);
  InflateCount inflater;
  bool fed = true;
  ForEachChunk(copy, [&](const CopyChunk& chunk) {
    if (chunk.type != "IDAT") return;
    for (std::size_t piece = 0; fed && piece < chunk.data.size(); piece += kDataPiece) {
      fed = inflater.Feed(chunk.data.substr(piece, kDataPiece), promised + kPngInflateMargin);
    }
  });
  return fed && inflater.count() >= promised && inflater.ended();
}

void ReadPngBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* rows = static_cast<PngRows*>(png_get_io_ptr(png));
  if (count > rows->bytes_.size() - rows->position_) png_error(png, "the data end before the image does");
  if (rows->finishingAt_ < rows->imageDataEnd_ &&
      std::min(rows->position_ + count, rows->imageDataEnd_) - rows->finishingAt_ >
          kLongestStreamEnd + 2 * (rows->rowBytes_ + 1)) {
    png_error(png, "the image data go on past the last row");
  }
  std::memcpy(out, rows->bytes_.data() + rows->position_, count);
  rows->position_ += count;
}

PngRows::PngRows(std::string_view png) : bytes_(png) {
  ForEachChunk(bytes_, [&](const CopyChunk& chunk) {
    if (chunk.type == "IDAT") imageDataEnd_ = std::max(imageDataEnd_, chunk.dataEnd);
  });
}

void PngRows::NoteError(const char* message) { error_ = message ? message : ""; }

void PngRows::NoteWarning() {
  if (started_) warnedOnData_ = true;
}

bool PngRows::Failed() {
  failed_ = true;
  platform::DebugLog("libpng: " + error_);
  return false;
}

PngRows::~PngRows() {
  if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
}

bool PngRows::Start() {
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, FailDecode, ornivel::NoteWarning);
  if (!png_) return false;
  info_ = png_create_info_struct(png_);
  if (!info_) return false;
  png_set_read_fn(png_, this, ReadPngBytes);
  FREE_IMAGE_TYPE type = FIT_BITMAP;
  if (setjmp(png_jmpbuf(png_))) return Failed();
  png_read_info(png_, info_);
  if (!ConfigureTransforms(png_, info_, type)) return false;
  width_ = png_get_image_width(png_, info_);
  height_ = png_get_image_height(png_, info_);
  layout_.type = type;
  layout_.bitsPerPixel = png_get_bit_depth(png_, info_) * png_get_channels(png_, info_);
  const int colourType = png_get_color_type(png_, info_);
  if (type == FIT_BITMAP && (colourType == PNG_COLOR_TYPE_RGB || colourType == PNG_COLOR_TYPE_RGB_ALPHA)) {
    layout_.redMask = FI_RGBA_RED_MASK;
    layout_.greenMask = FI_RGBA_GREEN_MASK;
    layout_.blueMask = FI_RGBA_BLUE_MASK;
  }
  layout_.transparent = layout_.bitsPerPixel == 32 && colourType == PNG_COLOR_TYPE_RGB_ALPHA;
  DescribeColours(png_, info_, layout_);
  rowBytes_ = png_get_rowbytes(png_, info_);
  interlaced_ = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
  row_.assign(rowBytes_, 0);
  rowsLeft_ = interlaced_ ? static_cast<std::int64_t>(PngPassSizes(width_, height_, 1, true).rows) : height_;
  started_ = true;
  return true;
}

const std::uint8_t* PngRows::NextRow(RowPlace& place) {
  if (failed_ || !png_ || rowsLeft_ == 0) return nullptr;
  if (interlaced_) {
    // libpng gives the passes in order, passing over those of no pixels.
    while (PNG_PASS_COLS(width_, pass_) == 0 ||
           rowInPass_ >= static_cast<std::int64_t>(PNG_PASS_ROWS(height_, pass_))) {
      if (++pass_ == 7) return nullptr;
      rowInPass_ = 0;
    }
    place.y = PNG_PASS_START_ROW(pass_) + (rowInPass_ << PNG_PASS_ROW_SHIFT(pass_));
    place.x0 = PNG_PASS_START_COL(pass_);
    place.step = std::int64_t{1} << PNG_PASS_COL_SHIFT(pass_);
    place.width = PNG_PASS_COLS(width_, pass_);
  } else {
    place = RowPlace{rowInPass_, 0, 1, width_};
  }
  // libpng reads what follows the image data as it reads the last row.
  if (rowsLeft_ == 1) finishingAt_ = position_;
  if (setjmp(png_jmpbuf(png_))) {
    Failed();
    return nullptr;
  }
  png_read_row(png_, row_.data(), nullptr);
  ++rowInPass_;
  --rowsLeft_;
  return row_.data();
}

bool PngRows::Finish() {
  if (failed_ || !png_ || rowsLeft_ > 0) return false;
  if (setjmp(png_jmpbuf(png_))) return Failed();
  png_read_end(png_, info_);
  // libpng reads what follows the last row only to warn of it: too much
  // data, data after the stream's end in its chunk (the copy holds one), a
  // checksum that fails there. Data it never warned of inflate to the
  // promise and end as a whole stream; those it warned of are counted.
  if (warnedOnData_ && !PngDataWhole(bytes_)) {
    error_ = "the image data do not end as the header promises";
    return Failed();
  }
  return true;
}

}  // namespace ornivel
