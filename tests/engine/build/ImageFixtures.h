// Test images written and read straight through FreeImage, so the make is
// checked against pixels it did not produce itself. Pixels are 32-bit words
// alpha << 24 | red << 16 | green << 8 | blue, (0, 0) the top-left pixel.
// Header-only: the build and exporter tests both use it.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace ornivel::test {

// An image held as rows of pixel words, top row first.
struct TestImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline std::uint32_t Argb(int a, int r, int g, int b) {
  return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
         static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

inline TestImage MakeImage(int width, int height,
                           const std::function<std::uint32_t(int x, int y)>& pixel) {
  TestImage image{width, height, {}};
  image.pixels.reserve(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.pixels.push_back(pixel(x, y));
  }
  return image;
}

// An opaque image whose every pixel differs from its neighbours, with a
// fully transparent margin of the given widths around it.
inline TestImage PatternImage(int width, int height, int seed, int left = 0, int top = 0,
                              int right = 0, int bottom = 0) {
  return MakeImage(width, height, [=](int x, int y) {
    if (x < left || y < top || x >= width - right || y >= height - bottom) return Argb(0, 0, 0, 0);
    return Argb(255, (x * 31 + seed * 7) & 255, (y * 17 + seed * 13) & 255, (x + y + seed) & 255);
  });
}

// Writes the image as PNG (32 bits, FreeImage's PNG flags pngFlags) or,
// with jpeg set, as JPEG (24 bits); false when FreeImage cannot write it.
inline bool WriteImageFile(const std::string& path, const TestImage& image, bool jpeg = false, int pngFlags = 0) {
  FIBITMAP* bitmap = FreeImage_Allocate(image.width, image.height, 32);
  if (bitmap == nullptr) return false;
  for (int y = 0; y < image.height; ++y) {
    // FreeImage keeps the bottom row first.
    BYTE* line = FreeImage_GetScanLine(bitmap, image.height - 1 - y);
    std::memcpy(line, &image.pixels[static_cast<std::size_t>(y) * image.width],
                static_cast<std::size_t>(image.width) * 4);
  }
  bool written = false;
  if (jpeg) {
    FIBITMAP* rgb = FreeImage_ConvertTo24Bits(bitmap);
    written = rgb != nullptr && FreeImage_Save(FIF_JPEG, rgb, path.c_str(), 0);
    if (rgb != nullptr) FreeImage_Unload(rgb);
  } else {
    written = FreeImage_Save(FIF_PNG, bitmap, path.c_str(), pngFlags);
  }
  FreeImage_Unload(bitmap);
  return written;
}

// Writes the image as a PNG file at path (FreeImage's PNG flags pngFlags),
// making its missing folders first; the path, or "" when the file could not
// be written.
inline std::string WritePngFile(const std::string& path, const TestImage& image, int pngFlags = 0) {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  return WriteImageFile(path, image, false, pngFlags) ? path : std::string();
}

// The PNG file's pixels; nullopt when it cannot be read.
inline std::optional<TestImage> ReadPng(const std::string& path) {
  FIBITMAP* loaded = FreeImage_Load(FIF_PNG, path.c_str(), 0);
  if (loaded == nullptr) return std::nullopt;
  FIBITMAP* bitmap = FreeImage_ConvertTo32Bits(loaded);
  FreeImage_Unload(loaded);
  if (bitmap == nullptr) return std::nullopt;
  TestImage image{static_cast<int>(FreeImage_GetWidth(bitmap)),
                  static_cast<int>(FreeImage_GetHeight(bitmap)), {}};
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    const BYTE* line = FreeImage_GetScanLine(bitmap, image.height - 1 - y);
    std::memcpy(&image.pixels[static_cast<std::size_t>(y) * image.width], line,
                static_cast<std::size_t>(image.width) * 4);
  }
  FreeImage_Unload(bitmap);
  return image;
}

}  // namespace ornivel::test
