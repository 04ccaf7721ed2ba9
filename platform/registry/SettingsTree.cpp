// Settings tree and its text form.
#include "platform/registry/SettingsTree.h"

#include <algorithm>
#include <charconv>

#include "platform/bytes/ByteOrder.h"
#include "platform/registry/RegistryTypes.h"
#include "platform/text/TextConvert.h"

namespace ornivel::platform {
namespace {

constexpr std::string_view kHeader = "ornivel-settings 1";

// Space, newline and every other control byte are escaped so lines split at "\n" and fields at "
// ". "\" is escaped so key paths split at "\", and "%" because it starts an escape.
bool NeedsEscape(unsigned char byte) { return byte <= 0x20 || byte == 0x7F || byte == '%' || byte == '\\'; }

// Writes each escaped byte as "%" and two upper-case hex digits; "a b\c" becomes "a%20b%5Cc".
std::string Escape(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (NeedsEscape(byte)) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Takes upper- or lower-case hex. A "%" with fewer than two characters after it, or a non-hex
// digit, makes the whole text fail; "%4" at the end gives nothing.
std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (text.size() - i < 3) return std::nullopt;
    int high = HexDigit(text[i + 1]);
    int low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high << 4 | low);
    i += 2;
  }
  return out;
}

template <typename Unsigned>
std::optional<Unsigned> ParseUnsigned(std::string_view text) {
  Unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string FormatUnsigned(std::uint64_t value) {
  // 24 bytes hold the 20 digits of the largest 64-bit value.
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Always returns at least one piece: "" gives [""], "a\b\" gives ["a", "b", ""], so callers detect
// empty segments.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Any type other than dword and qword is written as a string line.
void AppendValues(const SettingsKey& key, std::string& out) {
  for (const SettingsValue& value : key.values()) {
    switch (value.type) {
      case kRegistryDword:
        out += "dword " + Escape(value.name) + " " + FormatUnsigned(LoadLittleEndian(value.data.data(), value.data.size())) + "\n";
        break;
      case kRegistryQword:
        out += "qword " + Escape(value.name) + " " + FormatUnsigned(LoadLittleEndian(value.data.data(), value.data.size())) + "\n";
        break;
      default:
        out += "string " + Escape(value.name) + " " + Escape(value.data) + "\n";
        break;
    }
  }
}

// Each child's path extends its parent's already escaped path. Escaped names never contain "\", so
// the separators stay unambiguous. A key's own values are written right after its key line and
// before its sub-keys, because the parser adds value lines to the most recent key line.
void AppendKeys(const SettingsKey& key, const std::string& keyPath, std::string& out) {
  for (const SettingsKey& child : key.children()) {
    std::string childPath = keyPath.empty() ? Escape(child.name()) : keyPath + "\\" + Escape(child.name());
    out += "key " + childPath + "\n";
    AppendValues(child, out);
    AppendKeys(child, childPath, out);
  }
}

// One value line's data in stored form; nothing when it does not read.
std::optional<std::string> ParseValueData(std::uint32_t type, std::string_view text) {
  // Only the three types from ValueTypeOfWord reach here, so anything not string or dword is a
  // qword.
  if (type == kRegistryString) return Unescape(text);
  if (type == kRegistryDword) {
    auto number = ParseUnsigned<std::uint32_t>(text);
    if (!number) return std::nullopt;
    std::string data;
    AppendLittleEndian(data, *number, 4);
    return data;
  }
  auto number = ParseUnsigned<std::uint64_t>(text);
  if (!number) return std::nullopt;
  std::string data;
  AppendLittleEndian(data, *number, 8);
  return data;
}

std::optional<std::uint32_t> ValueTypeOfWord(std::string_view word) {
  if (word == "string") return kRegistryString;
  if (word == "dword") return kRegistryDword;
  if (word == "qword") return kRegistryQword;
  return std::nullopt;
}

const std::string& NameOf(const SettingsKey& key) { return key.name(); }
const std::string& NameOf(const SettingsValue& value) { return value.name; }

// The first key or value of that name (ASCII letters folded), or end().
template <typename Items>
auto FindByName(Items& items, std::string_view name) {
  return std::find_if(items.begin(), items.end(),
                      [&](const auto& item) { return SameSettingsName(NameOf(item), name); });
}

}  // namespace

SettingsKey::SettingsKey(std::string name) : name_(std::move(name)) {}

// Stops at the first missing segment; an empty list returns this key.
SettingsKey* SettingsKey::Find(const std::vector<std::string>& segments) {
  SettingsKey* key = this;
  for (const std::string& segment : segments) {
    auto found = FindByName(key->children_, segment);
    if (found == key->children_.end()) return nullptr;
    key = &*found;
  }
  return key;
}

const SettingsKey* SettingsKey::Find(const std::vector<std::string>& segments) const {
  // The non-const Find only walks the tree, so sharing it changes nothing.
  return const_cast<SettingsKey*>(this)->Find(segments);
}

// The name lookup comes first, so two sub-keys never differ only in ASCII case; lower_bound then
// keeps children_ sorted.
SettingsKey& SettingsKey::AddChild(std::string_view name) {
  auto existing = FindByName(children_, name);
  if (existing != children_.end()) return *existing;
  auto place = std::lower_bound(children_.begin(), children_.end(), name,
                                [](const SettingsKey& child, std::string_view wanted) {
                                  return LessFoldedThenBytes(child.name_, wanted);
                                });
  return *children_.insert(place, SettingsKey(std::string(name)));
}

bool SettingsKey::RemoveChild(std::string_view name) {
  auto found = FindByName(children_, name);
  if (found == children_.end()) return false;
  children_.erase(found);
  return true;
}

const SettingsValue* SettingsKey::Value(std::string_view name) const {
  auto found = FindByName(values_, name);
  return found == values_.end() ? nullptr : &*found;
}

void SettingsKey::SetValue(std::string_view name, std::uint32_t type, std::string data) {
  auto found = FindByName(values_, name);
  if (found == values_.end()) {
    values_.push_back(SettingsValue{std::string(name), type, std::move(data)});
    return;
  }
  found->type = type;
  found->data = std::move(data);
}

bool SettingsKey::RemoveValue(std::string_view name) {
  auto found = FindByName(values_, name);
  if (found == values_.end()) return false;
  values_.erase(found);
  return true;
}

bool SameSettingsName(std::string_view a, std::string_view b) {
  // Folding ASCII letters keeps lengths, so unequal sizes can skip the folding.
  return a.size() == b.size() && LowerAscii(a) == LowerAscii(b);
}

std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path) {
  std::vector<std::string> segments;
  // The empty path must return early, since SplitAt would yield one empty piece and make it fail.
  if (path.empty()) return segments;
  for (std::string_view piece : SplitAt(path, '\\')) {
    if (piece.empty()) return std::nullopt;
    segments.emplace_back(piece);
  }
  return segments;
}

std::string SerialiseSettings(const SettingsKey& root) {
  // The root's values come first, before any key line, because the parser starts with an empty
  // current path, which is the root.
  std::string out = std::string(kHeader) + "\n";
  AppendValues(root, out);
  AppendKeys(root, "", out);
  return out;
}

std::optional<SettingsKey> ParseSettings(std::string_view text) {
  std::vector<std::string_view> lines = SplitAt(text, '\n');
  // The text normally ends in "\n", which leaves one empty last piece to drop; an empty line
  // anywhere else fails as malformed.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty() || lines.front() != kHeader) return std::nullopt;
  SettingsKey root;
  std::vector<std::string> currentPath;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string_view> fields = SplitAt(lines[i], ' ');
    // A key line gives the full path from the root, not one relative to the previous key. A
    // repeated path reuses the existing keys through AddChild.
    if (fields.size() == 2 && fields[0] == "key") {
      currentPath.clear();
      for (std::string_view piece : SplitAt(fields[1], '\\')) {
        auto segment = Unescape(piece);
        if (!segment || segment->empty()) return std::nullopt;
        currentPath.push_back(std::move(*segment));
      }
      if (currentPath.size() > kMaxKeyDepth) return std::nullopt;
      SettingsKey* key = &root;
      // Each step changes only the sub-keys of the key it is on, so the pointer to that key itself
      // stays valid.
      for (const std::string& segment : currentPath) key = &key->AddChild(segment);
      continue;
    }
    auto type = fields.size() == 3 ? ValueTypeOfWord(fields[0]) : std::nullopt;
    if (!type) return std::nullopt;
    auto name = Unescape(fields[1]);
    auto data = ParseValueData(*type, fields[2]);
    if (!name || !data) return std::nullopt;
    // Find cannot miss here, because every key in currentPath was just made by AddChild. A
    // repeated value name replaces the earlier data.
    root.Find(currentPath)->SetValue(*name, *type, std::move(*data));
  }
  return root;
}

}  // namespace ornivel::platform
