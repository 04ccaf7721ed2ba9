// Crafted image files of the shapes that once slipped past the image checks
// (a thumbnail holding crafted Exif or a huge frame, two frame headers, a
// thousand scans of a large frame, a private chunk of 2 GiB, an inflate
// bomb, zeros past the last row, a sparse tail, a huge screen of empty frames, a large 16-bit image,
// a large interlaced one)
// or that a decode once paid for in full (a frame without data, cut
// scans, real encoders' JPEGs whose frame header claims 8192 x 8192, an
// arithmetic-coded frame, large images of little content, fill bytes),
// written by the make tests and the make memory benchmark alike. Large ones
// are sparse files or streams built from repeated blocks, so each costs
// little disk and little time to write.
#pragma once

#include <cstddef>
#include <string>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ornivel::crafted {

struct Shape {
  // A name for test cases and benchmark rows.
  const char* name;
  // The file's name in a source folder (of the extensions a make takes,
  // whatever the content).
  const char* fileName;
  // Writes the file at path; false when it could not be written.
  bool (*write)(const std::string& path);
  // What a "Make This" of a folder holding the file (pages of 4096 at most,
  // no trimming, the XML exporter) ends with; "" when the file gives no
  // image (the make fails naming it).
  const char* outcome;
  // The same with trimming on, where it differs (an image too large for a
  // page whose content fits); nullptr where it is outcome.
  const char* trimmedOutcome = nullptr;
};

const std::vector<Shape>& Shapes();

// The pieces the shapes are made of, for tests that build their own.
// A JPEG segment: its marker, length and body.
std::string JpegSegment(unsigned marker, std::string_view body);
// The JPEG with a segment put right after its first one (its APP0).
std::string WithSegmentAfterFirst(const std::string& jpeg, std::string_view segment);
// The JPEG with its (baseline or progressive) frame header's size replaced.
std::string WithFrameSize(std::string jpeg, unsigned width, unsigned height);
// Where the entropy-coded data of the scan whose header stands at scanAt
// end: at the first marker after them that is no restart marker.
std::size_t ScanDataEnd(const std::string& jpeg, std::size_t scanAt);
// A JFXX APP0 segment whose thumbnail is the whole JPEG given.
std::string JfxxThumbnail(const std::string& jpeg);
// A grey JPEG of the frame marker given (an arithmetic-coded one among
// them), its quantisation table, frame and scan headers, and no data.
std::string ArithmeticJpeg(unsigned frameMarker, unsigned width, unsigned height);
// LZW data of minimum code size 8 for 8-bit indices that never grows past
// 9-bit codes: a clear code before every 250 indices.
std::string GifLzw(const std::vector<std::uint8_t>& indices);
// A GIF of a width x height screen with a 256-colour grey table and one
// frame filling it whose image data are lzw (none at all when empty).
std::string GifOfOneFrame(unsigned width, unsigned height, std::string_view lzw);

}  // namespace ornivel::crafted
