// The image-header reader: format, size, colour count, a one-line
// description and (GIF) the frame count of BMP, GIF, JPEG, PNG and TGA files,
// read from their first bytes without decoding pixels. Every read runs inside
// a guard: data that end early give none (readers) or 0 (content tests),
// never an error. Paths may be web addresses: of the image modules only this
// one links the HTTP layer. The walk is its own; checking files before a
// decode is CheckedImage.h, decoding itself ImageDecode.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/stream/Stream.h"

namespace ornivel {

class QuorImageInfo {
 public:
  // The path passed in (BMP and GIF) or the path opened (JPEG, PNG, TGA);
  // the two differ only for "http://" addresses, opened as "http::".
  std::string path;
  // "bmp", "gif", "jpeg", "png" or "tga".
  std::string format;
  // As the header states them (a BMP's negative height is kept).
  std::int32_t width = 0;
  std::int32_t height = 0;
  // 2 to the power of the reader's bit count; -2147483648 when that power
  // does not fit (31 bits or more).
  std::int32_t colors = 0;
  std::string info;
  // GIF: the number of image descriptors; 1 for the other formats.
  std::int32_t frames = 1;
};

// Picks a reader by the lower-cased extension ("jpg", "jpeg", "jpe", "jfif",
// "gif", "bmp", "png", "tga"); when it gives nothing, tries the content
// tests for JPEG, BMP, PNG and GIF in that order, each followed by its
// reader, and marks the info of a record found so ("This is really a PNG
// file!"). nullptr when nothing accepts the file.
std::unique_ptr<QuorImageInfo> GetImageInfo(const std::string& path);

// The readers: a record of their format, or nullptr when the path cannot be
// opened, the signature does not match or the data end early (the latter
// logs "Read error in " + the opened path to the debug log).
std::unique_ptr<QuorImageInfo> ReadBmpInfo(const std::string& path);
std::unique_ptr<QuorImageInfo> ReadGifInfo(const std::string& path);
std::unique_ptr<QuorImageInfo> ReadJpegInfo(const std::string& path);
std::unique_ptr<QuorImageInfo> ReadPngInfo(const std::string& path);
// TGA has no signature: every file of 18 bytes or more gives a record.
std::unique_ptr<QuorImageInfo> ReadTgaInfo(const std::string& path);

// Content tests: 1 when the first bytes have the format's shape, else 0.
int IsBmpFile(const std::string& path);
int IsGifFile(const std::string& path);
int IsJpegFile(const std::string& path);
int IsPngFile(const std::string& path);
// With tgaExtensionOnly set, 0 without opening anything unless the path's
// lower-cased extension is "tga".
int IsTgaFile(const std::string& path, int tgaExtensionOnly);

}  // namespace ornivel
