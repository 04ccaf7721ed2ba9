// TImportedImage: one source image during a make, from its loading to its
// release: its item name, its pixels (trimmed and bled as the make goes on)
// or where they come from, its packer rectangle, its trim and its size as
// loaded. The list of these records is the make's shared state
// (MakeState.h).
//
// What holds when. After CollectImages every field but rect is set, and the
// sizes and trim are those measured; `image` holds the pixels the make kept
// for the record's page within its budget (the trimmed cut when trimming),
// or is none while `origin` says where they come from. PackAtlas bleeds the
// kept images and places every record that takes a place, its rectangle
// from the measured size (plus the bleed). A page being composed decodes
// the images it lacks from their origin, bleeds and pastes them, then lets
// go of every pasted image that has an origin; a record without an origin
// keeps its image until OnFree.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/packer/QuorPackerRect.h"
#include "toolkit/parallel/SharedBudget.h"

namespace ornivel {

class QuorImageToolKit;
struct QuorImageOrigin;

class TImportedImage {
 public:
  // Lets go of the image, its origin and the rectangle (all become none). The
  // rectangle's back-reference (extra) to this record does not own it; the
  // pixels go when nothing else holds them.
  void OnFree();

  // Item name written to the description file.
  std::string name;
  // The loaded image, replaced by its trimmed cut and grown by bleeding;
  // nullptr once a fully transparent image was trimmed away, and for an
  // image too large for any page (tooLarge).
  std::shared_ptr<QuorImageToolKit> image;
  // The budget bytes the pixels of image hold while the make keeps them for
  // their page; none for an image that takes no share.
  BudgetHold imageHold;
  // Where the pixels come from while image is none: the file and the
  // rectangle of it to decode again (ImageBatchLoad.h); none for a record
  // whose pixels are never needed (too large, trimmed away) or that was
  // given its image directly.
  std::shared_ptr<QuorImageOrigin> origin;
  // Its packer rectangle as placed (sheet, X, Y, width, Height; extra points
  // back to this record), kept after the packer is gone; none when the image
  // takes no place.
  std::optional<QuorPackerRect> rect;
  // Left and top trim: columns and rows cut from the left and top edges.
  int X = 0;
  int Y = 0;
  // Size after trimming (bleeding not included), and Width times Height.
  int Width = 0;
  int Height = 0;
  int Area = 0;
  // Always 0: the image as loaded starts at its own origin.
  int sourceX = 0;
  int sourceY = 0;
  // Size and area as loaded; sourceArea differs from Area exactly when
  // trimming removed pixels.
  int sourceWidth = 0;
  int sourceHeight = 0;
  int sourceArea = 0;
  // 1 when the collection found and applied the trim above already (it
  // trims an image too large to keep whole); the make's trimming passes it
  // over.
  int trimmedOnLoad = 0;
  // 1 when the image was measured too large for any page of the atlas and
  // let go (image nullptr; Width and Height its size as measured): the pack
  // fails as it would with the image.
  int tooLarge = 0;
};

}  // namespace ornivel
