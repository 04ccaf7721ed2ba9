// What an encode holds: beside the file it makes, at most about one copy of
// the page's filtered rows (each band's rows only while the band is
// deflated, each band's output at its own size), even for a page that does
// not compress. Counted through the allocations of this test executable,
// whose operator new and delete keep a tally of the bytes alive.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/png/PngEncoder.h"

namespace {

std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

// Each block carries its size in front of it, so delete can count it off.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* CountedAllocate(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (!block) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  const long long live = liveBytes.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
  long long peak = peakBytes.load();
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
  }
  return static_cast<char*>(block) + kHeader;
}

void CountedFree(void* pointer) noexcept {
  if (!pointer) return;
  char* block = static_cast<char*>(pointer) - kHeader;
  liveBytes.fetch_sub(static_cast<long long>(*reinterpret_cast<std::size_t*>(block)));
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return CountedAllocate(size); }
void* operator new[](std::size_t size) { return CountedAllocate(size); }
void operator delete(void* pointer) noexcept { CountedFree(pointer); }
void operator delete[](void* pointer) noexcept { CountedFree(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { CountedFree(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { CountedFree(pointer); }

namespace ornivel {
namespace {

std::uint32_t Noise(int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  return h ^ (h >> 12);
}

std::uint32_t Page(int x, int y) {
  const bool inSprite = x % 96 > 3 && y % 96 > 3 && x % 96 < 70 && y % 96 < 80;
  return inSprite ? 0xFF000000u | ((x + (Noise(x, y) & 7)) & 255) << 16 | (y & 255) << 8 : 0x00FF00FFu;
}

struct MemoryCase {
  const char* name;
  int side;
  std::uint32_t (*argb)(int x, int y);
};

class EncodeMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(EncodeMemory, HoldsAtMostOneCopyOfTheFilteredRowsBesideTheFile) {
  const MemoryCase& c = GetParam();
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.side) * c.side);
  for (int y = 0; y < c.side; ++y) {
    for (int x = 0; x < c.side; ++x) pixels[static_cast<std::size_t>(y) * c.side + x] = c.argb(x, y);
  }
  const BgraPixels view{reinterpret_cast<const std::uint8_t*>(pixels.data()),
                        static_cast<std::ptrdiff_t>(c.side) * 4, c.side, c.side};
  const unsigned workers = HardwareWorkerCount();
  WorkerPool pool(workers);

  const long long before = liveBytes.load();
  peakBytes.store(before);
  const std::optional<std::string> file = EncodePng(view, pool);
  ASSERT_TRUE(file);
  const long long held = peakBytes.load() - before;

  const long long filteredRows = static_cast<long long>(PngFilteredLineBytes(c.side)) * c.side;
  // Each band in flight also filters the rows of its 32 KiB dictionary, and
  // the bookkeeping of bands and tasks takes a little.
  const long long slack = static_cast<long long>(workers + 1) * (64 * 1024 + 2 * static_cast<long long>(PngFilteredLineBytes(c.side))) + (1 << 20);
  EXPECT_LE(held, filteredRows + static_cast<long long>(file->size()) + slack)
      << "filtered rows " << filteredRows << ", file " << file->size();
}

INSTANTIATE_TEST_SUITE_P(Pages, EncodeMemory,
                         ::testing::Values(MemoryCase{"Noisy", 1024, Noise}, MemoryCase{"AtlasPage", 2048, Page}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ornivel
