#include "toolkit/image/ImageBatchLoad.h"

#include <FreeImage.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <new>

#include "platform/text/DebugLog.h"
#include "toolkit/image/BitmapEdit.h"
#include "toolkit/image/ImageDecode.h"
#include "toolkit/image/ImageFileBytes.h"
#include "toolkit/parallel/SharedBudget.h"

namespace ornivel {
namespace {

// What a worker made of one file.
struct DecodedSlot {
  // False when the file gave no image (as Load would fail on it).
  bool gaveImage = false;
  // The 32-bit image kept (the whole image, or its trimmed cut); none when
  // it was let go.
  DecodedImageFile image;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::optional<TrimProps> trim;
  std::vector<std::string> log;
};

// The pixels the decode of these bytes makes room for: the size the header
// states. A size the decode refuses from its header gets no pixel buffer.
std::int64_t StatedPixels(std::string_view bytes) {
  const std::optional<ImageExtent> stated = StatedImageExtent(bytes);
  if (!stated || !IsDecodableSize(stated->width, stated->height)) return 0;
  return stated->width * stated->height;
}

// Reads and decodes one file into its slot, keeping what the rule asks.
void DecodeInto(DecodedSlot& slot, const std::string& path, const QuorImageKeepRule& rule,
                SharedBudget& budget) {
  const std::optional<std::string> bytes = ReadImageFileBytes(path);
  if (!bytes) return;
  const BudgetShare share(budget, StatedPixels(*bytes));
  FIBITMAP* decoded = DecodeImage(*bytes, 0, path);
  if (!decoded) return;
  slot.width = static_cast<std::int32_t>(FreeImage_GetWidth(decoded));
  slot.height = static_cast<std::int32_t>(FreeImage_GetHeight(decoded));
  const auto ofUse = [&](std::int64_t width, std::int64_t height) {
    return width <= rule.largestSide && height <= rule.largestSide;
  };
  if (ofUse(slot.width, slot.height)) {
    slot.image = DecodedImageFile(TakeAs32Bits(decoded));
    slot.gaveImage = slot.image.isValid();
    return;
  }
  // An image of no use whose every pixel is opaque has nothing to trim: it
  // is let go without its 32-bit conversion.
  if (!rule.trimEdges || ConvertsOpaque(decoded)) {
    FreeImage_Unload(decoded);
    slot.gaveImage = true;
    return;
  }
  FIBITMAP* whole = TakeAs32Bits(decoded);
  if (!whole) return;
  slot.gaveImage = true;
  const TrimProps trim = BitmapTrimProps(whole, 1, 0, 0, 0, 0, 0, 0, -1, -1);
  slot.trim = trim;
  const std::int64_t left = trim[kTrimLeft];
  const std::int64_t top = trim[kTrimTop];
  const std::int64_t width = slot.width - left - trim[kTrimRight];
  const std::int64_t height = slot.height - top - trim[kTrimBottom];
  if (trim[kTrimHasContent] && ofUse(width, height)) {
    slot.image = DecodedImageFile(CopyRect(whole, left, top, left + width, top + height));
  }
  FreeImage_Unload(whole);
}

// Lowers the recorded first failure to index when index comes earlier.
void RecordFailure(std::atomic<std::size_t>& firstFailure, std::size_t index) {
  std::size_t known = firstFailure.load();
  while (index < known && !firstFailure.compare_exchange_weak(known, index)) {
  }
}

}  // namespace

QuorImageBatch LoadImageToolKits(const std::vector<std::string>& paths, WorkerPool& pool,
                                 const QuorImageKeepRule& rule) {
  // The registries and callback ids of the module are shared state: made
  // here, before any worker runs. FreeImage registers its plugins once, when
  // the library is loaded; decoding distinct files on distinct threads only
  // reads that registry, and each decode works on bitmaps of its own.
  SetupImageToolKitModule();
  std::vector<DecodedSlot> slots(paths.size());
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> firstFailure{paths.size()};
  SharedBudget budget(kDecodingPixelBudget);
  // Each task takes the next file until none is left, so files start in path
  // order and a failure stops the reading of every file after it.
  const std::size_t tasks = std::min(std::max<std::size_t>(pool.ThreadCount(), 1), paths.size());
  std::latch done(static_cast<std::ptrdiff_t>(tasks));
  for (std::size_t task = 0; task < tasks; ++task) {
    pool.Submit([&] {
      for (std::size_t index; (index = next.fetch_add(1)) < paths.size();) {
        if (index > firstFailure.load()) continue;
        DecodedSlot& slot = slots[index];
        platform::DebugLogBuffer log;
        // A worker has no caller to throw to: memory running out fails the
        // file like any other file that gives no image.
        try {
          DecodeInto(slot, paths[index], rule, budget);
          slot.log = log.Take();
        } catch (const std::bad_alloc&) {
          slot = DecodedSlot();
        }
        if (!slot.gaveImage) RecordFailure(firstFailure, index);
      }
      done.count_down();
    });
  }
  done.wait();

  QuorImageBatch batch;
  batch.peakDecodingPixels = budget.Peak();
  for (std::size_t index = 0; index < paths.size(); ++index) {
    DecodedSlot& slot = slots[index];
    platform::DebugLogLines(slot.log);
    if (!slot.gaveImage) {
      batch.firstFailure = index;
      break;
    }
    QuorBatchImage& entry = batch.images.emplace_back();
    entry.width = slot.width;
    entry.height = slot.height;
    entry.trim = slot.trim;
    if (!slot.image.isValid()) continue;
    entry.image = std::make_shared<QuorImageToolKit>();
    // A trimmed cut is a new image of its own, as Cut makes it.
    if (slot.trim) {
      entry.image->InjectFreeImage(slot.image.Release(), "");
    } else {
      entry.image->LoadDecoded(paths[index], 0, std::move(slot.image));
    }
  }
  return batch;
}

}  // namespace ornivel
