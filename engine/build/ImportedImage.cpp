#include "engine/build/ImportedImage.h"

namespace ornivel {

void TImportedImage::OnFree() {
  image.reset();
  rect.reset();
}

}  // namespace ornivel
