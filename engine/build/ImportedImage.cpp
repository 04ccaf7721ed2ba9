/*
 * Lets go of one imported image's pixels, budget hold, origin and packer rectangle.
 */
#include "engine/build/ImportedImage.h"

namespace ornivel {

void TImportedImage::OnFree() {
  image.reset();
  imageHold.Reset();
  origin.reset();
  rect.reset();
}

}  // namespace ornivel
