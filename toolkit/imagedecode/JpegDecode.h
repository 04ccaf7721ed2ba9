// Decoding a checked JPEG through libjpeg-turbo, row by row, as FreeImage's
// JPEG reader decodes it by default (the fast integer transform, chroma
// upsampled by replication): grey as 8-bit indices of a grey palette, colour
// as 24-bit rows blue first, CMYK and YCCK read as inverted CMYK and each
// of cyan, magenta and yellow scaled by black into red, green and blue. The
// source gives the copy once and fails when asked for more, instead of
// inserting an end marker, so a decode ends, as no image, the moment its
// data run out; any warning of the library (data cut short, extraneous
// bytes) ends it as well. The message that ends a decode goes to the debug
// log.
#pragma once

#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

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
  // True when the decode came to its end without an error.
  bool Finish() override;

  struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
  };

 private:
  // Marks the decode failed and logs the library's message; false.
  bool Failed();

  std::string_view bytes_;
  jpeg_decompress_struct jpeg_{};
  ErrorManager errors_{};
  jpeg_source_mgr source_{};
  bool created_ = false;
  bool started_ = false;
  bool failed_ = false;
  bool cmyk_ = false;
  std::vector<std::uint8_t> library_;
  std::vector<std::uint8_t> row_;
};

}  // namespace ornivel
