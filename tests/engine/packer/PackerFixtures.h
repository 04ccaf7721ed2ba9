// What the packer tests and benchmark build their packers with: a maxrects
// packer made through CreatePacker, the packer and the reference packer
// loaded with one workload (the driver that counts the polls is
// tests/toolkit/driver/CountingDriver.h).
#pragma once

#include <memory>

#include "engine/packer/CreatePacker.h"
#include "engine/packer/QuorPackerMaxRects.h"
#include "tests/engine/packer/PackerWorkload.h"
#include "tests/engine/packer/ReferencePacker.h"
#include "tests/toolkit/driver/CountingDriver.h"

namespace ornivel::test {

// A 512 page packer as the make pipeline creates it, seen as its class.
inline std::unique_ptr<QuorPackerMaxRects> MakeMaxRects(int border, int spacing, int canSplit, int canRotate = 0) {
  std::unique_ptr<QuorPacker> made = CreatePacker("maxrects", 512, 512, border, 0, spacing, canSplit, canRotate);
  return std::unique_ptr<QuorPackerMaxRects>(static_cast<QuorPackerMaxRects*>(made.release()));
}

inline std::unique_ptr<QuorPackerMaxRects> PackerFor(const PackerWorkload& workload) {
  auto packer = MakeMaxRects(workload.border, workload.spacing, workload.canSplit, workload.canRotate);
  for (const auto& [width, height] : workload.sizes) packer->AddRect(width, height, nullptr, 0);
  return packer;
}

inline ReferencePacker ReferenceFor(const PackerWorkload& workload) {
  ReferencePacker reference;
  reference.border = workload.border;
  reference.spacing = workload.spacing;
  reference.canRotate = workload.canRotate;
  reference.state.canSplit = workload.canSplit;
  for (const auto& [width, height] : workload.sizes) reference.Add(width, height);
  return reference;
}

}  // namespace ornivel::test
