// Registry keys over the platform's registry calls.
#include "toolkit/registry/RegistryKey.h"

#include "platform/bytes/ByteOrder.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/registry/Registry.h"

namespace ornivel {
namespace {

// Query, set, create-sub-key and enumerate rights: every key is opened so.
constexpr std::uint32_t kKeyAccess = 15;

// An empty path means the root itself, so the child path is the name alone: path "" and name "A"
// give "A", while path "Software" gives "Software\A".
std::string ChildPath(const std::string& path, const std::string& name) {
  return path.empty() ? name : path + "\\" + name;
}

// The names of a key's direct sub-keys, all gathered before the caller
// changes anything; none when the key cannot be opened.
std::vector<std::string> SubKeyNames(std::uint32_t root, const std::string& path) {
  std::vector<std::string> names;
  platform::RegistryHandle key = 0;
  // A key that cannot be opened gives an empty list, which RemoveRecurse and Enumerate treat as a
  // key with no sub-keys.
  if (platform::RegistryOpenKey(root, path, kKeyAccess, &key) != platform::kRegistryOk) return names;
  std::string name;
  for (std::uint32_t index = 0; platform::RegistryEnumKey(key, index, &name) == platform::kRegistryOk; ++index) {
    names.push_back(name);
  }
  platform::RegistryCloseKey(key);
  return names;
}

using OpenCall = platform::RegistryStatus (*)(platform::RegistryHandle, std::string_view, std::uint32_t,
                                              platform::RegistryHandle*);

// The first segment picks the root and the rest are joined by "\":
// "HKEY_CURRENT_USER/Software//App" gives the key path "Software\App". open is the store's create
// call or its open call.
std::unique_ptr<QuorRegistryKey> MakeKey(std::string_view fullPath, OpenCall open) {
  std::vector<std::string> segments = QuorRegistryKey::ExtractSegments(fullPath);
  if (segments.size() < 2) return nullptr;
  std::uint32_t root = QuorRegistryKey::PredefinedKey(segments[0]);
  std::string keyPath = segments[1];
  for (std::size_t i = 2; i < segments.size(); ++i) keyPath += "\\" + segments[i];
  platform::RegistryHandle handle = 0;
  // No key object is made for a failed open, so close and the destructor only see a handle the
  // store gave out.
  if (open(root, keyPath, kKeyAccess, &handle) != platform::kRegistryOk) return nullptr;
  auto key = std::make_unique<QuorRegistryKey>();
  key->root = root;
  key->handle = handle;
  key->path = keyPath;
  return key;
}


}  // namespace

QuorRegistryKey::~QuorRegistryKey() { close(); }

// The key is deleted outright when that works. Otherwise each sub-key is removed first, with their
// results unchecked. The second delete of the key alone then decides, so a sub-key that stayed
// makes the result 0.
std::int32_t QuorRegistryKey::RemoveRecurse(std::uint32_t root, const std::string& path) {
  if (platform::RegistryDeleteKey(root, path) == platform::kRegistryOk) return 1;
  for (const std::string& name : SubKeyNames(root, path)) RemoveRecurse(root, ChildPath(path, name));
  return platform::RegistryDeleteKey(root, path) == platform::kRegistryOk ? 1 : 0;
}

// Each entry is the child's path below the root, and the separator goes only between entries: path
// "Software", sub-keys A and B, and ";" give "Software\A;Software\B".
std::string QuorRegistryKey::Enumerate(std::uint32_t root, const std::string& path, std::string_view separator) {
  std::string joined;
  for (const std::string& name : SubKeyNames(root, path)) {
    if (!joined.empty()) joined += separator;
    joined += ChildPath(path, name);
  }
  return joined;
}

std::uint32_t QuorRegistryKey::PredefinedKey(std::string_view name) {
  if (name == "HKEY_CLASSES_ROOT") return platform::kHkeyClassesRoot;
  if (name == "HKEY_CURRENT_USER") return platform::kHkeyCurrentUser;
  if (name == "HKEY_LOCAL_MACHINE") return platform::kHkeyLocalMachine;
  if (name == "HKEY_USERS") return platform::kHkeyUsers;
  return 0;
}

// Both separators, and runs of them, split the same way: "HKEY_USERS\a//b/" gives HKEY_USERS, a
// and b.
std::vector<std::string> QuorRegistryKey::ExtractSegments(std::string_view path) {
  std::vector<std::string> segments;
  std::string segment;
  for (char c : path) {
    if (platform::IsPathSeparator(c)) {
      if (!segment.empty()) segments.push_back(std::move(segment));
      // A moved-from string has an unspecified value, so it is cleared before the next segment is
      // built in it.
      segment.clear();
    } else {
      segment += c;
    }
  }
  if (!segment.empty()) segments.push_back(std::move(segment));
  return segments;
}

std::int32_t QuorRegistryKey::RemoveValue(std::string_view name) {
  if (handle == 0) return 0;
  return platform::RegistryDeleteValue(handle, name) == platform::kRegistryOk ? 1 : 0;
}

std::int32_t QuorRegistryKey::remove(std::int32_t recursive) {
  if (handle == 0) return 0;
  bool removed = recursive != 0 ? RemoveRecurse(root, path) == 1
                                : platform::RegistryDeleteKey(root, path) == platform::kRegistryOk;
  if (!removed) return 0;
  // The key is closed only after a delete succeeded, so a failed remove leaves the handle usable;
  // root and path stay either way.
  close();
  return 1;
}

std::int32_t QuorRegistryKey::HasInt(std::string_view name) {
  // GetInt is run only for the hadLast it sets; its value is dropped.
  GetInt(name);
  return hadLast;
}

std::int32_t QuorRegistryKey::HasLong(std::string_view name) {
  GetLong(name);
  return hadLast;
}

std::int32_t QuorRegistryKey::HasString(std::string_view name) {
  GetString(name);
  return hadLast;
}

bool QuorRegistryKey::ReadValue(std::string_view name, std::uint32_t type, std::uint8_t* data,
                                std::uint32_t capacity) {
  hadLast = 0;
  if (handle == 0) return false;
  std::uint32_t found = 0;
  // The first query asks for the type only, with no data buffer, so a value of another type is
  // never read into the caller's bytes.
  if (platform::RegistryQueryValue(handle, name, &found, nullptr, nullptr) != platform::kRegistryOk ||
      found != type) {
    return false;
  }
  std::uint32_t size = capacity;
  // The type is asked again with the data: another process may have
  // replaced the value since the first query.
  if (platform::RegistryQueryValue(handle, name, &found, data, &size) != platform::kRegistryOk || found != type) {
    return false;
  }
  hadLast = 1;
  return true;
}

std::int32_t QuorRegistryKey::GetInt(std::string_view name) {
  std::uint8_t bytes[4] = {};
  // The bytes are read little-endian and cast to signed, so FF FF FF FF reads as -1. Any failure
  // gives 0, which hadLast tells apart from a stored 0.
  if (!ReadValue(name, platform::kRegistryDword, bytes, sizeof bytes)) return 0;
  return static_cast<std::int32_t>(platform::LoadLittleEndian(bytes, sizeof bytes));
}

std::int64_t QuorRegistryKey::GetLong(std::string_view name) {
  std::uint8_t bytes[8] = {};
  if (!ReadValue(name, platform::kRegistryQword, bytes, sizeof bytes)) return 0;
  return static_cast<std::int64_t>(platform::LoadLittleEndian(bytes, sizeof bytes));
}

std::string QuorRegistryKey::GetString(std::string_view name) {
  hadLast = 0;
  if (handle == 0) return {};
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  if (platform::RegistryQueryValue(handle, name, &type, nullptr, &size) != platform::kRegistryOk ||
      type != platform::kRegistryString) {
    return {};
  }
  // One zero byte of our own after the reported size, so a value stored
  // without its terminating zero still ends.
  std::vector<std::uint8_t> buffer(std::size_t{size} + 1, 0);
  // got starts at the reported size, not size + 1, so the store is never given the extra zero byte
  // to fill.
  std::uint32_t got = size;
  if (platform::RegistryQueryValue(handle, name, &type, buffer.data(), &got) != platform::kRegistryOk ||
      type != platform::kRegistryString) {
    return {};
  }
  std::size_t length = 0;
  while (length < got && buffer[length] != 0) ++length;
  hadLast = 1;
  return std::string(reinterpret_cast<const char*>(buffer.data()), length);
}

std::int32_t QuorRegistryKey::WriteValue(std::string_view name, std::uint32_t type, const std::uint8_t* data,
                                         std::uint32_t size) {
  if (handle == 0) return 0;
  return platform::RegistrySetValue(handle, name, type, data, size) == platform::kRegistryOk ? 1 : 0;
}

std::int32_t QuorRegistryKey::SetInt(std::string_view name, std::int32_t value) {
  std::uint8_t bytes[4];
  // The value's bits go out little-endian, the inverse of GetInt: -1 is stored as FF FF FF FF.
  platform::StoreLittleEndian(static_cast<std::uint32_t>(value), bytes, sizeof bytes);
  return WriteValue(name, platform::kRegistryDword, bytes, sizeof bytes);
}

std::int64_t QuorRegistryKey::SetLong(std::string_view name, std::int64_t value) {
  std::uint8_t bytes[8];
  platform::StoreLittleEndian(static_cast<std::uint64_t>(value), bytes, sizeof bytes);
  return WriteValue(name, platform::kRegistryQword, bytes, sizeof bytes);
}

std::int32_t QuorRegistryKey::SetString(std::string_view name, std::string_view text) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  // The zero is counted in the size, so "ab" is written as 3 bytes. Text holding a zero byte reads
  // back through GetString only up to that zero.
  bytes.push_back(0);
  return WriteValue(name, platform::kRegistryString, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

void QuorRegistryKey::close() {
  // Handles of predefined roots are left open. Zeroing the handle makes a second close, or the
  // destructor after remove, do nothing.
  if (handle != 0 && !platform::IsPredefinedRoot(handle)) platform::RegistryCloseKey(handle);
  handle = 0;
}

// CreateRegistryKey and OpenRegistryKey differ only in the store call that MakeKey opens the path
// with.
std::unique_ptr<QuorRegistryKey> CreateRegistryKey(std::string_view fullPath) {
  return MakeKey(fullPath, platform::RegistryCreateKey);
}

std::unique_ptr<QuorRegistryKey> OpenRegistryKey(std::string_view fullPath) {
  return MakeKey(fullPath, platform::RegistryOpenKey);
}

void InitRegistryKeyModule() {
  // A C++ class needs no run-time registration and this module names no
  // callbacks or state, so there is nothing to set up; start-up still calls
  // it first to keep the modules' set-up order in one place.
}

}  // namespace ornivel
