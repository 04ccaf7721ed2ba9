#include "toolkit/image/ImageToolKit.h"

#include <FreeImage.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>
#include <utility>

#include "platform/filesystem/FileSystem.h"
#include "platform/state/ModuleState.h"
#include "platform/text/TextConvert.h"
#include "toolkit/callbacks/Callbacks.h"
#include "toolkit/image/ImagePngEncode.h"
#include "toolkit/imagedecode/BitmapEdit.h"
#include "toolkit/imagedecode/ImageDecode.h"
#include "toolkit/path/Path.h"

namespace ornivel {

std::shared_ptr<QuorRefCounter> SharedImageToolKits;
std::shared_ptr<QuorRefCounter> SharedAnimationToolKits;
std::int32_t SharedImageToolKitChangedId = -1;

namespace {

// The module's one-time set-up; its registries and callback id are the
// globals above, whose names the module's users share.
struct ImageToolKitModule {
  platform::OnceFlag setUp;
};

// Moves a negative origin of a span to 0, shortening the span by as much.
void ClipNegativeOrigin(std::int64_t& origin, std::int64_t& extent) {
  if (origin >= 0) return;
  extent += origin;
  origin = 0;
}

// A FreeImage paste in copy mode.
void PasteCopy(FIBITMAP* destination, FIBITMAP* piece, std::int64_t x, std::int64_t y) {
  FreeImage_Paste(destination, piece, static_cast<int>(x), static_cast<int>(y), 256);
}

}  // namespace

QuorImageToolKit::~QuorImageToolKit() = default;

void QuorImageToolKit::ReplaceBitmap(platform::BitmapHandle bitmap) {
  if (!image_ && !bitmap) return;
  image_ = std::move(bitmap);
  pixmap_.reset();
  dirtyCRC = 1;
}

void QuorImageToolKit::RebuildFromPixmap() {
  platform::BitmapHandle rebuilt = platform::BitmapFromPixmap(*pixmap_);
  const bool built = rebuilt != nullptr;
  std::shared_ptr<platform::Pixmap> view = std::move(pixmap_);
  ReplaceBitmap(std::move(rebuilt));
  // The pixmap now mirrors the bitmap exactly, so it stays the view.
  if (built) pixmap_ = std::move(view);
}

int QuorImageToolKit::Create(int width, int height, int r, int g, int b, int a) {
  ReplaceBitmap(nullptr);
  path.clear();
  platform::BitmapHandle bitmap = AllocateFilled(width, height, r, g, b, a);
  if (!bitmap) return 0;
  ReplaceBitmap(std::move(bitmap));
  return 1;
}

void QuorImageToolKit::OnFree() { ReplaceBitmap(nullptr); }

DecodedImageFile DecodeImageFile(const std::string& path, int frame) {
  if (frame < 0) return DecodedImageFile();
  // The file is opened under exactly the name given: "\" is a character of
  // a file name here, never a separator to split it at.
  const std::optional<CheckedImage> image = CheckImageFile(path);
  if (!image) return DecodedImageFile();
  return DecodedImageFile(TakeAs32Bits(DecodeCheckedImage(*image, frame)));
}

int QuorImageToolKit::Load(const std::string& givenPath, int frame) {
  // The image held so far goes before the file is read.
  ReplaceBitmap(nullptr);
  return LoadDecoded(givenPath, frame, DecodeImageFile(givenPath, frame));
}

int QuorImageToolKit::LoadDecoded(const std::string& givenPath, int frame, DecodedImageFile decoded) {
  ReplaceBitmap(nullptr);
  if (frame < 0) return 0;
  path = NormalisePath(givenPath, "/", 0);
  Frame = frame;
  if (!decoded.isValid()) return 0;
  ReplaceBitmap(decoded.Release());
  return 1;
}

int QuorImageToolKit::InjectPixmap(const std::shared_ptr<platform::Pixmap>& pixmap,
                                   const std::string& newPath) {
  ReplaceBitmap(nullptr);
  if (!pixmap) return 0;
  path = NormalisePath(newPath, "/", 0);
  platform::BitmapHandle bitmap = platform::BitmapFromPixmap(*pixmap);
  if (!bitmap) return 0;
  ReplaceBitmap(std::move(bitmap));
  return 1;
}

int QuorImageToolKit::InjectFreeImage(FIBITMAP* bitmap, const std::string& newPath) {
  // The toolkit's own bitmap is taken over like any other, not released
  // before it is converted.
  platform::BitmapHandle given(bitmap);
  if (bitmap && bitmap == image_.get()) {
    (void)image_.release();
    pixmap_.reset();
  }
  ReplaceBitmap(nullptr);
  if (!given) return 0;
  path = NormalisePath(newPath, "/", 0);
  platform::BitmapHandle converted = TakeAs32Bits(std::move(given));
  if (!converted) return 0;
  ReplaceBitmap(std::move(converted));
  return 1;
}

int QuorImageToolKit::isValid() const { return image_ ? 1 : 0; }

int QuorImageToolKit::Area() const { return Width() * Height(); }

int QuorImageToolKit::Height() const {
  return image_ ? static_cast<int>(FreeImage_GetHeight(image_.get())) : 0;
}

int QuorImageToolKit::Width() const {
  return image_ ? static_cast<int>(FreeImage_GetWidth(image_.get())) : 0;
}

TrimProps TransparentEdges(FIBITMAP* bitmap) { return BitmapTrimProps(bitmap, 1, 0, 0, 0, 0, 0, 0, -1, -1); }

ContentRect ContentRectOf(const TrimProps& trim, std::int64_t width, std::int64_t height) {
  if (!trim[kTrimHasContent]) return ContentRect();
  return ContentRect{trim[kTrimLeft], trim[kTrimTop], width - trim[kTrimLeft] - trim[kTrimRight],
                     height - trim[kTrimTop] - trim[kTrimBottom]};
}

TrimProps QuorImageToolKit::GetTrimProps(int alphaTest, int colourTest, int r, int g, int b, int x,
                                         int y, int w, int h) const {
  return BitmapTrimProps(image_.get(), alphaTest, colourTest, r, g, b, x, y, w, h);
}

TrimProps BitmapTrimProps(FIBITMAP* image, int alphaTest, int colourTest, int r, int g, int b, int x,
                          int y, int w, int h) {
  TrimProps result{};
  // The scan reads 4 bytes per pixel; an image of another depth (an 8-bit
  // grey image) is answered like no image rather than read past its rows.
  if (!image || FreeImage_GetBPP(image) != 32) return result;
  const std::int64_t width = FreeImage_GetWidth(image);
  const std::int64_t height = FreeImage_GetHeight(image);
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
    return FreeImage_GetScanLine(image, static_cast<int>(height - 1 - rowIndex)) + 4 * left;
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
  if (!image_ || !platform::ClearForNewFile(filePath)) return 0;
  // The PNG is made in memory by the encoder that writes the pages, and
  // written with every write checked; a failed write leaves no partial
  // file. An image of fewer bits (a grey-scale one) is saved as its 32-bit
  // conversion, which reads back with the same pixels.
  std::optional<std::string> png;
  WorkerPool onThisThread(0);
  if (FreeImage_GetBPP(image_.get()) == 32) {
    png = StartPngEncoding(*this, onThisThread).Finish();
  } else {
    QuorImageToolKit converted;
    converted.ReplaceBitmap(platform::BitmapHandle(FreeImage_ConvertTo32Bits(image_.get())));
    if (converted.image_) png = StartPngEncoding(converted, onThisThread).Finish();
  }
  return png && platform::WriteWholeFile(filePath, *png) ? 1 : 0;
}

std::shared_ptr<QuorImageToolKit> QuorImageToolKit::copy() const {
  if (!image_) return nullptr;
  auto result = std::make_shared<QuorImageToolKit>();
  result->ReplaceBitmap(platform::BitmapHandle(FreeImage_Clone(image_.get())));
  result->dirtyCRC = 1;
  return result;
}

std::shared_ptr<QuorImageToolKit> QuorImageToolKit::Cut(int x, int y, int w, int h) const {
  if (!image_) return nullptr;
  auto result = std::make_shared<QuorImageToolKit>();
  result->ReplaceBitmap(CopyRect(image_.get(), x, y, std::int64_t{x} + w, std::int64_t{y} + h));
  result->dirtyCRC = 1;
  return result;
}

std::shared_ptr<platform::Pixmap> QuorImageToolKit::Pixmap(int copy) {
  if (!image_) return nullptr;
  if (!pixmap_) pixmap_ = platform::PixmapFromBitmap(image_.get());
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
    if (!FreeImage_Paste(image_.get(), from->image_.get(), static_cast<int>(toX), static_cast<int>(toY), 256)) {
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

int QuorImageToolKit::Bleed(int n, int r, int g, int b, int a) {
  if (readOnly || n <= 0 || !image_) return 0;
  const std::int64_t width = Width();
  const std::int64_t height = Height();
  const std::int64_t newWidth = width + 2 * std::int64_t{n};
  const std::int64_t newHeight = height + 2 * std::int64_t{n};
  if (newWidth > INT_MAX || newHeight > INT_MAX) return 0;

  // The larger canvas first: when it cannot be made, nothing else is.
  platform::BitmapHandle enlarged = ChangeCanvas(image_.get(), n, n, n, n, r, g, b, a);
  if (!enlarged) return 0;

  // The edge columns and rows, and each corner pixel grown to an n x n block.
  enum { kLeft, kRight, kTop, kBottom, kTopLeft, kTopRight, kBottomLeft, kBottomRight, kPieces };
  platform::BitmapHandle pieces[kPieces] = {
      CopyRect(image_.get(), 0, 0, 1, height),
      CopyRect(image_.get(), width - 1, 0, width, height),
      CopyRect(image_.get(), 0, 0, width, 1),
      CopyRect(image_.get(), 0, height - 1, width, height),
  };
  const std::int64_t cornerSpots[4][2] = {{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}};
  for (int i = 0; i < 4; ++i) {
    const std::int64_t cx = cornerSpots[i][0];
    const std::int64_t cy = cornerSpots[i][1];
    if (const platform::BitmapHandle pixel = CopyRect(image_.get(), cx, cy, cx + 1, cy + 1)) {
      pieces[kTopLeft + i].reset(FreeImage_Rescale(pixel.get(), n, n, FILTER_BOX));
    }
  }
  // Without every edge piece the border would not repeat the edges: the
  // image stays as it was.
  const bool piecesMade = std::all_of(std::begin(pieces), std::end(pieces),
                                      [](const platform::BitmapHandle& piece) { return piece != nullptr; });
  if (!piecesMade) return 0;
  FIBITMAP* canvas = enlarged.get();
  for (std::int64_t i = 0; i < n; ++i) {
    PasteCopy(canvas, pieces[kLeft].get(), i, n);
    PasteCopy(canvas, pieces[kRight].get(), newWidth - 1 - i, n);
    PasteCopy(canvas, pieces[kTop].get(), n, i);
    PasteCopy(canvas, pieces[kBottom].get(), n, newHeight - 1 - i);
  }
  PasteCopy(canvas, pieces[kTopLeft].get(), 0, 0);
  PasteCopy(canvas, pieces[kTopRight].get(), newWidth - n, 0);
  PasteCopy(canvas, pieces[kBottomLeft].get(), 0, newHeight - n);
  PasteCopy(canvas, pieces[kBottomRight].get(), newWidth - n, newHeight - n);
  ReplaceBitmap(std::move(enlarged));
  return 1;
}

std::string SharedImageToolKitKey(const std::string& path, int frame) {
  return "[" + path + "][" + platform::IntToText(frame) + "]";
}

void SetupImageToolKitModule() {
  // The callback module first (it registers "Tick" as id 0), then this
  // module's own callback name, then the registries.
  platform::RunOnce(platform::ModuleState<ImageToolKitModule>().setUp, [] {
    InitCallableModule();
    SharedImageToolKitChangedId = RegisterCallbackId("Shared Image Toolkit Changed");
    SharedImageToolKits = std::make_shared<QuorRefCounter>();
    SharedAnimationToolKits = std::make_shared<QuorRefCounter>();
  });
}

std::shared_ptr<QuorImageToolKit> LoadImageToolKit(const std::string& path, int frame, int shared) {
  SetupImageToolKitModule();
  if (!shared) {
    auto toolkit = std::make_shared<QuorImageToolKit>();
    return toolkit->Load(path, frame) ? toolkit : nullptr;
  }
  const std::string key = SharedImageToolKitKey(path, frame);
  if (auto registered = std::dynamic_pointer_cast<QuorImageToolKit>(SharedImageToolKits->Get(key))) {
    SharedImageToolKits->Use(key);
    return registered;
  }
  auto toolkit = std::make_shared<QuorImageToolKit>();
  if (!toolkit->Load(path, frame)) return nullptr;
  RegisterSharedToolkit(toolkit, SharedImageToolKits, key);
  return toolkit;
}

std::shared_ptr<QuorImageToolKit> GetSharedImageToolKit(const std::string& path, int frame) {
  SetupImageToolKitModule();
  return std::dynamic_pointer_cast<QuorImageToolKit>(SharedImageToolKits->Get(SharedImageToolKitKey(path, frame)));
}

}  // namespace ornivel
