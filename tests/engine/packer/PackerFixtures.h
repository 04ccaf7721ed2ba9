// What the packer tests and benchmark build their packers with: a maxrects
// packer made through CreatePacker, the packer and the reference packer
// loaded with one workload, and a system driver that counts its polls.
#pragma once

#include <memory>

#include "engine/packer/CreatePacker.h"
#include "engine/packer/QuorPackerMaxRects.h"
#include "tests/engine/packer/PackerWorkload.h"
#include "tests/engine/packer/ReferencePacker.h"
#include "toolkit/helpers/SystemDriver.h"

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

// Installed while it lives; counts the polls that reach it.
class CountingDriver : public SystemDriver {
 public:
  CountingDriver() : previous_(InstallSystemDriver(this)) {}
  ~CountingDriver() override { InstallSystemDriver(previous_); }
  CountingDriver(const CountingDriver&) = delete;
  CountingDriver& operator=(const CountingDriver&) = delete;
  void PollPendingMessages() override { ++polls; }
  int polls = 0;

 private:
  SystemDriver* previous_;
};

}  // namespace ornivel::test
