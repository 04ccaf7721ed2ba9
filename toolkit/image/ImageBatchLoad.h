// Loading a list of image files at once: the files are read and decoded on
// the workers of a pool, and the images come back in the order of their
// paths, up to the first file that gives none, exactly as loading them one by
// one would give them. An image too large for the caller's use is measured
// and let go on the worker, and the decodes that run side by side together
// hold at most kDecodingByteBudget bytes. Toolkits are made, the module set
// up and the debug log written on the calling thread only. Loading one file
// is ImageToolKit.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/image/ImageToolKit.h"
#include "toolkit/parallel/WorkerPool.h"

namespace ornivel {

// The memory that the decodes of one batch hold at one time at most, by what
// the image readers state of each (CheckedImage::decodeBytes: the depth the
// library decodes to and the conversion to 32 bits included): a worker
// waits before it decodes an image that would take more than is left.
inline constexpr std::int64_t kDecodingByteBudget = std::int64_t{1} << 30;

// Which images a batch keeps. An image wider or higher than largestSide is of
// no use to the caller: it is measured by its reader (a file that its
// reader refuses still fails as it would) and let go without being decoded.
// With trimEdges set the size that counts is that of the image without its
// fully transparent edges (GetTrimProps(1, 0, 0, 0, 0, 0, 0, -1, -1)): an
// image that may hold transparent pixels is then decoded, and kept as its
// trimmed cut when that is of use.
struct QuorImageKeepRule {
  std::int64_t largestSide = std::numeric_limits<std::int64_t>::max();
  bool trimEdges = false;
};

// What a batch made of one file that gave an image.
struct QuorBatchImage {
  // The image as LoadImageToolKit(path, 0, 0) gives it, or its trimmed cut
  // (as Cut gives it: path "") when it was trimmed here; nullptr when it was
  // let go: too large, or (trimmed here) without any content.
  std::shared_ptr<QuorImageToolKit> image;
  // The image's size as decoded.
  std::int32_t width = 0;
  std::int32_t height = 0;
  // Set when the image was trimmed here: what GetTrimProps(1, 0, 0, 0, 0,
  // 0, 0, -1, -1) found on the decoded image. Only an image larger than
  // largestSide that may have transparent pixels is trimmed here.
  std::optional<TrimProps> trim;
};

struct QuorImageBatch {
  // images[i] is what paths[i] gave, for every path before the first that
  // gave no image.
  std::vector<QuorBatchImage> images;
  // The index of the first path that gave no image; none when all did.
  std::optional<std::size_t> firstFailure;
  // The most bytes that the batch's decodes held at one time (by what their
  // readers state); at most kDecodingByteBudget, unless one image alone
  // takes more.
  std::int64_t peakDecodingBytes = 0;
};

// Loads each path as LoadImageToolKit(path, 0, 0) does: unshared, frame 0,
// keeping what the rule asks. The lines the loads log reach DebugLog here,
// in path order, for the paths up to the first failure (the lines of files
// decoded after it are dropped, as those files would not have been read).
// Files after a failure that a worker has not started are not read at all.
QuorImageBatch LoadImageToolKits(const std::vector<std::string>& paths, WorkerPool& pool,
                                 const QuorImageKeepRule& rule = {});

}  // namespace ornivel
