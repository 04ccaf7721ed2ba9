// Text tests and conversions of the general helpers: truth and name tests,
// number tests and reading, counting, trimming, title case and backslash
// escaping. Texts are UTF-8; indices and lengths count bytes. Only the ASCII
// letters and digits are letters and digits here; a blank is the space
// character. Stateless; tests return 1 or 0, flags count as set when not 0.
// Query strings are in QueryString.h, paths in Path.h.
#pragma once

#include <string>
#include <string_view>

namespace ornivel {

// 1 when the text is exactly "true" or exactly "1".
int StringIsTrue(std::string_view text);

// 1 when the bytes directly before index are a run of backslashes of odd
// length (the character at index is escaped); 0 for an even run (none
// included), and for an index of 0 or below or beyond the text's length.
int IsEscaped(std::string_view text, int index);

// 1 when every character is a digit or an ASCII letter, or "_" with
// allowUnderscore set; 1 for the empty text.
int IsAlphaNumeric(std::string_view text, int allowUnderscore);

// 1 when every character is a digit, an ASCII letter, "-" or "_", or a
// blank with allowSpace set; 1 for the empty text.
int IsSafeName(std::string_view text, int allowSpace);

// The digits, ASCII letters, "-" and "_" of the text in order; with
// replaceSpaces set each blank becomes spaceText. Everything else (blanks
// too when replaceSpaces is clear, every byte of a non-ASCII character) is
// dropped.
std::string MakeSafeName(std::string_view text, int replaceSpaces, std::string_view spaceText);

// 1 when every character is a digit, a "." (at most one, and only with
// allowDecimal set) or a "-" that comes before every digit and is the only
// "-"; 1 for the empty text and for "-" alone ("-12.5" yes, "1-2" no).
int IsNumeric(std::string_view text, int allowDecimal);

// The value of the decimal digits at the start of the text, up to the first
// other character, as a 32-bit integer: computed in unsigned arithmetic, so
// a value beyond 32 bits wraps ("4294967297" gives 1, "2147483648" gives
// -2147483648). 0 when the text does not start with a digit (no blank or
// sign is skipped).
int ParseLeadingInt(std::string_view text);

// The index at which the run of digits that ends the text starts ("frame12"
// gives 5); -1 when the text does not end in a digit, is all digits or is
// empty.
int TrailingNumberIndex(std::string_view text);

// The number of non-overlapping occurrences of sub, searched from the start
// and resumed after each one ("aaaa", "aa" gives 2); 0 for an empty sub.
int CountOccurrences(std::string_view text, std::string_view sub);

// The text without the characters of chars at its start (left set) and at
// its end (right set); characters are whole UTF-8 sequences. An empty chars
// gives the text unchanged; "&&a&b&" with "&" at both ends gives "a&b".
std::string TrimChars(std::string_view text, std::string_view chars, int left, int right);

// The text without suffix when it ends with it (exact case), else the text.
std::string StripSuffix(std::string_view text, std::string_view suffix);

// A text of exactly one character: that character upper-cased with the full
// Unicode case mapping ("x" gives "X", "ß" gives "SS"). Any other text: the
// first ASCII letter of each word upper-cased, where a word starts at the
// beginning and after each blank and its first letter is its first ASCII
// letter met before any other letter ("mcDonald" gives "McDonald", "x 1y"
// gives "X 1Y"); nothing else changes and the length stays.
std::string TitleCase(std::string_view text);

// The text with a backslash before each of its characters that toEscape
// holds; every other character stays as it is.
std::string EscapeWithBackslash(std::string_view text, std::string_view toEscape);

// Every backslash doubled, then every double quote preceded by a backslash.
std::string EscapeString(std::string_view text);

// Every backslash removed, except that of a pair of backslashes one stays
// (the scan then goes on after the pair); a backslash at the end is removed.
// Undoes EscapeString.
std::string UnescapeString(std::string_view text);

}  // namespace ornivel
