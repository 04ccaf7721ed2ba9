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

// The JFIF segment's version, units and densities as they stand, without
// its thumbnail; nothing for an APP0 that is no JFIF segment (a JFXX
// thumbnail among them).
std::optional<std::string> JfifWithoutThumbnail(std::string_view body) {
  if (body.size() < 14 || body.substr(0, 5) != std::string_view("JFIF\0", 5)) return std::nullopt;
  std::string kept(body.substr(0, 12));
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
      if (!prefixRead && !StrayBytes()) return false;
      prefixRead = false;
      std::uint8_t byte = 0;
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
        const std::uint64_t data = EntropyCodedData();
        if (data == kNoData) return false;
        if (image_.scans == 1 && 8 * data < FirstScanBlocks()) return false;
        // A file whose data end without an end of image marker: whether
        // every scan it needs is there is the decoder's to tell.
        if (ended_) return true;
        prefixRead = true;
      }
    }
  }

  int components() const { return static_cast<int>(components_); }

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
      sampling_.push_back(Sampling{horizontal, vertical});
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
    if (image_.scans == 1) {
      for (std::size_t i = 0; i < count; ++i) {
        firstScan_.push_back(componentIds_.find(static_cast<char>(ByteAt(body, 1 + 2 * i))));
      }
    }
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

  // The 8 x 8 blocks the first scan codes, as the decoder counts them: a
  // scan of several components codes whole MCUs of every one of them, a
  // scan of one component the blocks that cover that component's samples.
  // Each block takes at least a one-bit Huffman code for its DC
  // difference, so the scan's data hold at least one bit a block.
  std::uint64_t FirstScanBlocks() const {
    int maxHorizontal = 1;
    int maxVertical = 1;
    for (const Sampling& s : sampling_) {
      maxHorizontal = std::max(maxHorizontal, s.horizontal);
      maxVertical = std::max(maxVertical, s.vertical);
    }
    const auto blocksAcross = [](std::int64_t pixels, std::int64_t units) {
      return static_cast<std::uint64_t>((pixels + units - 1) / units);
    };
    const std::int64_t width = image_.extent.width;
    const std::int64_t height = image_.extent.height;
    if (firstScan_.size() == 1) {
      const Sampling& s = sampling_[firstScan_.front()];
      return blocksAcross(width * s.horizontal, 8 * std::int64_t{maxHorizontal}) *
             blocksAcross(height * s.vertical, 8 * std::int64_t{maxVertical});
    }
    std::uint64_t blocksPerMcu = 0;
    for (const std::size_t component : firstScan_) {
      blocksPerMcu += static_cast<std::uint64_t>(sampling_[component].horizontal * sampling_[component].vertical);
    }
    return blocksAcross(width, 8 * std::int64_t{maxHorizontal}) * blocksAcross(height, 8 * std::int64_t{maxVertical}) *
           blocksPerMcu;
  }

  // Counts one fill byte against the bound on the data; false past it.
  bool CountFill() {
    ++fill_;
    return image_.bytes.size() + fill_ <= LongestCopy();
  }

  // Bytes before a marker that belong to no segment, kept in the copy as
  // they stand (the decoder tells what they mean), up to the marker's
  // 0xFF, which is read; false when the file ends first or they pass the
  // bound on the data.
  bool StrayBytes() {
    std::string& copy = image_.bytes;
    for (;;) {
      const std::string_view ahead = input_.Ahead();
      if (ahead.empty()) return false;
      const std::size_t ff = ahead.find('\xFF');
      copy += ahead.substr(0, ff);
      input_.Consume(ff == std::string_view::npos ? ahead.size() : ff + 1);
      if (copy.size() > LongestCopy()) return false;
      if (ff != std::string_view::npos) return true;
    }
  }

  static constexpr std::uint64_t kNoData = ~std::uint64_t{0};

  // The entropy-coded data after a scan header, up to the next marker:
  // 0xFF followed by anything but a stuffed 0, a restart marker or another
  // fill byte. The marker's 0xFF is read; the marker itself is next. When
  // the file ends within the data (or after a 0xFF that starts no marker)
  // the walk has ended. The bytes of data, restart markers and stuffing
  // left out; kNoData when the file cannot be read or the data pass the
  // bound.
  std::uint64_t EntropyCodedData() {
    std::string& copy = image_.bytes;
    std::uint64_t data = 0;
    for (;;) {
      const std::string_view ahead = input_.Ahead();
      if (ahead.empty()) return Ended(data);
      const std::size_t ff = ahead.find('\xFF');
      const std::string_view run = ahead.substr(0, ff);
      copy += run;
      data += run.size();
      input_.Consume(run.size());
      if (copy.size() > LongestCopy()) return kNoData;
      if (ff == std::string_view::npos) continue;
      std::uint8_t byte = 0;
      input_.Byte(byte);
      const std::string_view next = input_.Ahead();
      if (next.empty()) return Ended(data);
      const std::uint8_t following = ByteAt(next, 0);
      if (following == 0x00 || (following >= 0xD0 && following <= 0xD7)) {
        copy += '\xFF';
        copy += static_cast<char>(following);
        if (following == 0x00) ++data;
        input_.Consume(1);
      } else if (following != 0xFF) {
        return data;
      } else if (!CountFill()) {
        return kNoData;
      }
    }
  }

  // The data so far, when the input was read to its end (and no read
  // failed); kNoData else.
  std::uint64_t Ended(std::uint64_t data) {
    if (input_.Left() != 0) return kNoData;
    ended_ = true;
    return data;
  }

  ImageInput& input_;
  CheckedImage& image_;
  bool frame_ = false;
  std::size_t components_ = 0;
  // The frame's component ids and the sampling factors of each.
  std::string componentIds_;
  struct Sampling {
    int horizontal;
    int vertical;
  };
  std::vector<Sampling> sampling_;
  // The first scan's components, by their index in the frame.
  std::vector<std::size_t> firstScan_;
  // The file ended within a scan's data, before an end of image marker.
  bool ended_ = false;
  // The fill bytes read so far: not kept, but data all the same.
  std::uint64_t fill_ = 0;
};

}  // namespace

std::optional<CheckedImage> CheckJpeg(ImageInput& input) {
  CheckedImage image;
  image.format = DecodableFormat::Jpeg;
  JpegWalk walk(input, image);
  if (!walk.Run()) return std::nullopt;
  image.bitsPerPixel = walk.components() == 1 ? 8 : 24;
  image.mayBeTransparent = false;
  image.components = walk.components();
  return image;
}

}  // namespace ornivel
