/*
 * Reads and prints the space-separated key=value pairs of one font-description line. Parse is a
 * three-state scanner (key, value, quoted value) that collects bytes and stores a pair each time
 * its complete flag rises. order keeps every key as read, while attributes keeps the last value
 * per key. ToString walks order to rebuild the text from attributes.
 */
#include "engine/fontimport/Attributes.h"

namespace ornivel {

std::string TAttributes::ToString() const {
  std::string text;
  for (const std::string& key : order) {
    if (!text.empty()) text += ", ";
    auto found = attributes.find(key);
    // A key listed twice prints twice, each time with the last value stored for it.
    text += key + "=\"" + (found == attributes.end() ? std::string() : found->second) + "\"";
  }
  return text;
}

int TAttributes::Parse(std::string_view text) {
  enum class State { Key, Value, Quoted };
  order.clear();
  attributes.clear();
  std::string key;
  std::string value;
  State state = State::Key;
  bool complete = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (state) {
      case State::Key:
        if (c == ' ') {
          // A space after a key also starts its value, so "a b" gives a="b".
          if (!key.empty()) state = State::Value;
        } else if (c == '"') {
          return 0;
        } else if (c == '=') {
          if (key.empty()) return 0;
          state = State::Value;
        } else {
          key += c;
        }
        break;
      case State::Value:
        if (c == ' ') {
          // Spaces before any value byte are skipped, so "a= b" gives a="b". Only a space after
          // value bytes ends the pair.
          if (!value.empty()) complete = true;
        } else if (c == '"') {
          if (!value.empty()) return 0;
          state = State::Quoted;
        } else {
          value += c;
        }
        break;
      case State::Quoted:
        if (c == '"') {
          state = State::Value;
          complete = true;
        } else {
          value += c;
        }
        break;
    }
    // The text's end completes a pair that has a key, unless a quote is
    // still open.
    if (i + 1 == text.size() && !complete) {
      if (state == State::Quoted) return 0;
      // For example "w=4 h": w=4 is stored at the space, then the text ends on the bare key h,
      // which is stored with an empty value.
      if (!key.empty()) {
        state = State::Value;
        complete = true;
      }
    }
    if (complete && state != State::Key) {
      order.push_back(key);
      attributes[key] = value;
      key.clear();
      value.clear();
      state = State::Key;
      complete = false;
    }
  }
  return 1;
}

int TAttributes::Has(const std::string& key) const { return attributes.count(key) ? 1 : 0; }

std::string TAttributes::Get(const std::string& key, const std::string& fallback) const {
  auto found = attributes.find(key);
  return found == attributes.end() ? fallback : found->second;
}

std::unique_ptr<TAttributes> ParseAttributes(std::string_view text) {
  auto attributes = std::make_unique<TAttributes>();
  // Parse's 0 is dropped, so after a syntax failure the object holds only the pairs read before
  // it.
  attributes->Parse(text);
  return attributes;
}

}  // namespace ornivel
