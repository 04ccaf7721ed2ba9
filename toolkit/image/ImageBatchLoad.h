// Loading a list of image files for a make, in two steps on the workers of
// a pool. MeasureImageFiles reads and checks every file and measures what
// the caller needs to lay the images out (their size, and their content
// without transparent edges when trimming), keeping pixels only of small
// images it had to decode to measure them; DecodeOrigins then decodes the
// images the caller keeps (or only checks that they decode), and
// DecodeOriginAgain gives the pixels of one image later, from the same bytes.
// Every byte these steps hold, the checked copies included, is counted on
// the caller's SharedBudget from the moment a file is read; how large that
// budget is and what is kept for later is the caller's plan. The images come
// back in the order of their paths, up to the first file that gives none,
// as loading them one by one would give them. Toolkits are made, the module
// set up and the debug log written on the calling thread only. Loading one
// file is ImageToolKit.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/image/ImageToolKit.h"
#include "toolkit/imagegate/CheckedImage.h"
#include "toolkit/parallel/SharedBudget.h"
#include "toolkit/parallel/WorkerPool.h"

namespace ornivel {

// Which images a batch keeps. An image wider or higher than largestSide is of
// no use to the caller: it is measured by its reader (a file that its
// reader refuses still fails as it would) and let go without being decoded.
// With trimEdges set the size that counts is that of the image without its
// fully transparent edges (GetTrimProps(1, 0, 0, 0, 0, 0, 0, -1, -1)), and
// every image is trimmed while it is measured: one that may hold
// transparent pixels is read row by row for its edges.
struct QuorImageKeepRule {
  std::int64_t largestSide = std::numeric_limits<std::int64_t>::max();
  bool trimEdges = false;
};

// Where the pixels of one measured image come from until they are needed:
// the file's checked copy while it is kept, else the file read again, which
// must give the same copy (its size and hash).
struct QuorImageOrigin {
  std::string path;
  std::size_t copySize = 0;
  std::size_t copyHash = 0;
  // The size of the image as decoded, and the rectangle of it that the
  // caller needs: the whole image, or its content once trimmed.
  ImageExtent extent;
  ContentRect content;
  // What a decode of content holds at its peak (DecodeRectBytes), and what a
  // check that frame 0 decodes holds (MeasureEdgesBytes); both with the copy.
  std::int64_t decodeBytes = 0;
  std::int64_t checkBytes = 0;
  // True once a decode of frame 0 is known to give a bitmap.
  bool decodes = false;
  // The checked copy while it is kept, its bytes held on the budget by
  // copyHold; none once let go.
  std::shared_ptr<const CheckedImage> copy;
  BudgetHold copyHold;

  // The bytes of the 32-bit pixels of content.
  std::int64_t PixelBytes() const { return 4 * content.width * content.height; }
  // Lets the kept copy go and gives its bytes back.
  void LetCopyGo();
};

// What MeasureImageFiles made of one file that gave an image.
struct QuorBatchImage {
  // The pixels of origin->content, kept when the image was decoded to be
  // measured (a small one, trimmed), with their bytes held on the budget by
  // imageHold: the whole image as LoadImageToolKit(path, 0, 0) gives it, or
  // its trimmed cut (as Cut gives it: path ""). nullptr otherwise.
  std::shared_ptr<QuorImageToolKit> image;
  BudgetHold imageHold;
  // The image's size as decoded.
  std::int32_t width = 0;
  std::int32_t height = 0;
  // With trimEdges: what GetTrimProps(1, 0, 0, 0, 0, 0, 0, -1, -1) finds on
  // the decoded image (no edges for one that cannot be transparent); unset
  // without trimEdges, and for an image measured too large untrimmed that
  // cannot be transparent.
  std::optional<TrimProps> trim;
  // Where its pixels come from; none for an image of no use (too large, or
  // trimmed to nothing), whose pixels are never needed.
  std::shared_ptr<QuorImageOrigin> origin;
};

struct QuorImageBatch {
  // images[i] is what paths[i] gave, for every path before the first that
  // gave no image.
  std::vector<QuorBatchImage> images;
  // The index of the first path that gave no image; none when all did.
  std::optional<std::size_t> firstFailure;
};

// Reads, checks and measures each path as LoadImageToolKit(path, 0, 0)
// would load it (unshared, frame 0), keeping what the rule asks. Each file
// takes its share of the budget before it is read (its size, at most the
// whole budget) and holds its copy's bytes until it is done; the copy of an
// image of use, or the pixels of a small one decoded to be measured, stay
// held on the budget for DecodeOrigins. While the files are measured the
// budget may take them back (SharedBudget::SetReclaimer): a share that
// finds no room beside them lets the latest kept go, and its image is read
// or decoded again later. The budget has no other reclaimer meanwhile. The lines the steps log reach DebugLog here, in
// path order, for the paths up to the first failure. Files after a failure
// that a worker has not started are not read at all.
QuorImageBatch MeasureImageFiles(const std::vector<std::string>& paths, WorkerPool& pool,
                                 const QuorImageKeepRule& rule, SharedBudget& budget);

// One image that DecodeOrigins decodes: kept (its pixels held on the budget
// for the caller), or only checked to decode when that is not known yet.
struct QuorDecodeTask {
  std::shared_ptr<QuorImageOrigin> origin;
  bool keep = false;
};

struct QuorKeptImage {
  // The pixels of the origin's content (as in QuorBatchImage::image), with
  // their bytes held; nullptr when only checked.
  std::shared_ptr<QuorImageToolKit> image;
  BudgetHold hold;
};

struct QuorDecodeBatch {
  // images[i] is what tasks[i] gave, for every task before the first that
  // failed.
  std::vector<QuorKeptImage> images;
  // The index of the first task whose image gave no bitmap, or whose file
  // could not be read again or changed since it was measured.
  std::optional<std::size_t> firstFailure;
};

// Decodes the tasks side by side, each within its share of the budget
// (decodeBytes, or checkBytes for a check, less the bytes of its copy held
// already), from the kept copy or the file read again; each task lets its
// origin's copy go once it is done. The caller leaves room beside what it
// holds for the largest of those shares. Logs and failures as
// MeasureImageFiles.
QuorDecodeBatch DecodeOrigins(const std::vector<QuorDecodeTask>& tasks, WorkerPool& pool, SharedBudget& budget);

// The pixels of the origin's content decoded again on the calling thread,
// as DecodeOrigins keeps them; the caller has counted origin.decodeBytes.
// nullptr when the file cannot be read, has changed since it was measured or
// gives no bitmap.
std::shared_ptr<QuorImageToolKit> DecodeOriginAgain(const QuorImageOrigin& origin);

}  // namespace ornivel
