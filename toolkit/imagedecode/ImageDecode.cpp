#include "toolkit/imagedecode/ImageDecode.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "toolkit/imagedecode/BitmapEdit.h"
#include "toolkit/imagedecode/BitmapLayout.h"
#include "toolkit/imagedecode/GifDecode.h"
#include "toolkit/imagedecode/GifPages.h"
#include "toolkit/imagedecode/JpegDecode.h"
#include "toolkit/imagedecode/PngDecode.h"

namespace ornivel {

namespace {

// The decoder of frame 0 decoded alone: a PNG, a JPEG, or a GIF of one
// frame with pixels.
std::unique_ptr<RowDecoder> SingleFrameDecoder(const CheckedImage& image) {
  switch (image.format) {
    case DecodableFormat::Png:
      return std::make_unique<PngRows>(image.bytes);
    case DecodableFormat::Jpeg:
      return std::make_unique<JpegRows>(image.bytes);
    case DecodableFormat::Gif:
      if (image.composed() || image.gif.frames.empty()) return nullptr;
      return std::make_unique<GifFrameRows>(image, image.gif.frames.front());
    case DecodableFormat::None:
      break;
  }
  return nullptr;
}

// Writes a row of a layout of bitsPerPixel into a scanline of a bitmap of
// that layout, each pixel where place says it lies.
void PlaceRow(int bitsPerPixel, const RowPlace& place, const std::uint8_t* row, BYTE* scanline) {
  if (place.step == 1 && bitsPerPixel % 8 == 0) {
    std::memcpy(scanline + place.x0 * bitsPerPixel / 8, row, static_cast<std::size_t>(place.width * bitsPerPixel / 8));
    return;
  }
  if (bitsPerPixel % 8 == 0) {
    const auto bytes = static_cast<std::size_t>(bitsPerPixel / 8);
    for (std::int64_t i = 0; i < place.width; ++i) {
      std::memcpy(scanline + static_cast<std::size_t>(place.x0 + i * place.step) * bytes, row + i * bytes, bytes);
    }
    return;
  }
  // Pixels of fewer than 8 bits, packed from the high bits of each byte.
  const unsigned mask = (1u << bitsPerPixel) - 1;
  for (std::int64_t i = 0; i < place.width; ++i) {
    const std::int64_t from = i * bitsPerPixel;
    const std::int64_t to = (place.x0 + i * place.step) * bitsPerPixel;
    const unsigned value = (row[from / 8] >> (8 - bitsPerPixel - from % 8)) & mask;
    const int shift = static_cast<int>(8 - bitsPerPixel - to % 8);
    BYTE& out = scanline[to / 8];
    out = static_cast<BYTE>((out & ~(mask << shift)) | (value << shift));
  }
}

// Every row of a started decoder in a bitmap of its layout, made once the
// first row came: data that give no row cost no bitmap.
platform::BitmapHandle FillBitmap(RowDecoder& decoder) {
  RowPlace place;
  const std::uint8_t* row = decoder.NextRow(place);
  if (!row) return nullptr;
  platform::BitmapHandle bitmap =
      AllocateBitmap(decoder.layout(), static_cast<int>(decoder.width()), static_cast<int>(decoder.height()));
  if (!bitmap) return nullptr;
  for (; row; row = decoder.NextRow(place)) {
    PlaceRow(decoder.layout().bitsPerPixel, place,
             row, FreeImage_GetScanLine(bitmap.get(), static_cast<int>(decoder.height() - 1 - place.y)));
  }
  if (!decoder.Finish()) return nullptr;
  return bitmap;
}

// Pixels of frame 0 at 32 bits, where they lie.
struct PixelRun : RowPlace {
  const BYTE* pixels = nullptr;
};

// Receives every pixel of frame 0 once, in runs.
using Run32Sink = std::function<void(const PixelRun& run)>;

// The run of a whole row.
PixelRun WholeRow(std::int64_t y, std::int64_t width, const BYTE* pixels) { return PixelRun{{y, 0, 1, width}, pixels}; }

// The rows of a started decoder at 32 bits, where they lie, as TakeAs32Bits
// converts its whole bitmap: each row (or row of a pass) on its own, each
// pixel's conversion that of the whole image; but 16-bit grey, whose
// conversion scales by the range of the whole image, is decoded whole.
bool ConvertedRows(RowDecoder& decoder, const Run32Sink& sink) {
  if (!RowsTo32(decoder.layout(), 1).IsReady()) {
    const platform::BitmapHandle whole = TakeAs32Bits(FillBitmap(decoder));
    if (!whole) return false;
    for (std::int64_t y = 0; y < decoder.height(); ++y) {
      sink(WholeRow(y, decoder.width(), FreeImage_GetScanLine(whole.get(), static_cast<int>(decoder.height() - 1 - y))));
    }
    return true;
  }
  std::optional<RowsTo32> convert;
  std::int64_t convertWidth = 0;
  RowPlace place;
  while (const std::uint8_t* row = decoder.NextRow(place)) {
    if (!convert || convertWidth != place.width) {
      convert.emplace(decoder.layout(), static_cast<int>(place.width));
      convertWidth = place.width;
    }
    const BYTE* converted = convert->Convert(row);
    if (!converted) return false;
    sink(PixelRun{place, converted});
  }
  return decoder.Finish();
}

// Frame 0 of a composed GIF at 32 bits: the screen in its background, the
// frame's pixels laid on it where they are not transparent. No row of the
// screen is given before the frame's first row came, so a frame whose data
// give none costs no row more.
bool ComposedFirstFrameRows(const CheckedImage& gif, const Run32Sink& sink) {
  const std::int64_t width = gif.extent.width;
  const std::uint32_t background = GifBackground(gif);
  std::vector<std::uint32_t> row(static_cast<std::size_t>(width), background);
  const auto bytes = [&] { return reinterpret_cast<const BYTE*>(row.data()); };
  const auto backgroundRows = [&](std::int64_t from, std::int64_t to) {
    std::fill(row.begin(), row.end(), background);
    for (std::int64_t y = from; y < to; ++y) sink(WholeRow(y, width, bytes()));
  };
  const GifFrameLayout& frame = gif.gif.frames.front();
  if (frame.width == 0 || frame.height == 0) {
    backgroundRows(0, gif.extent.height);
    return true;
  }
  GifFrameIndices indices(gif, frame);
  if (!indices.Start()) return false;
  const GifPalette palette = GifFramePalette(indices);
  std::int64_t y = 0;
  const std::uint8_t* pixels = indices.NextRow(y);
  if (!pixels) return false;
  backgroundRows(0, std::min<std::int64_t>(frame.top, gif.extent.height));
  for (; pixels; pixels = indices.NextRow(y)) {
    // Rows below the screen are read but not shown.
    if (frame.top + y >= gif.extent.height) continue;
    std::fill(row.begin(), row.end(), background);
    LayFrameRow(pixels, frame.width, indices.transparent(), palette, row.data() + frame.left);
    sink(WholeRow(frame.top + y, width, bytes()));
  }
  if (!indices.Finish()) return false;
  backgroundRows(std::int64_t{frame.top} + frame.height, gif.extent.height);
  return true;
}

// A 32-bit bitmap made when its first row is written, so that a decode
// whose data give no row makes none: with FreeImage's RGBA masks, or
// without masks as GifPages makes its canvas.
class BitmapOnFirstRow {
 public:
  BitmapOnFirstRow(std::int64_t width, std::int64_t height, bool masked)
      : width_(static_cast<int>(width)), height_(static_cast<int>(height)), masked_(masked) {}

  // The scanline of row y from the top, the bitmap made first; nullptr when
  // it cannot be made.
  BYTE* Row(std::int64_t y) {
    if (!bitmap_ && !failed_) {
      bitmap_.reset(masked_ ? FreeImage_Allocate(width_, height_, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                                 FI_RGBA_BLUE_MASK)
                            : FreeImage_Allocate(width_, height_, 32));
      failed_ = !bitmap_;
    }
    return failed_ ? nullptr : FreeImage_GetScanLine(bitmap_.get(), height_ - 1 - static_cast<int>(y));
  }
  // The bitmap when the decode that wrote it read its data whole and every
  // row could be written; else nullptr.
  platform::BitmapHandle Take(bool read) { return read && !failed_ ? std::move(bitmap_) : nullptr; }

 private:
  const int width_;
  const int height_;
  const bool masked_;
  platform::BitmapHandle bitmap_;
  bool failed_ = false;
};

// Frame 0 of a composed GIF as its first page of playback.
platform::BitmapHandle ComposedFirstFrame(const CheckedImage& gif) {
  BitmapOnFirstRow page(gif.extent.width, gif.extent.height, false);
  const bool read = ComposedFirstFrameRows(gif, [&](const PixelRun& run) {
    if (BYTE* row = page.Row(run.y)) std::memcpy(row, run.pixels, static_cast<std::size_t>(4 * run.width));
  });
  return page.Take(read);
}

// The pixels of frame 0 at 32 bits, as a load gives it (a GIF composed as
// during playback), in runs as its decoder gives them.
bool FirstFrameRows(const CheckedImage& image, const Run32Sink& sink) {
  if (image.composed()) return ComposedFirstFrameRows(image, sink);
  const std::unique_ptr<RowDecoder> decoder = SingleFrameDecoder(image);
  if (!decoder || !decoder->Start()) return false;
  return ConvertedRows(*decoder, sink);
}

// The content of an image kept while it is measured, row by row as the
// decode gives them: from the first row with content on, each row cut to the
// columns of that first row's content. Keeping stops for good, and what was
// kept is let go, once a later row's content reaches beyond those columns,
// rows come out of order (an interlaced GIF) or the rows take more than the
// limit.
class ContentRows {
 public:
  explicit ContentRows(std::int64_t limit) : limit_(limit), keeping_(limit > 0) {}

  // A run of 32-bit pixels whose content lies in its pixels first to last
  // (none when first > last); only whole rows are kept.
  void Take(const PixelRun& run, std::int64_t first, std::int64_t last) {
    if (!keeping_) return;
    if (run.step != 1 || run.x0 != 0 || run.y < nextY_) return Stop();
    const std::int64_t y = run.y;
    const BYTE* row = run.pixels;
    nextY_ = y + 1;
    if (rows_ == 0) {
      if (first > last) return;
      top_ = y;
      left_ = first;
      width_ = last - first + 1;
    } else if (first <= last && (first < left_ || last >= left_ + width_)) {
      return Stop();
    } else if (y != top_ + rows_) {
      return Stop();
    }
    const auto rowBytes = static_cast<std::size_t>(4 * width_);
    const std::size_t needed = pixels_.size() + rowBytes;
    if (static_cast<std::int64_t>(needed) > limit_) return Stop();
    // The buffer grows within the limit, never past it.
    if (pixels_.capacity() < needed) {
      pixels_.reserve(static_cast<std::size_t>(
          std::min<std::int64_t>(limit_, static_cast<std::int64_t>(std::max(needed, 2 * pixels_.capacity())))));
    }
    pixels_.insert(pixels_.end(), row + 4 * left_, row + 4 * (left_ + width_));
    ++rows_;
  }

  // The content kept as a 32-bit bitmap, when it is the whole of rect (the
  // content the measure found); nullptr when keeping stopped.
  platform::BitmapHandle Bitmap(const ContentRect& rect) const {
    if (!keeping_ || rows_ == 0 || rect.x != left_ || rect.width != width_ || rect.y != top_ ||
        rect.height > rows_) {
      return nullptr;
    }
    platform::BitmapHandle bitmap(FreeImage_Allocate(static_cast<int>(rect.width), static_cast<int>(rect.height), 32,
                                                     FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
    if (!bitmap) return nullptr;
    const auto rowBytes = static_cast<std::size_t>(4 * width_);
    for (std::int64_t y = 0; y < rect.height; ++y) {
      std::memcpy(FreeImage_GetScanLine(bitmap.get(), static_cast<int>(rect.height - 1 - y)),
                  pixels_.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    }
    return bitmap;
  }

 private:
  void Stop() {
    keeping_ = false;
    std::vector<std::uint8_t>().swap(pixels_);
  }

  const std::int64_t limit_;
  bool keeping_;
  std::int64_t nextY_ = 0;
  std::int64_t top_ = 0;
  std::int64_t left_ = 0;
  std::int64_t width_ = 0;
  std::int64_t rows_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace

platform::BitmapHandle DecodeCheckedImage(const CheckedImage& image, int frame) {
  // Only a GIF has frames to select.
  if (frame < 0 || (image.format == DecodableFormat::Gif && frame >= image.frames())) return nullptr;
  if (image.composed()) return frame == 0 ? ComposedFirstFrame(image) : GifPages(image, GifUse::OneFrame).ClonePage(frame);
  const std::unique_ptr<RowDecoder> decoder = SingleFrameDecoder(image);
  if (!decoder || !decoder->Start()) return nullptr;
  return FillBitmap(*decoder);
}

platform::BitmapHandle DecodeImage(std::string_view bytes, int frame) {
  const std::optional<CheckedImage> image = CheckImageBytes(bytes);
  if (!image) return nullptr;
  return DecodeCheckedImage(*image, frame);
}

bool DecodeTakesHeaders(const CheckedImage& image) {
  if (image.composed()) {
    return std::all_of(image.gif.frames.begin(), image.gif.frames.end(), [&](const GifFrameLayout& frame) {
      return frame.width == 0 || frame.height == 0 || GifFrameIndices(image, frame).Start();
    });
  }
  if (image.frames() == 0) return true;
  const std::unique_ptr<RowDecoder> decoder = SingleFrameDecoder(image);
  return decoder && decoder->Start() && decoder->width() == image.extent.width &&
         decoder->height() == image.extent.height && decoder->layout().bitsPerPixel == image.bitsPerPixel;
}

std::optional<TrimProps> MeasureTransparentEdges(const CheckedImage& image) {
  std::optional<MeasuredContent> measured = MeasureContent(image, 0);
  if (!measured) return std::nullopt;
  return measured->trim;
}

std::optional<MeasuredContent> MeasureContent(const CheckedImage& image, std::int64_t keepBytes) {
  if (image.frames() == 0) return std::nullopt;
  const std::int64_t width = image.extent.width;
  std::int64_t left = width;
  std::int64_t right = -1;
  std::int64_t top = image.extent.height;
  std::int64_t bottom = -1;
  ContentRows kept(keepBytes);
  const bool read = FirstFrameRows(image, [&](const PixelRun& run) {
    std::int64_t first = 0;
    while (first < run.width && run.pixels[4 * first + FI_RGBA_ALPHA] == 0) ++first;
    std::int64_t last = run.width - 1;
    while (last >= first && run.pixels[4 * last + FI_RGBA_ALPHA] == 0) --last;
    kept.Take(run, first, last);
    if (first > last) return;
    left = std::min(left, run.x0 + first * run.step);
    right = std::max(right, run.x0 + last * run.step);
    top = std::min(top, run.y);
    bottom = std::max(bottom, run.y);
  });
  if (!read) return std::nullopt;
  MeasuredContent measured;
  TrimProps& trim = measured.trim;
  if (right < 0) {
    trim[kTrimTop] = static_cast<std::int32_t>(image.extent.height);
    return measured;
  }
  trim[kTrimHasContent] = 1;
  trim[kTrimLeft] = static_cast<std::int32_t>(left);
  trim[kTrimRight] = static_cast<std::int32_t>(width - 1 - right);
  trim[kTrimTop] = static_cast<std::int32_t>(top);
  trim[kTrimBottom] = static_cast<std::int32_t>(image.extent.height - 1 - bottom);
  measured.pixels = kept.Bitmap(ContentRect{left, top, right - left + 1, bottom - top + 1});
  return measured;
}

platform::BitmapHandle DecodeCheckedRect(const CheckedImage& image, const ContentRect& rect) {
  if (rect.width < 1 || rect.height < 1 || rect.x < 0 || rect.y < 0 || rect.x + rect.width > image.extent.width ||
      rect.y + rect.height > image.extent.height || image.frames() == 0) {
    return nullptr;
  }
  BitmapOnFirstRow kept(rect.width, rect.height, true);
  const bool read = FirstFrameRows(image, [&](const PixelRun& run) {
    if (run.y < rect.y || run.y >= rect.y + rect.height) return;
    BYTE* out = kept.Row(run.y - rect.y);
    if (!out) return;
    // The run's pixels from the first at or right of the rectangle's left
    // edge, up to its right edge.
    std::int64_t i = rect.x > run.x0 ? (rect.x - run.x0 + run.step - 1) / run.step : 0;
    if (run.step == 1) {
      const std::int64_t end = std::min(run.width, rect.x + rect.width - run.x0);
      if (end > i) std::memcpy(out + 4 * (run.x0 + i - rect.x), run.pixels + 4 * i, static_cast<std::size_t>(4 * (end - i)));
      return;
    }
    for (; i < run.width && run.x0 + i * run.step < rect.x + rect.width; ++i) {
      std::memcpy(out + 4 * (run.x0 + i * run.step - rect.x), run.pixels + 4 * i, 4);
    }
  });
  return kept.Take(read);
}

bool ImageDataWhole(const CheckedImage& image) {
  return image.format != DecodableFormat::Png || PngDataWhole(image.bytes);
}

namespace {

// What a library holds beside its rows, whatever the image's size: zlib's
// inflate window and libpng's buffers; libjpeg's tables and its state;
// giflib's LZW tables.
constexpr std::int64_t kLibraryBytes = 65536;

std::int64_t CopyBytes(const CheckedImage& image) { return static_cast<std::int64_t>(image.bytes.size()); }

// The bytes of one row of width pixels of bitsPerPixel, unpadded.
std::int64_t RowBytesOf(std::int64_t width, int bitsPerPixel) { return (width * bitsPerPixel + 7) / 8; }

// The bytes of a FreeImage bitmap of the image's decoded size and depth
// (rows padded to 4 bytes).
std::int64_t BitmapBytes(const CheckedImage& image) {
  return (image.extent.width * image.bitsPerPixel + 31) / 32 * 4 * image.extent.height;
}

// The type of the bitmap a decode gives: 16-bit samples, which only a PNG
// has, as FreeImage's 16-bit types; else a standard bitmap.
FREE_IMAGE_TYPE DecodedType(const CheckedImage& image) {
  if (image.format != DecodableFormat::Png) return FIT_BITMAP;
  switch (image.bitsPerPixel) {
    case 16:
      return FIT_UINT16;
    case 48:
      return FIT_RGB16;
    case 64:
      return FIT_RGBA16;
    default:
      return FIT_BITMAP;
  }
}

// Whether the conversion of the decode to 32 bits needs the whole image.
bool ConvertsWhole(const CheckedImage& image) { return !ConvertsRowByRow(DecodedType(image)); }

// The JPEG frame's size rounded up to whole MCUs.
std::int64_t JpegPaddedWidth(const CheckedImage& jpeg) {
  const std::int64_t mcu = 8 * jpeg.largestHorizontalSampling;
  return (jpeg.extent.width + mcu - 1) / mcu * mcu;
}
std::int64_t JpegPaddedHeight(const CheckedImage& jpeg) {
  const std::int64_t mcu = 8 * jpeg.largestVerticalSampling;
  return (jpeg.extent.height + mcu - 1) / mcu * mcu;
}

// What a decoder holds while it gives rows, beside the copy: the library's
// rows, tables and buffers, and the decoder's own row.
std::int64_t DecoderRowBytes(const CheckedImage& image) {
  const std::int64_t width = image.extent.width;
  switch (image.format) {
    case DecodableFormat::Png: {
      // libpng's row and previous row (of the deeper of the stored and the
      // transformed depth) and the decoder's row.
      const std::int64_t transformed = RowBytesOf(width, image.bitsPerPixel);
      return kLibraryBytes + 2 * std::max(RowBytesOf(width, image.storedBitsPerPixel), transformed) + 2 + transformed;
    }
    case DecodableFormat::Jpeg: {
      // An iMCU row of every component, kept for the upsampling as well
      // (each at most the largest sampling), and the coefficients of every
      // block of a progressive or multi-scan image, two bytes each; the
      // library's row of samples and the decoder's 24-bit row.
      const std::int64_t padded = JpegPaddedWidth(image);
      const std::int64_t components = image.components;
      const std::int64_t rows = 2 * 8 * image.largestVerticalSampling * padded * components;
      const std::int64_t coefficients =
          image.progressive || image.scans > 1 ? 2 * padded * JpegPaddedHeight(image) * components : 0;
      return kLibraryBytes + rows + coefficients + width * (components + 3);
    }
    case DecodableFormat::Gif: {
      // The frames the walk found, and a row of indices and of packed
      // indices of the widest frame.
      std::int64_t widest = 0;
      for (const GifFrameLayout& frame : image.gif.frames) widest = std::max<std::int64_t>(widest, frame.width);
      return kLibraryBytes + static_cast<std::int64_t>(image.gif.frames.size() * sizeof(GifFrameLayout)) + 2 * widest;
    }
    case DecodableFormat::None:
      break;
  }
  return 0;
}

// The bytes of turning one row of width pixels to 32 bits: the one-row
// bitmap of the decoded layout and its 32-bit conversion.
std::int64_t RowConversionBytes(const CheckedImage& image) {
  return RowBytesOf(image.extent.width, image.bitsPerPixel) + 4 + 4 * image.extent.width;
}

}  // namespace

std::int64_t DecodeImageBytes(const CheckedImage& image) {
  const std::int64_t pixels = image.extent.width * image.extent.height;
  if (image.composed()) {
    // The canvas and the page cloned from it, and one frame's rows.
    return CopyBytes(image) + DecoderRowBytes(image) + 8 * pixels;
  }
  if (image.frames() == 0) return CopyBytes(image);
  // The bitmap, and its 32-bit conversion (16-bit grey through 8 bits).
  const std::int64_t conversion =
      image.bitsPerPixel == 32 ? 0 : 4 * pixels + (ConvertsWhole(image) ? pixels : 0);
  return CopyBytes(image) + DecoderRowBytes(image) + BitmapBytes(image) + conversion;
}

std::int64_t RowDecodeBytes(const CheckedImage& image) {
  if (image.frames() == 0) return 0;
  if (ConvertsWhole(image)) return DecodeImageBytes(image) - CopyBytes(image);
  // A composed GIF's frame rows are laid on a row of the screen.
  return DecoderRowBytes(image) + (image.composed() ? 4 * image.extent.width : RowConversionBytes(image));
}

std::int64_t DecodeRectBytes(const CheckedImage& image, std::int64_t width, std::int64_t height) {
  return MeasureEdgesBytes(image) + 4 * std::max<std::int64_t>(width, 0) * std::max<std::int64_t>(height, 0);
}

std::int64_t MeasureContentBytes(const CheckedImage& image, std::int64_t keepBytes) {
  // A growing buffer holds its old bytes while they move.
  return MeasureEdgesBytes(image) + 2 * std::max<std::int64_t>(keepBytes, 0);
}

std::int64_t MeasureEdgesBytes(const CheckedImage& image) { return CopyBytes(image) + RowDecodeBytes(image); }

}  // namespace ornivel
