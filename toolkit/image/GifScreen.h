// A structural walk of GIF data: the logical screen, its background colour
// and, for every image descriptor, the frame's rectangle and the graphic
// control that goes with it. The walk decodes no pixel; GifPages.h composes
// the frames from it, and refuses files whose frames reach past the screen
// (composing them would write out of bounds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ornivel {

// What a walk finds of one image descriptor.
struct GifFrameLayout {
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // The packed byte of the last graphic control extension between the
  // previous descriptor and this one (disposal in bits 2-4, a transparent
  // colour in bit 0); nothing when there is none.
  std::optional<std::uint8_t> control;
  // Where that graphic control extension begins and ends (both 0 without
  // one), and where the image descriptor begins and its image data end.
  std::size_t controlBegin = 0;
  std::size_t controlEnd = 0;
  std::size_t imageBegin = 0;
  std::size_t imageEnd = 0;
};

struct GifStructure {
  std::uint32_t screenWidth = 0;
  std::uint32_t screenHeight = 0;
  // The global colour table: its offset in the data and its entries; no
  // entries when there is none.
  std::size_t globalTableOffset = 0;
  std::uint32_t globalTableEntries = 0;
  std::uint8_t backgroundIndex = 0;
  // Where the blocks begin, after the header and the global colour table.
  std::size_t headerEnd = 0;
  std::vector<GifFrameLayout> frames;
};

// Walks the blocks of bytes (extensions and image data skipped by their
// sub-block lengths) up to the trailer, a byte that starts no block, or the
// end of the data; the descriptors met up to there are listed. Nothing for
// data too short to hold a GIF header.
std::optional<GifStructure> WalkGif(std::string_view bytes);

// True when every frame of the structure lies inside the logical screen:
// left + width and top + height at most the screen's width and height.
bool GifFramesInsideScreen(const GifStructure& gif);
// The same for the data: false as well when WalkGif finds no GIF header.
bool GifFramesInsideScreen(std::string_view bytes);

}  // namespace ornivel
