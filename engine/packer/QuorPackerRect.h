// One rectangle of the packer: a rectangle to place (held in a packer's
// rects), a free rectangle of a sheet or a placed (used) rectangle of a sheet.
// Plain data; the packer in QuorPacker.h decides what the fields hold.
#pragma once

namespace ornivel {

struct QuorPackerRect {
  // 1 when the last placement attempt of this rectangle failed with an error.
  int error = 0;
  // Index of the sheet it was placed on; -1 while not placed.
  int sheet = -1;
  int X = 0;
  int Y = 0;
  // The size asked for (of a free or used rectangle: its size).
  int width = 0;
  int Height = 0;
  // width * Height, set by AddRect (held to the int range); the sort key.
  int area = 0;
  // 1 when placed turned by 90 degrees: it then covers Height by width pixels,
  // while width and Height keep the size asked for.
  int flipped = 0;
  // The caller's record, carried along and never looked at; not owned (the
  // caller keeps it alive while the rectangle is used). The make pipeline
  // stores its TImportedImage* here and gets it back with static_cast.
  void* extra = nullptr;

  // A new rectangle with the same fields; the extra record is shared, not
  // copied.
  QuorPackerRect copy() const { return *this; }
};

}  // namespace ornivel
