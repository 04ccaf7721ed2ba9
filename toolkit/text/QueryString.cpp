// Query strings of the general helpers.
#include "toolkit/text/QueryString.h"

#include <algorithm>
#include <climits>

#include "platform/text/TextConvert.h"
#include "toolkit/text/Text.h"

namespace ornivel {

namespace {

// The reading state of ParseQueryString between characters.
class PairReader {
 public:
  PairReader(std::vector<QueryPair>& pairs, bool allowDuplicates)
      : pairs_(pairs), allowDuplicates_(allowDuplicates) {}

  // A pending backslash is settled by the next character: "=" or "&" enters the current key or
  // value literally, while any other character first adds the held backslash and is then read as
  // usual, so a second backslash can itself start a new escape.
  void Take(char c) {
    if (escapePending_) {
      escapePending_ = false;
      if (c == '=' || c == '&') {
        Add(c);
        return;
      }
      Add('\\');
    }
    if (c == '\\') {
      escapePending_ = true;
    } else if (c == '=') {
      // A later "=" in the same pair only sets this again and adds nothing, so "a=1=2" gives [a,
      // 12].
      inValue_ = true;
    } else if (c == '&') {
      EndPair();
    } else {
      Add(c);
    }
  }

  // Runs once after the last character. A trailing backslash has nothing to escape and is kept,
  // and the last pair is closed because the text need not end in "&".
  void Finish() {
    if (escapePending_) Add('\\');
    EndPair();
  }

 private:
  void Add(char c) { (inValue_ ? value_ : key_) += c; }

  // Without "=" the value becomes a copy of the key, while "a=" keeps its empty value because
  // inValue_ was set. Every field is reset so the next pair starts in its key.
  void EndPair() {
    if (!inValue_) value_ = key_;
    if (!key_.empty()) Store();
    key_.clear();
    value_.clear();
    inValue_ = false;
    escapePending_ = false;
  }

  void Store() {
    const bool known = std::any_of(pairs_.begin(), pairs_.end(),
                                   [this](const QueryPair& pair) { return pair.key == key_; });
    if (allowDuplicates_ || !known) pairs_.push_back(QueryPair{key_, value_});
  }

  std::vector<QueryPair>& pairs_;
  bool allowDuplicates_;
  std::string key_;
  std::string value_;
  bool inValue_ = false;
  bool escapePending_ = false;
};

// The first occurrence of needle at or after from whose first character is
// not escaped by backslashes; npos when there is none. (IsEscaped counts in
// int; a text past that range counts as unescaped there.)
std::size_t FindUnescaped(std::string_view text, std::string_view needle, std::size_t from) {
  // After an escaped match the search resumes one byte on: in "\${a}${b}" the "${" at 1 has one
  // backslash before it and is passed over, and the one at 5 is found.
  for (std::size_t at = text.find(needle, from); at != std::string_view::npos;
       at = text.find(needle, at + 1)) {
    if (at > INT_MAX || IsEscaped(text, static_cast<int>(at)) == 0) return at;
  }
  return std::string_view::npos;
}

std::string TrimBlanks(std::string_view text) { return TrimChars(text, " ", 1, 1); }

}  // namespace

std::vector<QueryPair> ParseQueryString(std::string_view text, int allowDuplicates) {
  std::vector<QueryPair> pairs;
  PairReader reader(pairs, allowDuplicates != 0);
  // Read byte by byte. UTF-8 multibyte sequences hold only bytes of 0x80 and above, so they never
  // meet the backslash, "=" or "&" tests.
  for (const char c : text) reader.Take(c);
  reader.Finish();
  return pairs;
}

std::string PairsToQueryString(const std::vector<QueryPair>& pairs) {
  std::string query;
  for (const QueryPair& pair : pairs) {
    if (&pair != &pairs.front()) query += '&';
    query += EscapeQueryText(pair.key);
    // A value equal to its key is written bare, which ParseQueryString reads back as that same
    // pair; [a, ""] writes "a=" and reads back as [a, ""].
    if (pair.value != pair.key) query += "=" + EscapeQueryText(pair.value);
  }
  return query;
}

std::string MapToQueryString(const std::map<std::string, std::string>& map) {
  std::string query;
  bool first = true;
  for (const auto& [key, value] : map) {
    // Counted by pairs, not by text: an empty first key writes nothing and
    // still takes its place.
    if (!first) query += '&';
    first = false;
    query += EscapeQueryText(key);
    if (!value.empty()) query += "=" + EscapeQueryText(value);
  }
  return query;
}

std::string EscapeQueryText(std::string_view text) { return EscapeWithBackslash(text, "&="); }

std::string JoinQueryStrings(std::string_view first, std::string_view second) {
  // With one side empty only spaces are trimmed from the other, and its "&" at the ends stay (""
  // and "&b" give "&b").
  if (first.empty()) return TrimBlanks(second);
  if (second.empty()) return TrimBlanks(first);
  const std::string trimmedFirst = TrimChars(first, "&", 1, 1);
  const std::string trimmedSecond = TrimChars(second, "&", 1, 1);
  if (trimmedFirst.empty()) return TrimBlanks(trimmedSecond);
  if (trimmedSecond.empty()) return TrimBlanks(trimmedFirst);
  // Spaces are not trimmed when both sides remain: "a " and "b" give "a &b".
  return trimmedFirst + "&" + trimmedSecond;
}

std::string ReplaceTokens(std::string_view text, std::string_view query) {
  std::vector<QueryPair> pairs = ParseQueryString(query, 1);
  if (pairs.empty()) return std::string(text);
  for (QueryPair& pair : pairs) pair.key = platform::LowerAscii(pair.key);

  std::string result;
  // Index of the first byte of text not yet copied into result.
  std::size_t copied = 0;
  for (;;) {
    const std::size_t start = FindUnescaped(text, "${", copied);
    if (start == std::string_view::npos) break;
    // The end is searched after the "${", so "${}" has an empty key, which never matches because
    // parsing drops empty keys.
    const std::size_t end = FindUnescaped(text, "}", start + 2);
    if (end == std::string_view::npos) break;
    result.append(text.substr(copied, start - copied));
    const std::string key = platform::LowerAscii(text.substr(start + 2, end - start - 2));
    const auto pair = std::find_if(pairs.begin(), pairs.end(),
                                   [&key](const QueryPair& candidate) { return candidate.key == key; });
    if (pair != pairs.end()) {
      result += pair->value;
    } else {
      result.append(text.substr(start, end + 1 - start));
    }
    // Scanning resumes in text after the "}", and values go only into result, so a value holding
    // "${x}" is not expanded.
    copied = end + 1;
  }
  result.append(text.substr(copied));
  return result;
}

}  // namespace ornivel
