// QuorImageToolKit: one image as 32-bit pixels (bytes blue, green, red,
// alpha; (0, 0) the top-left pixel) in a FreeImage bitmap, loaded from a file
// or created, measured, trim-analysed, cut, bled, pasted and saved as PNG,
// and edited by the pixel operations (PixelOps.cpp, Drawing.cpp, Blend.cpp).
// Also the loader LoadImageToolKit and the module-wide registry of shared
// image toolkits. Safe decoding lives in ImageDecode.h, CRC-32 in Crc32.h,
// animations in AnimationToolKit.h, re-keying a shared toolkit in
// SharedImageChange.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/pixmap/FreeImageHandles.h"
#include "platform/pixmap/Pixmap.h"
#include "toolkit/image/RefCounter.h"
#include "toolkit/image/Toolkit.h"
#include "toolkit/imagedecode/TrimEdges.h"

struct FIBITMAP;

namespace ornivel {

// An image file read and decoded to 32 bits per pixel as Load reads and
// decodes it, not yet held by a toolkit: the part of a load that touches
// nothing shared, so distinct files may be decoded on several threads at
// once. Owns its bitmap until a toolkit takes it; move only.
class DecodedImageFile {
 public:
  DecodedImageFile() = default;
  explicit DecodedImageFile(platform::BitmapHandle bitmap) : bitmap_(std::move(bitmap)) {}

  bool isValid() const { return bitmap_ != nullptr; }
  // Hands the bitmap over (empty when there is none).
  platform::BitmapHandle Release() { return std::move(bitmap_); }

 private:
  platform::BitmapHandle bitmap_;
};

// Reads and decodes the file that Load(path, frame) loads; holds no image
// where Load would fail. Lines it logs go through DebugLog on the thread
// that decodes.
DecodedImageFile DecodeImageFile(const std::string& path, int frame);

// GetTrimProps of a bitmap that no toolkit holds (nullptr counts as no
// image). It reads the bitmap only, so distinct bitmaps may be scanned on
// several threads at once.
TrimProps BitmapTrimProps(FIBITMAP* bitmap, int alphaTest, int colourTest, int r, int g, int b,
                          int x, int y, int w, int h);

// The trim a make uses: the fully transparent columns and rows at each edge
// of the whole image, BitmapTrimProps(bitmap, 1, 0, 0, 0, 0, 0, 0, -1, -1).
TrimProps TransparentEdges(FIBITMAP* bitmap);

// The content that trim leaves of an image of width x height (TrimEdges.h).
ContentRect ContentRectOf(const TrimProps& trim, std::int64_t width, std::int64_t height);

class QuorImageToolKit : public QuorToolkit {
 public:
  // Empty: no image, refCount 1, unshared.
  QuorImageToolKit() = default;
  ~QuorImageToolKit() override;

  // Replaces any image by a width x height image of the colour r, g, b, a;
  // path becomes "". Ignores readOnly. 1, or 0 (and no image) when the
  // image cannot be made (a side below 1).
  virtual int Create(int width, int height, int r, int g, int b, int a);
  // Releases the image, if any.
  void OnFree() override;
  // Loads frame `frame` of a GIF, or the image of any other file, as 32 bits
  // per pixel. path is stored normalised with "/" separators and without
  // leading separators; the file tested and read is the one the path names
  // exactly as given ("\\" is a character of a file name, not a separator,
  // and blanks are part of the name). The format is told by the content. 0 and no image when the frame is negative or beyond
  // the GIF's frames, the file does not exist or is no regular file (a
  // device, pipe or socket is never read), or it is no decodable image (see
  // ImageDecode.h); the previous image is released in every case. The file
  // is read up to the size it had when opened and no further than its
  // image needs (CheckImageFile in CheckedImage.h).
  virtual int Load(const std::string& path, int frame);
  // Load(path, frame) with the file already read and decoded by
  // DecodeImageFile(path, frame): the same path and Frame are stored and the
  // same result given; the toolkit takes over the decoded image.
  int LoadDecoded(const std::string& path, int frame, DecodedImageFile decoded);
  // Replaces any image by a bitmap built from the pixmap (same depth); path
  // is stored normalised. 0 (and no image) when pixmap is nullptr or no
  // bitmap can be built from it.
  virtual int InjectPixmap(const std::shared_ptr<platform::Pixmap>& pixmap, const std::string& path);
  // Takes over the bitmap: holds its 32-bit conversion and unloads the one
  // given. 0 (and no image) when bitmap is nullptr or cannot be converted.
  virtual int InjectFreeImage(FIBITMAP* bitmap, const std::string& path);
  virtual int isValid() const;

  virtual int Area() const;
  virtual int Height() const;
  virtual int Width() const;

  // Counts the empty columns and rows at each edge of the region x, y, w, h
  // (w or h -1: the image's width or height; clipped to the image). A pixel
  // is content when: alphaTest alone, its alpha is not 0; colourTest alone,
  // its red, green, blue are not all r, g, b; both, both conditions. Neither
  // test, or an empty region: hasContent tells only whether the region has
  // pixels. A region without content gives {0, 0, 0, h, 0}. All 0 without
  // an image and for an image that is not 32 bits per pixel.
  virtual TrimProps GetTrimProps(int alphaTest, int colourTest, int r, int g, int b, int x, int y,
                                 int w, int h) const;
  // Writes the image as a PNG file, first deleting a file at path. 0 without
  // an image, when something still exists at path (a folder, or a file that
  // could not be deleted), or when the file cannot be written whole (any
  // failed write or close, a full disk among them; the partly written file
  // is removed).
  virtual int save(const std::string& path) const;
  // A new unshared toolkit with a clone of the image (path "", Frame 0);
  // nullptr without an image.
  virtual std::shared_ptr<QuorImageToolKit> copy() const;
  // A new unshared toolkit holding the rectangle x, y, w x h; it holds no
  // image when the rectangle does not lie inside this one. nullptr without
  // an image.
  virtual std::shared_ptr<QuorImageToolKit> Cut(int x, int y, int w, int h) const;
  // copy 0: the image's own pixmap (top row first). Editing it changes the
  // image only when an operation rebuilds the bitmap from it; every other
  // change of the image gives a fresh pixmap. copy 1: a new copy of the
  // pixels. nullptr without an image.
  virtual std::shared_ptr<platform::Pixmap> Pixmap(int copy);
  // Puts the rectangle sourceX, sourceY, sourceW x sourceH of source (sourceW
  // or sourceH -1: the whole source) onto this image at (x, y), clipped to
  // both images. blend 0 copies (alpha scaled by alpha / 255); blend 1 lays
  // the source over this image. 1 when the whole source was copied in one
  // step (blend 0, alpha 255, the whole source fits at x, y >= 0); 0 after a
  // pixel-by-pixel paste and when refused: readOnly, no image on either side,
  // nothing left after clipping, or blend set with alpha 0.
  virtual int paste(const std::shared_ptr<QuorImageToolKit>& source, int x, int y, int alpha,
                    int blend, int sourceX, int sourceY, int sourceW, int sourceH);
  // Grows the image by n pixels on every side, each new pixel repeating the
  // nearest edge or corner pixel (r, g, b, a only shows where a FreeImage
  // paste fails). 1 when the image was grown. 0, the image unchanged, when
  // readOnly is set, n <= 0, there is no image, or the larger image or its
  // edge pieces cannot be made (memory).
  virtual int Bleed(int n, int r, int g, int b, int a);

  // Lays one source pixel (4 bytes b, g, r, a) onto one destination pixel.
  // The effective alpha is the source's alpha, scaled by alpha / 255 unless
  // alpha is 255. blend 0 (or an opaque effective alpha) copies colour and
  // effective alpha; blend 1 composes the source over the destination.
  virtual void BlendPixelPtrWithPixelPtr(std::uint8_t* destination, const std::uint8_t* source,
                                         int blend, int alpha);

  // ---- Pixel operations (PixelOps.cpp, Drawing.cpp, Blend.cpp) ----
  // Every operation below that changes the image refuses (returns 0 or does
  // nothing) when readOnly is set or no image is held; those that read or
  // write single pixels (Trim, ReplacePixels, GreyScale(1), the pixmap path
  // of FitToRect, the Draw operations) refuse as well an image that is not
  // 32 bits per pixel. Whatever changes, replaces or drops the image sets
  // dirtyCRC. A FreeImage step that fails leaves the toolkit without an
  // image.

  // The CRC-32 register of the pixel bytes (rows from the top, width x bytes
  // per pixel each, as Crc32Pixmap gives it) as its 32 bits; computed when
  // dirtyCRC is set or force is non-zero, else the cached crcCache. 0 once
  // the image is gone.
  virtual std::int32_t CRC(int force);
  // 1 when no image is held or it has at most kEfficientPixels pixels.
  virtual int IsEfficient() const;
  // FreeImage's own paste of the rectangle sourceX, sourceY, sourceW x
  // sourceH of source (-1: the source's width or height; a negative origin
  // is clipped) at (x, y), alpha its factor (0..255 blends every byte
  // as (source x alpha + this x (256 - alpha)) >> 8, above 255 copies). 1
  // when FreeImage pasted; 0 when refused, when the rectangle is not inside
  // the source, or when the piece does not lie wholly inside this image.
  virtual int paste2(const std::shared_ptr<QuorImageToolKit>& source, int x, int y, int sourceX,
                     int sourceY, int sourceW, int sourceH, int alpha);
  // Create at the current size in the colour r, g, b, a (path becomes "").
  // 1, or 0 when refused.
  virtual int Clear(int r, int g, int b, int a);
  // Cuts off the empty edges that GetTrimProps (first nine arguments) finds;
  // an image without content is released. The counts of a region smaller
  // than the image are cut from the image's own edges. mode 0 always trims,
  // mode 1 only an efficient image (IsEfficient), any other mode never.
  virtual void Trim(int alphaTest, int colourTest, int r, int g, int b, int x, int y, int w, int h,
                    int mode);
  // Keeps the part of the image inside the rectangle x, y, w x h (never
  // grows the canvas); the image is released when nothing would remain.
  virtual void Crop(int x, int y, int w, int h);
  // Adds columns and rows on each side, filled with r, g, b, a; a negative
  // value cuts that side. Nothing unless one of the four is above 0.
  virtual void Enlarge(int left, int right, int top, int bottom, int r, int g, int b, int a);
  // Removes columns and rows on each side; a negative value grows that side
  // with transparent black. Nothing unless one of the four is above 0.
  virtual void Shrink(int left, int right, int top, int bottom);
  // Scales an image that exceeds the box width x height: a wider than high
  // image to the box's width, any other to its height, keeping its aspect
  // (truncated, at least 1 pixel a side; the other side may stay beyond the
  // box). mode 1 scales an image of more than kEfficientPixels pixels by the
  // pixmap's nearest-pixel resize, every other case by FreeImage's bilinear
  // filter. Refused for a box side below 1.
  virtual void FitToRect(int width, int height, int mode);
  // Gives every pixel of colour r, g, b and alpha a (a -1: any alpha) the
  // colour newR, newG, newB and alpha newA (newA -1: its own alpha); the
  // number of pixels changed (0 also when refused; the image is untouched
  // when nothing matched).
  virtual int ReplacePixels(int r, int g, int b, int a, int newR, int newG, int newB, int newA);
  // keep32 set: red, green and blue of every pixel become its luminance
  // trunc(0.299 R + 0.587 G + 0.114 B), alpha kept. keep32 0: FreeImage's
  // conversion to an 8-bit grey image, on which the 32-bit operations then
  // refuse.
  virtual void GreyScale(int keep32);
  // FreeImage's brightness adjustment by percent: Brighten takes 0..100
  // (above counts as 100; negative or NaN is ignored), Darken -100..0
  // (below or NaN counts as -100; positive is ignored).
  virtual void Brighten(double percent);
  virtual void Darken(double percent);
  // Bresenham line with both ends, pixel (x1, y1) first; points outside the
  // image are skipped. Each point gets BlendPixelPtrWithRGBA. Refused with
  // blend set and a 0; equal ends plot one point (DrawPlot).
  virtual void DrawLine(int x1, int y1, int x2, int y2, int r, int g, int b, int a, int blend);
  // The rectangle x, y, w x h filled (fill set) or its outline, every pixel
  // once, clipped to the image; 1 x 1 plots one point (DrawPlot). Refused
  // for w or h 0, a rectangle wholly outside, or blend set with a 0.
  virtual void DrawRect(int x, int y, int w, int h, int fill, int r, int g, int b, int a,
                        int blend);
  // BlendPixelPtrWithRGBA on pixel (x, y); refused outside the image or with
  // blend set and a 0.
  virtual void DrawPlot(int x, int y, int r, int g, int b, int a, int blend);
  // Writes r, g, b with alpha a into one pixel (4 bytes b, g, r, a): blend 0
  // or a 255 stores them; blend 1 lays them over the pixel (a 0 leaves it).
  // a is held to 0..255 and every stored value to 0..255.
  virtual void BlendPixelPtrWithRGBA(std::uint8_t* pixel, int r, int g, int b, int a, int blend);

  // The bitmap (32 bits per pixel for loaded and created images), nullptr
  // without an image. Owned by the toolkit.
  FIBITMAP* Bitmap() const { return image_.get(); }

  // The path the image was loaded from, as NormalisePath gives it; empty for
  // created, copied and cut images.
  std::string path;
  // The frame index it was loaded with.
  std::int32_t Frame = 0;
  // The last CRC computed of the pixels.
  std::int32_t crcCache = 0;
  // 1 when the pixels may have changed since crcCache was computed.
  std::int32_t dirtyCRC = 0;
  // 1 makes paste, Bleed and every other pixel-changing operation refuse.
  std::int32_t readOnly = 0;

 private:
  // Holds bitmap in place of the current image (unloaded); an empty one
  // leaves no image. Marks the CRC stale and drops the pixmap view.
  void ReplaceBitmap(platform::BitmapHandle bitmap);
  // Builds the bitmap anew from the pixmap view after pixel edits.
  void RebuildFromPixmap();
  // 1 when the image may change: an image is held and readOnly is clear.
  bool CanChangeImage() const;
  // CanChangeImage, and the image has 32 bits per pixel, so that its pixels
  // can be read and written 4 bytes at a time.
  bool CanEditPixels() const;
  // The pixmap view to edit pixel by pixel; nullptr unless CanEditPixels.
  platform::Pixmap* PixelsToEdit();
  // Replaces the image by its canvas changed by the margins (negative cut).
  void ChangeCanvasBy(std::int64_t left, std::int64_t top, std::int64_t right,
                      std::int64_t bottom, int r, int g, int b, int a);

  platform::BitmapHandle image_;
  // The pixmap view of image_, made on demand; nullptr while not made.
  std::shared_ptr<platform::Pixmap> pixmap_;
};

// The size up to which an image counts as efficient (512 x 512 pixels); it
// also decides Trim mode 1 and the resize of FitToRect mode 1.
inline constexpr std::int64_t kEfficientPixels = 262144;

// The module's set-up, once; later calls do nothing. Runs the callback
// module's set-up (InitCallableModule, which registers "Tick"), registers
// "Shared Image Toolkit Changed" as SharedImageToolKitChangedId, then makes
// the shared registries. The loaders below run it themselves, so it is
// never too late or too early.
void SetupImageToolKitModule();

// The callback id that announces a shared image toolkit moving to another
// path or frame; -1 until SetupImageToolKitModule has run.
extern std::int32_t SharedImageToolKitChangedId;

// The registries of shared image toolkits (keys "[" + path + "][" + frame +
// "]") and of shared animation toolkits; made by SetupImageToolKitModule and
// alive for the whole run.
extern std::shared_ptr<QuorRefCounter> SharedImageToolKits;
extern std::shared_ptr<QuorRefCounter> SharedAnimationToolKits;

// shared 0: a new toolkit with Load(path, frame) done, nullptr when the load
// fails. shared 1: the toolkit registered under the key of path (exactly as
// given) and frame with one more use, or a newly loaded one registered with
// one use; a failed load registers nothing and gives nullptr.
std::shared_ptr<QuorImageToolKit> LoadImageToolKit(const std::string& path, int frame, int shared);

// The key of path (exactly as given) and frame in SharedImageToolKits:
// "[" + path + "][" + frame + "]".
std::string SharedImageToolKitKey(const std::string& path, int frame);

// The toolkit registered under path and frame, no use counted; nullptr when
// none is (or the entry is no image toolkit).
std::shared_ptr<QuorImageToolKit> GetSharedImageToolKit(const std::string& path, int frame);

}  // namespace ornivel
