#include "toolkit/image/ImageBatchLoad.h"

#include <FreeImage.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <new>

#include "platform/text/DebugLog.h"
#include "toolkit/image/BitmapEdit.h"
#include "toolkit/image/CheckedImage.h"
#include "toolkit/image/ImageDecode.h"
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

// Checks and decodes one file into its slot, keeping what the rule asks.
void DecodeInto(DecodedSlot& slot, const std::string& path, const QuorImageKeepRule& rule,
                SharedBudget& budget) {
  const std::optional<CheckedImage> checked = CheckImageFile(path);
  if (!checked || checked->frames() == 0) return;
  const auto ofUse = [&](std::int64_t width, std::int64_t height) {
    return width <= rule.largestSide && height <= rule.largestSide;
  };
  // An image of no use without a pixel that can be transparent has nothing
  // to trim: the reader's measure is all the caller needs, and it is let go
  // without being decoded.
  if (!ofUse(checked->extent.width, checked->extent.height) &&
      (!rule.trimEdges || !checked->mayBeTransparent)) {
    slot.width = static_cast<std::int32_t>(checked->extent.width);
    slot.height = static_cast<std::int32_t>(checked->extent.height);
    slot.gaveImage = true;
    return;
  }
  const BudgetShare share(budget, checked->decodeBytes);
  platform::BitmapHandle whole = TakeAs32Bits(DecodeCheckedImage(*checked, 0));
  if (!whole) return;
  slot.gaveImage = true;
  slot.width = static_cast<std::int32_t>(FreeImage_GetWidth(whole.get()));
  slot.height = static_cast<std::int32_t>(FreeImage_GetHeight(whole.get()));
  if (ofUse(slot.width, slot.height)) {
    slot.image = DecodedImageFile(std::move(whole));
    return;
  }
  slot.trim = TransparentEdges(whole.get());
  const ContentRect content = ContentRectOf(*slot.trim, slot.width, slot.height);
  if (content.width > 0 && ofUse(content.width, content.height)) {
    slot.image = DecodedImageFile(
        CopyRect(whole.get(), content.x, content.y, content.x + content.width, content.y + content.height));
  }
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
  SharedBudget budget(kDecodingByteBudget);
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
  batch.peakDecodingBytes = budget.Peak();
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
      entry.image->InjectFreeImage(slot.image.Release().release(), "");
    } else {
      entry.image->LoadDecoded(paths[index], 0, std::move(slot.image));
    }
  }
  return batch;
}

}  // namespace ornivel
