#include "toolkit/image/ImageBatchLoad.h"

#include <FreeImage.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <latch>
#include <mutex>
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

// The bytes a checked image holds: its copy as allocated and the walk's
// table of GIF frames.
std::int64_t HeldBytes(const CheckedImage& image) {
  return static_cast<std::int64_t>(image.bytes.capacity() + image.gif.frames.capacity() * sizeof(GifFrameLayout));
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

// What the slots of a batch keep on the budget while it is measured, in the
// order they were kept, so that a share that finds no room can take the
// latest back. A slot is listed once its worker is done with it.
class KeptOnMeasure {
 public:
  explicit KeptOnMeasure(std::size_t slots) { kept_.reserve(slots); }

  // Holds the slot's pixels, or else the copy for its origin, on the budget
  // out of its share, and lists the slot.
  void Keep(MeasuredSlot& slot, std::optional<CheckedImage>& copy, BudgetShare& share) {
    const std::lock_guard lock(mutex_);
    if (slot.pixels) {
      const std::int64_t bytes = 4 * static_cast<std::int64_t>(FreeImage_GetWidth(slot.pixels.get())) *
                                 static_cast<std::int64_t>(FreeImage_GetHeight(slot.pixels.get()));
      slot.entry.imageHold = BudgetHold(share, bytes);
    } else if (copy && slot.entry.origin) {
      QuorImageOrigin& origin = *slot.entry.origin;
      origin.copyHold = BudgetHold(share, HeldBytes(*copy));
      origin.copy = std::make_shared<const CheckedImage>(std::move(*copy));
    } else {
      return;
    }
    kept_.push_back(&slot);
  }

  // Lets the latest kept go, its bytes back on the budget; false when
  // nothing is kept any more.
  bool LetLatestGo() {
    const std::lock_guard lock(mutex_);
    if (kept_.empty()) return false;
    MeasuredSlot& slot = *kept_.back();
    kept_.pop_back();
    slot.pixels.reset();
    slot.entry.imageHold.Reset();
    if (slot.entry.origin) slot.entry.origin->LetCopyGo();
    return true;
  }

 private:
  std::mutex mutex_;
  std::vector<MeasuredSlot*> kept_;
};

// Checks and measures one file into its slot, keeping what the rule asks;
// false when the file gives no image.
bool MeasureInto(MeasuredSlot& slot, const std::string& path, const QuorImageKeepRule& rule,
                 SharedBudget& budget, KeptOnMeasure& kept) {
  ImageInput input;
  if (!input.Open(path)) return false;
  // The copy the reader builds is at most the file, and a share of the
  // whole budget already runs alone.
  BudgetShare share(budget, static_cast<std::int64_t>(std::min<std::uint64_t>(
                                input.Left(), static_cast<std::uint64_t>(budget.Limit()))));
  std::optional<CheckedImage> checked = CheckImage(input, &share);
  if (!checked || checked->frames() == 0) return false;
  share.Resize(HeldBytes(*checked));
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
        slot.pixels = std::move(cut);
      }
    } else {
      share.Resize(MeasureContentBytes(*checked, kKeptOnMeasureBytes));
      std::optional<MeasuredContent> measured = MeasureContent(*checked, kKeptOnMeasureBytes);
      if (!measured) return false;
      entry.trim = measured->trim;
      const ContentRect content = ContentRectOf(*entry.trim, entry.width, entry.height);
      if (measured->pixels && ofUse(content.width, content.height)) slot.pixels = std::move(measured->pixels);
    }
    origin->decodes = true;
    origin->content = ContentRectOf(*entry.trim, entry.width, entry.height);
    // Trimmed to nothing, or too large even trimmed: its pixels are never
    // needed.
    if (origin->content.width == 0 || !ofUse(origin->content.width, origin->content.height)) return true;
  }
  origin->decodeBytes = DecodeRectBytes(*checked, origin->content.width, origin->content.height);
  origin->checkBytes = MeasureEdgesBytes(*checked);
  entry.origin = std::move(origin);
  kept.Keep(slot, checked, share);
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
  KeptOnMeasure kept(paths.size());
  budget.SetReclaimer([&] { return kept.LetLatestGo(); });
  const BatchRun run = RunInOrder(
      paths.size(), pool, [&](std::size_t index) { return MeasureInto(slots[index], paths[index], rule, budget, kept); },
      [&](std::size_t index) { slots[index] = MeasuredSlot(); });
  budget.SetReclaimer({});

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
    // The copy kept is counted already, by its hold.
    BudgetShare share(budget, (task.keep ? origin.decodeBytes : origin.checkBytes) - origin.copyHold.count());
    std::shared_ptr<const CheckedImage> copy = CopyOf(origin);
    bool worked = false;
    if (copy && !task.keep) {
      worked = MeasureTransparentEdges(*copy).has_value();
    } else if (copy) {
      slots[index].pixels = DecodeCheckedRect(*copy, origin.content);
      worked = slots[index].pixels != nullptr;
      if (worked) slots[index].hold = BudgetHold(share, origin.PixelBytes());
    }
    // No later step needs the copy.
    copy.reset();
    task.origin->LetCopyGo();
    return worked;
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
