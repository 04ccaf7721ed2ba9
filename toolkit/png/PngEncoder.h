// PNG files written from 32-bit pixels with the work spread over a worker
// pool. The rows are cut into bands of whole rows; each band is filtered
// (PngRowFilter.h) and deflated on a worker with zlib's level 6 and default
// strategy, primed with the last 32 KiB of filtered data before it as its
// dictionary and ended with a sync flush, so the bands join into one zlib
// stream whose checksum is combined from theirs. The file holds only the
// signature, IHDR (8-bit RGBA, not interlaced), IDAT and IEND. The bytes do
// not depend on the number of workers. Reading PNG files is toolkit/image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/parallel/WorkerPool.h"
#include "toolkit/png/PngRowFilter.h"

namespace ornivel {

// Filtered bytes per band: every band but the last holds at least this many
// (whole rows, at least one).
inline constexpr std::size_t kPngBandBytes = std::size_t{2} << 20;
// A band size that makes the whole image one band: one deflate stream, as
// an encoder without bands writes it.
inline constexpr std::size_t kPngOneBand = SIZE_MAX;

// One image being encoded. Starting it hands its bands to the pool; Finish
// waits for them and gives the file.
class PngEncoding {
 public:
  // Starts encoding: one task per band on the pool (a pool without threads
  // does the whole encode here). The pixels must stay alive and unchanged
  // until Finish has returned or the encoding is destroyed. bandBytes below
  // 32 KiB counts as 32 KiB.
  PngEncoding(const BgraPixels& pixels, WorkerPool& pool, std::size_t bandBytes = kPngBandBytes);
  // Waits for the bands still running.
  ~PngEncoding();
  PngEncoding(PngEncoding&&) noexcept;
  PngEncoding& operator=(PngEncoding&&) noexcept;

  // Waits for every band and joins them: the bytes of the PNG file. nullopt
  // when the pixels hold no image (no pixel pointer, a side below 1) or a
  // band could not be deflated (zlib failed or memory ran out). Called once.
  std::optional<std::string> Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The most bytes the encoded file of a width x height image can take, and
// so the most the deflated pieces of its bands take together: whatever its
// pixels (noise does not compress), with the zlib and chunk framing.
std::int64_t PngFileBound(int width, int height, std::size_t bandBytes = kPngBandBytes);

// What the bands of a width x height image hold while at most `workers` of
// them are encoded at a time, beside their output: each one's filtered rows,
// the rows before it filtered again for its dictionary, and zlib's deflate
// state. An encoding holds this and its output, and while Finish joins the
// file, the file beside the pieces: at most twice PngFileBound.
std::int64_t PngEncodeWorkBytes(int width, int height, std::size_t workers, std::size_t bandBytes = kPngBandBytes);

// PngEncoding(pixels, pool).Finish().
std::optional<std::string> EncodePng(const BgraPixels& pixels, WorkerPool& pool);

}  // namespace ornivel
