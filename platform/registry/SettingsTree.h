// The content of one settings root in memory: a tree of keys holding typed
// values, and the text form it takes in the store file. Names match with the
// ASCII letters folded and keep the case they were first written with. File
// access, locking and handles are elsewhere (SettingsStore, Registry).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ornivel::platform {

struct SettingsValue {
  std::string name;
  std::uint32_t type = 0;  // kRegistryString, kRegistryDword or kRegistryQword
  std::string data;        // raw bytes; 4 for a dword, 8 for a qword, little-endian
};

class SettingsKey {
 public:
  explicit SettingsKey(std::string name = {});

  const std::string& name() const { return name_; }
  // Sub-keys sorted by LessFoldedThenBytes.
  const std::vector<SettingsKey>& children() const { return children_; }
  // Values in the order they were first written.
  const std::vector<SettingsValue>& values() const { return values_; }

  // The key reached from this one along the segments (none = this key);
  // nullptr when one is missing.
  SettingsKey* Find(const std::vector<std::string>& segments);
  const SettingsKey* Find(const std::vector<std::string>& segments) const;

  // The existing sub-key of that name, or a new one inserted in order. The
  // reference is valid until the next change of this key's sub-keys.
  SettingsKey& AddChild(std::string_view name);
  // False when there is no sub-key of that name.
  bool RemoveChild(std::string_view name);

  const SettingsValue* Value(std::string_view name) const;
  // Replaces type and data of a value of that name (keeping its stored name)
  // or appends a new value.
  void SetValue(std::string_view name, std::uint32_t type, std::string data);
  // False when there is no value of that name.
  bool RemoveValue(std::string_view name);

 private:
  std::string name_;
  std::vector<SettingsKey> children_;
  std::vector<SettingsValue> values_;
};

// True when two names are the same once A-Z are folded to a-z.
bool SameSettingsName(std::string_view a, std::string_view b);

// Splits a key path at each "\". An empty path gives no segments; nothing
// when any segment is empty (a leading, trailing or doubled "\").
std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path);

// The store file's text: a header line, the root's own values, then each key
// depth-first in sorted order as "key <path>" followed by its values as
// "<type> <name> <data>". Names and string data escape every byte up to the
// space, DEL, "%" and "\" as %XX, so any bytes survive; dword and qword data
// are unsigned decimal numbers.
std::string SerialiseSettings(const SettingsKey& root);

// Reads SerialiseSettings' text back; nothing when any line is malformed or
// a key nests deeper than kMaxKeyDepth.
std::optional<SettingsKey> ParseSettings(std::string_view text);

}  // namespace ornivel::platform
