#include "toolkit/imagegate/JpegReader.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes/ByteOrder.h"

namespace ornivel {

namespace {

using platform::BigEndian16;

std::uint8_t ByteAt(std::string_view bytes, std::size_t pos) {
  return static_cast<std::uint8_t>(bytes[pos]);
}

constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kJfif = 0xE0;
constexpr std::uint8_t kAdobe = 0xEE;

bool IsFrameHeader(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}
// The frames the decode takes: Huffman-coded baseline, extended and
// progressive. Lossless and hierarchical frames it does not decode at all,
// and arithmetic-coded ones are refused: a few bytes claim a whole frame,
// and no bound on the data tells a cut one from a whole one.
bool IsDecodedFrame(std::uint8_t marker) { return marker == 0xC0 || marker == 0xC1 || marker == 0xC2; }
bool IsProgressive(std::uint8_t marker) { return marker == 0xC2; }
// Huffman and arithmetic tables, quantisation tables, the restart interval.
bool IsTable(std::uint8_t marker) {
  return marker == 0xC4 || marker == 0xCC || marker == 0xDB || marker == 0xDD;
}
constexpr std::uint8_t kHuffmanTables = 0xC4;
constexpr std::uint8_t kArithmeticConditioning = 0xCC;
constexpr std::uint8_t kQuantisationTables = 0xDB;
constexpr std::uint8_t kRestartInterval = 0xDD;

// Whether the decoder takes a table segment's body as it reads the
// headers: Huffman tables of class 0 or 1 and slot 0 to 3, none of more
// than 256 codes, filling the segment exactly; quantisation tables of slot
// 0 to 3, of 64 entries of one byte or (any precision but 0) two, filling
// the segment exactly; a restart interval of two bytes.
bool TableTaken(std::uint8_t marker, std::string_view body) {
  if (marker == kRestartInterval) return body.size() == 2;
  if (marker == kQuantisationTables) {
    std::size_t at = 0;
    while (at < body.size()) {
      const std::uint8_t slot = ByteAt(body, at);
      if ((slot & 0x0F) >= 4) return false;
      at += 1 + 64 * ((slot >> 4) != 0 ? 2 : 1);
    }
    return at == body.size();
  }
  if (marker == kHuffmanTables) {
    std::size_t at = 0;
    while (body.size() - at > 16) {
      const std::uint8_t slot = ByteAt(body, at);
      if ((slot & 0xEF) >= 4) return false;
      std::size_t codes = 0;
      for (std::size_t i = 1; i <= 16; ++i) codes += ByteAt(body, at + i);
      at += 17;
      if (codes > 256 || codes > body.size() - at) return false;
      at += codes;
    }
    return at == body.size();
  }
  return true;
}
// Segments that only carry metadata: every application segment and
// comments.
bool IsMetadata(std::uint8_t marker) { return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE; }

void AppendMarker(std::string& copy, std::uint8_t marker, std::string_view body) {
  copy += '\xFF';
  copy += static_cast<char>(marker);
  platform::AppendBigEndian(copy, body.size() + 2, 2);
  copy += body;
}

// The JFIF segment's version, units and densities without its thumbnail;
// nothing for an APP0 that is no JFIF segment (a JFXX thumbnail among them).
// A major version other than 1 or 2 only makes the decoder warn, and any
// warning ends a decode: the copy says version 1, which decodes the same.
std::optional<std::string> JfifWithoutThumbnail(std::string_view body) {
  if (body.size() < 14 || body.substr(0, 5) != std::string_view("JFIF\0", 5)) return std::nullopt;
  std::string kept(body.substr(0, 12));
  if (kept[5] != 1 && kept[5] != 2) kept[5] = 1;
  kept += std::string_view("\0\0", 2);
  return kept;
}

class JpegWalk {
 public:
  JpegWalk(ImageInput& input, CheckedImage& image) : input_(input), image_(image) {}

  bool Run() {
    std::string start;
    if (!input_.Take(2, start) || start != "\xFF\xD8") return false;
    image_.bytes = start;
    bool prefixRead = false;
    for (;;) {
      std::uint8_t byte = 0;
      if (!prefixRead && (!input_.Byte(byte) || byte != 0xFF)) return false;
      prefixRead = false;
      // Fill bytes before the marker, each counted as data.
      do {
        if (!input_.Byte(byte) || (byte == 0xFF && !CountFill())) return false;
      } while (byte == 0xFF);
      const std::uint8_t marker = byte;
      if (marker == kEndOfImage) {
        if (!frame_ || image_.scans == 0) return false;
        image_.bytes += "\xFF\xD9";
        return true;
      }
      // Markers without a segment.
      if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
      std::string length;
      if (!input_.Take(2, length)) return false;
      const std::uint32_t bodyLength = BigEndian16(length, 0);
      if (bodyLength < 2) return false;
      if (IsMetadata(marker) && marker != kJfif && marker != kAdobe) {
        if (!input_.Pass(bodyLength - 2)) return false;
        continue;
      }
      std::string body;
      if (!input_.Take(bodyLength - 2, body)) return false;
      if (!Segment(marker, body)) return false;
      if (marker == kStartOfScan) {
        if (!EntropyCodedData()) return false;
        prefixRead = true;
      }
    }
  }

  int components() const { return static_cast<int>(components_); }

  // A colour transform the decoder does not know for the frame's components
  // only makes it warn, and any warning ends a decode: the copy says the
  // transform the decoder then assumes (YCbCr for three components, YCCK
  // for four), which decodes the same.
  void SettleAdobeTransforms() {
    for (const std::size_t at : adobeTransforms_) {
      const std::uint8_t transform = ByteAt(image_.bytes, at);
      if (components_ == 3 && transform > 1) image_.bytes[at] = 1;
      if (components_ == 4 && transform != 0 && transform != 2) image_.bytes[at] = 2;
    }
  }

 private:
  bool Segment(std::uint8_t marker, std::string_view body) {
    if (IsFrameHeader(marker)) return FrameHeader(marker, body);
    // Arithmetic conditioning serves only the arithmetic-coded frames that
    // are no image.
    if (marker == kArithmeticConditioning) return true;
    if (IsTable(marker)) {
      if (!TableTaken(marker, body)) return false;
      AppendMarker(image_.bytes, marker, body);
      return true;
    }
    if (marker == kStartOfScan) return ScanHeader(body);
    if (marker == kJfif) {
      if (const std::optional<std::string> jfif = JfifWithoutThumbnail(body)) {
        AppendMarker(image_.bytes, marker, *jfif);
      }
      return true;
    }
    if (marker == kAdobe) {
      // The decoder reads the first 12 bytes: "Adobe", version, flags and
      // the colour transform.
      if (body.size() >= 12 && body.substr(0, 5) == "Adobe") {
        AppendMarker(image_.bytes, marker, body.substr(0, 12));
        adobeTransforms_.push_back(image_.bytes.size() - 1);
      }
      return true;
    }
    // A line count after the first scan, hierarchical expansion, reserved
    // markers: nothing the decoder takes.
    return false;
  }

  bool FrameHeader(std::uint8_t marker, std::string_view body) {
    if (frame_ || !IsDecodedFrame(marker) || body.size() < 6) return false;
    const std::uint8_t precision = ByteAt(body, 0);
    const std::int64_t height = BigEndian16(body, 1);
    const std::int64_t width = BigEndian16(body, 3);
    components_ = ByteAt(body, 5);
    if (precision != 8 || !IsDecodableSize(width, height) ||
        (components_ != 1 && components_ != 3 && components_ != 4) || body.size() != 6 + 3 * components_) {
      return false;
    }
    // Each component's id, and its sampling factors of 1 to 4.
    for (std::size_t i = 0; i < components_; ++i) {
      const std::uint8_t sampling = ByteAt(body, 7 + 3 * i);
      const int horizontal = sampling >> 4;
      const int vertical = sampling & 0x0F;
      if (horizontal < 1 || horizontal > 4 || vertical < 1 || vertical > 4) return false;
      image_.largestHorizontalSampling = std::max(image_.largestHorizontalSampling, horizontal);
      image_.largestVerticalSampling = std::max(image_.largestVerticalSampling, vertical);
      componentIds_ += body[6 + 3 * i];
    }
    frame_ = true;
    image_.progressive = IsProgressive(marker);
    image_.extent = ImageExtent{width, height};
    AppendMarker(image_.bytes, marker, body);
    return true;
  }

  bool ScanHeader(std::string_view body) {
    if (!frame_ || body.empty()) return false;
    const std::size_t count = ByteAt(body, 0);
    if (count < 1 || count > 4 || body.size() != 4 + 2 * count) return false;
    // Each of the scan's components is one of the frame's, once.
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t id = ByteAt(body, 1 + 2 * i);
      if (componentIds_.find(static_cast<char>(id)) == std::string::npos) return false;
      for (std::size_t j = 0; j < i; ++j) {
        if (ByteAt(body, 1 + 2 * j) == id) return false;
      }
    }
    ++image_.scans;
    const std::int64_t pixels = image_.extent.width * image_.extent.height;
    if (image_.scans > kMaxJpegScans || image_.scans * pixels > kMaxJpegScanPixels) return false;
    AppendMarker(image_.bytes, kStartOfScan, body);
    return true;
  }

  // The most bytes any encoder makes of the pixels: no more than 8 a pixel
  // for each component over all scans, and 4 KiB more for each scan.
  std::uint64_t LongestCopy() const {
    const auto pixels = static_cast<std::uint64_t>(image_.extent.width * image_.extent.height);
    return 65536 + 8 * pixels * components_ + 4096 * static_cast<std::uint64_t>(image_.scans);
  }

  // Counts one fill byte against the bound on the data; false past it.
  bool CountFill() {
    ++fill_;
    return image_.bytes.size() + fill_ <= LongestCopy();
  }

  // The entropy-coded data after a scan header, up to the next marker:
  // 0xFF followed by anything but a stuffed 0, a restart marker or another
  // fill byte. The marker's 0xFF is read; the marker itself is next.
  bool EntropyCodedData() {
    std::string& copy = image_.bytes;
    for (;;) {
      const std::string_view ahead = input_.Ahead();
      if (ahead.empty()) return false;
      const std::size_t ff = ahead.find('\xFF');
      copy += ahead.substr(0, ff);
      input_.Consume(ff == std::string_view::npos ? ahead.size() : ff);
      if (copy.size() > LongestCopy()) return false;
      if (ff == std::string_view::npos) continue;
      std::uint8_t byte = 0;
      input_.Byte(byte);
      const std::string_view next = input_.Ahead();
      if (next.empty()) return false;
      const std::uint8_t following = ByteAt(next, 0);
      if (following == 0x00 || (following >= 0xD0 && following <= 0xD7)) {
        copy += '\xFF';
        copy += static_cast<char>(following);
        input_.Consume(1);
      } else if (following != 0xFF) {
        return true;
      } else if (!CountFill()) {
        return false;
      }
    }
  }

  ImageInput& input_;
  CheckedImage& image_;
  bool frame_ = false;
  std::size_t components_ = 0;
  // Where the colour transform of each Adobe segment stands in the copy.
  std::vector<std::size_t> adobeTransforms_;
  // The frame's component ids.
  std::string componentIds_;
  // The fill bytes read so far: not kept, but data all the same.
  std::uint64_t fill_ = 0;
};

}  // namespace

std::optional<CheckedImage> CheckJpeg(ImageInput& input) {
  CheckedImage image;
  image.format = DecodableFormat::Jpeg;
  JpegWalk walk(input, image);
  if (!walk.Run()) return std::nullopt;
  walk.SettleAdobeTransforms();
  image.bitsPerPixel = walk.components() == 1 ? 8 : 24;
  image.mayBeTransparent = false;
  image.components = walk.components();
  return image;
}

}  // namespace ornivel
