// The one reader of GIF files: walks the blocks once, from the header to the
// trailer and no further, and builds the copy the image library decodes:
// the header with its global colour table and, for every image descriptor,
// its graphic control and its image. Comments, application and plain-text
// extensions are passed over unread. The walk decodes no pixel; GifPages.h
// composes the frames from the copy, and the gate over all formats is
// CheckedImage.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ornivel {

class BudgetShare;
class ImageInput;
struct CheckedImage;

// What the walk finds of one image descriptor. Offsets are those of the
// copy.
struct GifFrameLayout {
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // The bits of the colour table the frame's pixels index: its local table,
  // else the global one; 0 without either.
  int tableBits = 0;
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
  // The global colour table: its offset and its entries; no entries when
  // there is none.
  std::size_t globalTableOffset = 0;
  std::uint32_t globalTableEntries = 0;
  std::uint8_t backgroundIndex = 0;
  // Where the blocks begin, after the header and the global colour table.
  std::size_t headerEnd = 0;
  std::vector<GifFrameLayout> frames;
};

// The depth a frame decoded alone has: 1 bit for a table of two colours, 4
// for up to 16, else 8.
int GifFrameBitsPerPixel(const GifFrameLayout& frame);

// Walks a GIF from its header (the input's first byte) up to the trailer, a
// byte that starts no block, or the end of the file; a GIF without image
// descriptors has no frames (frames() 0). Nothing when the header or a
// block is cut short, the screen
// or a frame (one of no pixels counting as one pixel) has a size
// IsDecodableSize refuses, a frame reaches past the screen's right edge (a
// frame may reach below the screen: its rows there are not composed), a
// frame's LZW code size is above 8 bits,
// or its image data are longer than any
// encoder makes of its pixels. With growth given, the table of frames is
// counted on that share as it grows (the share grows by its bytes before
// it does).
std::optional<CheckedImage> CheckGif(ImageInput& input, BudgetShare* growth = nullptr);

}  // namespace ornivel
