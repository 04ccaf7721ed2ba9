#include "engine/build/MakePlan.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <utility>

#include "engine/build/MakePipeline.h"
#include "engine/build/MakeState.h"
#include "engine/packer/CreatePacker.h"
#include "engine/packer/QuorPacker.h"
#include "toolkit/image/ImageBatchLoad.h"
#include "toolkit/image/ImageToolKit.h"
#include "toolkit/png/PngEncoder.h"

namespace ornivel {
namespace {

// The bytes of 32-bit pixels of width x height; sides beyond any image
// count as more than any budget.
std::int64_t PixelBytes(std::int64_t width, std::int64_t height) {
  if (width > INT_MAX || height > INT_MAX) return INT64_MAX;
  return 4 * width * height;
}

// What decoding the record's pixels for a page holds, with its bleed (the
// grown canvas beside them).
std::int64_t DecodeForPageBytes(const TImportedImage& record, int bleeding) {
  const std::int64_t bled =
      bleeding > 0 ? PixelBytes(BledSide(record.Width, bleeding), BledSide(record.Height, bleeding)) : 0;
  return record.origin->decodeBytes + bled;
}

// The share of the budget a decode before the pages takes for the record:
// its decode when its pixels are kept, a check that it decodes when that is
// not known yet, else none.
std::int64_t TaskShare(const TImportedImage& record, bool kept) {
  if (!record.origin || record.image || record.Area <= 0) return 0;
  if (kept) return record.origin->decodeBytes;
  return record.origin->decodes ? 0 : record.origin->checkBytes;
}

}  // namespace

std::int64_t BledSide(int side, int bleeding) { return side + 2 * std::int64_t{std::max(bleeding, 0)}; }

int PackerSide(std::int64_t side) { return static_cast<int>(std::min<std::int64_t>(side, INT_MAX)); }

bool TakesPlace(const TImportedImage& record) { return record.Area > 0 && (record.image || record.origin); }

void SortByArea(TImportedImageList& images) {
  std::stable_sort(images.begin(), images.end(), [](const auto& a, const auto& b) {
    return CompareImagesByArea(*a, *b) > 0;
  });
}

std::unique_ptr<QuorPacker> PackerForAtlas(const TAtlas& atlas) {
  const std::shared_ptr<TExporter> exporter = FindExporter(atlas.exporterName);
  const int canSplit = atlas.multiplePages && (!exporter || exporter->CanSplit()) ? 1 : 0;
  return CreatePacker("maxrects", atlas.size, atlas.size, atlas.border, atlas.bleeding, atlas.spacing, canSplit, 0);
}

TMakePlan::TMakePlan(TMakePlan&&) noexcept = default;
TMakePlan& TMakePlan::operator=(TMakePlan&&) noexcept = default;
TMakePlan::~TMakePlan() = default;

std::unique_ptr<QuorPacker> TMakePlan::TakeLayout() {
  layoutTaken_ = true;
  return std::move(layout_);
}

bool TMakePlan::Keeps(const TImportedImage* record) const {
  const auto found = keeps_.find(record);
  return found != keeps_.end() && found->second;
}

bool TMakePlan::KeepsCopy(const TImportedImage* record) const {
  const auto found = keepsCopy_.find(record);
  return found != keepsCopy_.end() && found->second;
}

std::int64_t TMakePlan::PageShare(int page) const {
  if (page >= 0 && static_cast<std::size_t>(page) < pageShares_.size()) return pageShares_[page];
  return LargestPageShare();
}

void TMakePlan::PlanPageShares(const QuorPacker& packer, const TImportedImageList& records, int bleeding,
                               std::size_t workers, const std::function<bool(const TImportedImage&)>& decodedAgain) {
  const int pages = std::max(packer.sheetTotal, 1);
  std::vector<std::int64_t> largestDecode(static_cast<std::size_t>(pages), 0);
  std::map<const TImportedImage*, int> sheets;
  for (const auto& rect : packer.rects) sheets[static_cast<const TImportedImage*>(rect->extra)] = rect->sheet;
  for (const auto& record : records) {
    const auto sheet = sheets.find(record.get());
    if (sheet == sheets.end() || sheet->second < 0 || sheet->second >= pages) continue;
    if (!record->origin || !decodedAgain(*record)) continue;
    std::int64_t& largest = largestDecode[static_cast<std::size_t>(sheet->second)];
    largest = std::max(largest, DecodeForPageBytes(*record, bleeding));
  }
  // Its pixels, its encode's work on the workers, and its output with the
  // file joined from it beside.
  const std::int64_t fixed = PixelBytes(packer.Width, packer.Height) +
                             PngEncodeWorkBytes(packer.Width, packer.Height, workers) +
                             2 * PngFileBound(packer.Width, packer.Height);
  pageShares_.assign(static_cast<std::size_t>(pages), 0);
  for (int page = 0; page < pages; ++page) {
    pageShares_[static_cast<std::size_t>(page)] = fixed + largestDecode[static_cast<std::size_t>(page)];
  }
}

void TMakePlan::PlanPagesInWork(const QuorPacker& packer, std::size_t workers) {
  // Two pages, so one is encoded while the next is composed or written; of
  // small pages as many as give every worker about two bands of pixels;
  // fewer when the budget cannot hold them side by side.
  const std::int64_t pageBytes = PixelBytes(packer.Width, packer.Height);
  const std::int64_t bandsOfPixels = 2 * static_cast<std::int64_t>(std::max<std::size_t>(workers, 1)) *
                                     static_cast<std::int64_t>(kPngBandBytes) / std::max<std::int64_t>(pageBytes, 1);
  std::int64_t inWork =
      std::min<std::int64_t>(std::max<std::int64_t>(2, bandsOfPixels), static_cast<std::int64_t>(pageShares_.size()));
  while (inWork > 1 && inWork * LargestPageShare() > limit_) --inWork;
  pagesInWork_ = static_cast<int>(std::max<std::int64_t>(inWork, 1));
}

std::int64_t TMakePlan::LargestPageShare() const {
  return pageShares_.empty() ? 0 : *std::max_element(pageShares_.begin(), pageShares_.end());
}

TMakePlan TMakePlan::ForPages(const QuorPacker& packer, const TImportedImageList& records, int bleeding,
                              std::int64_t limit, std::size_t workers) {
  TMakePlan plan;
  plan.limit_ = limit;
  plan.PlanPageShares(packer, records, bleeding, workers, [](const TImportedImage& record) { return !record.image; });
  plan.PlanPagesInWork(packer, workers);
  return plan;
}

TMakePlan TMakePlan::ForCollection(const TAtlas& atlas, const TImportedImageList& records, bool forPages,
                                   bool bleedDecides, std::int64_t limit, std::size_t workers) {
  TMakePlan plan;
  plan.limit_ = limit;
  if (!forPages) return plan;
  const bool tooLarge =
      std::any_of(records.begin(), records.end(), [](const auto& record) { return record->tooLarge != 0; });
  TImportedImageList sorted = records;
  SortByArea(sorted);
  if (!tooLarge) {
    // The pack sorts the records the same way and gives every kept image
    // its bled size: the rectangles are those it would add.
    std::unique_ptr<QuorPacker> packer = PackerForAtlas(atlas);
    for (const auto& record : sorted) {
      if (!TakesPlace(*record)) continue;
      packer->AddRect(PackerSide(BledSide(record->Width, atlas.bleeding)),
                      PackerSide(BledSide(record->Height, atlas.bleeding)), record.get(), 0);
    }
    if (packer->BestFit(kSmallestPageSide, atlas.size)) plan.layout_ = std::move(packer);
  }
  if (!plan.layout_ && !bleedDecides) return plan;

  // The records in the order their pixels are needed: page by page, each in
  // the pack's order; without a layout, in list order.
  std::vector<TImportedImage*> order;
  if (plan.layout_) {
    std::map<const TImportedImage*, int> sheets;
    for (const auto& rect : plan.layout_->rects) sheets[static_cast<const TImportedImage*>(rect->extra)] = rect->sheet;
    for (const auto& record : sorted) {
      if (TakesPlace(*record)) order.push_back(record.get());
    }
    std::stable_sort(order.begin(), order.end(), [&](const TImportedImage* a, const TImportedImage* b) {
      return sheets[a] < sheets[b];
    });
    // The pages in work, planned as if nothing were kept: keeping only
    // makes their shares smaller.
    plan.PlanPageShares(*plan.layout_, records, atlas.bleeding, workers, [](const TImportedImage&) { return true; });
    plan.PlanPagesInWork(*plan.layout_, workers);
  } else {
    for (const auto& record : records) {
      if (TakesPlace(*record)) order.push_back(record.get());
    }
  }
  const std::int64_t pagesReserve = plan.layout_ ? plan.pagesInWork_ * plan.LargestPageShare() : 0;
  std::int64_t largestCheck = 0;
  for (const TImportedImage* record : order) largestCheck = std::max(largestCheck, TaskShare(*record, false));
  // Kept pixels are bled before the pack: counted as bled when the layout
  // is known; when only the bleed decides, as they are.
  const int bleeding = plan.layout_ ? atlas.bleeding : 0;
  std::int64_t kept = 0;
  std::int64_t largestDecode = 0;
  for (TImportedImage* record : order) {
    const std::int64_t bytes = PixelBytes(BledSide(record->Width, bleeding), BledSide(record->Height, bleeding));
    const std::int64_t decode = std::max(largestDecode, TaskShare(*record, true));
    const std::int64_t reserve = std::max({pagesReserve, largestCheck, decode});
    const bool keeps = bytes <= limit - reserve - kept;
    plan.keeps_[record] = keeps;
    if (!keeps) continue;
    kept += bytes;
    largestDecode = decode;
  }
  if (plan.layout_) {
    plan.PlanPageShares(*plan.layout_, records, atlas.bleeding, workers,
                        [&](const TImportedImage& record) { return !plan.Keeps(&record); });
  }

  // Copies, for the decodes that come first, while the largest decode still
  // fits beside them and the kept pixels.
  std::int64_t largestTask = 0;
  for (const auto& record : records) largestTask = std::max(largestTask, TaskShare(*record, plan.Keeps(record.get())));
  std::int64_t copies = 0;
  for (const auto& record : records) {
    if (!record->origin || !record->origin->copy || TaskShare(*record, plan.Keeps(record.get())) == 0) continue;
    const std::int64_t bytes = record->origin->copyHold.count();
    const bool keeps = kept + copies + bytes + largestTask <= limit;
    plan.keepsCopy_[record.get()] = keeps;
    if (keeps) copies += bytes;
  }
  return plan;
}

}  // namespace ornivel
