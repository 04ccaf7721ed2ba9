#include "toolkit/image/ImageDecode.h"

#include <FreeImage.h>

#include <cstring>

#include "platform/stream/Stream.h"
#include "platform/text/DebugLog.h"
#include "toolkit/image/Crc32.h"
#include "toolkit/image/ImageInfo.h"

namespace ornivel {

namespace {

std::uint32_t BigEndian32(std::string_view bytes, std::size_t pos) {
  return std::uint32_t{static_cast<std::uint8_t>(bytes[pos])} << 24 |
         std::uint32_t{static_cast<std::uint8_t>(bytes[pos + 1])} << 16 |
         std::uint32_t{static_cast<std::uint8_t>(bytes[pos + 2])} << 8 |
         std::uint32_t{static_cast<std::uint8_t>(bytes[pos + 3])};
}

std::uint32_t BigEndian16(std::string_view bytes, std::size_t pos) {
  return std::uint32_t{static_cast<std::uint8_t>(bytes[pos])} << 8 |
         std::uint32_t{static_cast<std::uint8_t>(bytes[pos + 1])};
}

std::uint8_t ByteAt(std::string_view bytes, std::size_t pos) {
  return static_cast<std::uint8_t>(bytes[pos]);
}

bool IsDecodableSize(std::int64_t width, std::int64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

// Messages FreeImage reports while it decodes; any message during a decode
// means the image is damaged or was not read whole.
int g_freeImageMessages = 0;

void CountFreeImageMessage(FREE_IMAGE_FORMAT, const char* message) {
  ++g_freeImageMessages;
  platform::DebugLog(std::string("FreeImage: ") + (message ? message : ""));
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
  FreeImage_SetOutputMessage(CountFreeImageMessage);
  const int before = g_freeImageMessages;
  FIBITMAP* bitmap = decode();
  if (bitmap && g_freeImageMessages != before) {
    FreeImage_Unload(bitmap);
    return nullptr;
  }
  return bitmap;
}

// The header size of a format without a whole-file check of ours, read by
// FreeImage without decoding pixels; nothing for formats it cannot read so.
std::optional<ImageExtent> HeaderExtent(FREE_IMAGE_FORMAT format, FIMEMORY* memory) {
  if (!FreeImage_FIFSupportsNoPixels(format)) return std::nullopt;
  FreeImage_SeekMemory(memory, 0, SEEK_SET);
  FIBITMAP* header = DecodeWatched(
      [&] { return FreeImage_LoadFromMemory(format, memory, FIF_LOAD_NOPIXELS); });
  if (!header) return std::nullopt;
  const ImageExtent extent{FreeImage_GetWidth(header), FreeImage_GetHeight(header)};
  FreeImage_Unload(header);
  return extent;
}

FIBITMAP* DecodeGif(std::string_view bytes, int frame, const std::string& name,
                    FIMEMORY* memory) {
  platform::MemoryStream stream(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  GifLayout layout;
  const std::unique_ptr<QuorImageInfo> info = ReadGifInfoFrom(stream, name, &layout);
  if (!info || frame > info->frames - 1) return nullptr;
  if (!IsDecodableSize(info->width, info->height) ||
      !IsDecodableSize(std::max<std::int64_t>(layout.largestWidth, 1),
                       std::max<std::int64_t>(layout.largestHeight, 1))) {
    return nullptr;
  }
  if (info->frames == 1) {
    return DecodeWatched([&] { return FreeImage_LoadFromMemory(FIF_GIF, memory, 0); });
  }
  return DecodeWatched([&]() -> FIBITMAP* {
    FIMULTIBITMAP* pages = FreeImage_LoadMultiBitmapFromMemory(FIF_GIF, memory, GIF_PLAYBACK);
    if (!pages) return nullptr;
    FIBITMAP* clone = nullptr;
    if (frame < FreeImage_GetPageCount(pages)) {
      if (FIBITMAP* page = FreeImage_LockPage(pages, frame)) {
        clone = FreeImage_Clone(page);
        FreeImage_UnlockPage(pages, page, FALSE);
      }
    }
    FreeImage_CloseMultiBitmap(pages, 0);
    return clone;
  });
}

}  // namespace

std::optional<ImageExtent> CompletePngExtent(std::string_view bytes) {
  static constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  if (bytes.substr(0, kSignature.size()) != kSignature) return std::nullopt;
  std::optional<ImageExtent> extent;
  std::size_t pos = kSignature.size();
  for (;;) {
    if (bytes.size() - pos < 12) return std::nullopt;
    const std::uint32_t length = BigEndian32(bytes, pos);
    if (length > 0x7FFFFFFFu || bytes.size() - pos - 12 < length) return std::nullopt;
    const std::string_view typeAndData = bytes.substr(pos + 4, 4 + std::size_t{length});
    const std::uint32_t stored = BigEndian32(bytes, pos + 8 + length);
    // The register without its final inversion, as Crc32Update keeps it.
    if (~Crc32Update(kCrc32Start, typeAndData.data(), typeAndData.size()) != stored) {
      return std::nullopt;
    }
    const std::string_view type = typeAndData.substr(0, 4);
    if (!extent) {
      if (type != "IHDR" || length != 13) return std::nullopt;
      extent = ImageExtent{BigEndian32(bytes, pos + 8), BigEndian32(bytes, pos + 12)};
    } else if (type == "IEND") {
      return extent;
    }
    pos += 12 + std::size_t{length};
  }
}

std::optional<ImageExtent> CompleteJpegExtent(std::string_view bytes) {
  if (bytes.size() < 2 || ByteAt(bytes, 0) != 0xFF || ByteAt(bytes, 1) != 0xD8) return std::nullopt;
  std::optional<ImageExtent> extent;
  std::size_t pos = 2;
  for (;;) {
    if (pos >= bytes.size() || ByteAt(bytes, pos) != 0xFF) return std::nullopt;
    while (pos < bytes.size() && ByteAt(bytes, pos) == 0xFF) ++pos;
    if (pos >= bytes.size()) return std::nullopt;
    const std::uint8_t marker = ByteAt(bytes, pos++);
    if (marker == 0xD9) return extent;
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
    if (marker != 0xDA) continue;
    if (!extent) return std::nullopt;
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
  const MemoryView memory(bytes);
  if (!memory.get()) return nullptr;
  const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory.get(), 0);
  if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) return nullptr;
  if (format == FIF_GIF) return DecodeGif(bytes, frame, name, memory.get());

  std::optional<ImageExtent> extent;
  if (format == FIF_PNG) {
    extent = CompletePngExtent(bytes);
  } else if (format == FIF_JPEG) {
    extent = CompleteJpegExtent(bytes);
  } else {
    extent = HeaderExtent(format, memory.get());
  }
  if (!extent || !IsDecodableSize(extent->width, extent->height)) return nullptr;
  FreeImage_SeekMemory(memory.get(), 0, SEEK_SET);
  return DecodeWatched([&] { return FreeImage_LoadFromMemory(format, memory.get(), 0); });
}

}  // namespace ornivel
