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

// What a warning of the library says of the data.
enum class Warning {
  // The pixel data are missing or damaged: the decode ends as no image.
  Damage,
  // A marker or a header is odd while the data are whole: the decode goes
  // on.
  Oddity,
  // The file ended before its end of image marker: whole only if every
  // scan the image needs was read by then.
  DataEnded,
  // Bytes before a marker that belong to no segment: between segments or
  // after the last scan an oddity, but before a restart marker a sign that
  // the interval's data did not decode to their end.
  StrayBytes,
};

// libjpeg's warnings, by their codes. A code not here is damage.
constexpr struct {
  int code;
  Warning verdict;
} kWarnings[] = {
    {JWRN_HIT_MARKER, Warning::Damage},         // a scan ended short: premature end of data segment
    {JWRN_HUFF_BAD_CODE, Warning::Damage},      // a bad Huffman code
    {JWRN_MUST_RESYNC, Warning::Damage},        // a restart marker wrong or missing
    {JWRN_BOGUS_PROGRESSION, Warning::Damage},  // scans that refine what no scan began
    {JWRN_TOO_MUCH_DATA, Warning::Damage},      // more rows asked for than the frame has
    {JWRN_JPEG_EOF, Warning::DataEnded},
    {JWRN_EXTRANEOUS_DATA, Warning::StrayBytes},
    {JWRN_NOT_SEQUENTIAL, Warning::Oddity},  // scan parameters a sequential frame does not use
    {JWRN_JFIF_MAJOR, Warning::Oddity},      // an unknown JFIF version
    {JWRN_ADOBE_XFORM, Warning::Oddity},     // an unknown Adobe transform: the one assumed is used
};

Warning VerdictOf(const jpeg_error_mgr& errors) {
  for (const auto& warning : kWarnings) {
    if (warning.code != errors.msg_code) continue;
    if (warning.verdict != Warning::StrayBytes) return warning.verdict;
    // The second parameter is the marker the bytes stand before.
    const int marker = errors.msg_parm.i[1];
    return marker >= 0xD0 && marker <= 0xD7 ? Warning::Damage : Warning::Oddity;
  }
  return Warning::Damage;
}

// Warnings (level below 0) as their verdict says; trace messages are
// nothing.
void WatchMessage(j_common_ptr jpeg, int level) {
  if (level >= 0) return;
  auto* errors = reinterpret_cast<JpegRows::ErrorManager*>(jpeg->err);
  switch (VerdictOf(errors->base)) {
    case Warning::Damage:
    case Warning::StrayBytes:
      FailDecode(jpeg);
    case Warning::DataEnded:
      if (!errors->dataEnded) (*jpeg->err->format_message)(jpeg, errors->message);
      errors->dataEnded = true;
      return;
    case Warning::Oddity:
      return;
  }
}

// Called before each step of the input: notes, once a scan's header is
// read, the coefficients the scan takes to their last bit. A sequential
// scan takes every coefficient of its components; a progressive one its
// spectral band, when it is the band's last approximation.
void WatchScans(j_common_ptr common) {
  auto* jpeg = reinterpret_cast<j_decompress_ptr>(common);
  auto* watch = reinterpret_cast<JpegRows::ScanWatch*>(jpeg->progress);
  if (jpeg->input_scan_number == watch->scan) return;
  watch->scan = jpeg->input_scan_number;
  std::uint64_t band = ~std::uint64_t{0};
  if (jpeg->progressive_mode) {
    if (jpeg->Al != 0 || jpeg->Ss > jpeg->Se || jpeg->Se > DCTSIZE2 - 1) return;
    band = (jpeg->Se == DCTSIZE2 - 1 ? ~std::uint64_t{0} : (std::uint64_t{1} << (jpeg->Se + 1)) - 1) &
           ~((std::uint64_t{1} << jpeg->Ss) - 1);
  }
  for (int i = 0; i < jpeg->comps_in_scan; ++i) {
    watch->finished[static_cast<std::size_t>(jpeg->cur_comp_info[i]->component_index)] |= band;
  }
}

void NoOperation(j_decompress_ptr) {}

// The source holds the whole copy from the start: asking for more means the
// file ended without its end of image marker. As libjpeg's own sources
// do, it warns and gives such a marker.
boolean GiveEndOfImage(j_decompress_ptr jpeg) {
  static const JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};
  WARNMS(jpeg, JWRN_JPEG_EOF);
  jpeg->src->next_input_byte = kEndOfImage;
  jpeg->src->bytes_in_buffer = sizeof kEndOfImage;
  return TRUE;
}

void SkipData(j_decompress_ptr jpeg, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* source = jpeg->src;
  while (static_cast<unsigned long>(count) > source->bytes_in_buffer) {
    count -= static_cast<long>(source->bytes_in_buffer);
    GiveEndOfImage(jpeg);
  }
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
  scans_.base.progress_monitor = WatchScans;
  jpeg_.progress = &scans_.base;
  source_.next_input_byte = reinterpret_cast<const JOCTET*>(bytes_.data());
  source_.bytes_in_buffer = bytes_.size();
  source_.init_source = NoOperation;
  source_.fill_input_buffer = GiveEndOfImage;
  source_.skip_input_data = SkipData;
  source_.resync_to_restart = jpeg_resync_to_restart;
  source_.term_source = NoOperation;
  jpeg_.src = &source_;
  jpeg_read_header(&jpeg_, TRUE);
  // The headers end at the first scan's: a file that ends before is cut.
  if (errors_.dataEnded) return Failed();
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
    if (jpeg_has_multiple_scans(&jpeg_) && !ScansWhole()) {
      Failed();
      return nullptr;
    }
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

bool JpegRows::ScansWhole() const {
  if (!errors_.dataEnded) return true;
  for (int i = 0; i < jpeg_.num_components; ++i) {
    if (scans_.finished[static_cast<std::size_t>(i)] != ~std::uint64_t{0}) return false;
  }
  return true;
}

bool JpegRows::Finish() {
  if (failed_ || !started_ || jpeg_.output_scanline < jpeg_.output_height) return false;
  if (setjmp(errors_.jump)) return Failed();
  jpeg_finish_decompress(&jpeg_);
  return ScansWhole() || Failed();
}

}  // namespace ornivel
