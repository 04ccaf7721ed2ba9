#include "toolkit/image/ImageToolKit.h"

#include <FreeImage.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/filesystem/FileSystem.h"
#include "platform/text/TextConvert.h"
#include "toolkit/callbacks/Callbacks.h"
#include "toolkit/helpers/Colour.h"
#include "toolkit/helpers/Path.h"
#include "toolkit/image/ImageDecode.h"

namespace ornivel {

std::shared_ptr<QuorRefCounter> SharedImageToolKits;
std::shared_ptr<QuorRefCounter> SharedAnimationToolKits;
std::int32_t SharedImageToolKitChangedId = -1;

namespace {

// Takes over bitmap and gives its 32-bit conversion (the bitmap itself when
// it is one already); nullptr when FreeImage cannot convert it.
FIBITMAP* TakeAs32Bits(FIBITMAP* bitmap) {
  if (!bitmap) return nullptr;
  if (FreeImage_GetImageType(bitmap) == FIT_BITMAP && FreeImage_GetBPP(bitmap) == 32) return bitmap;
  FIBITMAP* converted = FreeImage_ConvertTo32Bits(bitmap);
  if (!converted) {
    // 16-bit grey and other non-standard types go through 8 bits first.
    if (FIBITMAP* standard = FreeImage_ConvertToStandardType(bitmap, TRUE)) {
      converted = FreeImage_ConvertTo32Bits(standard);
      FreeImage_Unload(standard);
    }
  }
  FreeImage_Unload(bitmap);
  return converted;
}

// The path to test and read for a given path whose normalised form is
// stored: absolute paths keep their one leading "/".
std::string FileSystemPath(const std::string& given, const std::string& stored) {
  const std::size_t first = given.find_first_not_of(' ');
  if (first != std::string::npos && (given[first] == '/' || given[first] == '\\')) {
    return "/" + stored;
  }
  return stored;
}

std::string SharedImageKey(const std::string& path, int frame) {
  return "[" + path + "][" + platform::IntToText(frame) + "]";
}

// Moves a negative origin of a span to 0, shortening the span by as much.
void ClipNegativeOrigin(std::int64_t& origin, std::int64_t& extent) {
  if (origin >= 0) return;
  extent += origin;
  origin = 0;
}

// A FreeImage paste in copy mode of a piece that may be missing.
void PasteCopy(FIBITMAP* destination, FIBITMAP* piece, std::int64_t x, std::int64_t y) {
  if (piece) FreeImage_Paste(destination, piece, static_cast<int>(x), static_cast<int>(y), 256);
}

// A rectangle copy whose right and bottom edges are computed without
// overflow; nullptr when they leave the int range.
FIBITMAP* CopyRect(FIBITMAP* bitmap, std::int64_t left, std::int64_t top, std::int64_t right,
                   std::int64_t bottom) {
  for (const std::int64_t edge : {left, top, right, bottom}) {
    if (edge < INT_MIN || edge > INT_MAX) return nullptr;
  }
  return FreeImage_Copy(bitmap, static_cast<int>(left), static_cast<int>(top),
                        static_cast<int>(right), static_cast<int>(bottom));
}

}  // namespace

QuorImageToolKit::~QuorImageToolKit() {
  if (image_) FreeImage_Unload(image_);
}

void QuorImageToolKit::ReplaceBitmap(FIBITMAP* bitmap) {
  if (!image_ && !bitmap) return;
  if (image_) FreeImage_Unload(image_);
  image_ = bitmap;
  pixmap_.reset();
  dirtyCRC = 1;
}

void QuorImageToolKit::RebuildFromPixmap() {
  FIBITMAP* rebuilt = platform::BitmapFromPixmap(*pixmap_);
  std::shared_ptr<platform::Pixmap> view = std::move(pixmap_);
  ReplaceBitmap(rebuilt);
  // The pixmap now mirrors the bitmap exactly, so it stays the view.
  if (rebuilt) pixmap_ = std::move(view);
}

int QuorImageToolKit::Create(int width, int height, int r, int g, int b, int a) {
  ReplaceBitmap(nullptr);
  path.clear();
  if (width < 1 || height < 1) return 0;
  FIBITMAP* bitmap = FreeImage_Allocate(width, height, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                        FI_RGBA_BLUE_MASK);
  if (!bitmap) return 0;
  const std::uint32_t word = PackARGB(r, g, b, a);
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                                 static_cast<std::uint8_t>(word >> 16),
                                 static_cast<std::uint8_t>(word >> 24)};
  BYTE* firstRow = FreeImage_GetScanLine(bitmap, 0);
  for (int x = 0; x < width; ++x) std::memcpy(firstRow + 4 * x, bytes, 4);
  for (int y = 1; y < height; ++y) {
    std::memcpy(FreeImage_GetScanLine(bitmap, y), firstRow, 4 * static_cast<std::size_t>(width));
  }
  ReplaceBitmap(bitmap);
  return 1;
}

void QuorImageToolKit::OnFree() { ReplaceBitmap(nullptr); }

int QuorImageToolKit::Load(const std::string& givenPath, int frame) {
  ReplaceBitmap(nullptr);
  if (frame < 0) return 0;
  path = NormalisePath(givenPath, "/", 0);
  Frame = frame;
  const std::string filePath = FileSystemPath(givenPath, path);
  if (platform::FileType(filePath) != platform::PathType::File) return 0;
  const std::optional<std::string> bytes = platform::ReadWholeFile(filePath);
  if (!bytes) return 0;
  FIBITMAP* image = TakeAs32Bits(DecodeImage(*bytes, frame, filePath));
  if (!image) return 0;
  ReplaceBitmap(image);
  return 1;
}

int QuorImageToolKit::InjectPixmap(const std::shared_ptr<platform::Pixmap>& pixmap,
                                   const std::string& newPath) {
  ReplaceBitmap(nullptr);
  if (!pixmap) return 0;
  path = NormalisePath(newPath, "/", 0);
  FIBITMAP* bitmap = platform::BitmapFromPixmap(*pixmap);
  if (!bitmap) return 0;
  ReplaceBitmap(bitmap);
  return 1;
}

int QuorImageToolKit::InjectFreeImage(FIBITMAP* bitmap, const std::string& newPath) {
  // The toolkit's own bitmap is taken over like any other, not released
  // before it is converted.
  if (bitmap && bitmap == image_) {
    image_ = nullptr;
    pixmap_.reset();
  }
  ReplaceBitmap(nullptr);
  if (!bitmap) return 0;
  path = NormalisePath(newPath, "/", 0);
  FIBITMAP* converted = TakeAs32Bits(bitmap);
  if (!converted) return 0;
  ReplaceBitmap(converted);
  return 1;
}

int QuorImageToolKit::isValid() const { return image_ ? 1 : 0; }

int QuorImageToolKit::Area() const { return Width() * Height(); }

int QuorImageToolKit::Height() const {
  return image_ ? static_cast<int>(FreeImage_GetHeight(image_)) : 0;
}

int QuorImageToolKit::Width() const {
  return image_ ? static_cast<int>(FreeImage_GetWidth(image_)) : 0;
}

TrimProps QuorImageToolKit::GetTrimProps(int alphaTest, int colourTest, int r, int g, int b, int x,
                                         int y, int w, int h) const {
  TrimProps result{};
  // The scan reads 4 bytes per pixel; an image of another depth (an 8-bit
  // grey image) is answered like no image rather than read past its rows.
  if (!image_ || FreeImage_GetBPP(image_) != 32) return result;
  const std::int64_t width = Width();
  const std::int64_t height = Height();
  std::int64_t left = x;
  std::int64_t top = y;
  std::int64_t regionWidth = w == -1 ? width : w;
  std::int64_t regionHeight = h == -1 ? height : h;
  ClipNegativeOrigin(left, regionWidth);
  ClipNegativeOrigin(top, regionHeight);
  if (left + regionWidth > width) regionWidth = width - left;
  if (top + regionHeight > height) regionHeight = height - top;
  if (regionWidth == 0 || regionHeight == 0 || (!alphaTest && !colourTest)) {
    result[kTrimHasContent] = regionWidth > 0 && regionHeight > 0 ? 1 : 0;
    return result;
  }
  // A region clipped to a negative extent holds no pixel: no content, and
  // every one of its rows (if it has any) counts as empty.
  if (regionWidth < 0 || regionHeight < 0) {
    result[kTrimTop] = static_cast<std::int32_t>(std::max<std::int64_t>(regionHeight, 0));
    return result;
  }

  auto isContent = [&](const BYTE* pixel) {
    if (alphaTest && pixel[FI_RGBA_ALPHA] == 0) return false;
    if (colourTest && pixel[FI_RGBA_RED] == r && pixel[FI_RGBA_GREEN] == g &&
        pixel[FI_RGBA_BLUE] == b) {
      return false;
    }
    return true;
  };
  // FreeImage keeps rows bottom-up; row 0 here is the top row.
  auto row = [&](std::int64_t rowIndex) {
    return FreeImage_GetScanLine(image_, static_cast<int>(height - 1 - rowIndex)) + 4 * left;
  };
  auto rowHasContent = [&](std::int64_t rowIndex) {
    const BYTE* pixel = row(rowIndex);
    for (std::int64_t c = 0; c < regionWidth; ++c, pixel += 4) {
      if (isContent(pixel)) return true;
    }
    return false;
  };

  result[kTrimHasContent] = 1;
  std::int64_t emptyTop = 0;
  while (emptyTop < regionHeight && !rowHasContent(top + emptyTop)) ++emptyTop;
  result[kTrimTop] = static_cast<std::int32_t>(emptyTop);
  if (emptyTop == regionHeight) {
    result[kTrimHasContent] = 0;
    return result;
  }
  std::int64_t emptyBottom = 0;
  while (!rowHasContent(top + regionHeight - 1 - emptyBottom)) ++emptyBottom;
  result[kTrimBottom] = static_cast<std::int32_t>(emptyBottom);

  // Rows in the empty top and bottom bands hold no content, so the column
  // scans look only at the rows between them.
  const std::int64_t firstRow = top + emptyTop;
  const std::int64_t lastRow = top + regionHeight - 1 - emptyBottom;
  auto columnHasContent = [&](std::int64_t column) {
    for (std::int64_t rowIndex = firstRow; rowIndex <= lastRow; ++rowIndex) {
      if (isContent(row(rowIndex) + 4 * column)) return true;
    }
    return false;
  };
  std::int64_t emptyLeft = 0;
  while (!columnHasContent(emptyLeft)) ++emptyLeft;
  result[kTrimLeft] = static_cast<std::int32_t>(emptyLeft);
  std::int64_t emptyRight = 0;
  while (!columnHasContent(regionWidth - 1 - emptyRight)) ++emptyRight;
  result[kTrimRight] = static_cast<std::int32_t>(emptyRight);
  return result;
}

int QuorImageToolKit::save(const std::string& filePath) const {
  if (!image_) return 0;
  if (platform::FileType(filePath) == platform::PathType::File) platform::DeleteFile(filePath);
  if (platform::FileType(filePath) != platform::PathType::None) return 0;
  if (FreeImage_Save(FIF_PNG, image_, filePath.c_str(), PNG_DEFAULT)) return 1;
  // Leave no half-written file behind.
  if (platform::FileType(filePath) == platform::PathType::File) platform::DeleteFile(filePath);
  return 0;
}

std::shared_ptr<QuorImageToolKit> QuorImageToolKit::copy() const {
  if (!image_) return nullptr;
  auto result = std::make_shared<QuorImageToolKit>();
  result->ReplaceBitmap(FreeImage_Clone(image_));
  result->dirtyCRC = 1;
  return result;
}

std::shared_ptr<QuorImageToolKit> QuorImageToolKit::Cut(int x, int y, int w, int h) const {
  if (!image_) return nullptr;
  auto result = std::make_shared<QuorImageToolKit>();
  result->ReplaceBitmap(CopyRect(image_, x, y, std::int64_t{x} + w, std::int64_t{y} + h));
  result->dirtyCRC = 1;
  return result;
}

std::shared_ptr<platform::Pixmap> QuorImageToolKit::Pixmap(int copy) {
  if (!image_) return nullptr;
  if (!pixmap_) pixmap_ = platform::PixmapFromBitmap(image_);
  if (!pixmap_) return nullptr;
  return copy ? pixmap_->Copy() : pixmap_;
}

int QuorImageToolKit::paste(const std::shared_ptr<QuorImageToolKit>& source, int x, int y,
                            int alpha, int blend, int sourceX, int sourceY, int sourceW,
                            int sourceH) {
  if (readOnly || !image_ || !source || !source->image_) return 0;
  const std::int64_t width = Width();
  const std::int64_t height = Height();
  const std::int64_t fullSourceWidth = source->Width();
  const std::int64_t fullSourceHeight = source->Height();
  if (sourceX >= fullSourceWidth || sourceY >= fullSourceHeight || x >= width || y >= height) {
    return 0;
  }
  if (blend && alpha == 0) return 0;

  std::int64_t fromX = sourceX;
  std::int64_t fromY = sourceY;
  std::int64_t pieceWidth = sourceW;
  std::int64_t pieceHeight = sourceH;
  std::int64_t toX = x;
  std::int64_t toY = y;
  if (pieceWidth == -1 || pieceHeight == -1) {
    pieceWidth = fullSourceWidth;
    pieceHeight = fullSourceHeight;
  }
  ClipNegativeOrigin(fromX, pieceWidth);
  ClipNegativeOrigin(fromY, pieceHeight);
  pieceWidth = std::min(pieceWidth, fullSourceWidth - fromX);
  pieceHeight = std::min(pieceHeight, fullSourceHeight - fromY);
  if (pieceWidth <= 0 || pieceHeight <= 0 || toX + pieceWidth <= 0 || toY + pieceHeight <= 0) {
    return 0;
  }
  if (toX < 0) {
    fromX -= toX;
    pieceWidth += toX;
    toX = 0;
  }
  if (toY < 0) {
    fromY -= toY;
    pieceHeight += toY;
    toY = 0;
  }
  pieceWidth = std::min(pieceWidth, width - toX);
  pieceHeight = std::min(pieceHeight, height - toY);
  if (pieceWidth <= 0 || pieceHeight <= 0) return 0;

  // Pasting an image onto itself reads from a copy, so no pixel is read
  // after it was overwritten.
  const std::shared_ptr<QuorImageToolKit> from = source.get() == this ? copy() : source;

  if (!blend && alpha == 255 && pieceWidth == fullSourceWidth && pieceHeight == fullSourceHeight) {
    if (!FreeImage_Paste(image_, from->image_, static_cast<int>(toX), static_cast<int>(toY), 256)) {
      return 0;
    }
    pixmap_.reset();
    dirtyCRC = 1;
    return 1;
  }

  const std::shared_ptr<platform::Pixmap> target = Pixmap(0);
  const std::shared_ptr<platform::Pixmap> pixels = from->Pixmap(0);
  if (!target || !pixels || target->format() != platform::PF_BGRA8888 ||
      pixels->format() != platform::PF_BGRA8888) {
    return 0;
  }
  for (std::int64_t row = 0; row < pieceHeight; ++row) {
    for (std::int64_t column = 0; column < pieceWidth; ++column) {
      BlendPixelPtrWithPixelPtr(
          target->PixelPtr(static_cast<int>(toX + column), static_cast<int>(toY + row)),
          pixels->PixelPtr(static_cast<int>(fromX + column), static_cast<int>(fromY + row)), blend,
          alpha);
    }
  }
  RebuildFromPixmap();
  return 0;
}

void QuorImageToolKit::Bleed(int n, int r, int g, int b, int a) {
  if (readOnly || n <= 0 || !image_) return;
  const std::int64_t width = Width();
  const std::int64_t height = Height();
  const std::int64_t newWidth = width + 2 * std::int64_t{n};
  const std::int64_t newHeight = height + 2 * std::int64_t{n};
  if (newWidth > INT_MAX || newHeight > INT_MAX) return;

  FIBITMAP* leftColumn = CopyRect(image_, 0, 0, 1, height);
  FIBITMAP* rightColumn = CopyRect(image_, width - 1, 0, width, height);
  FIBITMAP* topRow = CopyRect(image_, 0, 0, width, 1);
  FIBITMAP* bottomRow = CopyRect(image_, 0, height - 1, width, height);
  const std::int64_t cornerSpots[4][2] = {{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}};
  FIBITMAP* corners[4] = {};
  for (int i = 0; i < 4; ++i) {
    const std::int64_t cx = cornerSpots[i][0];
    const std::int64_t cy = cornerSpots[i][1];
    if (FIBITMAP* pixel = CopyRect(image_, cx, cy, cx + 1, cy + 1)) {
      corners[i] = FreeImage_Rescale(pixel, n, n, FILTER_BOX);
      FreeImage_Unload(pixel);
    }
  }

  RGBQUAD colour{};
  colour.rgbRed = static_cast<BYTE>(r);
  colour.rgbGreen = static_cast<BYTE>(g);
  colour.rgbBlue = static_cast<BYTE>(b);
  colour.rgbReserved = static_cast<BYTE>(a);
  FIBITMAP* enlarged = FreeImage_EnlargeCanvas(image_, n, n, n, n, &colour, FI_COLOR_IS_RGBA_COLOR);
  if (enlarged) {
    for (std::int64_t i = 0; i < n; ++i) {
      PasteCopy(enlarged, leftColumn, i, n);
      PasteCopy(enlarged, rightColumn, newWidth - 1 - i, n);
      PasteCopy(enlarged, topRow, n, i);
      PasteCopy(enlarged, bottomRow, n, newHeight - 1 - i);
    }
    PasteCopy(enlarged, corners[0], 0, 0);
    PasteCopy(enlarged, corners[1], newWidth - n, 0);
    PasteCopy(enlarged, corners[2], 0, newHeight - n);
    PasteCopy(enlarged, corners[3], newWidth - n, newHeight - n);
  }
  for (FIBITMAP* piece : {leftColumn, rightColumn, topRow, bottomRow, corners[0], corners[1],
                          corners[2], corners[3]}) {
    if (piece) FreeImage_Unload(piece);
  }
  ReplaceBitmap(enlarged);
}

void QuorImageToolKit::BlendPixelPtrWithPixelPtr(std::uint8_t* destination,
                                                 const std::uint8_t* source, int blend, int alpha) {
  const int sourceAlpha = source[FI_RGBA_ALPHA];
  const int effective =
      alpha == 255 ? sourceAlpha : static_cast<int>((sourceAlpha / 255.0) * alpha);
  auto copyPixel = [&] {
    destination[FI_RGBA_RED] = source[FI_RGBA_RED];
    destination[FI_RGBA_GREEN] = source[FI_RGBA_GREEN];
    destination[FI_RGBA_BLUE] = source[FI_RGBA_BLUE];
    destination[FI_RGBA_ALPHA] = static_cast<std::uint8_t>(effective);
  };
  if (!blend || effective == 255) {
    copyPixel();
    return;
  }
  if (sourceAlpha == 0) return;
  const int destinationAlpha = destination[FI_RGBA_ALPHA];
  if (destinationAlpha == 0) {
    copyPixel();
    return;
  }
  const int outAlpha = (effective * 255 + (255 - effective) * destinationAlpha + 127) / 255;
  // Only an alpha argument outside 0..255 can bring the result to 0 or below.
  if (outAlpha <= 0) return;
  const int ownWeight = ((255 - effective) * destinationAlpha + 127) / 255;
  for (const int channel : {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE}) {
    destination[channel] = static_cast<std::uint8_t>(
        (effective * source[channel] + ownWeight * destination[channel] + 127) / outAlpha);
  }
  destination[FI_RGBA_ALPHA] = static_cast<std::uint8_t>(outAlpha);
}

void SetupImageToolKitModule() {
  static bool done = false;
  if (done) return;
  done = true;
  // The callback module first (it registers "Tick" as id 0), then this
  // module's own callback name, then the registries.
  InitCallableModule();
  SharedImageToolKitChangedId = RegisterCallbackId("Shared Image Toolkit Changed");
  SharedImageToolKits = std::make_shared<QuorRefCounter>();
  SharedAnimationToolKits = std::make_shared<QuorRefCounter>();
}

std::shared_ptr<QuorImageToolKit> LoadImageToolKit(const std::string& path, int frame, int shared) {
  SetupImageToolKitModule();
  if (!shared) {
    auto toolkit = std::make_shared<QuorImageToolKit>();
    return toolkit->Load(path, frame) ? toolkit : nullptr;
  }
  const std::string key = SharedImageKey(path, frame);
  if (auto registered = std::dynamic_pointer_cast<QuorImageToolKit>(SharedImageToolKits->Get(key))) {
    SharedImageToolKits->Use(key);
    return registered;
  }
  auto toolkit = std::make_shared<QuorImageToolKit>();
  if (!toolkit->Load(path, frame)) return nullptr;
  toolkit->shared = 1;
  toolkit->sharedKey = key;
  toolkit->sharedRefCounter = SharedImageToolKits;
  SharedImageToolKits->add(key, toolkit);
  return toolkit;
}

std::shared_ptr<QuorImageToolKit> GetSharedImageToolKit(const std::string& path, int frame) {
  SetupImageToolKitModule();
  return std::dynamic_pointer_cast<QuorImageToolKit>(SharedImageToolKits->Get(SharedImageKey(path, frame)));
}

}  // namespace ornivel
