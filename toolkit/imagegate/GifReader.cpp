#include "toolkit/imagegate/GifReader.h"

#include <algorithm>
#include <string>

#include "platform/bytes/ByteOrder.h"
#include "toolkit/imagegate/CheckedImage.h"
#include "toolkit/imagegate/ImageInput.h"
#include "toolkit/parallel/SharedBudget.h"

namespace ornivel {

namespace {

constexpr std::size_t kHeaderBytes = 13;  // signature, version, screen descriptor
constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kImageDescriptor = 0x2C;
constexpr std::uint8_t kGraphicControlLabel = 0xF9;

// The bits of the colour table that flags announce; 0 for none.
int TableBits(std::uint8_t flags) { return flags & 0x80u ? (flags & 7) + 1 : 0; }

std::uint32_t Short(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(platform::LoadLittleEndian(bytes.data() + at, 2));
}

class GifWalk {
 public:
  GifWalk(ImageInput& input, CheckedImage& image, BudgetShare* growth)
      : input_(input), image_(image), gif_(image.gif), growth_(growth) {}

  bool Run() {
    std::string& copy = image_.bytes;
    if (!input_.Take(kHeaderBytes, copy)) return false;
    const std::string_view signature = std::string_view(copy).substr(0, 6);
    if (signature != "GIF87a" && signature != "GIF89a") return false;
    gif_.screenWidth = Short(copy, 6);
    gif_.screenHeight = Short(copy, 8);
    const std::uint8_t flags = static_cast<std::uint8_t>(copy[10]);
    gif_.backgroundIndex = static_cast<std::uint8_t>(copy[11]);
    gif_.globalTableOffset = copy.size();
    globalBits_ = TableBits(flags);
    gif_.globalTableEntries = globalBits_ ? std::uint32_t{1} << globalBits_ : 0;
    if (!input_.Take(3 * std::uint64_t{gif_.globalTableEntries}, copy)) return false;
    gif_.headerEnd = copy.size();

    // The graphic control for the next image: a later one before the same
    // image replaces an earlier one.
    std::string control;
    std::uint8_t block = 0;
    while (input_.Byte(block)) {
      if (block == kExtension) {
        std::uint8_t label = 0;
        if (!input_.Byte(label)) return false;
        if (label != kGraphicControlLabel) {
          if (!SubBlocks(nullptr, 0)) return false;
          continue;
        }
        control = "\x21\xF9";
        if (!SubBlocks(&control, 0)) return false;
      } else if (block == kImageDescriptor) {
        if (!Frame(control)) return false;
        control.clear();
      } else {  // the trailer, or a byte that starts no block
        break;
      }
    }
    copy += ';';
    return true;
  }

 private:
  // Data sub-blocks up to the empty block that ends them, appended to kept
  // or (kept null) passed over unread; false when they are cut short or
  // (limit above 0) the data pass limit bytes.
  bool SubBlocks(std::string* kept, std::uint64_t limit) {
    std::uint64_t total = 0;
    for (;;) {
      std::uint8_t length = 0;
      if (!input_.Byte(length)) return false;
      if (kept) *kept += static_cast<char>(length);
      if (length == 0) return true;
      total += length;
      if (limit > 0 && total > limit) return false;
      if (kept ? !input_.Take(length, *kept) : !input_.Pass(length)) return false;
    }
  }

  bool Frame(const std::string& control) {
    std::string& copy = image_.bytes;
    GifFrameLayout frame;
    if (!control.empty()) {
      frame.controlBegin = copy.size();
      copy += control;
      frame.controlEnd = copy.size();
      // Its packed byte follows the block size.
      if (control.size() >= 4) frame.control = static_cast<std::uint8_t>(control[3]);
    }
    frame.imageBegin = copy.size();
    copy += '\x2C';
    const std::size_t fields = copy.size();
    if (!input_.Take(9, copy)) return false;
    frame.left = Short(copy, fields);
    frame.top = Short(copy, fields + 2);
    frame.width = Short(copy, fields + 4);
    frame.height = Short(copy, fields + 6);
    const std::uint8_t flags = static_cast<std::uint8_t>(copy[fields + 8]);
    const int localBits = TableBits(flags);
    frame.tableBits = localBits ? localBits : globalBits_;
    if (!input_.Take(localBits ? 3 * (std::uint64_t{1} << localBits) : 0, copy)) return false;
    // The LZW minimum code size (giflib takes none above 8 bits), then the
    // data.
    if (!input_.Take(1, copy) || static_cast<std::uint8_t>(copy.back()) > 8) return false;
    const std::uint64_t pixels = std::uint64_t{frame.width} * frame.height;
    if (!SubBlocks(&copy, kLongestFrameDataBase + 4 * pixels)) return false;
    frame.imageEnd = copy.size();
    if (growth_ && gif_.frames.size() == gif_.frames.capacity()) GrowTable();
    gif_.frames.push_back(frame);
    return true;
  }

  // Doubles the table of frames, its bytes on the growth share: the new
  // table's beside the old one while it is moved, then the new one's alone.
  void GrowTable() {
    const std::size_t before = gif_.frames.capacity();
    const std::size_t after = std::max<std::size_t>(2 * before, 64);
    growth_->Resize(growth_->count() + static_cast<std::int64_t>(after * sizeof(GifFrameLayout)));
    gif_.frames.reserve(after);
    growth_->Resize(growth_->count() - static_cast<std::int64_t>(before * sizeof(GifFrameLayout)));
  }

  // Even an encoder that clears its table at every pixel makes no more than
  // 3 bytes a pixel; the base covers tiny frames.
  static constexpr std::uint64_t kLongestFrameDataBase = 65536;

  ImageInput& input_;
  CheckedImage& image_;
  GifStructure& gif_;
  BudgetShare* growth_;
  int globalBits_ = 0;
};

// A frame may reach below the screen, as real encoders write them (their
// rows there are not shown), but not past its right edge: FreeImage's
// playback writes such rows on into the row above and past its bitmap, so
// no pixels of the library stand for them.
bool SizesDecodable(const GifStructure& gif) {
  if (!IsDecodableSize(gif.screenWidth, gif.screenHeight)) return false;
  return std::all_of(gif.frames.begin(), gif.frames.end(), [&](const GifFrameLayout& frame) {
    return IsDecodableSize(std::max<std::int64_t>(frame.width, 1), std::max<std::int64_t>(frame.height, 1)) &&
           frame.left + frame.width <= gif.screenWidth;
  });
}

}  // namespace

int GifFrameBitsPerPixel(const GifFrameLayout& frame) {
  if (frame.tableBits == 0) return 8;
  if (frame.tableBits <= 1) return 1;
  return frame.tableBits <= 4 ? 4 : 8;
}

std::optional<CheckedImage> CheckGif(ImageInput& input, BudgetShare* growth) {
  CheckedImage image;
  image.format = DecodableFormat::Gif;
  if (!GifWalk(input, image, growth).Run() || !SizesDecodable(image.gif)) return std::nullopt;
  const GifStructure& gif = image.gif;
  if (gif.frames.empty() || image.composed()) {
    image.extent = ImageExtent{gif.screenWidth, gif.screenHeight};
    image.bitsPerPixel = 32;
  } else {
    const GifFrameLayout& frame = gif.frames.front();
    image.extent = ImageExtent{frame.width, frame.height};
    image.bitsPerPixel = GifFrameBitsPerPixel(frame);
    image.mayBeTransparent = frame.control && (*frame.control & 1);
  }
  return image;
}

}  // namespace ornivel
