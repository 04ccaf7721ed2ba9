// Custom pointers: the map of loaded pointers, their loading from cursor
// files, and the cursor file's directory.
#include "app/gui/CustomPointer.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <map>
#include <optional>

#include "app/gui/IncbinPaths.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/gui/Pointer.h"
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

std::map<std::string, std::shared_ptr<QuorCustomPointer>>& CustomPointers() {
  static std::map<std::string, std::shared_ptr<QuorCustomPointer>> pointers;
  return pointers;
}

// The hot spot of image index of a cursor file; nothing when the file is
// no cursor file or lacks the image.
std::optional<std::array<std::int32_t, 2>> CursorEntryHotspot(const std::string& path, int index) {
  std::unique_ptr<platform::Stream> file = platform::ReadStream(path);
  if (!file) {
    return std::nullopt;
  }
  platform::EndianReader reader(*file, platform::EndianReader::Order::Little);
  std::optional<std::array<std::int32_t, 2>> hotspot;
  try {
    const bool header = file->Seek(2);
    const std::uint16_t type = header ? reader.Short() : 0;
    const std::uint16_t count = header ? reader.Short() : 0;
    if (type == kCursorFileType && index >= 0 && index < count &&
        file->Seek(kHeaderSize + kEntrySize * index + kHotspotInEntry)) {
      const std::uint16_t x = reader.Short();
      const std::uint16_t y = reader.Short();
      hotspot = std::array<std::int32_t, 2>{x, y};
    }
  } catch (const platform::StreamReadError&) {
    hotspot.reset();
  }
  file->Close();
  return hotspot;
}

// A cursor handle for the first image of the cursor file at path; 0 when
// the file holds no cursor Qt can read.
std::int32_t LoadCursorFromFile(const std::string& path) {
  const std::optional<std::array<std::int32_t, 2>> hotspot = CursorEntryHotspot(path, 0);
  if (!hotspot) {
    return 0;
  }
  QImageReader reader(QString::fromStdString(path), "cur");
  const QImage picture = reader.read();
  return platform::CreateCursorHandle(picture, (*hotspot)[0], (*hotspot)[1]);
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
  return CursorEntryHotspot(path, index).value_or(std::array<std::int32_t, 2>{0, 0});
}

}  // namespace ornivel::app
