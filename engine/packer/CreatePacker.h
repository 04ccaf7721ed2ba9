// Making a packer by algorithm name, as the make pipeline does once per build.
#pragma once

#include <memory>
#include <string_view>

#include "engine/packer/QuorPacker.h"

namespace ornivel {

// A new QuorPackerMaxRects with the page size, border, bleeding, spacing,
// splitting and turning given, when algorithm in lower case is "maxrects";
// nullptr for any other name.
std::unique_ptr<QuorPacker> CreatePacker(std::string_view algorithm, int width, int height, int border,
                                         int bleeding, int spacing, int canSplit, int canRotate);

}  // namespace ornivel
