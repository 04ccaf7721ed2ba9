// The JSON document: reading, writing and dotted-path access.
#include "engine/json/JSON.h"

#include <cmath>
#include <limits>

#include "engine/json/JSONParser.h"
#include "engine/json/JSONText.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/text/TextConvert.h"

namespace ornivel {
namespace {

constexpr std::string_view kPathSeparator = ".";

// NaN is caught first because every comparison with it is false and casting it is undefined. 3e9
// clamps to 2147483647; -2.7 truncates to -2.
std::int32_t TruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(value);
}

// One element per slot of the array, each turned into T by convert (which
// also receives the empty slots as nullptr).
template <typename T, typename Convert>
std::vector<T> MapSlots(const std::shared_ptr<TJSONArray>& array, Convert convert) {
  std::vector<T> out;
  if (!array) return out;
  out.reserve(array->Items.size());
  // Empty slots reach convert as nullptr through get().
  for (const TJSONValuePtr& slot : array->Items) out.push_back(convert(slot.get()));
  return out;
}

}  // namespace

TJSON TJSON::Create(const TJSONValuePtr& source) {
  TJSON document;
  document.Read(source);
  return document;
}

TJSON TJSON::Create(platform::Stream& source) {
  TJSON document;
  document.Read(source);
  return document;
}

TJSON TJSON::Create(std::string_view source) {
  TJSON document;
  document.Read(source);
  return document;
}

TJSONValuePtr TJSON::Read(const TJSONValuePtr& source) {
  // The source itself is returned, so an empty pointer gives none while Root becomes jsonNull().
  Root = source ? source : jsonNull();
  return source;
}

TJSONValuePtr TJSON::Read(platform::Stream& source) {
  std::string text;
  while (!source.Eof()) {
    std::int64_t before = source.Pos();
    text += source.ReadLine();
    text += '\n';
    // A stream that cannot move on (a failing read) ends the text instead
    // of looping forever.
    if (source.Pos() == before) break;
  }
  return ReadText(text);
}

TJSONValuePtr TJSON::Read(std::string_view source) {
  Root = jsonNull();
  if (source.empty()) return nullptr;
  return ReadText(source);
}

TJSONValuePtr TJSON::ReadText(std::string_view text) {
  Root = jsonNull();
  // Root is reset before parsing so a failed parse cannot leave the previous document in place.
  TJSONParser parser{std::string(text)};
  TJSONValuePtr value = parser.Parse();
  if (value) Root = value;
  return value;
}

int TJSON::Write(platform::Stream& destination) const {
  std::string text = ToSource(0);
  // A short write counts as failure.
  return destination.Write(text.data(), text.size()) == text.size() ? 1 : 0;
}

int TJSON::Write(const std::string& path) const {
  if (path.empty()) return 0;
  return platform::WriteFileAtomically(path, ToSource(0)) ? 1 : 0;
}

TJSONValuePtr TJSON::ParseString(const TJSONValuePtr& source) { return source ? source : jsonNull(); }

TJSONValuePtr TJSON::ParseString(std::string_view source) {
  if (source.empty()) return jsonNull();
  TJSONParser parser{std::string(source)};
  TJSONValuePtr value = parser.Parse();
  return value ? value : jsonNull();
}

TJSONValuePtr TJSON::Lookup(std::string_view path) {
  // Only the whole path is compared with "root"; "root.x" is looked up with "root" as its first
  // step.
  if (path.empty() || platform::LowerAscii(path) == "root") return Root;
  std::string rest(path);
  TJSONValuePtr current = Root;
  while (current && !rest.empty()) {
    // PopToken takes the first step off rest, so "0.items.walk" is visited as "0", "items",
    // "walk".
    LookupKey.Value = PopToken(rest, kPathSeparator);
    current = current->LookupValue(LookupKey);
  }
  return current;
}

void TJSON::SetValue(std::string_view path, const TJSONValuePtr& source) {
  TJSONValuePtr value = ParseString(source);
  std::string rest(path);
  TJSONValuePtr current = Root;
  TJSONValuePtr container;
  while (current && !rest.empty()) {
    LookupKey.Value = PopToken(rest, kPathSeparator);
    container = current;
    // container trails one step behind current. For "a.b.c" with no member b in a, the loop ends
    // with container a and step "b", and "c" is never used.
    current = container->LookupValue(LookupKey);
  }
  // Root is never empty, so this returns only for an empty path, where the loop never ran.
  if (!container) return;
  const std::string& step = LookupKey.Value;
  if (container->Class == TJSONValue::kArray) {
    // Nothing is stored when ReadSlotIndex yields no index for the step.
    if (auto index = ReadSlotIndex(step)) container->SetByIndex(*index, value);
  } else if (container->Class == TJSONValue::kObject && !IsAllDigits(step)) {
    container->SetByName(step, value);
  }
}

void TJSON::SetValue(std::string_view path, std::string_view source) { SetValue(path, ParseString(source)); }

TJSONValuePtr TJSON::GetValue(std::string_view path) {
  TJSONValuePtr value = Lookup(path);
  return value ? value : jsonNull();
}

double TJSON::GetNumber(std::string_view path) {
  // dynamic_pointer_cast gives none for a value of another kind, so that case also returns 0.
  auto number = std::dynamic_pointer_cast<TJSONNumber>(Lookup(path));
  return number ? number->Value : 0;
}

std::string TJSON::GetString(std::string_view path) {
  auto string = std::dynamic_pointer_cast<TJSONString>(Lookup(path));
  return string ? string->Value : "";
}

int TJSON::GetBoolean(std::string_view path) {
  auto boolean = std::dynamic_pointer_cast<TJSONBoolean>(Lookup(path));
  return boolean ? boolean->Value : 0;
}

std::shared_ptr<TJSONObject> TJSON::GetObject(std::string_view path) {
  return std::dynamic_pointer_cast<TJSONObject>(Lookup(path));
}

std::shared_ptr<TJSONArray> TJSON::GetArray(std::string_view path) {
  return std::dynamic_pointer_cast<TJSONArray>(Lookup(path));
}

std::vector<std::int32_t> TJSON::GetArrayInt(std::string_view path) {
  return MapSlots<std::int32_t>(GetArray(path), [](const TJSONValue* slot) -> std::int32_t {
    if (!slot) return 0;
    switch (slot->Class) {
      // Each static_cast relies on Class naming the value's real type.
      case TJSONValue::kNumber: return TruncateToInt32(static_cast<const TJSONNumber*>(slot)->Value);
      case TJSONValue::kString: return platform::TextToInt(static_cast<const TJSONString*>(slot)->Value);
      case TJSONValue::kBoolean: return static_cast<const TJSONBoolean*>(slot)->Value;
      default: return 0;
    }
  });
}

std::vector<double> TJSON::GetArrayDouble(std::string_view path) {
  return MapSlots<double>(GetArray(path), [](const TJSONValue* slot) -> double {
    if (!slot) return 0;
    switch (slot->Class) {
      case TJSONValue::kNumber: return static_cast<const TJSONNumber*>(slot)->Value;
      case TJSONValue::kString: return platform::TextToDouble(static_cast<const TJSONString*>(slot)->Value);
      case TJSONValue::kBoolean: return static_cast<const TJSONBoolean*>(slot)->Value;
      default: return 0;
    }
  });
}

std::vector<std::string> TJSON::GetArrayString(std::string_view path) {
  return MapSlots<std::string>(GetArray(path), [](const TJSONValue* slot) -> std::string {
    if (!slot) return "";
    switch (slot->Class) {
      // Containers give placeholders instead of their text.
      case TJSONValue::kObject: return "{}";
      case TJSONValue::kArray: return "[]";
      default: return slot->ToString();
    }
  });
}

}  // namespace ornivel
