#include "toolkit/image/ImageBatchLoad.h"

#include <FreeImage.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <latch>
#include <new>
#include <string_view>
#include <utility>

#include "platform/text/DebugLog.h"
#include "toolkit/imagedecode/BitmapEdit.h"
#include "toolkit/imagedecode/ImageDecode.h"
#include "toolkit/imagegate/ImageInput.h"

namespace ornivel {
namespace {

// Images whose whole decode holds at most this much are decoded at once to
// be trimmed, their cut kept: reading one twice would cost more than
// keeping it. Larger ones are only measured row by row.
constexpr std::int64_t kDecodedOnMeasureBytes = std::int64_t{16} << 20;
// Larger ones keep the rows of their content while they are measured, up to
// this many bytes, so that content of a few rows in a large image is not
// read twice.
constexpr std::int64_t kKeptOnMeasureBytes = std::int64_t{8} << 20;

std::size_t CopyHash(const CheckedImage& image) { return std::hash<std::string_view>{}(image.bytes); }

// What the tasks of one batch left: the lines each logged and the first
// task in order that failed.
struct BatchRun {
  std::vector<std::vector<std::string>> logs;
  std::optional<std::size_t> firstFailure;
};

// Lowers the recorded first failure to index when index comes earlier.
void RecordFailure(std::atomic<std::size_t>& firstFailure, std::size_t index) {
  std::size_t known = firstFailure.load();
  while (index < known && !firstFailure.compare_exchange_weak(known, index)) {
  }
}

// Runs work(index) for indexes 0 to count - 1 on the pool, each task taking
// the next index until none is left, so work starts in index order and a
// failure (work gives false) stops every index after it from starting. A
// worker has no caller to throw to: memory running out fails the index like
// any other failure, and clean() undoes what it left.
BatchRun RunInOrder(std::size_t count, WorkerPool& pool, const std::function<bool(std::size_t)>& work,
                    const std::function<void(std::size_t)>& clean) {
  BatchRun run;
  run.logs.resize(count);
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> firstFailure{count};
  const std::size_t tasks = std::min(std::max<std::size_t>(pool.ThreadCount(), 1), count);
  std::latch done(static_cast<std::ptrdiff_t>(tasks));
  for (std::size_t task = 0; task < tasks; ++task) {
    pool.Submit([&] {
      for (std::size_t index; (index = next.fetch_add(1)) < count;) {
        if (index > firstFailure.load()) continue;
        platform::DebugLogBuffer log;
        bool worked = false;
        try {
          worked = work(index);
          run.logs[index] = log.Take();
        } catch (const std::bad_alloc&) {
          clean(index);
        }
        if (!worked) RecordFailure(firstFailure, index);
      }
      done.count_down();
    });
  }
  done.wait();
  if (firstFailure.load() < count) run.firstFailure = firstFailure.load();
  // The lines of what came after the failure are dropped, as those files
  // would not have been read.
  const std::size_t logged = run.firstFailure ? *run.firstFailure + 1 : count;
  for (std::size_t index = 0; index < logged; ++index) platform::DebugLogLines(run.logs[index]);
  return run;
}

// Reserves bytes of room (used so far in `used`) when they fit in limit.
bool Reserve(std::atomic<std::int64_t>& used, std::int64_t limit, std::int64_t bytes) {
  std::int64_t known = used.load();
  do {
    if (known + bytes > limit) return false;
  } while (!used.compare_exchange_weak(known, known + bytes));
  return true;
}

bool IsWhole(const ContentRect& content, const ImageExtent& extent) {
  return content.x == 0 && content.y == 0 && content.width == extent.width && content.height == extent.height;
}

// The toolkit holding a decoded 32-bit bitmap of the origin's content: the
// whole image as a load of its path gives it, or a cut of its own.
std::shared_ptr<QuorImageToolKit> MakeToolKit(const QuorImageOrigin& origin, platform::BitmapHandle bitmap) {
  auto image = std::make_shared<QuorImageToolKit>();
  if (IsWhole(origin.content, origin.extent)) {
    image->LoadDecoded(origin.path, 0, DecodedImageFile(std::move(bitmap)));
  } else {
    image->InjectFreeImage(bitmap.release(), "");
  }
  return image;
}

// The origin's copy: the kept one, or the file checked again when it still
// gives the copy that was measured; none when it does not.
std::shared_ptr<const CheckedImage> CopyOf(const QuorImageOrigin& origin) {
  if (origin.copy) return origin.copy;
  std::optional<CheckedImage> again = CheckImageFile(origin.path);
  if (!again || again->bytes.size() != origin.copySize || CopyHash(*again) != origin.copyHash) return nullptr;
  return std::make_shared<const CheckedImage>(std::move(*again));
}

// What a worker made of one file.
struct MeasuredSlot {
  QuorBatchImage entry;
  // The 32-bit pixels kept of a small image decoded to be measured.
  platform::BitmapHandle pixels;
};

// Room for the copies and small images a batch keeps, and what is taken.
struct KeptRoom {
  std::int64_t limit = 0;
  std::atomic<std::int64_t> used{0};
};

// Keeps pixels of use to the caller (content that fits its pages) on the
// budget, when the batch has room for them.
bool KeepPixels(MeasuredSlot& slot, platform::BitmapHandle pixels, BudgetShare& share, KeptRoom& kept) {
  const std::int64_t bytes = 4 * static_cast<std::int64_t>(FreeImage_GetWidth(pixels.get())) *
                             static_cast<std::int64_t>(FreeImage_GetHeight(pixels.get()));
  if (!Reserve(kept.used, kept.limit, bytes)) return false;
  slot.pixels = std::move(pixels);
  slot.entry.imageHold = BudgetHold(share, bytes);
  return true;
}

// Checks and measures one file into its slot, keeping what the rule asks;
// false when the file gives no image.
bool MeasureInto(MeasuredSlot& slot, const std::string& path, const QuorImageKeepRule& rule,
                 SharedBudget& budget, KeptRoom& kept) {
  ImageInput input;
  if (!input.Open(path)) return false;
  // The copy the reader builds is at most the file, and a share of the
  // whole budget already runs alone.
  BudgetShare share(budget, static_cast<std::int64_t>(std::min<std::uint64_t>(
                                input.Left(), static_cast<std::uint64_t>(budget.Limit()))));
  std::optional<CheckedImage> checked = CheckImage(input);
  if (!checked || checked->frames() == 0) return false;
  const std::int64_t copyBytes = static_cast<std::int64_t>(checked->bytes.size());
  share.Resize(copyBytes);
  // An image that is trimmed is read whole by the measure, whose decode
  // judges its data on the way; any other is judged now, its pixels unread.
  const bool trims = rule.trimEdges && checked->mayBeTransparent;
  if (!trims && !ImageDataWhole(*checked)) return false;
  QuorBatchImage& entry = slot.entry;
  entry.width = static_cast<std::int32_t>(checked->extent.width);
  entry.height = static_cast<std::int32_t>(checked->extent.height);
  const auto ofUse = [&](std::int64_t width, std::int64_t height) {
    return width <= rule.largestSide && height <= rule.largestSide;
  };
  const bool fits = ofUse(checked->extent.width, checked->extent.height);
  // An image of no use without a pixel that can be transparent has nothing
  // to trim: the reader's measure is all the caller needs.
  if (!fits && !trims) return true;

  auto origin = std::make_shared<QuorImageOrigin>();
  origin->path = path;
  origin->copySize = checked->bytes.size();
  origin->copyHash = CopyHash(*checked);
  origin->extent = checked->extent;
  origin->content = ContentRect{0, 0, checked->extent.width, checked->extent.height};
  if (rule.trimEdges) entry.trim = TrimProps{1, 0, 0, 0, 0};
  if (trims) {
    const std::int64_t decodeBytes = DecodeImageBytes(*checked);
    if (fits && decodeBytes <= kDecodedOnMeasureBytes) {
      // The whole decode, and the cut made of it.
      share.Resize(decodeBytes + 4 * checked->extent.width * checked->extent.height);
      platform::BitmapHandle whole = TakeAs32Bits(DecodeCheckedImage(*checked, 0));
      if (!whole) return false;
      entry.trim = TransparentEdges(whole.get());
      const ContentRect content = ContentRectOf(*entry.trim, entry.width, entry.height);
      if (content.width > 0) {
        platform::BitmapHandle cut = IsWhole(content, checked->extent)
                                         ? std::move(whole)
                                         : CopyRect(whole.get(), content.x, content.y, content.x + content.width,
                                                    content.y + content.height);
        if (!cut) return false;
        KeepPixels(slot, std::move(cut), share, kept);
      }
    } else {
      share.Resize(MeasureContentBytes(*checked, kKeptOnMeasureBytes));
      std::optional<MeasuredContent> measured = MeasureContent(*checked, kKeptOnMeasureBytes);
      if (!measured) return false;
      entry.trim = measured->trim;
      const ContentRect content = ContentRectOf(*entry.trim, entry.width, entry.height);
      if (measured->pixels && ofUse(content.width, content.height)) {
        KeepPixels(slot, std::move(measured->pixels), share, kept);
      }
    }
    origin->decodes = true;
    origin->content = ContentRectOf(*entry.trim, entry.width, entry.height);
    // Trimmed to nothing, or too large even trimmed: its pixels are never
    // needed.
    if (origin->content.width == 0 || !ofUse(origin->content.width, origin->content.height)) return true;
  }
  origin->decodeBytes = DecodeRectBytes(*checked, origin->content.width, origin->content.height);
  origin->checkBytes = MeasureEdgesBytes(*checked);
  if (!slot.pixels && Reserve(kept.used, kept.limit, copyBytes)) {
    origin->copyHold = BudgetHold(share, copyBytes);
    origin->copy = std::make_shared<const CheckedImage>(std::move(*checked));
  }
  entry.origin = std::move(origin);
  return true;
}

}  // namespace

void QuorImageOrigin::LetCopyGo() {
  copy.reset();
  copyHold.Reset();
}

QuorImageBatch MeasureImageFiles(const std::vector<std::string>& paths, WorkerPool& pool,
                                 const QuorImageKeepRule& rule, SharedBudget& budget) {
  // The registries and callback ids of the module are shared state: made
  // here, before any worker runs. FreeImage registers its plugins once, when
  // the library is loaded; decoding distinct files on distinct threads only
  // reads that registry, and each decode works on bitmaps of its own.
  SetupImageToolKitModule();
  std::vector<MeasuredSlot> slots(paths.size());
  KeptRoom kept;
  kept.limit = budget.Limit() / 4;
  const BatchRun run = RunInOrder(
      paths.size(), pool, [&](std::size_t index) { return MeasureInto(slots[index], paths[index], rule, budget, kept); },
      [&](std::size_t index) { slots[index] = MeasuredSlot(); });

  QuorImageBatch batch;
  batch.firstFailure = run.firstFailure;
  const std::size_t count = run.firstFailure ? *run.firstFailure : paths.size();
  for (std::size_t index = 0; index < count; ++index) {
    MeasuredSlot& slot = slots[index];
    QuorBatchImage& entry = batch.images.emplace_back(std::move(slot.entry));
    if (slot.pixels) entry.image = MakeToolKit(*entry.origin, std::move(slot.pixels));
  }
  return batch;
}

QuorDecodeBatch DecodeOrigins(const std::vector<QuorDecodeTask>& tasks, WorkerPool& pool, SharedBudget& budget) {
  SetupImageToolKitModule();
  struct DecodedSlot {
    platform::BitmapHandle pixels;
    BudgetHold hold;
  };
  std::vector<DecodedSlot> slots(tasks.size());
  const auto work = [&](std::size_t index) {
    const QuorDecodeTask& task = tasks[index];
    const QuorImageOrigin& origin = *task.origin;
    if (!task.keep && origin.decodes) return true;
    BudgetShare share(budget, task.keep ? origin.decodeBytes : origin.checkBytes);
    const std::shared_ptr<const CheckedImage> copy = CopyOf(origin);
    if (!copy) return false;
    if (!task.keep) return MeasureTransparentEdges(*copy).has_value();
    slots[index].pixels = DecodeCheckedRect(*copy, origin.content);
    if (!slots[index].pixels) return false;
    slots[index].hold = BudgetHold(share, origin.PixelBytes());
    return true;
  };
  const BatchRun run = RunInOrder(tasks.size(), pool, work, [&](std::size_t index) { slots[index] = DecodedSlot(); });

  QuorDecodeBatch batch;
  batch.firstFailure = run.firstFailure;
  const std::size_t count = run.firstFailure ? *run.firstFailure : tasks.size();
  for (std::size_t index = 0; index < count; ++index) {
    QuorKeptImage& kept = batch.images.emplace_back();
    if (!slots[index].pixels) continue;
    kept.image = MakeToolKit(*tasks[index].origin, std::move(slots[index].pixels));
    kept.hold = std::move(slots[index].hold);
  }
  return batch;
}

std::shared_ptr<QuorImageToolKit> DecodeOriginAgain(const QuorImageOrigin& origin) {
  const std::shared_ptr<const CheckedImage> copy = CopyOf(origin);
  if (!copy) return nullptr;
  platform::BitmapHandle pixels = DecodeCheckedRect(*copy, origin.content);
  if (!pixels) return nullptr;
  return MakeToolKit(origin, std::move(pixels));
}

}  // namespace ornivel
