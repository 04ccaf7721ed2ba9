// The lenient JSON reader.
#include "engine/json/JSONParser.h"

#include "engine/json/JSONText.h"
#include "platform/text/DebugLog.h"
#include "platform/text/TextConvert.h"

namespace ornivel {
namespace {

// Only these four bytes count as white space.
bool IsWhiteSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool IsBareKeyByte(unsigned char c) {
  return IsLower(c) || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '-';
}

}  // namespace

void TJSONParser::Error(std::string_view message) const {
  platform::DebugLog("JSON-PARSER-ERROR[ index:" + platform::IntToText(static_cast<std::int64_t>(Index)) +
                     " ]: " + std::string(message));
}

TJSONValuePtr TJSONParser::Parse() { return ParseValue(0); }

void TJSONParser::SkipWhiteSpace() {
  while (!AtEnd() && IsWhiteSpace(Current())) ++Index;
}

TJSONValuePtr TJSONParser::ParseValue(int depth) {
  SkipWhiteSpace();
  // A 0 byte ends reading just like the end of the text.
  if (AtEnd() || Current() == 0) return nullptr;
  unsigned char c = Current();
  if (c == '{' || c == '[') {
    // depth counts the containers already open. The k-th nested bracket arrives with depth k-1, so
    // 512 levels are read and the 513th is refused.
    if (depth >= kMaxDepth) {
      Error("nesting deeper than " + platform::IntToText(kMaxDepth) + " levels");
      return nullptr;
    }
    return c == '{' ? ParseObject(depth + 1) : ParseArray(depth + 1);
  }
  if (c == '"' || c == '\'') return TJSONString::Create(ReadQuoted());
  // No '-' is accepted, so "-1" falls through to the unknown-character branch and gives none.
  if (IsDigit(c)) return ParseNumber();
  if (IsLower(c)) return ParseWord();
  platform::DebugLog("unknown character: " + platform::IntToText(c) + " => " + std::string(1, static_cast<char>(c)));
  return nullptr;
}

TJSONValuePtr TJSONParser::ParseObject(int depth) {
  auto object = std::make_shared<TJSONObject>();
  ++Index;
  for (SkipWhiteSpace(); !AtEnd(); SkipWhiteSpace()) {
    unsigned char c = Current();
    // Commas are simply skipped, so missing, repeated or trailing commas between members are all
    // accepted.
    if (c == ',') {
      ++Index;
      continue;
    }
    if (c == '}') {
      ++Index;
      return object;
    }
    bool quoted = c == '"' || c == '\'';
    std::string key = quoted ? ReadQuoted() : ReadBareKey();
    SkipWhiteSpace();
    if (AtEnd() || Current() != ':') {
      Error("expected field seperator \":\"");
      return nullptr;
    }
    ++Index;
    TJSONValuePtr value = ParseValue(depth);
    // A failed member value fails the whole object, and none travels up to Parse.
    if (!value) return nullptr;
    if (quoted) {
      object->SetByName(TJSONKey(std::move(key)), std::move(value));
    } else {
      object->SetByName(key, std::move(value));
    }
  }
  // Text that ends before '}' gives none.
  return nullptr;
}

TJSONValuePtr TJSONParser::ParseArray(int depth) {
  // The array starts with ARRAY_GROW_SIZE empty slots. slot counts the commas seen so far.
  auto array = TJSONArray::Create(ARRAY_GROW_SIZE);
  std::size_t slot = 0;
  bool anything = false;
  ++Index;
  for (SkipWhiteSpace(); !AtEnd(); SkipWhiteSpace()) {
    unsigned char c = Current();
    if (c == ',') {
      ++Index;
      // Each comma moves to the next slot, so "[1,,3]" puts 3 in slot 2 and leaves slot 1 empty.
      ++slot;
      anything = true;
      continue;
    }
    if (c == ']') {
      ++Index;
      // Trimmed to the last slot a comma reached: "[]" has 0 slots, "[,]" has 2 empty ones, and
      // "[1,2,]" has 3 with the last one empty.
      array->Items.resize(anything ? slot + 1 : 0);
      return array;
    }
    TJSONValuePtr element = ParseValue(depth);
    if (!element) return nullptr;
    // Grown in steps of ARRAY_GROW_SIZE until the slot fits, so the slots
    // that a run of commas skipped stay empty.
    while (slot >= array->Items.size()) array->Items.resize(array->Items.size() + ARRAY_GROW_SIZE);
    array->SetByIndex(static_cast<std::int64_t>(slot), std::move(element));
    anything = true;
  }
  return nullptr;
}

TJSONValuePtr TJSONParser::ParseNumber() {
  std::size_t start = Index;
  bool point = false;
  // Digits and at most one point are read. There is no exponent, so "1e5" reads 1 and stops at
  // 'e'.
  while (!AtEnd() && (IsDigit(Current()) || Current() == '.')) {
    if (Current() == '.') {
      if (point) {
        Error("invalid floating point number");
        return nullptr;
      }
      point = true;
    }
    ++Index;
  }
  return TJSONNumber::Create(platform::TextToDouble(std::string_view(Source).substr(start, Index - start)));
}

TJSONValuePtr TJSONParser::ParseWord() {
  std::size_t start = Index;
  while (!AtEnd() && IsLower(Current())) ++Index;
  std::string_view word = std::string_view(Source).substr(start, Index - start);
  if (word == "false") return TJSONBoolean::Create(0);
  if (word == "true") return TJSONBoolean::Create(1);
  if (word == "null") return jsonNull();
  Error("expected \"true\",\"false\" Or \"null\"");
  return nullptr;
}

std::string TJSONParser::ReadQuoted() {
  const char quote = Source[Index];
  std::size_t end = Index + 1;
  while (end < Source.size() && Source[end] != quote) end += Source[end] == '\\' ? 2 : 1;
  if (end > Source.size()) end = Source.size();
  std::string text = UnescapeJSONText(std::string_view(Source).substr(Index + 1, end - Index - 1));
  // An unclosed string runs to the end of Source, and Index ends there.
  Index = end < Source.size() ? end + 1 : Source.size();
  return text;
}

std::string TJSONParser::ReadBareKey() {
  // The first byte is taken whatever it is. If Source ends inside the key, the empty result then
  // fails the ':' check in ParseObject.
  std::size_t start = Index++;
  while (!AtEnd() && IsBareKeyByte(Current())) ++Index;
  if (AtEnd()) return "";
  return Source.substr(start, Index - start);
}

}  // namespace ornivel
