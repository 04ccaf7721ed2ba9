// The two pixel-blending routines of QuorImageToolKit, shared by paste, the
// Draw operations and every other pixel edit. A pixel is 4 bytes in the
// order blue, green, red, alpha.
#include <FreeImage.h>

#include <algorithm>

#include "toolkit/image/ImageToolKit.h"

namespace ornivel {

namespace {

std::uint8_t Channel(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

void Store(std::uint8_t* pixel, int r, int g, int b, int a) {
  pixel[FI_RGBA_RED] = Channel(r);
  pixel[FI_RGBA_GREEN] = Channel(g);
  pixel[FI_RGBA_BLUE] = Channel(b);
  pixel[FI_RGBA_ALPHA] = Channel(a);
}

// Lays r, g, b with alpha a (0..254) over the pixel. The rounding (+127)
// can carry a faint colour over a faint pixel past 255; such values are
// held at 255 rather than wrapped into a wrong colour.
void LayOver(std::uint8_t* pixel, int r, int g, int b, int a) {
  const int pixelAlpha = pixel[FI_RGBA_ALPHA];
  const int outAlpha = (a * 255 + (255 - a) * pixelAlpha + 127) / 255;
  const int ownWeight = ((255 - a) * pixelAlpha + 127) / 255;
  auto mix = [&](int colour, int own) { return (colour * a + ownWeight * own + 127) / outAlpha; };
  Store(pixel, mix(r, pixel[FI_RGBA_RED]), mix(g, pixel[FI_RGBA_GREEN]), mix(b, pixel[FI_RGBA_BLUE]),
        outAlpha);
}

}  // namespace

void QuorImageToolKit::BlendPixelPtrWithRGBA(std::uint8_t* pixel, int r, int g, int b, int a,
                                             int blend) {
  // Colours outside 0..255 are held to it before they are weighed, so that
  // a large one cannot overflow the products of the blend.
  r = std::clamp(r, 0, 255);
  g = std::clamp(g, 0, 255);
  b = std::clamp(b, 0, 255);
  a = std::clamp(a, 0, 255);
  if (!blend || a == 255) {
    Store(pixel, r, g, b, a);
    return;
  }
  if (a == 0) return;
  LayOver(pixel, r, g, b, a);
}

void QuorImageToolKit::BlendPixelPtrWithPixelPtr(std::uint8_t* destination,
                                                 const std::uint8_t* source, int blend, int alpha) {
  alpha = std::clamp(alpha, 0, 255);
  const int sourceAlpha = source[FI_RGBA_ALPHA];
  const int effective =
      alpha == 255 ? sourceAlpha : static_cast<int>((sourceAlpha / 255.0) * alpha);
  const int r = source[FI_RGBA_RED];
  const int g = source[FI_RGBA_GREEN];
  const int b = source[FI_RGBA_BLUE];
  if (!blend || effective == 255) {
    Store(destination, r, g, b, effective);
  } else if (sourceAlpha == 0) {
    return;
  } else if (destination[FI_RGBA_ALPHA] == 0) {
    Store(destination, r, g, b, effective);
  } else {
    LayOver(destination, r, g, b, effective);
  }
}

}  // namespace ornivel
