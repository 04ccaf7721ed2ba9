// Decoding a checked JPEG through libjpeg-turbo, row by row, as FreeImage's
// JPEG reader decodes it by default (the fast integer transform, chroma
// upsampled by replication): grey as 8-bit indices of a grey palette, colour
// as 24-bit rows blue first, CMYK and YCCK read as inverted CMYK and each
// of cyan, magenta and yellow scaled by black into red, green and blue.
// This decoder owns the verdict on the library's warnings, by their codes:
// one that says the pixel data are missing or damaged ends the decode as no
// image; one about a marker or a header while the data are whole does not.
// The source gives the copy once and then, as libjpeg's own sources do, an
// end of image marker with the warning that the file ended: whole when every
// scan the image needs was read, else no image. The message that ends a
// decode goes to the debug log.
#pragma once

#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <array>
#include <csetjmp>
#include <cstdint>
#include <string_view>
#include <vector>

#include "toolkit/imagedecode/BitmapLayout.h"
#include "toolkit/imagedecode/RowDecoder.h"

namespace ornivel {

class JpegRows final : public RowDecoder {
 public:
  // The JPEG bytes, which must outlive the decoder.
  explicit JpegRows(std::string_view jpeg);
  ~JpegRows() override;
  JpegRows(const JpegRows&) = delete;
  JpegRows& operator=(const JpegRows&) = delete;

  // Reads the header; false on error. The decompression starts with the
  // first row (and reads every scan of a progressive or multi-scan image
  // then).
  bool Start() override;

  // The next whole row from the top, in the layout; nullptr once the
  // decode failed or every row was given.
  const std::uint8_t* NextRow(RowPlace& place) override;
  // True when the decode came to its end without an error, and, where the
  // data ended before an end of image marker, every scan the image needs
  // was read.
  bool Finish() override;

  struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // The copy ended before an end of image marker (the library was given
    // one in its place).
    bool dataEnded = false;
  };

  // Which coefficients of each component (by its index in the frame, one
  // bit for each of the 64) the scans read so far took to their last bit.
  struct ScanWatch {
    jpeg_progress_mgr base;
    int scan = 0;
    std::array<std::uint64_t, MAX_COMPONENTS> finished{};
  };

 private:
  // Marks the decode failed and logs the library's message; false.
  bool Failed();
  // False when the data ended before an end of image marker and a
  // coefficient of a component was not read to its last bit: scans are
  // missing.
  bool ScansWhole() const;

  std::string_view bytes_;
  jpeg_decompress_struct jpeg_{};
  ErrorManager errors_{};
  ScanWatch scans_{};
  jpeg_source_mgr source_{};
  bool created_ = false;
  bool started_ = false;
  bool failed_ = false;
  bool cmyk_ = false;
  std::vector<std::uint8_t> library_;
  std::vector<std::uint8_t> row_;
};

}  // namespace ornivel
