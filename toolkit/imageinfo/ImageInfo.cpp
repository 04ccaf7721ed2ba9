#include "toolkit/imageinfo/ImageInfo.h"

#include <algorithm>
#include <array>

#include "platform/filesystem/FileSystem.h"
#include "platform/http/PathStream.h"
#include "platform/text/DebugLog.h"
#include "platform/text/TextConvert.h"
#include "toolkit/imagegate/CheckedImage.h"

namespace ornivel {

namespace {

using platform::EndianReader;
using platform::Stream;
using Order = EndianReader::Order;

constexpr std::string_view kHttpPrefix = "http://";
constexpr std::string_view kHttpStreamPrefix = "http::";

bool IsHttpPath(const std::string& path) {
  return platform::LowerAscii(std::string_view(path).substr(0, kHttpPrefix.size())) == kHttpPrefix;
}

// Web addresses are opened through the stream layer's "http::" prefix.
std::string OpenedPath(const std::string& path) {
  if (!IsHttpPath(path)) return path;
  return std::string(kHttpStreamPrefix) + path.substr(kHttpPrefix.size());
}

// 2 to the power n as the colour count; a power that does not fit a signed
// 32-bit integer gives its lowest value.
std::int32_t PowerOfTwo(std::uint32_t n) {
  if (n >= 31) return INT32_MIN;
  return static_cast<std::int32_t>(std::uint32_t{1} << n);
}

// The end of the data is reached only when the position equals the size: a
// skip past the end is no end, so the next read fails and the walk gives
// none. A walk also ends once a read has failed.
bool AtEnd(EndianReader& reader) {
  return reader.failed() || reader.stream().Pos() == reader.stream().Size();
}

bool NextBytesAre(EndianReader& reader, std::string_view expected) {
  for (const char c : expected) {
    if (reader.Byte() != static_cast<std::uint8_t>(c)) return false;
  }
  return true;
}

std::string ReadChars(EndianReader& reader, std::size_t n) {
  std::string text(n, '\0');
  reader.Bytes(text.data(), n);
  return text;
}

// Where the readers of one look-up get their bytes. A file is opened anew
// for each read, as it is when read on its own; what the stream layer
// downloads (a web address, or a path spelt with its own "http::" prefix)
// is downloaded once, on the first read, and every read then starts again
// at the start of the body downloaded.
class InfoSource {
 public:
  explicit InfoSource(const std::string& path)
      : path_(path),
        opened_(OpenedPath(path)),
        overHttp_(IsHttpPath(path)),
        downloaded_(opened_.starts_with(kHttpStreamPrefix)) {}
  ~InfoSource() {
    if (download_) download_->Close();
  }
  InfoSource(const InfoSource&) = delete;
  InfoSource& operator=(const InfoSource&) = delete;

  // The path given, and the path opened ("http::" for web addresses).
  const std::string& path() const { return path_; }
  const std::string& opened() const { return opened_; }
  // True for a web address ("http://" in any case), which the readers
  // move through by reading, never by seeking.
  bool overHttp() const { return overHttp_; }

  // Runs read(stream) on a stream at the start of the content and gives its
  // result; Result{} when the content cannot be opened (or downloaded).
  template <typename Result, typename Read>
  Result WithStream(Read read) {
    if (!downloaded_) {
      std::unique_ptr<Stream> stream = platform::ReadStream(opened_);
      if (!stream) return Result{};
      Result result = read(*stream);
      stream->Close();
      return result;
    }
    if (!downloadTried_) {
      downloadTried_ = true;
      download_ = platform::ReadStream(opened_);
    }
    if (!download_ || !download_->Seek(0)) return Result{};
    return read(*download_);
  }

 private:
  std::string path_;
  std::string opened_;
  bool overHttp_;
  bool downloaded_;
  bool downloadTried_ = false;
  std::unique_ptr<Stream> download_;
};

// Runs body(reader, opened) on the source's content inside the read guard:
// a read that runs out of data logs "Read error in " + the opened path and
// gives Result{} (none, or 0 for the content tests), as does content that
// cannot be opened (without a log line).
template <typename Body>
auto ReadGuarded(InfoSource& source, Order order, Body body) {
  using Result = decltype(body(std::declval<EndianReader&>(), std::declval<const std::string&>()));
  return source.WithStream<Result>([&](Stream& stream) {
    EndianReader reader(stream, order);
    Result result = body(reader, source.opened());
    if (!reader.failed()) return result;
    platform::DebugLog("Read error in " + source.opened());
    return Result{};
  });
}

std::unique_ptr<QuorImageInfo> NewInfo(const std::string& path, std::string format) {
  auto info = std::make_unique<QuorImageInfo>();
  info->path = path;
  info->format = std::move(format);
  return info;
}

// ---- BMP ----

constexpr std::uint32_t kBmpCoreHeaderSize = 12;
constexpr std::uint32_t kBmpInfoHeaderSize = 40;

std::unique_ptr<QuorImageInfo> BmpBody(EndianReader& reader, const std::string& path) {
  if (!NextBytesAre(reader, "BM")) return nullptr;
  std::array<std::uint8_t, 12> fileHeaderRest{};
  reader.Bytes(fileHeaderRest.data(), fileHeaderRest.size());
  const std::uint32_t headerSize = reader.Int();
  auto info = NewInfo(path, "bmp");
  std::uint32_t compression = 0;
  if (headerSize == kBmpCoreHeaderSize) {
    // The core header: 16-bit sizes, planes, bit count, and no compression.
    info->width = reader.Short();
    info->height = reader.Short();
    reader.Short();
    info->colors = PowerOfTwo(reader.Short());
  } else {
    if (headerSize >= kBmpInfoHeaderSize) {
      info->width = static_cast<std::int32_t>(reader.Int());
      info->height = static_cast<std::int32_t>(reader.Int());
    }
    reader.Short();
    info->colors = PowerOfTwo(reader.Short());
    compression = reader.Int();
  }
  switch (compression) {
    case 0:
      info->info = "No compression";
      break;
    case 1:
      info->info = "RLE-8 compression";
      break;
    case 2:
      info->info = "RLE-4 compression";
      break;
    default:
      info->info = "Unknown compression";
      break;
  }
  return info;
}

// ---- GIF ----

// Skips data sub-blocks: size bytes, each followed by that many bytes, up
// to a size of 0.
void SkipSubBlocks(EndianReader& reader) {
  for (std::uint8_t size = reader.Byte(); size > 0; size = reader.Byte()) reader.Skip(size);
}

void SkipTable(EndianReader& reader, std::uint8_t flags) {
  if ((flags & 0x80) == 0) return;
  reader.Skip(3 * (std::int64_t{1} << ((flags & 7) + 1)));
}

std::unique_ptr<QuorImageInfo> GifBody(EndianReader& reader, const std::string& path) {
  if (ReadChars(reader, 3) != "GIF") return nullptr;
  auto info = NewInfo(path, "gif");
  info->info = "GIF version " + ReadChars(reader, 3);
  info->width = reader.Short();
  info->height = reader.Short();
  const std::uint8_t flags = reader.Byte();
  info->colors = PowerOfTwo((flags & 7u) + 1);
  info->frames = 0;
  reader.Skip(2);
  SkipTable(reader, flags);

  // Every branch reads at least one byte, so the walk always advances.
  while (!AtEnd(reader)) {
    const std::uint8_t block = reader.Byte();
    if (block == 0x21) {
      const std::uint8_t label = reader.Byte();
      if (label == 0x01 || label == 0xFE || label == 0xFF) {
        SkipSubBlocks(reader);
      } else if (label == 0xF9) {
        reader.Skip(reader.Byte());
        reader.Byte();
      }
    } else if (block == 0x2C) {
      reader.Skip(8);
      SkipTable(reader, reader.Byte());
      ++info->frames;
    } else if (block >= 2 && block <= 12) {
      SkipSubBlocks(reader);
    }
  }
  return info;
}

// ---- JPEG ----

// Moves past k bytes: over HTTP by reading them, so a negative k moves
// nothing and data that run out fail at once; on every other stream by
// seeking, backwards for a negative k (a move before the start fails at
// once, one past the end at the next read). An HTTP stream could seek as
// well (it is held in memory); the two ways differ only for a negative k and
// a move past the end.
void MovePast(EndianReader& reader, std::int64_t k, bool overHttp) {
  if (overHttp) {
    for (std::int64_t i = 0; i < k; ++i) reader.Byte();
  } else {
    reader.Skip(k);
  }
}

// The last two decimal digits, a leading zero included.
std::string TwoDigits(unsigned value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

std::unique_ptr<QuorImageInfo> JpegBody(EndianReader& reader, const std::string& opened,
                                        bool overHttp) {
  if (reader.Byte() != 0xFF || reader.Byte() != 0xD8) return nullptr;
  reader.Short();
  std::int64_t length = std::int64_t{reader.Short()} - 2;
  int matched = 0;
  for (const std::uint8_t expected : {0x4A, 0x46, 0x49, 0x46, 0x00}) {
    if (reader.Byte() == expected) ++matched;
  }
  const unsigned major = reader.Byte();
  const unsigned minor = reader.Byte();
  auto info = NewInfo(opened, "jpeg");
  info->info = matched == 5
                   ? "JFIF version " + platform::IntToText(major) + "." + TwoDigits(minor)
                   : "Not a 100% JFIF-compliant JPEG file";
  MovePast(reader, length - 7, overHttp);

  // The first prefix byte is read only when the data go on, so a file that
  // ends right after its first segment still gives the record.
  std::uint8_t prefix = 0;
  if (!AtEnd(reader)) prefix = reader.Byte();
  while (!AtEnd(reader)) {
    if (prefix != 0xFF) return nullptr;
    const std::uint8_t marker = reader.Byte();
    length = std::int64_t{reader.Short()} - 2;
    if (marker >= 0xC0 && marker <= 0xC3) {
      const std::uint32_t precision = reader.Byte();
      info->height = reader.Short();
      info->width = reader.Short();
      info->colors = PowerOfTwo(precision * reader.Byte());
      return info;
    }
    MovePast(reader, length, overHttp);
    do {
      prefix = reader.Byte();
    } while (prefix == 0 && !reader.failed());
  }
  return info;
}

// ---- PNG ----

std::unique_ptr<QuorImageInfo> PngBody(EndianReader& reader, const std::string& opened) {
  if (!NextBytesAre(reader, kPngSignature)) return nullptr;
  reader.Int();
  if (!NextBytesAre(reader, "IHDR")) return nullptr;
  auto info = NewInfo(opened, "png");
  info->width = static_cast<std::int32_t>(reader.Int());
  info->height = static_cast<std::int32_t>(reader.Int());
  info->colors = PowerOfTwo(reader.Byte());
  switch (reader.Byte()) {
    case 0:
      info->info = "Pixels represented by grayscale values";
      break;
    case 2:
      info->info = "Pixels represented by RGB values";
      break;
    case 3:
      info->info = "Pixels represented by palette indices";
      break;
    case 4:
      info->info = "Pixels represented by grayscale values plus alpha";
      break;
    case 6:
      info->info = "Pixels represented by RGB values plus alpha";
      break;
    default:
      info->info = "Unknown pixel format";
      break;
  }
  return info;
}

// ---- TGA ----

std::string TgaImageTypeText(std::uint8_t type) {
  switch (type) {
    case 0:
      return "No image data present";
    case 1:
      return "Uncompressed color-mapped image";
    case 2:
      return "Uncompressed RGB image";
    case 3:
      return "Uncompressed grayscale image";
    case 9:
      return "RLE-compressed color-mapped image";
    case 10:
      return "RLE-compressed RGB image";
    case 11:
      return "RLE-compressed grayscale image";
    case 32:
      return "Color-mapped image (Huffman/Delta/RLE-compressed)";
    case 33:
      return "Color-mapped image (Huffman/Delta/RLE-compressed, 4-pass quadtree)";
    default:
      return "Unknown image type";
  }
}

std::string TgaAttributeSuffix(std::uint8_t descriptor) {
  switch (descriptor & 0x0F) {
    case 0:
      return ", no alpha mask";
    case 1:
      return ", with background mask";
    case 8:
      return ", with alpha mask";
    default:
      return "";
  }
}

std::unique_ptr<QuorImageInfo> TgaBody(EndianReader& reader, const std::string& opened) {
  reader.Byte();
  const std::uint8_t colourMapType = reader.Byte();
  const std::uint8_t imageType = reader.Byte();
  reader.Short();
  reader.Short();
  const std::uint8_t mapEntrySize = reader.Byte();
  reader.Short();
  reader.Short();
  auto info = NewInfo(opened, "tga");
  info->width = reader.Short();
  info->height = reader.Short();
  const std::uint8_t pixelDepth = reader.Byte();
  std::uint32_t depth = colourMapType != 0 ? mapEntrySize : pixelDepth;
  const std::uint8_t descriptor = reader.Byte();
  if (depth == 32) depth = 24;
  info->colors = PowerOfTwo(depth);
  info->info = TgaImageTypeText(imageType) + TgaAttributeSuffix(descriptor);
  return info;
}

bool IsOneOf(std::uint32_t value, std::initializer_list<std::uint32_t> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

std::string LowerExtension(const std::string& path) {
  return platform::LowerAscii(platform::ExtractExt(path));
}

std::unique_ptr<QuorImageInfo> BmpInfo(InfoSource& source) {
  return ReadGuarded(source, Order::Little, [&](EndianReader& reader, const std::string&) {
    return BmpBody(reader, source.path());
  });
}

std::unique_ptr<QuorImageInfo> GifInfo(InfoSource& source) {
  return ReadGuarded(source, Order::Little, [&](EndianReader& reader, const std::string&) {
    return GifBody(reader, source.path());
  });
}

std::unique_ptr<QuorImageInfo> JpegInfo(InfoSource& source) {
  return ReadGuarded(source, Order::Big, [&](EndianReader& reader, const std::string& opened) {
    return JpegBody(reader, opened, source.overHttp());
  });
}

std::unique_ptr<QuorImageInfo> PngInfo(InfoSource& source) {
  return ReadGuarded(source, Order::Big, PngBody);
}

std::unique_ptr<QuorImageInfo> TgaInfo(InfoSource& source) {
  return ReadGuarded(source, Order::Little, TgaBody);
}

int IsJpeg(InfoSource& source) {
  return ReadGuarded(source, Order::Big, [](EndianReader& reader, const std::string&) {
    if (reader.Byte() != 0xFF || reader.Byte() != 0xD8) return 0;
    reader.Short();
    const std::int64_t length = std::int64_t{reader.Short()} - 2;
    for (int i = 0; i < 7; ++i) reader.Byte();
    for (std::int64_t i = 0; i < length - 7; ++i) reader.Byte();
    return reader.Byte() == 0xFF ? 1 : 0;
  });
}

int IsBmp(InfoSource& source) {
  return ReadGuarded(source, Order::Little, [](EndianReader& reader, const std::string&) {
    if (!NextBytesAre(reader, "BM")) return 0;
    for (int i = 0; i < 12; ++i) reader.Byte();
    return reader.Int() == kBmpInfoHeaderSize ? 1 : 0;
  });
}

int IsPng(InfoSource& source) {
  return ReadGuarded(source, Order::Big, [](EndianReader& reader, const std::string&) {
    if (!NextBytesAre(reader, kPngSignature)) return 0;
    reader.Int();
    return NextBytesAre(reader, "IHDR") ? 1 : 0;
  });
}

int IsGif(InfoSource& source) {
  return ReadGuarded(source, Order::Little, [](EndianReader& reader, const std::string&) {
    if (ReadChars(reader, 3) != "GIF") return 0;
    const std::string version = ReadChars(reader, 3);
    return version == "87a" || version == "89a" ? 1 : 0;
  });
}

// A reader run on a source of its own, as the public readers are.
template <typename Result>
Result OnOwnSource(const std::string& path, Result (*read)(InfoSource&)) {
  InfoSource source(path);
  return read(source);
}

}  // namespace

std::unique_ptr<QuorImageInfo> ReadBmpInfo(const std::string& path) { return OnOwnSource(path, BmpInfo); }
std::unique_ptr<QuorImageInfo> ReadGifInfo(const std::string& path) { return OnOwnSource(path, GifInfo); }
std::unique_ptr<QuorImageInfo> ReadJpegInfo(const std::string& path) { return OnOwnSource(path, JpegInfo); }
std::unique_ptr<QuorImageInfo> ReadPngInfo(const std::string& path) { return OnOwnSource(path, PngInfo); }
std::unique_ptr<QuorImageInfo> ReadTgaInfo(const std::string& path) { return OnOwnSource(path, TgaInfo); }
int IsJpegFile(const std::string& path) { return OnOwnSource(path, IsJpeg); }
int IsBmpFile(const std::string& path) { return OnOwnSource(path, IsBmp); }
int IsPngFile(const std::string& path) { return OnOwnSource(path, IsPng); }
int IsGifFile(const std::string& path) { return OnOwnSource(path, IsGif); }

int IsTgaFile(const std::string& path, int tgaExtensionOnly) {
  if (tgaExtensionOnly && LowerExtension(path) != "tga") return 0;
  InfoSource source(path);
  return ReadGuarded(source, Order::Little, [](EndianReader& reader, const std::string&) {
    reader.Byte();
    reader.Byte();
    reader.Byte();
    reader.Short();
    reader.Short();
    const std::uint8_t mapEntrySize = reader.Byte();
    reader.Short();
    reader.Short();
    std::uint32_t pixelDepth = 0;
    if (reader.Short() > 0 && reader.Short() > 0) pixelDepth = reader.Byte();
    if (IsOneOf(pixelDepth, {8, 16, 24, 32})) return 1;
    return pixelDepth == 0 && IsOneOf(mapEntrySize, {15, 16, 24, 32}) ? 1 : 0;
  });
}

std::unique_ptr<QuorImageInfo> GetImageInfo(const std::string& path) {
  const std::string extension = LowerExtension(path);
  // Every reader below reads the same source: a web address is downloaded
  // once for all of them.
  InfoSource source(path);
  std::unique_ptr<QuorImageInfo> info;
  if (extension == "jpg" || extension == "jpeg" || extension == "jpe" ||
      extension == "jfif") {
    info = JpegInfo(source);
  } else if (extension == "gif") {
    info = GifInfo(source);
  } else if (extension == "bmp") {
    info = BmpInfo(source);
  } else if (extension == "png") {
    info = PngInfo(source);
  } else if (extension == "tga") {
    info = TgaInfo(source);
  }
  if (info) return info;

  struct Fallback {
    int (*test)(InfoSource&);
    std::unique_ptr<QuorImageInfo> (*read)(InfoSource&);
    const char* note;
  };
  static constexpr std::array<Fallback, 4> kFallbacks{{
      {IsJpeg, JpegInfo, "This is really a JPEG file!"},
      {IsBmp, BmpInfo, "This is really a BMP file!"},
      {IsPng, PngInfo, "This is really a PNG file!"},
      {IsGif, GifInfo, "This is really a GIF file!"},
  }};
  for (const Fallback& fallback : kFallbacks) {
    if (!fallback.test(source)) continue;
    info = fallback.read(source);
    if (info) {
      info->info = fallback.note;
      return info;
    }
  }
  return nullptr;
}

}  // namespace ornivel
