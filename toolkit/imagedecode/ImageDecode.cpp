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
      return std::make_unique<PngRows>(image.bytes, !image.dataChecked);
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

// Every row of a started decoder in a bitmap of its layout, made once the
// first row came: data that give no row cost no bitmap.
platform::BitmapHandle FillBitmap(RowDecoder& decoder) {
  std::int64_t y = 0;
  const std::uint8_t* row = decoder.NextRow(y);
  if (!row) return nullptr;
  platform::BitmapHandle bitmap =
      AllocateBitmap(decoder.layout(), static_cast<int>(decoder.width()), static_cast<int>(decoder.height()));
  if (!bitmap) return nullptr;
  const auto rowBytes = static_cast<std::size_t>(decoder.layout().RowBytes(decoder.width()));
  for (; row; row = decoder.NextRow(y)) {
    std::memcpy(FreeImage_GetScanLine(bitmap.get(), static_cast<int>(decoder.height() - 1 - y)), row, rowBytes);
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

// The rows of a started decoder at 32 bits, as TakeAs32Bits converts its
// whole bitmap: row by row, but for 16-bit grey (whose conversion scales by
// the range of the whole image), which is decoded whole.
bool ConvertedRows(RowDecoder& decoder, const Run32Sink& sink) {
  RowsTo32 convert(decoder.layout(), static_cast<int>(decoder.width()));
  if (!convert.IsReady()) {
    const platform::BitmapHandle whole = TakeAs32Bits(FillBitmap(decoder));
    if (!whole) return false;
    for (std::int64_t y = 0; y < decoder.height(); ++y) {
      sink(WholeRow(y, decoder.width(), FreeImage_GetScanLine(whole.get(), static_cast<int>(decoder.height() - 1 - y))));
    }
    return true;
  }
  std::int64_t y = 0;
  while (const std::uint8_t* row = decoder.NextRow(y)) {
    const BYTE* converted = convert.Convert(row);
    if (!converted) return false;
    sink(WholeRow(y, decoder.width(), converted));
  }
  return decoder.Finish();
}

// Frame 0 of a composed GIF at 32 bits: the screen in its background, the
// frame's pixels laid on it where they are not transparent.
bool ComposedFirstFrameRows(const CheckedImage& gif, const Run32Sink& sink) {
  const std::int64_t width = gif.extent.width;
  const std::uint32_t background = GifBackground(gif);
  std::vector<std::uint32_t> row(static_cast<std::size_t>(width), background);
  const auto bytes = [&] { return reinterpret_cast<const BYTE*>(row.data()); };
  const GifFrameLayout& frame = gif.gif.frames.front();
  const bool drawn = frame.width > 0 && frame.height > 0;
  for (std::int64_t y = 0; y < gif.extent.height; ++y) {
    if (!drawn || y < frame.top || y >= std::int64_t{frame.top} + frame.height) sink(WholeRow(y, width, bytes()));
  }
  if (!drawn) return true;
  GifFrameIndices indices(gif, frame);
  if (!indices.Start()) return false;
  const GifPalette palette = GifFramePalette(indices);
  std::int64_t y = 0;
  while (const std::uint8_t* pixels = indices.NextRow(y)) {
    std::fill(row.begin(), row.end(), background);
    // Rows below the screen are read but not shown.
    if (frame.top + y >= gif.extent.height) continue;
    LayFrameRow(pixels, frame.width, indices.transparent(), palette, row.data() + frame.left);
    sink(WholeRow(frame.top + y, width, bytes()));
  }
  return indices.Finish();
}

// The pixels of an interlaced PNG at 32 bits, pass by pass as libpng
// decodes them, holding one row: each pixel's conversion is that of the
// whole image. 16-bit grey, whose conversion scales by the whole image's
// range, is decoded whole.
bool InterlacedPngRuns(const CheckedImage& png, const Run32Sink& sink) {
  PngRows passes(png.bytes, !png.dataChecked, PngInterlace::ByPass);
  if (!passes.Start()) return false;
  if (!RowsTo32(passes.layout(), 1).IsReady()) {
    PngRows whole(png.bytes, !png.dataChecked);
    return whole.Start() && ConvertedRows(whole, sink);
  }
  std::optional<RowsTo32> convert;
  std::int64_t convertWidth = 0;
  RowPlace place;
  while (const std::uint8_t* row = passes.NextPassRow(place)) {
    if (!convert || convertWidth != place.width) {
      convert.emplace(passes.layout(), static_cast<int>(place.width));
      convertWidth = place.width;
    }
    const BYTE* converted = convert->Convert(row);
    if (!converted) return false;
    sink(PixelRun{place, converted});
  }
  return passes.Finish();
}

bool FirstFrameRows(const CheckedImage& image, const Run32Sink& sink) {
  if (image.composed()) return ComposedFirstFrameRows(image, sink);
  if (image.format == DecodableFormat::Png && image.interlaced) return InterlacedPngRuns(image, sink);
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
  if (image.composed()) return GifPages(image, GifUse::OneFrame).ClonePage(frame);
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
  platform::BitmapHandle kept(FreeImage_Allocate(static_cast<int>(rect.width), static_cast<int>(rect.height), 32,
                                                 FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
  if (!kept) return nullptr;
  const bool read = FirstFrameRows(image, [&](const PixelRun& run) {
    if (run.y < rect.y || run.y >= rect.y + rect.height) return;
    BYTE* out = FreeImage_GetScanLine(kept.get(), static_cast<int>(rect.height - 1 - (run.y - rect.y)));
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
  if (!read) return nullptr;
  return kept;
}

std::int64_t DecodeRectBytes(const CheckedImage& image, std::int64_t width, std::int64_t height) {
  return MeasureEdgesBytes(image) + 4 * std::max<std::int64_t>(width, 0) * std::max<std::int64_t>(height, 0);
}

std::int64_t MeasureContentBytes(const CheckedImage& image, std::int64_t keepBytes) {
  // A growing buffer holds its old bytes while they move.
  return MeasureEdgesBytes(image) + 2 * std::max<std::int64_t>(keepBytes, 0);
}

std::int64_t MeasureEdgesBytes(const CheckedImage& image) {
  return static_cast<std::int64_t>(image.bytes.size()) + image.rowDecodeBytes;
}

}  // namespace ornivel
