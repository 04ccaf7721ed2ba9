// A structural walk of GIF data that tells whether every frame lies inside
// the GIF's logical screen. FreeImage's playback composes each frame onto a
// page of the screen's size and writes out of bounds for a frame that
// reaches past it, so such files are refused before playback decodes them.
#pragma once

#include <string_view>

namespace ornivel {

// True when bytes hold a GIF header and every image descriptor met by a walk
// of the blocks (extensions and image data skipped by their sub-block
// lengths) lies inside the logical screen: left + width and top + height at
// most the screen's width and height. The walk ends at the trailer, at a
// byte that starts no block, or where the data end; descriptors up to there
// are checked. False for data too short to hold a GIF header.
bool GifFramesInsideScreen(std::string_view bytes);

}  // namespace ornivel
