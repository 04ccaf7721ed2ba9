// TAttributes: the key/value pairs of one line of a font description
// (key=value, key="quoted value", separated by spaces), in the order read,
// and ParseAttributes that makes one from a text. The glyph and importer
// records are in FontImport.h.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ornivel {

class TAttributes {
 public:
  // The pairs as one line: key="value" for each key of order, joined by
  // ", "; values as stored, without escaping.
  std::string ToString() const;
  // Reads the pairs of text, replacing what was held. Only the space (code
  // 32) separates; a space or "=" after a key starts its value; "=" inside a
  // value belongs to it; a value in double quotes keeps its spaces; a value
  // may be empty; there are no escapes. 1 when the whole text was read; 0 on
  // a syntax failure (a "=" without key, a '"' in a key or after the first
  // character of a value, or a quote left open), keeping the pairs read
  // before it.
  int Parse(std::string_view text);
  // 1 when a value is stored under key.
  int Has(const std::string& key) const;
  // The value stored under key, or fallback when there is none.
  std::string Get(const std::string& key, const std::string& fallback) const;

  // The keys as they were read; a key read twice appears twice.
  std::vector<std::string> order;
  // The value of each key; a key read twice keeps its last value.
  std::map<std::string, std::string> attributes;
};

// A new TAttributes on which Parse(text) has run, whatever Parse reported.
std::unique_ptr<TAttributes> ParseAttributes(std::string_view text);

}  // namespace ornivel
