#include "toolkit/png/PngRowFilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace ornivel {
namespace {

constexpr std::size_t kPixelBytes = 4;
// Candidate filters are summed in runs of this many bytes, so a filter
// already worse than the best one so far stops early without a test per byte.
constexpr std::size_t kSumRun = 256;

enum FilterType : std::uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// A filtered byte's weight: its distance from 0 when read as a signed byte.
inline unsigned Weight(std::uint8_t v) { return v < 128 ? v : 256u - v; }

std::size_t SumOfWeights(const std::uint8_t* bytes, std::size_t count) {
  std::size_t sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += Weight(bytes[i]);
  return sum;
}

inline std::uint8_t PaethPredictor(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// What a filter predicts a byte from: the byte of the pixel to its left, the
// byte above it and the byte above that left one (0 outside the image).
template <FilterType type>
inline int Predict(int left, int up, int upLeft) {
  if constexpr (type == kSub) return left;
  if constexpr (type == kUp) return up;
  if constexpr (type == kAverage) return (left + up) >> 1;
  if constexpr (type == kPaeth) return PaethPredictor(left, up, upLeft);
  return 0;
}

// Filters the row into out and returns the sum of weights; stops early, with
// a sum above limit, once the sum passes limit.
template <FilterType type>
std::size_t FilterAndSum(const std::uint8_t* row, const std::uint8_t* above, std::size_t count,
                         std::uint8_t* out, std::size_t limit) {
  std::size_t sum = 0;
  std::size_t i = 0;
  // The first pixel has no left neighbour; the rest of the row runs without
  // that test, so the compiler can vectorise it.
  for (; i < std::min(kPixelBytes, count); ++i) {
    out[i] = static_cast<std::uint8_t>(row[i] - Predict<type>(0, above[i], 0));
  }
  sum += SumOfWeights(out, i);
  while (i < count) {
    const std::size_t end = std::min(count, i + kSumRun);
    for (std::size_t j = i; j < end; ++j) {
      out[j] = static_cast<std::uint8_t>(
          row[j] - Predict<type>(row[j - kPixelBytes], above[j], above[j - kPixelBytes]));
    }
    sum += SumOfWeights(out + i, end - i);
    i = end;
    if (sum > limit) break;
  }
  return sum;
}

// The filters tried besides none. As in libpng, an image of one row tries
// none and sub only, an image of one column none and up only.
struct FilterSet {
  bool sub = true;
  bool up = true;
  bool averageAndPaeth = true;
};

FilterSet FiltersFor(const BgraPixels& pixels) {
  FilterSet set;
  if (pixels.height == 1) set.up = set.averageAndPaeth = false;
  if (pixels.width == 1) set.sub = set.averageAndPaeth = false;
  return set;
}

// The filtered line of one row (type byte, then the bytes) into out. trial
// and best are scratch rows of count bytes.
void FilterLine(const std::uint8_t* row, const std::uint8_t* above, std::size_t count, FilterSet filters,
                std::uint8_t* out, std::vector<std::uint8_t>& trial, std::vector<std::uint8_t>& best) {
  FilterType bestType = kNone;
  const std::uint8_t* bestBytes = row;
  std::size_t bestSum = SumOfWeights(row, count);
  // A filter replaces the best so far only when its sum is strictly smaller,
  // so ties keep the earlier filter.
  auto consider = [&](FilterType type, std::size_t sum) {
    if (sum >= bestSum) return;
    bestSum = sum;
    bestType = type;
    trial.swap(best);
    bestBytes = best.data();
  };
  if (filters.sub) consider(kSub, FilterAndSum<kSub>(row, above, count, trial.data(), bestSum));
  if (filters.up) consider(kUp, FilterAndSum<kUp>(row, above, count, trial.data(), bestSum));
  if (filters.averageAndPaeth) {
    consider(kAverage, FilterAndSum<kAverage>(row, above, count, trial.data(), bestSum));
    consider(kPaeth, FilterAndSum<kPaeth>(row, above, count, trial.data(), bestSum));
  }
  out[0] = bestType;
  std::memcpy(out + 1, bestBytes, count);
}

// Row y of the pixels as RGBA bytes.
void RowAsRgba(const BgraPixels& pixels, int y, std::uint8_t* out) {
  const std::uint8_t* in = pixels.topRow + static_cast<std::ptrdiff_t>(y) * pixels.rowStride;
  for (int x = 0; x < pixels.width; ++x, in += kPixelBytes, out += kPixelBytes) {
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    out[3] = in[3];
  }
}

}  // namespace

std::size_t PngFilteredLineBytes(int width) {
  return 1 + kPixelBytes * static_cast<std::size_t>(width);
}

void FilterPngRows(const BgraPixels& pixels, int firstRow, int endRow, std::uint8_t* out) {
  if (firstRow >= endRow) return;
  const std::size_t count = kPixelBytes * static_cast<std::size_t>(pixels.width);
  std::vector<std::uint8_t> above(count, 0);
  std::vector<std::uint8_t> row(count);
  std::vector<std::uint8_t> trial(count);
  std::vector<std::uint8_t> best(count);
  const FilterSet filters = FiltersFor(pixels);
  if (firstRow > 0) RowAsRgba(pixels, firstRow - 1, above.data());
  for (int y = firstRow; y < endRow; ++y) {
    RowAsRgba(pixels, y, row.data());
    FilterLine(row.data(), above.data(), count, filters, out, trial, best);
    out += count + 1;
    above.swap(row);
  }
}

}  // namespace ornivel
