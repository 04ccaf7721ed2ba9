#include "toolkit/image/ImageDecode.h"

#include <FreeImage.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <span>
#include <utility>

#include "platform/bytes/ByteOrder.h"
#include "platform/stream/Stream.h"
#include "platform/text/DebugLog.h"
#include "toolkit/image/Crc32.h"
#include "toolkit/image/GifPages.h"
#include "toolkit/image/ImageInfo.h"

namespace ornivel {

namespace {

using platform::BigEndian16;
using platform::BigEndian32;

std::uint8_t ByteAt(std::string_view bytes, std::size_t pos) {
  return static_cast<std::uint8_t>(bytes[pos]);
}


// One chunk of a PNG file: its type and its data.
struct PngChunk {
  std::string_view type;
  std::string_view data;
};

// The chunk at pos with its checksum tested, and pos moved past it; nothing
// when the chunk is cut short, too long or its checksum does not match.
std::optional<PngChunk> NextPngChunk(std::string_view bytes, std::size_t& pos) {
  if (bytes.size() - pos < 12) return std::nullopt;
  const std::uint32_t length = BigEndian32(bytes, pos);
  if (length > 0x7FFFFFFFu || bytes.size() - pos - 12 < length) return std::nullopt;
  const std::string_view typeAndData = bytes.substr(pos + 4, 4 + std::size_t{length});
  const std::uint32_t stored = BigEndian32(bytes, pos + 8 + length);
  // The register without its final inversion, as Crc32Update keeps it.
  if (~Crc32Update(kCrc32Start, typeAndData.data(), typeAndData.size()) != stored) {
    return std::nullopt;
  }
  pos += 12 + std::size_t{length};
  return PngChunk{typeAndData.substr(0, 4), typeAndData.substr(4)};
}

// Bits per pixel of a PNG bit depth and colour type; 0 for a combination
// the format does not allow.
int PngBitsPerPixel(int depth, int colourType) {
  auto depthIn = [depth](std::initializer_list<int> allowed) {
    for (const int d : allowed) {
      if (d == depth) return true;
    }
    return false;
  };
  switch (colourType) {
    case 0: return depthIn({1, 2, 4, 8, 16}) ? depth : 0;
    case 2: return depthIn({8, 16}) ? 3 * depth : 0;
    case 3: return depthIn({1, 2, 4, 8}) ? depth : 0;
    case 4: return depthIn({8, 16}) ? 2 * depth : 0;
    case 6: return depthIn({8, 16}) ? 4 * depth : 0;
    default: return 0;
  }
}

// The bytes a PNG's inflated image data hold: per row a filter byte and the
// row's pixels, over the seven passes of Adam7 interlacing or one pass.
std::uint64_t PngInflatedSize(std::uint64_t width, std::uint64_t height, int bitsPerPixel,
                              bool interlaced) {
  struct Pass {
    std::uint64_t x0, y0, dx, dy;
  };
  static constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  static constexpr Pass kWhole[] = {{0, 0, 1, 1}};
  std::uint64_t total = 0;
  for (const Pass& pass : interlaced ? std::span<const Pass>(kAdam7) : std::span<const Pass>(kWhole)) {
    if (width <= pass.x0 || height <= pass.y0) continue;
    const std::uint64_t passWidth = (width - pass.x0 + pass.dx - 1) / pass.dx;
    const std::uint64_t passHeight = (height - pass.y0 + pass.dy - 1) / pass.dy;
    total += passHeight * (1 + (passWidth * bitsPerPixel + 7) / 8);
  }
  return total;
}

// Counts what a zlib stream inflates to, fed piece by piece, keeping none of
// it.
class InflateCounter {
 public:
  InflateCounter() : started_(inflateInit(&stream_) == Z_OK), ok_(started_) {}
  ~InflateCounter() {
    if (started_) inflateEnd(&stream_);
  }
  InflateCounter(const InflateCounter&) = delete;
  InflateCounter& operator=(const InflateCounter&) = delete;

  // Inflates one more piece until it is used up, the stream ends or limit
  // bytes were counted. False once the stream proved bad or ended.
  bool Feed(std::string_view piece, std::uint64_t limit) {
    if (!ok_ || ended_) return false;
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    stream_.avail_in = static_cast<uInt>(piece.size());
    do {
      stream_.next_out = buffer_.data();
      stream_.avail_out = static_cast<uInt>(buffer_.size());
      const int result = inflate(&stream_, Z_NO_FLUSH);
      if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
        ok_ = false;
        return false;
      }
      count_ += buffer_.size() - stream_.avail_out;
      if (count_ >= limit) return true;
      if (result == Z_STREAM_END) {
        ended_ = true;
        return false;
      }
    } while (stream_.avail_in > 0 || stream_.avail_out == 0);
    return true;
  }
  std::uint64_t count() const { return count_; }

 private:
  z_stream stream_{};
  std::array<Bytef, 16384> buffer_{};
  std::uint64_t count_ = 0;
  const bool started_;
  bool ok_;
  bool ended_ = false;
};

// Messages FreeImage reports while it decodes; any message during a decode
// means the image is damaged or was not read whole. FreeImage calls its
// handler on the thread that decodes, so each thread counts its own and
// files decoded side by side do not fail each other.
thread_local int freeImageMessages = 0;

void CountFreeImageMessage(FREE_IMAGE_FORMAT, const char* message) {
  ++freeImageMessages;
  platform::DebugLog(std::string("FreeImage: ") + (message ? message : ""));
}

// FreeImage keeps one handler for the process: it is installed once, by the
// first decode, not by every decode (two threads would race to set it).
void InstallMessageCounter() {
  static const bool installed = [] {
    FreeImage_SetOutputMessage(CountFreeImageMessage);
    return true;
  }();
  (void)installed;
}

// A read-only FreeImage memory stream over bytes that outlive it.
class MemoryView {
 public:
  explicit MemoryView(std::string_view bytes)
      : memory_(FreeImage_OpenMemory(
            reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
            static_cast<DWORD>(bytes.size()))) {}
  ~MemoryView() {
    if (memory_) FreeImage_CloseMemory(memory_);
  }
  MemoryView(const MemoryView&) = delete;
  MemoryView& operator=(const MemoryView&) = delete;
  FIMEMORY* get() const { return memory_; }

 private:
  FIMEMORY* memory_;
};

// Runs decode with the message counter installed; a decode during which
// FreeImage reported anything is thrown away.
template <typename Decode>
FIBITMAP* DecodeWatched(Decode decode) {
  InstallMessageCounter();
  const int before = freeImageMessages;
  FIBITMAP* bitmap = decode();
  if (bitmap && freeImageMessages != before) {
    FreeImage_Unload(bitmap);
    return nullptr;
  }
  return bitmap;
}

FIBITMAP* DecodeGif(std::string_view bytes, int frame, const std::string& name,
                    FIMEMORY* memory) {
  platform::MemoryStream stream(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  GifLayout layout;
  const std::unique_ptr<QuorImageInfo> info = ReadGifInfoFrom(stream, name, &layout);
  if (!info || frame > info->frames - 1) return nullptr;
  if (info->frames > 1) {
    // The frames up to this one are composed; GifPages checks the data for
    // that first.
    return DecodeWatched([&] { return GifPages(bytes, name, GifUse::OneFrame).ClonePage(frame); });
  }
  if (!GifSizesDecodable(*info, layout)) return nullptr;
  return DecodeWatched([&] { return FreeImage_LoadFromMemory(FIF_GIF, memory, 0); });
}

}  // namespace

bool IsDecodableSize(std::int64_t width, std::int64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

DecodableFormat DecodableFormatOf(std::string_view bytes) {
  if (bytes.substr(0, kPngSignature.size()) == kPngSignature) return DecodableFormat::Png;
  if (bytes.substr(0, 3) == "\xFF\xD8\xFF") return DecodableFormat::Jpeg;
  const std::string_view gif = bytes.substr(0, 6);
  if (gif == "GIF87a" || gif == "GIF89a") return DecodableFormat::Gif;
  return DecodableFormat::None;
}

std::optional<ImageExtent> CompletePngExtent(std::string_view bytes) {
  if (bytes.substr(0, kPngSignature.size()) != kPngSignature) return std::nullopt;
  std::optional<ImageExtent> extent;
  std::size_t pos = kPngSignature.size();
  while (const std::optional<PngChunk> chunk = NextPngChunk(bytes, pos)) {
    if (!extent) {
      if (chunk->type != "IHDR" || chunk->data.size() != 13) return std::nullopt;
      extent = ImageExtent{BigEndian32(chunk->data, 0), BigEndian32(chunk->data, 4)};
    } else if (chunk->type == "IEND") {
      return extent;
    }
  }
  return std::nullopt;
}

bool PngImageDataComplete(std::string_view bytes) {
  const std::optional<ImageExtent> extent = CompletePngExtent(bytes);
  if (!extent || !IsDecodableSize(extent->width, extent->height)) return false;
  std::size_t pos = kPngSignature.size();
  const std::string_view header = NextPngChunk(bytes, pos)->data;
  const int bitsPerPixel = PngBitsPerPixel(ByteAt(header, 8), ByteAt(header, 9));
  const std::uint8_t compression = ByteAt(header, 10);
  const std::uint8_t filter = ByteAt(header, 11);
  const std::uint8_t interlace = ByteAt(header, 12);
  if (bitsPerPixel == 0 || compression != 0 || filter != 0 || interlace > 1) return false;
  const std::uint64_t promised = PngInflatedSize(static_cast<std::uint64_t>(extent->width),
                                                 static_cast<std::uint64_t>(extent->height),
                                                 bitsPerPixel, interlace == 1);
  InflateCounter counter;
  while (const std::optional<PngChunk> chunk = NextPngChunk(bytes, pos)) {
    if (chunk->type == "IEND") break;
    if (chunk->type != "IDAT") continue;
    if (!counter.Feed(chunk->data, promised)) return false;
    if (counter.count() >= promised) return true;
  }
  return false;
}

std::optional<JpegStructure> CompleteJpeg(std::string_view bytes) {
  if (bytes.size() < 2 || ByteAt(bytes, 0) != 0xFF || ByteAt(bytes, 1) != 0xD8) return std::nullopt;
  std::optional<ImageExtent> extent;
  int scans = 0;
  std::string kept;
  kept.reserve(bytes.size());
  // Bytes from keptFrom on are still to be copied into kept.
  std::size_t keptFrom = 0;
  std::size_t pos = 2;
  for (;;) {
    if (pos >= bytes.size() || ByteAt(bytes, pos) != 0xFF) return std::nullopt;
    const std::size_t markerStart = pos;
    while (pos < bytes.size() && ByteAt(bytes, pos) == 0xFF) ++pos;
    if (pos >= bytes.size()) return std::nullopt;
    const std::uint8_t marker = ByteAt(bytes, pos++);
    if (marker == 0xD9) {
      if (!extent) return std::nullopt;
      kept.append(bytes.substr(keptFrom, pos - keptFrom));
      return JpegStructure{*extent, scans, std::move(kept)};
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (bytes.size() - pos < 2) return std::nullopt;
    const std::uint32_t length = BigEndian16(bytes, pos);
    if (length < 2 || bytes.size() - pos < length) return std::nullopt;
    const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                              marker != 0xC8 && marker != 0xCC;
    if (startOfFrame) {
      if (length < 7) return std::nullopt;
      extent = ImageExtent{BigEndian16(bytes, pos + 5), BigEndian16(bytes, pos + 3)};
    }
    pos += length;
    const bool metadata = (marker >= 0xE1 && marker <= 0xED) || marker == 0xEF || marker == 0xFE;
    if (metadata) {
      kept.append(bytes.substr(keptFrom, markerStart - keptFrom));
      keptFrom = pos;
    }
    if (marker != 0xDA) continue;
    if (!extent) return std::nullopt;
    ++scans;
    // Entropy-coded data run to the next marker: 0xFF followed by anything
    // but a stuffed 0, a restart marker or another fill byte.
    for (;;) {
      const std::size_t ff = bytes.find('\xFF', pos);
      if (ff == std::string_view::npos || ff + 1 >= bytes.size()) return std::nullopt;
      const std::uint8_t next = ByteAt(bytes, ff + 1);
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
        pos = ff + 2;
      } else if (next == 0xFF) {
        pos = ff + 1;
      } else {
        pos = ff;
        break;
      }
    }
  }
}

FIBITMAP* DecodeImage(std::string_view bytes, int frame, const std::string& name) {
  if (bytes.empty() || frame < 0) return nullptr;
  const DecodableFormat format = DecodableFormatOf(bytes);
  if (format == DecodableFormat::None) return nullptr;

  std::optional<JpegStructure> jpeg;
  if (format == DecodableFormat::Png) {
    // libpng makes the whole pixel buffer before it finds that the data end
    // early; counting the inflated data first refuses a short PNG without it.
    if (!PngImageDataComplete(bytes)) return nullptr;
  } else if (format == DecodableFormat::Jpeg) {
    jpeg = CompleteJpeg(bytes);
    if (!jpeg || jpeg->scans > kMaxJpegScans ||
        !IsDecodableSize(jpeg->extent.width, jpeg->extent.height)) {
      return nullptr;
    }
  }
  const MemoryView memory(jpeg ? std::string_view(jpeg->withoutMetadata) : bytes);
  if (!memory.get()) return nullptr;
  if (format == DecodableFormat::Gif) return DecodeGif(bytes, frame, name, memory.get());
  const FREE_IMAGE_FORMAT library = format == DecodableFormat::Png ? FIF_PNG : FIF_JPEG;
  return DecodeWatched([&] { return FreeImage_LoadFromMemory(library, memory.get(), 0); });
}

}  // namespace ornivel
