// Colour and size texts of the general helpers.
#include "toolkit/colour/Colour.h"

#include <algorithm>
#include <vector>

#include "platform/text/TextConvert.h"

namespace ornivel {

namespace {

// The parts of a text between its commas, empty parts included: n commas
// give n + 1 parts.
std::vector<std::string_view> SplitOnComma(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Each search resumes just past the previous comma, so adjacent commas give an empty part:
  // "a,,b" gives "a", "", "b", and an empty text gives one empty part.
  for (std::size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',', start)) {
    parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

int ReadClamped(std::string_view part, int low, int high) {
  return std::clamp(static_cast<int>(platform::TextToInt(part)), low, high);
}

}  // namespace

std::uint32_t PackARGB(int r, int g, int b, int a) {
  // Each component is made unsigned before shifting, since a shifted left by 24 as a signed int
  // would overflow for any a of 128 or more.
  return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
         static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

std::array<int, 4> ParseRGBA(std::string_view text) {
  const std::vector<std::string_view> parts = SplitOnComma(text);
  // Alpha starts at 255 so a three-part text is opaque; the colour parts start at -1, the mark of
  // an unreadable colour.
  std::array<int, 4> colour = {-1, -1, -1, 255};
  if (parts.size() < 3) return colour;
  for (std::size_t i = 0; i < 3; ++i) colour[i] = ReadClamped(parts[i], -1, 255);
  // A part reading -1 or lower clamps to -1 and discards the whole colour: "10,-3,20" gives {-1,
  // -1, -1, 255}, not 10 and 20.
  if (colour[0] == -1 || colour[1] == -1 || colour[2] == -1) return {-1, -1, -1, 255};
  if (parts.size() > 3) colour[3] = ReadClamped(parts[3], 0, 255);
  return colour;
}

void ParseRGB(std::string_view text, int& r, int& g, int& b) {
  r = g = b = -1;
  const std::vector<std::string_view> parts = SplitOnComma(text);
  // Unlike ParseRGBA, a fourth part rejects the text here, and a -1 in one part leaves the other
  // two as read.
  if (parts.size() != 3) return;
  r = ReadClamped(parts[0], -1, 255);
  g = ReadClamped(parts[1], -1, 255);
  b = ReadClamped(parts[2], -1, 255);
}

std::string FormatRGB(int r, int g, int b) {
  return platform::IntToText(r) + "," + platform::IntToText(g) + "," + platform::IntToText(b);
}

std::string FormatSize(int width, int height) {
  return platform::IntToText(width) + " x " + platform::IntToText(height);
}

std::array<int, 2> ParseSize(std::string_view text) {
  const std::size_t separator = text.find(" x ");
  if (separator == std::string_view::npos) return {0, 0};
  // Adding 3 skips the separator itself: "640 x 480" finds it at 3 and reads "640" and "480".
  return {platform::TextToInt(text.substr(0, separator)), platform::TextToInt(text.substr(separator + 3))};
}

}  // namespace ornivel
