#include "toolkit/imagedecode/JpegDecode.h"

#include <jerror.h>

#include <string>

#include "platform/text/DebugLog.h"

namespace ornivel {

namespace {

// Keeps the library's message for the debug log, then leaves the call.
[[noreturn]] void FailDecode(j_common_ptr jpeg) {
  auto* errors = reinterpret_cast<JpegRows::ErrorManager*>(jpeg->err);
  (*jpeg->err->format_message)(jpeg, errors->message);
  std::longjmp(errors->jump, 1);
}

// A warning (level below 0) means damaged data: the decode ends there.
// Trace messages are nothing.
void WatchMessage(j_common_ptr jpeg, int level) {
  if (level < 0) FailDecode(jpeg);
}

void NoOperation(j_decompress_ptr) {}

// The source holds the whole copy from the start: asking for more means the
// data ran out.
boolean RefuseMoreData(j_decompress_ptr jpeg) {
  jpeg->err->msg_code = JWRN_JPEG_EOF;
  FailDecode(reinterpret_cast<j_common_ptr>(jpeg));
}

void SkipData(j_decompress_ptr jpeg, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* source = jpeg->src;
  if (static_cast<unsigned long>(count) > source->bytes_in_buffer) RefuseMoreData(jpeg);
  source->next_input_byte += count;
  source->bytes_in_buffer -= static_cast<std::size_t>(count);
}

}  // namespace

JpegRows::JpegRows(std::string_view jpeg) : bytes_(jpeg) {}

bool JpegRows::Failed() {
  failed_ = true;
  platform::DebugLog(std::string("libjpeg: ") + errors_.message);
  return false;
}

JpegRows::~JpegRows() {
  if (created_) jpeg_destroy_decompress(&jpeg_);
}

bool JpegRows::Start() {
  jpeg_.err = jpeg_std_error(&errors_.base);
  errors_.base.error_exit = FailDecode;
  errors_.base.emit_message = WatchMessage;
  if (setjmp(errors_.jump)) return Failed();
  jpeg_create_decompress(&jpeg_);
  created_ = true;
  source_.next_input_byte = reinterpret_cast<const JOCTET*>(bytes_.data());
  source_.bytes_in_buffer = bytes_.size();
  source_.init_source = NoOperation;
  source_.fill_input_buffer = RefuseMoreData;
  source_.skip_input_data = SkipData;
  source_.resync_to_restart = jpeg_resync_to_restart;
  source_.term_source = NoOperation;
  jpeg_.src = &source_;
  jpeg_read_header(&jpeg_, TRUE);
  cmyk_ = jpeg_.jpeg_color_space == JCS_CMYK || jpeg_.jpeg_color_space == JCS_YCCK;
  if (cmyk_) jpeg_.out_color_space = JCS_CMYK;
  // FreeImage's default decode: the fast integer transform, and chroma
  // upsampled by plain replication.
  jpeg_.dct_method = JDCT_IFAST;
  jpeg_.do_fancy_upsampling = FALSE;
  jpeg_calc_output_dimensions(&jpeg_);
  width_ = jpeg_.output_width;
  height_ = jpeg_.output_height;
  const bool grey = jpeg_.out_color_space == JCS_GRAYSCALE;
  layout_.bitsPerPixel = grey ? 8 : 24;
  if (grey) {
    for (int i = 0; i < 256; ++i) {
      RGBQUAD entry{};
      entry.rgbRed = entry.rgbGreen = entry.rgbBlue = static_cast<BYTE>(i);
      layout_.palette.push_back(entry);
    }
  } else {
    layout_.redMask = FI_RGBA_RED_MASK;
    layout_.greenMask = FI_RGBA_GREEN_MASK;
    layout_.blueMask = FI_RGBA_BLUE_MASK;
  }
  library_.assign(static_cast<std::size_t>(width_) * jpeg_.output_components, 0);
  row_.assign(static_cast<std::size_t>(layout_.RowBytes(width_)), 0);
  return true;
}

const std::uint8_t* JpegRows::NextRow(RowPlace& place) {
  if (failed_ || !created_ || (started_ && jpeg_.output_scanline >= jpeg_.output_height)) return nullptr;
  if (setjmp(errors_.jump)) {
    Failed();
    return nullptr;
  }
  if (!started_) {
    // Reads every scan of a progressive or multi-scan image.
    jpeg_start_decompress(&jpeg_);
    started_ = true;
  }
  JSAMPROW samples = library_.data();
  place = RowPlace{jpeg_.output_scanline, 0, 1, width_};
  if (jpeg_read_scanlines(&jpeg_, &samples, 1) != 1) {
    failed_ = true;
    return nullptr;
  }
  const std::uint8_t* source = library_.data();
  std::uint8_t* out = row_.data();
  if (layout_.bitsPerPixel == 8) return source;
  for (std::int64_t x = 0; x < width_; ++x, out += 3) {
    if (cmyk_) {
      const unsigned black = source[3];
      out[FI_RGBA_RED] = static_cast<std::uint8_t>(black * source[0] / 255);
      out[FI_RGBA_GREEN] = static_cast<std::uint8_t>(black * source[1] / 255);
      out[FI_RGBA_BLUE] = static_cast<std::uint8_t>(black * source[2] / 255);
      source += 4;
    } else {
      out[FI_RGBA_RED] = source[0];
      out[FI_RGBA_GREEN] = source[1];
      out[FI_RGBA_BLUE] = source[2];
      source += 3;
    }
  }
  return row_.data();
}

bool JpegRows::Finish() {
  if (failed_ || !started_ || jpeg_.output_scanline < jpeg_.output_height) return false;
  if (setjmp(errors_.jump)) return Failed();
  jpeg_finish_decompress(&jpeg_);
  return true;
}

}  // namespace ornivel
