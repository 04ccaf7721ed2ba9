// QuorImageToolKit's drawing: points, Bresenham lines and rectangles laid
// onto the pixmap view with BlendPixelPtrWithRGBA, the bitmap rebuilt once
// per call.
#include <algorithm>
#include <cstdlib>

#include "toolkit/image/ImageToolKit.h"

namespace ornivel {

namespace {

// The minor-axis offset of point k of a Bresenham line whose major axis runs
// dx steps and minor axis dy (0 <= dy <= dx, dx > 0), with the error term
// started at 0 and the minor step taken when twice the error exceeds dx:
// the least m with 2 (k dy - m dx) <= dx, ceil((2 k dy - dx) / (2 dx)).
// The product needs more than 64 bits for lines between far-off points.
std::int64_t MinorOffset(std::int64_t k, std::int64_t dx, std::int64_t dy) {
  const __int128 numerator = static_cast<__int128>(2) * k * dy - dx;
  const __int128 denominator = static_cast<__int128>(2) * dx;
  __int128 quotient = numerator / denominator;
  if (numerator % denominator > 0) ++quotient;
  return static_cast<std::int64_t>(quotient);
}

// The least k in [first, last] with offset(k) >= bound, for a non-decreasing
// offset; last + 1 when there is none.
template <typename Offset>
std::int64_t FirstReaching(std::int64_t first, std::int64_t last, std::int64_t bound,
                           Offset offset) {
  while (first <= last) {
    const std::int64_t middle = first + (last - first) / 2;
    if (offset(middle) >= bound) {
      last = middle - 1;
    } else {
      first = middle + 1;
    }
  }
  return first;
}

}  // namespace

void QuorImageToolKit::DrawPlot(int x, int y, int r, int g, int b, int a, int blend) {
  if (!CanEditPixels() || x < 0 || y < 0 || x >= Width() || y >= Height() || (blend && a == 0)) {
    return;
  }
  BlendPixelPtrWithRGBA(PixelsToEdit()->PixelPtr(x, y), r, g, b, a, blend);
  RebuildFromPixmap();
}

void QuorImageToolKit::DrawLine(int x1, int y1, int x2, int y2, int r, int g, int b, int a,
                                int blend) {
  if (x1 == x2 && y1 == y2) {
    DrawPlot(x1, y1, r, g, b, a, blend);
    return;
  }
  if (blend && a == 0) return;
  platform::Pixmap* pixels = PixelsToEdit();
  if (!pixels) return;
  const bool steep = std::llabs(std::int64_t{y2} - y1) > std::llabs(std::int64_t{x2} - x1);
  // Along the major axis the line takes one step per point; along the minor
  // axis it steps when the error term says so.
  const std::int64_t major1 = steep ? y1 : x1;
  const std::int64_t minor1 = steep ? x1 : y1;
  const std::int64_t major2 = steep ? y2 : x2;
  const std::int64_t minor2 = steep ? x2 : y2;
  const std::int64_t majorSize = steep ? Height() : Width();
  const std::int64_t minorSize = steep ? Width() : Height();
  const std::int64_t dx = std::llabs(major2 - major1);
  const std::int64_t dy = std::llabs(minor2 - minor1);
  const std::int64_t majorStep = major1 < major2 ? 1 : -1;
  const std::int64_t minorStep = minor1 < minor2 ? 1 : -1;

  // Point k lies at major1 + majorStep k, minor1 + minorStep offset(k). Only
  // the points inside the image are visited: the range of k on the major
  // axis first, then, the offset growing with k, the range on the minor axis.
  std::int64_t first = 0;
  std::int64_t last = dx;
  if (majorStep > 0) {
    first = std::max(first, -major1);
    last = std::min(last, majorSize - 1 - major1);
  } else {
    first = std::max(first, major1 - majorSize + 1);
    last = std::min(last, major1);
  }
  const std::int64_t lowOffset = minorStep > 0 ? -minor1 : minor1 - minorSize + 1;
  const std::int64_t highOffset = minorStep > 0 ? minorSize - 1 - minor1 : minor1;
  auto offset = [&](std::int64_t k) { return MinorOffset(k, dx, dy); };
  if (first <= last) {
    first = FirstReaching(first, last, lowOffset, offset);
    last = FirstReaching(first, last, highOffset + 1, offset) - 1;
  }
  for (std::int64_t k = first; k <= last; ++k) {
    const std::int64_t major = major1 + majorStep * k;
    const std::int64_t minor = minor1 + minorStep * offset(k);
    const int x = static_cast<int>(steep ? minor : major);
    const int y = static_cast<int>(steep ? major : minor);
    BlendPixelPtrWithRGBA(pixels->PixelPtr(x, y), r, g, b, a, blend);
  }
  RebuildFromPixmap();
}

void QuorImageToolKit::DrawRect(int x, int y, int w, int h, int fill, int r, int g, int b, int a,
                                int blend) {
  if (w == 1 && h == 1) {
    DrawPlot(x, y, r, g, b, a, blend);
    return;
  }
  const std::int64_t width = Width();
  const std::int64_t height = Height();
  const std::int64_t left = x;
  const std::int64_t top = y;
  const std::int64_t right = left + w;  // excluded
  const std::int64_t bottom = top + h;  // excluded
  if (w == 0 || h == 0 || left >= width || right <= 0 || top >= height || bottom <= 0 ||
      (blend && a == 0)) {
    return;
  }
  const std::int64_t clipLeft = std::max<std::int64_t>(left, 0);
  const std::int64_t clipRight = std::min(right, width);
  const std::int64_t clipTop = std::max<std::int64_t>(top, 0);
  const std::int64_t clipBottom = std::min(bottom, height);
  if (clipRight - clipLeft < 1 || clipBottom - clipTop < 1) return;
  platform::Pixmap* pixels = PixelsToEdit();
  if (!pixels) return;

  auto plot = [&](std::int64_t px, std::int64_t py) {
    BlendPixelPtrWithRGBA(pixels->PixelPtr(static_cast<int>(px), static_cast<int>(py)), r, g, b,
                          a, blend);
  };
  auto row = [&](std::int64_t py) {
    if (py < 0 || py >= height) return;
    for (std::int64_t px = clipLeft; px < clipRight; ++px) plot(px, py);
  };
  auto column = [&](std::int64_t px) {
    if (px < 0 || px >= width) return;
    for (std::int64_t py = std::max(top + 1, clipTop); py < std::min(bottom - 1, clipBottom); ++py) {
      plot(px, py);
    }
  };
  if (fill) {
    for (std::int64_t py = clipTop; py < clipBottom; ++py) row(py);
  } else {
    row(top);
    if (h > 1) row(bottom - 1);
    if (h > 2) {
      column(left);
      if (w > 1) column(right - 1);
    }
  }
  RebuildFromPixmap();
}

}  // namespace ornivel
