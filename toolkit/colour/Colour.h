// Colour and size texts of the general helpers: packing four components into
// one 32-bit pixel value, reading "r,g,b[,a]" colour texts and "W x H" size
// texts, and writing them back. Stateless; numbers are read and written
// locale-free.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ornivel {

// a << 24 | r << 16 | g << 8 | b, computed in unsigned 32-bit arithmetic.
// The components are not masked: a value outside 0..255 spills into the
// neighbouring bytes (r 256 gives 0x01000000).
std::uint32_t PackARGB(int r, int g, int b, int a);

// {r, g, b, a} from "r,g,b" or "r,g,b,a" (parts read as integers, further
// parts ignored). r, g and b are clamped to -1..255 and a to 0..255; when
// fewer than three parts are given or any of r, g, b is -1, the result is
// {-1, -1, -1, 255}. Without a fourth part a is 255.
std::array<int, 4> ParseRGBA(std::string_view text);

// Sets r, g and b to -1; when the text has exactly three ","-separated parts,
// each becomes its part read as an integer and clamped to -1..255 (each on
// its own: "1,-5,3" gives 1, -1, 3).
void ParseRGB(std::string_view text, int& r, int& g, int& b);

// "r,g,b" in decimal.
std::string FormatRGB(int r, int g, int b);

// "width x height" in decimal.
std::string FormatSize(int width, int height);

// {width, height} read from the texts before and after the first " x ";
// {0, 0} when the text holds no " x ".
std::array<int, 2> ParseSize(std::string_view text);

}  // namespace ornivel
