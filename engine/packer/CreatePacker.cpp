// Making a packer by algorithm name.
#include "engine/packer/CreatePacker.h"

#include "engine/packer/QuorPackerMaxRects.h"
#include "platform/text/TextConvert.h"

namespace ornivel {

std::unique_ptr<QuorPacker> CreatePacker(std::string_view algorithm, int width, int height, int border,
                                         int bleeding, int spacing, int canSplit, int canRotate) {
  // The name is lowered first, so MaxRects and MAXRECTS also match; any other name returns before
  // anything is allocated.
  if (platform::LowerAscii(algorithm) != "maxrects") return nullptr;
  auto packer = std::make_unique<QuorPackerMaxRects>();
  // The settings are copied as given, with no range checks.
  packer->Width = width;
  packer->Height = height;
  packer->border = border;
  packer->bleeding = bleeding;
  packer->spacing = spacing;
  packer->canSplit = canSplit;
  packer->canRotate = canRotate;
  return packer;
}

}  // namespace ornivel
