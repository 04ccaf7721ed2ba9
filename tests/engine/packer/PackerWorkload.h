// Fixed-seed rectangle workloads for the packer tests and benchmark: packer
// settings plus a list of sizes, drawn from std::mt19937 (whose output the
// standard fixes) so every toolchain makes the same workload.
#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace ornivel::test {

struct PackerWorkload {
  int border = 3;
  int spacing = 3;
  int canSplit = 1;
  int canRotate = 0;
  int smallestSide = 64;
  int largestSide = 1024;
  std::vector<std::pair<int, int>> sizes;
};

// A number in low..high from the generator, the same on every toolchain.
inline int Draw(std::mt19937& random, int low, int high) {
  return low + static_cast<int>(random() % static_cast<std::uint32_t>(high - low + 1));
}

// Sizes as sprites come: mostly small, some medium, a few large, a quarter
// of them square.
inline std::vector<std::pair<int, int>> SpriteSizes(std::uint32_t seed, int count) {
  std::mt19937 random(seed);
  std::vector<std::pair<int, int>> sizes;
  sizes.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int kind = Draw(random, 0, 9);
    const int high = kind < 6 ? 48 : kind < 9 ? 128 : 256;
    const int low = kind < 6 ? 8 : kind < 9 ? 32 : 64;
    const int width = Draw(random, low, high);
    const int height = Draw(random, 0, 3) == 0 ? width : Draw(random, low, high);
    sizes.emplace_back(width, height);
  }
  return sizes;
}

}  // namespace ornivel::test
