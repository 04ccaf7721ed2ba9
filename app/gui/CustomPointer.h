// Custom mouse pointers of the GUI extras: cursors loaded from cursor files
// (also from files embedded in the program), shared by everyone who loads
// the same path and counted, made the program's pointer on request; and the
// hot spot read from a cursor file. The pointer itself is the toolkit's
// (platform/gui/Pointer.h). Animated cursors (.ani) cannot be read here and
// give no pointer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/callbacks/QuorObject.h"

namespace ornivel::app {

// One mouse pointer loaded from a cursor file.
class QuorCustomPointer : public QuorObject {
 public:
  // The path exactly as given to LoadCustomPointer; the pointer's key in
  // the map of loaded pointers.
  std::string path;
  // The cursor handle; 0 after the last reference was freed.
  std::int32_t pointer = 0;
  // Loads of this path not yet freed.
  std::int32_t refCount = 0;
};

// The shared pointer of path (a cursor file, or "incbin::" and the name of
// an embedded one) with one more reference; nullptr when no cursor could be
// loaded (no such file, no cursor file, an animated cursor, a path that
// names no regular file or link to one: a pipe, a device, a web address;
// these are never opened). A path that gave none is tried afresh by the
// next call. Paths are compared exactly: two spellings of one file are two
// pointers. The cursor shows the file's first image with that image's hot
// spot.
std::shared_ptr<QuorCustomPointer> LoadCustomPointer(const std::string& path);

// Makes the pointer's cursor the program's mouse pointer. nullptr and a
// pointer whose cursor was destroyed change nothing, so the pointer never
// vanishes. Returns 0.
int SetCustomPointer(const std::shared_ptr<QuorCustomPointer>& pointer);

// Gives one reference back; the last one takes the pointer out of the map
// and destroys its cursor, putting the default pointer back when it was
// showing. A pointer without references left, and nullptr, change nothing.
// Returns 0.
int FreeCustomPointer(const std::shared_ptr<QuorCustomPointer>& pointer);

// The hot spot {x, y} of image index (from 0) of the cursor file at path;
// {0, 0} when the file cannot be opened, is too short, is no cursor file
// (an icon file included) or has no such image. Only an embedded file or a
// regular file (or a link to one) is read, and only read.
std::array<std::int32_t, 2> ReadCursorHotspot(const std::string& path, int index);

}  // namespace ornivel::app
