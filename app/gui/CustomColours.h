// Custom colours of the colour requester, as the GUI extras set them: the
// requester shares the array it is given (platform/gui/SystemDialogs.h).
// Colours are Windows colour values, 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace ornivel::app {

// The colour requester's custom colours from now on. An array of 16 or
// more entries is taken itself, not copied: the requester shows its first
// 16 entries and writes what the user leaves there back into them, and it
// keeps the array alive after the caller lets go. A shorter array (nullptr
// and an empty one too) is copied into a new array of 16 padded with white
// (0xFFFFFF). Returns 0.
int SetCustomColours(std::shared_ptr<std::vector<std::int32_t>> colours);

// Whitens the 16 entries of the array the requester holds now, in place,
// so an array of 16 or more given to SetCustomColours is whitened too.
// Returns 0.
int ResetCustomColours();

}  // namespace ornivel::app
