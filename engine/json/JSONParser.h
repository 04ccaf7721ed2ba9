// Reads JSON text into values of the TJSONValue family, in the lenient
// dialect the tool has always read: optional and repeated commas, unquoted
// and single-quoted keys, single-quoted strings, unsigned numbers without
// exponent. Malformed input gives none, with at most one line handed to the
// debug log; it never raises. Documents and paths are in JSON.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/json/JSONValue.h"

namespace ornivel {

class TJSONParser {
 public:
  // The number of slots an array starts with while being read, and the
  // number it grows by.
  static constexpr std::size_t ARRAY_GROW_SIZE = 32;
  // Objects and arrays nested deeper than this are refused (none) instead of
  // exhausting the stack.
  static constexpr int kMaxDepth = 512;

  TJSONParser() = default;
  explicit TJSONParser(std::string source) : Source(std::move(source)) {}

  // Reads one value starting at Index and leaves Index after it; none when
  // the text there is not a value (or ends, or holds a 0 byte first).
  TJSONValuePtr Parse();
  // Hands "JSON-PARSER-ERROR[ index:" + Index + " ]: " + message to the
  // debug log; nothing else.
  void Error(std::string_view message) const;

  // The JSON text being read, one byte per character.
  std::string Source;
  // The position of the next byte in Source.
  std::size_t Index = 0;
  // A flag of the parser record that no operation reads: keys and words keep
  // their case whatever it holds.
  int MakeLowerCase = 0;

 private:
  TJSONValuePtr ParseValue(int depth);
  TJSONValuePtr ParseObject(int depth);
  TJSONValuePtr ParseArray(int depth);
  TJSONValuePtr ParseNumber();
  TJSONValuePtr ParseWord();
  // The unescaped text between the quote at Index and the next unescaped
  // same quote (or the end of Source); Index moves past the closing quote.
  std::string ReadQuoted();
  // The unquoted key starting at Index: its first byte, whatever it is, and
  // the letters, digits, "_" and "-" after it; "" when Source ends inside it.
  std::string ReadBareKey();
  void SkipWhiteSpace();
  bool AtEnd() const { return Index >= Source.size(); }
  unsigned char Current() const { return static_cast<unsigned char>(Source[Index]); }
};

}  // namespace ornivel
