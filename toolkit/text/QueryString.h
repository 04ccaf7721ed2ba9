// Query strings of the general helpers ("key=value&key"): reading them into
// pairs, writing pairs and maps back, joining two of them, and filling the
// "${key}" tokens of a text from one. A backslash before "=" or "&" makes
// that character part of a key or value; before any other character it
// stays in the text. A key without "=" stands for the pair whose value is
// the key itself. Stateless; texts are UTF-8 and keys compare byte by byte.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ornivel {

struct QueryPair {
  std::string key;
  std::string value;
  bool operator==(const QueryPair&) const = default;
};

// The pairs of a query string in the order they are read:
// - "&" ends a pair and "=" starts its value (a further "=" in the same pair
//   is dropped); "\=" and "\&" are those characters themselves, and a
//   backslash before anything else is kept ("a\\=b" is one key a\=b, the
//   second backslash escaping the "=");
// - a key without "=" takes itself as value ("b" gives [b, b]); "a=" gives
//   [a, ""]; a pair with an empty key is dropped ("=v&&" gives none).
// With allowDuplicates clear, a pair whose key is already stored is dropped,
// so the first one of each key wins; with it set every pair is kept.
// "a=1&b&c\&d=x\=y" gives [a, 1], [b, b], [c&d, x=y].
std::vector<QueryPair> ParseQueryString(std::string_view text, int allowDuplicates);

// The pairs as a query string: "&" between pairs, each key escaped with
// EscapeQueryText, then "=" and the escaped value unless the value equals the
// key (a bare key). "" for no pairs.
std::string PairsToQueryString(const std::vector<QueryPair>& pairs);

// The map as a query string in the map's (sorted) order: "&" between pairs,
// each key escaped, then "=" and the escaped value unless the value is
// empty. "" for an empty map.
std::string MapToQueryString(const std::map<std::string, std::string>& map);

// Every "&" preceded by a backslash, then every "=".
std::string EscapeQueryText(std::string_view text);

// The two query strings joined by one "&". An empty one gives the other
// without blanks at its ends; otherwise both first lose every "&" at their
// ends, and when one of them is then empty the result is the other without
// blanks at its ends ("a=1&" and "&b=2" give "a=1&b=2"; "a=1" and "&" give
// "a=1").
std::string JoinQueryStrings(std::string_view first, std::string_view second);

// The text with each token "${" key "}" replaced by the value of that key in
// query (read with ParseQueryString, duplicates kept, the first pair of a key
// winning). Keys match without regard to the case of ASCII letters. A token
// starts at a "${" whose "$" is not escaped (IsEscaped) and ends at the next
// unescaped "}"; a token whose key the query lacks stays as written, and so
// does a "${" without an end and everything after it. Values are not
// searched again. An empty query, or one without pairs, leaves the text as
// it is. "Hello ${Name}!" with "name=World" gives "Hello World!".
std::string ReplaceTokens(std::string_view text, std::string_view query);

}  // namespace ornivel
