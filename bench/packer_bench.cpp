// BestFit of the packer beside the plain reference packer on the same
// fixed-seed sprite workloads (tool defaults: border 3, spacing 3, pages 64
// to 4096, splitting on). Each reference run also checks that the packer
// lays the workload out exactly as the reference does.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/packer/QuorPackerMaxRects.h"
#include "tests/engine/packer/LayoutState.h"
#include "tests/engine/packer/PackerFixtures.h"
#include "tests/engine/packer/PackerWorkload.h"
#include "tests/engine/packer/ReferencePacker.h"

namespace ornivel {
namespace {

test::PackerWorkload SpriteWorkload(int count) {
  test::PackerWorkload workload;
  workload.border = 3;
  workload.spacing = 3;
  workload.canSplit = 1;
  workload.smallestSide = 64;
  workload.largestSide = 4096;
  workload.sizes = test::SpriteSizes(20240601u + static_cast<std::uint32_t>(count), count);
  return workload;
}

void BM_PackerBestFit(benchmark::State& state) {
  const test::PackerWorkload workload = SpriteWorkload(static_cast<int>(state.range(0)));
  int sheets = 0;
  int side = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<QuorPackerMaxRects> packer = test::PackerFor(workload);
    state.ResumeTiming();
    benchmark::DoNotOptimize(packer->BestFit(workload.smallestSide, workload.largestSide));
    sheets = packer->sheetTotal;
    side = packer->Width;
  }
  state.counters["sheets"] = sheets;
  state.counters["side"] = side;
}

void BM_ReferenceBestFit(benchmark::State& state) {
  const test::PackerWorkload workload = SpriteWorkload(static_cast<int>(state.range(0)));
  test::LayoutState last;
  for (auto _ : state) {
    state.PauseTiming();
    test::ReferencePacker reference = test::ReferenceFor(workload);
    state.ResumeTiming();
    benchmark::DoNotOptimize(reference.BestFit(workload.smallestSide, workload.largestSide));
    state.PauseTiming();
    last = test::StateOf(reference);
    state.ResumeTiming();
  }
  std::unique_ptr<QuorPackerMaxRects> packer = test::PackerFor(workload);
  packer->BestFit(workload.smallestSide, workload.largestSide);
  if (!(test::StateOf(*packer) == last)) state.SkipWithError("the packer's layout differs from the reference's");
  state.counters["sheets"] = last.sheetTotal;
  state.counters["side"] = last.width;
}

BENCHMARK(BM_PackerBestFit)->Arg(100)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
// The reference prunes by comparing every pair of free rectangles after each
// placement: at 20,000 rectangles one run takes minutes, so it stops at 5,000.
BENCHMARK(BM_ReferenceBestFit)->Arg(100)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ornivel

BENCHMARK_MAIN();
