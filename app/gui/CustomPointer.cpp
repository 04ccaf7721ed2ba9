// Custom pointers: the map of loaded pointers, their loading from cursor
// files, and the cursor file's directory.
#include "app/gui/CustomPointer.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <map>
#include <optional>
#include <string_view>

#include "app/gui/IncbinPaths.h"
#include "platform/embed/EmbeddedFiles.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/gui/Pointer.h"
#include "platform/state/ModuleState.h"
#include "platform/stream/Stream.h"

namespace ornivel::app {

namespace {

// The published icon and cursor file format: a 6-byte header (reserved,
// type, image count; 16 bits each, little-endian) and a 16-byte directory
// entry per image, whose bytes 4 and 6 hold the hot spot in a cursor file.
constexpr std::uint16_t kCursorFileType = 2;
constexpr std::int64_t kHeaderSize = 6;
constexpr std::int64_t kEntrySize = 16;
constexpr std::int64_t kHotspotInEntry = 4;

struct CustomPointerModule {
  std::map<std::string, std::shared_ptr<QuorCustomPointer>> pointers;
};

std::map<std::string, std::shared_ptr<QuorCustomPointer>>& CustomPointers() {
  return platform::ModuleState<CustomPointerModule>().pointers;
}

// The hot spot of image index of a cursor file's bytes; nothing when they
// are no cursor file or lack the image.
std::optional<std::array<std::int32_t, 2>> CursorEntryHotspot(const std::string& bytes, int index) {
  platform::MemoryStream file(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  platform::EndianReader reader(file, platform::EndianReader::Order::Little);
  const bool header = file.Seek(2);
  const std::uint16_t type = header ? reader.Short() : 0;
  const std::uint16_t count = header ? reader.Short() : 0;
  if (reader.failed() || type != kCursorFileType || index < 0 || index >= count ||
      !file.Seek(kHeaderSize + kEntrySize * index + kHotspotInEntry)) {
    return std::nullopt;
  }
  const std::uint16_t x = reader.Short();
  const std::uint16_t y = reader.Short();
  if (reader.failed()) return std::nullopt;
  return std::array<std::int32_t, 2>{x, y};
}

// A cursor handle for the first image of the cursor file at path; 0 when
// the path names no regular file (or link to one) holding a cursor Qt can
// read. The file is read once, up to the size it had when opened: a pipe
// or device is never opened, so nothing waits for a writer, and a web
// address is no file.
std::int32_t LoadCursorFromFile(const std::string& path) {
  const std::optional<std::string> bytes = platform::ReadWholeFile(path);
  if (!bytes) {
    return 0;
  }
  const std::optional<std::array<std::int32_t, 2>> hotspot = CursorEntryHotspot(*bytes, 0);
  if (!hotspot) {
    return 0;
  }
  QByteArray data = QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "cur");
  const QImage picture = reader.read();
  return platform::CreateCursorHandle(picture, (*hotspot)[0], (*hotspot)[1]);
}

// The bytes of the cursor file that path names: an embedded file
// ("incbin::" + name), or a regular local file read as LoadCursorFromFile
// reads it. Nothing for anything else.
std::optional<std::string> ReadCursorFile(const std::string& path) {
  const std::string_view view(path);
  if (view.starts_with(platform::kIncbinPrefix)) {
    const std::string_view name = view.substr(platform::kIncbinPrefix.size());
    const unsigned char* data = platform::IncbinPtr(name);
    if (data == nullptr) {
      return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(data), platform::IncbinLen(name));
  }
  return platform::ReadWholeFile(path);
}

}  // namespace

std::shared_ptr<QuorCustomPointer> LoadCustomPointer(const std::string& path) {
  // An embedded file is copied out on every call; the cursor is read from
  // the copy only when this path has no pointer yet.
  const std::string copy = ExtractIncbinToTempFile(path);
  auto& pointers = CustomPointers();
  std::shared_ptr<QuorCustomPointer>& entry = pointers[path];
  if (!entry) {
    entry = std::make_shared<QuorCustomPointer>();
    entry->path = path;
    entry->pointer = LoadCursorFromFile(copy.empty() ? path : copy);
  }
  if (!copy.empty()) {
    platform::DeleteFile(copy);
  }
  std::shared_ptr<QuorCustomPointer> pointer = entry;
  if (pointer->pointer == 0) {
    // No entry is kept for a path that gave no cursor, so a later call
    // tries the file again.
    pointers.erase(path);
    return nullptr;
  }
  ++pointer->refCount;
  return pointer;
}

int SetCustomPointer(const std::shared_ptr<QuorCustomPointer>& pointer) {
  if (pointer && pointer->pointer != 0) {
    platform::ShowCursorHandle(pointer->pointer);
  }
  return 0;
}

int FreeCustomPointer(const std::shared_ptr<QuorCustomPointer>& pointer) {
  if (!pointer || pointer->refCount <= 0) {
    return 0;
  }
  if (--pointer->refCount > 0) {
    return 0;
  }
  auto& pointers = CustomPointers();
  auto found = pointers.find(pointer->path);
  if (found != pointers.end() && found->second == pointer) {
    pointers.erase(found);
  }
  if (platform::CurrentCursorHandle() == pointer->pointer) {
    platform::SetPointer(platform::kDefaultPointer);
  }
  platform::DestroyCursorHandle(pointer->pointer);
  pointer->pointer = 0;
  return 0;
}

std::array<std::int32_t, 2> ReadCursorHotspot(const std::string& path, int index) {
  const std::optional<std::string> bytes = ReadCursorFile(path);
  if (!bytes) {
    return {0, 0};
  }
  return CursorEntryHotspot(*bytes, index).value_or(std::array<std::int32_t, 2>{0, 0});
}

}  // namespace ornivel::app
