// The JSON value classes and their TAB-indented writer.
#include "engine/json/JSONValue.h"

#include "engine/json/JSONText.h"

namespace ornivel {
namespace {

// Entries of an object or array wrapped in their brackets: two or more on
// lines of their own at level + 1 with the closing bracket at level, fewer
// between blanks on one line.
std::string WrapEntries(const std::vector<std::string>& entries, char open, char close, int level) {
  // At level 0, entries "a": 1 and "b": 2 give an opening brace, then each entry on its own
  // TAB-indented line with commas between, then the closing brace on its own line; one entry gives
  // "[ 1 ]" and none gives "[  ]".
  std::string out(1, open);
  if (entries.size() >= 2) {
    const std::string indent = RepeatString("\t", level + 1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      out += i == 0 ? "\n" : ",\n";
      out += indent;
      out += entries[i];
    }
    out += '\n';
    out += RepeatString("\t", level);
  } else {
    out += ' ';
    if (!entries.empty()) out += entries.front();
    out += ' ';
  }
  out += close;
  return out;
}

// Entries joined on one line between "{ " or "[ " and " }" or " ]".
std::string JoinOneLine(const std::vector<std::string>& entries, char open, char close) {
  std::string out(1, open);
  out += ' ';
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) out += ", ";
    out += entries[i];
  }
  out += ' ';
  out += close;
  return out;
}

// A member's or element's one-line form: strings quoted, the rest as they
// show themselves.
std::string OneLineForm(const TJSONValue& value) {
  // Strings go through ToSource so that inside a container they show quoted and escaped, while a
  // lone string's ToString stays bare; nested containers recurse through their own ToString.
  return value.Class == TJSONValue::kString ? value.ToSource(0) : value.ToString();
}

int CompareTexts(std::string_view a, std::string_view b) {
  int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

const TJSONValuePtr& jsonNull() {
  static const TJSONValuePtr instance = std::make_shared<TJSONNull>();
  return instance;
}

TJSONValuePtr TJSONValue::GetByIndex(std::int64_t) const { return nullptr; }
TJSONValuePtr TJSONValue::GetByName(std::string_view) const { return nullptr; }
void TJSONValue::SetByIndex(std::int64_t, TJSONValuePtr) {}
void TJSONValue::SetByName(const TJSONKey&, TJSONValuePtr) {}
void TJSONValue::SetByName(std::string_view, TJSONValuePtr) {}
// weak_from_this gives an empty weak pointer for an object that no shared_ptr holds, so such a
// value answers nullptr here instead of itself.
TJSONValuePtr TJSONValue::LookupValue(const TJSONKey&) { return weak_from_this().lock(); }
TJSONValuePtr TJSONValue::LookupValue(std::string_view) { return weak_from_this().lock(); }

std::string TJSONKey::ToString() const { return "\"" + Value + "\""; }

int TJSONKey::Compare(const TJSONKey& other) const { return CompareTexts(Value, other.Value); }

int TJSONKey::Compare(std::string_view other) const {
  return other.empty() ? 1 : CompareTexts(Value, other);
}

std::string TJSONNull::ToSource(int) const { return "null"; }
std::string TJSONNull::ToString() const { return "null"; }

// items_ maps a name to its position in list_; members are only appended, so those positions stay
// valid, and the transparent std::less<> lets find take the string_view without building a
// std::string.
void TJSONObject::Set(std::string_view name, int quotedKey, TJSONValuePtr value) {
  if (!value) return;
  auto found = items_.find(name);
  if (found != items_.end()) {
    // The first key form wins: setting "a" as a plain text and then by TJSONKey "a" still shows a
    // bare a in ToString.
    list_[found->second].value = std::move(value);
    return;
  }
  items_.emplace(std::string(name), list_.size());
  list_.push_back(Member{std::string(name), quotedKey, std::move(value)});
}

void TJSONObject::SetByName(const TJSONKey& key, TJSONValuePtr value) { Set(key.Value, 1, std::move(value)); }

void TJSONObject::SetByName(std::string_view key, TJSONValuePtr value) {
  if (!key.empty()) Set(key, 0, std::move(value));
}

TJSONValuePtr TJSONObject::GetByName(std::string_view name) const {
  auto found = items_.find(name);
  return found == items_.end() ? nullptr : list_[found->second].value;
}

TJSONValuePtr TJSONObject::LookupValue(const TJSONKey& key) { return GetByName(key.Value); }

TJSONValuePtr TJSONObject::LookupValue(std::string_view key) {
  // IsAllDigits gives 1 for the empty text, so this one test turns away both the empty key and
  // keys like "0".
  if (IsAllDigits(key)) return nullptr;
  return GetByName(key);
}

std::string TJSONObject::ToSource(int level) const {
  if (list_.empty()) return "{}";
  std::vector<std::string> entries;
  entries.reserve(list_.size());
  for (const Member& member : list_) {
    // Every key is written quoted and escaped whatever its quotedKey; member.value is never null
    // here because Set drops a null value.
    entries.push_back("\"" + EscapeJSONText(member.name) + "\": " + member.value->ToSource(level + 1));
  }
  return WrapEntries(entries, '{', '}', level);
}

std::string TJSONObject::ToString() const {
  if (list_.empty()) return "{}";
  std::vector<std::string> entries;
  entries.reserve(list_.size());
  for (const Member& member : list_) {
    // Only ToString honours quotedKey: a plain key size holding 3 shows as size: 3, one set by
    // TJSONKey as "size": 3; the key text is not escaped here.
    std::string key = member.quotedKey ? TJSONKey(member.name).ToString() : member.name;
    entries.push_back(key + ": " + OneLineForm(*member.value));
  }
  return JoinOneLine(entries, '{', '}');
}

std::shared_ptr<TJSONArray> TJSONArray::Create(std::int64_t count) {
  auto array = std::make_shared<TJSONArray>();
  // Slots made here are nullptr (empty), unlike the jsonNull slots that SetByIndex adds when it
  // grows.
  if (count > 0) array->Items.resize(static_cast<std::size_t>(count));
  return array;
}

TJSONValuePtr TJSONArray::GetByIndex(std::int64_t index) const {
  // The negative test comes first so that the unsigned cast only sees indexes of 0 or more; an
  // empty slot and an index out of range both give nullptr.
  if (index < 0 || static_cast<std::uint64_t>(index) >= Items.size()) return nullptr;
  return Items[static_cast<std::size_t>(index)];
}

void TJSONArray::SetByIndex(std::int64_t index, TJSONValuePtr value) {
  if (index < 0) return;
  auto slot = static_cast<std::size_t>(index);
  if (slot >= Items.size()) {
    if (AutoGrow == 0 || index > kMaxGrowIndex) return;
    // With 3 slots, SetByIndex(5, v) resizes to 6, slots 3 and 4 get jsonNull and slot 5 gets v;
    // growth stops at 1048576 slots, and a null value leaves the slot empty.
    Items.resize(slot + 1, jsonNull());
  }
  Items[slot] = std::move(value);
}

TJSONValuePtr TJSONArray::SlotAt(std::string_view digits) const {
  auto index = ReadSlotIndex(digits);
  return index ? GetByIndex(*index) : nullptr;
}

TJSONValuePtr TJSONArray::LookupValue(const TJSONKey& key) { return SlotAt(key.Value); }

TJSONValuePtr TJSONArray::LookupValue(std::string_view key) {
  // ReadSlotIndex reads the empty text as 0, so it is turned away here; a TJSONKey with empty text
  // still reaches slot 0.
  if (key.empty()) return nullptr;
  return SlotAt(key);
}

std::string TJSONArray::ToSource(int level) const {
  if (Items.empty()) return "[]";
  std::vector<std::string> entries;
  for (const TJSONValuePtr& slot : Items) {
    // Empty slots are skipped, so a later element's written position is its index less the empty
    // slots before it: slots v, empty, w write two elements.
    if (slot) entries.push_back(slot->ToSource(level + 1));
  }
  return WrapEntries(entries, '[', ']', level);
}

std::string TJSONArray::ToString() const {
  if (Items.empty()) return "[]";
  std::vector<std::string> entries;
  for (const TJSONValuePtr& slot : Items) {
    if (slot) entries.push_back(OneLineForm(*slot));
  }
  return JoinOneLine(entries, '[', ']');
}

std::shared_ptr<TJSONString> TJSONString::Create(std::string value) {
  auto string = std::make_shared<TJSONString>();
  string->Value = std::move(value);
  return string;
}

std::string TJSONString::ToSource(int) const { return "\"" + EscapeJSONText(Value) + "\""; }
std::string TJSONString::ToString() const { return Value; }

std::shared_ptr<TJSONNumber> TJSONNumber::Create(double value) {
  auto number = std::make_shared<TJSONNumber>();
  number->Value = value;
  return number;
}

std::string TJSONNumber::ToSource(int) const { return NumberToString(Value); }
std::string TJSONNumber::ToString() const { return NumberToString(Value); }

std::shared_ptr<TJSONBoolean> TJSONBoolean::Create(int flag) {
  auto boolean = std::make_shared<TJSONBoolean>();
  boolean->Value = flag;
  return boolean;
}

std::string TJSONBoolean::ToSource(int) const { return Value != 0 ? "true" : "false"; }
std::string TJSONBoolean::ToString() const { return ToSource(0); }

}  // namespace ornivel
