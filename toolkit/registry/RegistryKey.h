// QuorRegistryKey: one open key of the settings registry, made from a full
// path whose first segment names a predefined root, with typed reads (and a
// flag telling whether the last read found its type), typed writes, deletes
// and a listing of sub-keys. The store behind it is platform/registry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ornivel {

class QuorRegistryKey {
 public:
  // 1 when the last GetInt, GetLong or GetString found a value of the wanted
  // type and read it, else 0.
  std::int32_t hadLast = 0;
  // The predefined root the key lies under.
  std::uint32_t root = 0;
  // The open key's handle; 0 once closed.
  std::uint32_t handle = 0;
  // The key's path below the root, segments joined by "\".
  std::string path;

  QuorRegistryKey() = default;
  ~QuorRegistryKey();
  QuorRegistryKey(const QuorRegistryKey&) = delete;
  QuorRegistryKey& operator=(const QuorRegistryKey&) = delete;

  // Deletes root\path with every key below it; 1 when it is gone, else 0
  // (also when a sub-key resisted). An empty path empties the whole root and
  // then fails on the root itself.
  static std::int32_t RemoveRecurse(std::uint32_t root, const std::string& path);
  // The full paths below the root of root\path's direct sub-keys, in sorted
  // order, joined by the separator; "" when the key cannot be opened.
  static std::string Enumerate(std::uint32_t root, const std::string& path, std::string_view separator);
  // The handle of "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
  // "HKEY_LOCAL_MACHINE" or "HKEY_USERS" (matched exactly), 0 for any other.
  static std::uint32_t PredefinedKey(std::string_view name);
  // The path split at "\" and "/", empty segments dropped.
  static std::vector<std::string> ExtractSegments(std::string_view path);

  // 1 when the value was deleted, else 0.
  std::int32_t RemoveValue(std::string_view name);
  // Deletes the key (with every key below it when recursive is not 0); on
  // success closes it and gives 1, else leaves it open and gives 0. Without
  // recursion a key with sub-keys is not deleted.
  std::int32_t remove(std::int32_t recursive);

  // Run the matching read and give hadLast.
  std::int32_t HasInt(std::string_view name);
  std::int32_t HasLong(std::string_view name);
  std::int32_t HasString(std::string_view name);

  // The value when it exists with the wanted type, else 0 or "". Set hadLast.
  std::int32_t GetInt(std::string_view name);
  std::int64_t GetLong(std::string_view name);
  // The stored bytes up to the first zero byte (UTF-8 as written).
  std::string GetString(std::string_view name);

  // 1 when the value was written (replacing one of any type), else 0, also
  // when the store could not be written.
  std::int32_t SetInt(std::string_view name, std::int32_t value);
  std::int64_t SetLong(std::string_view name, std::int64_t value);
  // Stores the text's bytes and one zero byte.
  std::int32_t SetString(std::string_view name, std::string_view text);

  // Closes the key's handle unless it is a predefined root; handle becomes 0,
  // root and path stay.
  void close();

 private:
  // The value's data when it exists with the type and fits `capacity` bytes.
  bool ReadValue(std::string_view name, std::uint32_t type, std::uint8_t* data, std::uint32_t capacity);
  std::int32_t WriteValue(std::string_view name, std::uint32_t type, const std::uint8_t* data,
                          std::uint32_t size);
};

// Creates root\path (and any missing key above it) or opens it when it
// exists. Nothing for fewer than two segments, an unknown root name, a store
// that cannot be read, or a missing key that the store cannot write.
std::unique_ptr<QuorRegistryKey> CreateRegistryKey(std::string_view fullPath);

// Opens an existing key; nothing when it does not exist. Creates nothing.
std::unique_ptr<QuorRegistryKey> OpenRegistryKey(std::string_view fullPath);

// Set-up of the registry-key module, which has nothing to set up: it does
// nothing. Start-up calls it before the other modules' set-ups.
void InitRegistryKeyModule();

}  // namespace ornivel
