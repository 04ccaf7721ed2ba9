// What an image file gives before any pixel is decoded: its bytes, read only
// as far as its image reaches (a PNG ends at its end chunk), and the size its
// header states. The decoding and its checks are ImageDecode.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/image/ImageDecode.h"

namespace ornivel {

// The bytes of the file at path, never past the size it had when opened. A
// file of PNG content (told by its signature) is read chunk by chunk up to
// and including its IEND chunk, and no byte after it: it also ends at the
// first chunk that the rest of the file cannot hold, which leaves it no
// whole PNG (chunk lengths are walked, checksums are the decoder's to
// test). Every other file is read whole. Nothing when the file cannot be
// opened or read, or is no regular file (a device, pipe or socket is never
// read).
std::optional<std::string> ReadImageFileBytes(const std::string& path);

// The size the header of PNG, JPEG or GIF content states: a PNG's IHDR,
// a whole JPEG's frame header (CompleteJpegExtent), a GIF's logical screen.
// Nothing for other content, or a header cut short.
std::optional<ImageExtent> StatedImageExtent(std::string_view bytes);

}  // namespace ornivel
