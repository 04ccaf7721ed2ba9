// Text helpers of the JSON module: the JSON text of numbers and of quoted
// strings, and the small text functions that the JSON exporter and the
// dotted-path access of TJSON share. Pure text; no values, no streams.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ornivel {

// The JSON text of a number, locale-free. A value without fractional part is
// written as an integer ("3", "-1"; -0 gives "0"); any other value in fixed
// notation with six decimals, correctly rounded, trailing zeros removed while
// one digit stays after the point ("0.5", "1.0000004" gives "1.0"). Values
// that are not finite give "null", so the text is always valid JSON.
std::string NumberToString(double x);

// The text repeated count times; "" for a count of 0 or less.
std::string RepeatString(std::string_view text, int count);

// 1 when every byte is an ASCII digit "0" to "9"; 1 for the empty text.
int IsAllDigits(std::string_view text);

// Splits off the first token before the separator (callers pass "."). An
// empty text or separator gives "" and leaves the text. A separator at
// position 0 gives "" and removes one character; one later gives the part
// before it and removes that part and one character; none gives the whole
// text and empties it.
std::string PopToken(std::string& text, std::string_view separator);

// The escaped form of a string or key, without the surrounding quotes:
// double quote and backslash get a backslash, TAB, LF and CR become \t, \n,
// \r, every other byte below 32 becomes \u00xx (lower-case hex); each byte
// that is not part of a well-formed UTF-8 sequence becomes one U+FFFD, so the
// text is valid UTF-8; all other bytes are kept.
std::string EscapeJSONText(std::string_view text);

// The inverse reading of a quoted key or string's inside: a backslash before
// a double quote, a single quote, "t", "r", "n" or a backslash gives that
// character (TAB, CR, LF for the letters); before anything else both
// characters stay.
std::string UnescapeJSONText(std::string_view text);

// An all-digit step of a dotted path read as a slot index; an empty text
// reads as 0. Nothing when the text holds another character or the number
// does not fit 63 bits (the digits are never wrapped around).
std::optional<std::int64_t> ReadSlotIndex(std::string_view text);

}  // namespace ornivel
