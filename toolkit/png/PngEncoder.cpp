#include "toolkit/png/PngEncoder.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <latch>
#include <new>
#include <string_view>
#include <vector>

#include "platform/bytes/ByteOrder.h"
#include "toolkit/png/PngSignature.h"

namespace ornivel {
namespace {

// The deflate window: the most a band can refer back into the band before.
constexpr std::size_t kWindowBytes = 32 * 1024;
constexpr int kCompressionLevel = 6;
constexpr int kMemoryLevel = 8;
// zlib takes at most this many bytes per call.
constexpr std::size_t kMaxZlibStep = std::size_t{1} << 30;
// Deflate output is made in pieces of this size.
constexpr std::size_t kOutputPiece = 64 * 1024;
// Data bytes per IDAT chunk at most (a chunk length must stay below 2^31).
constexpr std::size_t kMaxChunkData = std::size_t{1} << 30;
// The zlib header of a level 6 stream with a 32 KiB window.
constexpr char kZlibHeader[2] = {'\x78', '\x9C'};

// The rows of each band for an image of lineBytes filtered bytes a row.
std::size_t RowsPerBand(std::size_t lineBytes, std::size_t bandBytes) {
  const std::size_t targetBytes = std::max(bandBytes, kWindowBytes);
  return targetBytes / lineBytes + (targetBytes % lineBytes != 0 ? 1 : 0);
}

// The rows before a band filtered again for its dictionary, at most.
std::size_t DictionaryRows(std::size_t lineBytes) { return (kWindowBytes + lineBytes - 1) / lineBytes; }

// zlib's deflate state at level 6, a 32 KiB window and memory level 8: the
// window twice, the hash chains and the pending buffer, with room for its
// own bookkeeping.
constexpr std::int64_t kDeflateStateBytes = (std::int64_t{1} << 17) + (std::int64_t{1} << 17) + (std::int64_t{1} << 16);

struct Band {
  int firstRow = 0;
  int endRow = 0;
  // Raw deflate data, ending in a sync flush, or for the last band in the
  // final block; in pieces, so it never holds much more than it made.
  std::vector<std::string> deflated;
  std::size_t deflatedBytes = 0;
  // adler32 of the band's filtered bytes and how many there were.
  uLong adler = 1;
  std::size_t inputBytes = 0;
  bool ok = false;
};

// Deflates bytes onto out as raw deflate data ended by flush (Z_SYNC_FLUSH
// or Z_FINISH), in pieces of kOutputPiece bytes at most; false when zlib
// fails. Returns the bytes made through produced.
bool DeflateInto(z_stream& stream, const std::uint8_t* bytes, std::size_t count, int flush,
                 std::vector<std::string>& out, std::size_t& produced) {
  for (std::size_t done = 0;;) {
    const std::size_t step = std::min(count - done, kMaxZlibStep);
    const bool lastStep = done + step == count;
    const int stepFlush = lastStep ? flush : Z_NO_FLUSH;
    stream.next_in = bytes + done;
    stream.avail_in = static_cast<uInt>(step);
    int status = Z_OK;
    do {
      std::string& piece = out.emplace_back(kOutputPiece, '\0');
      stream.next_out = reinterpret_cast<Bytef*>(piece.data());
      stream.avail_out = static_cast<uInt>(piece.size());
      status = deflate(&stream, stepFlush);
      piece.resize(piece.size() - stream.avail_out);
      produced += piece.size();
      const bool madeNothing = piece.empty();
      if (madeNothing) {
        out.pop_back();
      } else if (piece.size() < kOutputPiece) {
        piece.shrink_to_fit();
      }
      if (status == Z_STREAM_ERROR) return false;
      if (status == Z_BUF_ERROR && madeNothing) {
        // Nothing was left to do: all of this step's input was taken and,
        // without a flush, nothing was pending. Anything else is stuck.
        if (stepFlush == Z_NO_FLUSH && stream.avail_in == 0) break;
        return false;
      }
    } while (stepFlush == Z_FINISH ? status != Z_STREAM_END : stream.avail_out == 0);
    done += step;
    if (lastStep) return true;
  }
}

// A raw deflate stream (no zlib header or checksum: the joined stream gets
// one of each when the file is put together) that ends itself.
class RawDeflater {
 public:
  RawDeflater()
      : ready_(deflateInit2(&stream_, kCompressionLevel, Z_DEFLATED, -15, kMemoryLevel, Z_DEFAULT_STRATEGY) ==
               Z_OK) {}
  ~RawDeflater() {
    if (ready_) deflateEnd(&stream_);
  }
  RawDeflater(const RawDeflater&) = delete;
  RawDeflater& operator=(const RawDeflater&) = delete;

  bool ready() const { return ready_; }
  z_stream& stream() { return stream_; }

 private:
  z_stream stream_{};
  bool ready_;
};

// Filters and deflates one band. The dictionary is the filtered data just
// before the band, filtered again here from the pixels: rows filter the same
// whichever band filters them, so it equals what the band before produced.
void EncodeBand(const BgraPixels& pixels, Band& band, bool lastBand) noexcept {
  try {
    const std::size_t lineBytes = PngFilteredLineBytes(pixels.width);
    const int dictionaryRows =
        static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(band.firstRow), DictionaryRows(lineBytes)));
    const int firstFiltered = band.firstRow - dictionaryRows;
    std::vector<std::uint8_t> filtered(static_cast<std::size_t>(band.endRow - firstFiltered) * lineBytes);
    FilterPngRows(pixels, firstFiltered, band.endRow, filtered.data());
    const std::uint8_t* input = filtered.data() + static_cast<std::size_t>(dictionaryRows) * lineBytes;
    band.inputBytes = static_cast<std::size_t>(band.endRow - band.firstRow) * lineBytes;
    const std::size_t dictionaryBytes =
        std::min(kWindowBytes, static_cast<std::size_t>(dictionaryRows) * lineBytes);

    RawDeflater deflater;
    if (!deflater.ready()) return;
    if (dictionaryBytes > 0 && deflateSetDictionary(&deflater.stream(), input - dictionaryBytes,
                                                    static_cast<uInt>(dictionaryBytes)) != Z_OK) {
      return;
    }
    band.ok = DeflateInto(deflater.stream(), input, band.inputBytes, lastBand ? Z_FINISH : Z_SYNC_FLUSH,
                          band.deflated, band.deflatedBytes);
    band.adler = adler32_z(adler32_z(0, nullptr, 0), input, band.inputBytes);
  } catch (const std::bad_alloc&) {
    // A worker has no caller to throw to: the band fails, and with it the
    // encode.
    band.ok = false;
    band.deflated = std::vector<std::string>();
  }
}

// Appends the pieces' bytes, in order, as chunks of the type holding at most
// kMaxChunkData bytes each; no bytes give one empty chunk.
void AppendChunks(std::string& file, std::string_view type, const std::vector<std::string_view>& pieces) {
  std::size_t remaining = 0;
  for (const std::string_view piece : pieces) remaining += piece.size();
  std::size_t piece = 0;
  std::size_t offset = 0;
  do {
    const std::size_t length = std::min(remaining, kMaxChunkData);
    platform::AppendBigEndian(file, static_cast<std::uint32_t>(length), 4);
    const std::size_t typeAt = file.size();
    file.append(type);
    for (std::size_t needed = length; needed > 0;) {
      const std::string_view from = pieces[piece];
      const std::size_t take = std::min(needed, from.size() - offset);
      file.append(from.substr(offset, take));
      needed -= take;
      offset += take;
      if (offset == from.size()) {
        ++piece;
        offset = 0;
      }
    }
    const auto* checked = reinterpret_cast<const Bytef*>(file.data() + typeAt);
    platform::AppendBigEndian(
        file, static_cast<std::uint32_t>(crc32_z(crc32_z(0, nullptr, 0), checked, file.size() - typeAt)), 4);
    remaining -= length;
  } while (remaining > 0);
}

std::string HeaderChunkData(int width, int height) {
  std::string data;
  platform::AppendBigEndian(data, static_cast<std::uint32_t>(width), 4);
  platform::AppendBigEndian(data, static_cast<std::uint32_t>(height), 4);
  // Bit depth 8, colour type 6 (RGBA), deflate, adaptive filtering, no
  // interlace.
  data.append({'\x08', '\x06', '\x00', '\x00', '\x00'});
  return data;
}

}  // namespace

struct PngEncoding::State {
  explicit State(std::size_t bandCount) : bands(bandCount), pending(static_cast<std::ptrdiff_t>(bandCount)) {}
  BgraPixels pixels;
  std::vector<Band> bands;
  std::latch pending;
};

PngEncoding::PngEncoding(const BgraPixels& pixels, WorkerPool& pool, std::size_t bandBytes) {
  const bool isImage = pixels.topRow != nullptr && pixels.width >= 1 && pixels.height >= 1;
  if (!isImage) return;
  const std::size_t rowsPerBand = RowsPerBand(PngFilteredLineBytes(pixels.width), bandBytes);
  const std::size_t rows = static_cast<std::size_t>(pixels.height);
  const std::size_t bandCount = rowsPerBand >= rows ? 1 : (rows + rowsPerBand - 1) / rowsPerBand;
  state_ = std::make_unique<State>(bandCount);
  state_->pixels = pixels;
  for (std::size_t i = 0; i < bandCount; ++i) {
    Band& band = state_->bands[i];
    band.firstRow = static_cast<int>(i * rowsPerBand);
    band.endRow = static_cast<int>(std::min(rows, (i + 1) * rowsPerBand));
  }
  State* state = state_.get();
  for (std::size_t i = 0; i < bandCount; ++i) {
    pool.Submit([state, i, last = i + 1 == bandCount] {
      EncodeBand(state->pixels, state->bands[i], last);
      state->pending.count_down();
    });
  }
}

PngEncoding::~PngEncoding() {
  if (state_) state_->pending.wait();
}

PngEncoding::PngEncoding(PngEncoding&&) noexcept = default;

PngEncoding& PngEncoding::operator=(PngEncoding&& other) noexcept {
  if (this != &other) {
    if (state_) state_->pending.wait();
    state_ = std::move(other.state_);
  }
  return *this;
}

std::optional<std::string> PngEncoding::Finish() {
  if (!state_) return std::nullopt;
  state_->pending.wait();
  std::vector<Band>& bands = state_->bands;
  std::size_t streamBytes = sizeof kZlibHeader + 4;
  uLong adler = bands.front().adler;
  for (std::size_t i = 0; i < bands.size(); ++i) {
    if (!bands[i].ok) return std::nullopt;
    streamBytes += bands[i].deflatedBytes;
    if (i > 0) adler = adler32_combine(adler, bands[i].adler, static_cast<z_off_t>(bands[i].inputBytes));
  }
  std::string trailer;
  platform::AppendBigEndian(trailer, static_cast<std::uint32_t>(adler), 4);
  std::vector<std::string_view> stream{std::string_view(kZlibHeader, sizeof kZlibHeader)};
  for (const Band& band : bands) stream.insert(stream.end(), band.deflated.begin(), band.deflated.end());
  stream.push_back(trailer);

  const std::size_t idatChunks = std::max<std::size_t>(1, (streamBytes + kMaxChunkData - 1) / kMaxChunkData);
  std::string file;
  file.reserve(kPngSignature.size() + 25 + 12 * idatChunks + streamBytes + 12);
  file.append(kPngSignature);
  AppendChunks(file, "IHDR", {HeaderChunkData(state_->pixels.width, state_->pixels.height)});
  AppendChunks(file, "IDAT", stream);
  AppendChunks(file, "IEND", {});
  state_.reset();
  return file;
}

std::int64_t PngFileBound(int width, int height, std::size_t bandBytes) {
  if (width < 1 || height < 1) return 0;
  const std::size_t lineBytes = PngFilteredLineBytes(width);
  const std::size_t rowsPerBand = RowsPerBand(lineBytes, bandBytes);
  const auto rows = static_cast<std::size_t>(height);
  const std::size_t bands = (rows + rowsPerBand - 1) / rowsPerBand;
  std::int64_t bound = static_cast<std::int64_t>(kPngSignature.size()) + 25 + 12 + sizeof kZlibHeader + 4;
  for (std::size_t band = 0; band < bands; ++band) {
    const std::size_t bandRows = std::min(rowsPerBand, rows - band * rowsPerBand);
    // Stored blocks at worst, the sync flush's empty block, and the last
    // output piece, which is allocated whole before it is cut to size.
    bound += static_cast<std::int64_t>(compressBound(static_cast<uLong>(bandRows * lineBytes))) + 5 +
             static_cast<std::int64_t>(kOutputPiece);
  }
  const std::int64_t chunks = bound / static_cast<std::int64_t>(kMaxChunkData) + 1;
  return bound + 12 * chunks;
}

std::int64_t PngEncodeWorkBytes(int width, int height, std::size_t workers, std::size_t bandBytes) {
  if (width < 1 || height < 1) return 0;
  const std::size_t lineBytes = PngFilteredLineBytes(width);
  const std::size_t rowsPerBand = RowsPerBand(lineBytes, bandBytes);
  const std::size_t bands = (static_cast<std::size_t>(height) + rowsPerBand - 1) / rowsPerBand;
  const auto running = static_cast<std::int64_t>(std::min(std::max<std::size_t>(workers, 1), bands));
  const auto rows = static_cast<std::size_t>(height);
  const std::size_t bandRows = std::min(rowsPerBand, rows) + std::min(DictionaryRows(lineBytes), rows);
  const std::int64_t bandWork = static_cast<std::int64_t>(bandRows * lineBytes) + kDeflateStateBytes;
  return running * bandWork;
}

std::optional<std::string> EncodePng(const BgraPixels& pixels, WorkerPool& pool) {
  return PngEncoding(pixels, pool).Finish();
}

}  // namespace ornivel
