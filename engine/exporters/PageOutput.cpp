#include "engine/exporters/PageOutput.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>

#include "engine/build/MakePipeline.h"
#include "engine/build/MakePlan.h"
#include "engine/build/MakeState.h"
#include "engine/packer/QuorPacker.h"
#include "platform/state/ModuleState.h"
#include "toolkit/image/ImageBatchLoad.h"
#include "toolkit/image/ImagePngEncode.h"
#include "toolkit/image/ImageToolKit.h"
#include "toolkit/parallel/WorkerPool.h"

namespace ornivel {
namespace {

class TPendingPng : public TPendingPage {
 public:
  explicit TPendingPng(PngEncoding encoding) : encoding_(std::move(encoding)) {}
  std::optional<std::string> Finish() override { return encoding_.Finish(); }

 private:
  PngEncoding encoding_;
};

class TBandedPngPages : public TPageEncoder {
 public:
  std::unique_ptr<TPendingPage> Start(const QuorImageToolKit& page, WorkerPool& pool) override {
    return std::make_unique<TPendingPng>(StartPngEncoding(page, pool));
  }
};

// A page composed ahead of its save: its share of the make's budget, its
// image (nullptr when it could not be created or one of its images could
// not be had, failure then says why when it is not the page's own) and its
// encode. The encode is declared after the image it reads, so it goes
// first; the share goes last.
struct TComposedPage {
  BudgetShare share;
  std::shared_ptr<QuorImageToolKit> image;
  std::unique_ptr<TPendingPage> encoding;
  std::string failure;
};

// True when the item is pasted onto page `page`.
bool IsPastedOn(const TImportedImage* item, int page) { return item && item->rect && IsPageItem(*item, page); }

// Creates page `page`, pastes its items at their rectangles (decoding and
// bleeding the images the make did not keep) and starts its encode. An
// image that has an origin is let go once pasted: it can be had again.
TComposedPage ComposePage(int page, const QuorPacker& packer, int bleeding, TPageEncoder& encoder,
                          WorkerPool& pool, BudgetShare share) {
  TComposedPage composed;
  composed.share = std::move(share);
  auto image = std::make_shared<QuorImageToolKit>();
  if (!image->Create(packer.Width, packer.Height, 255, 0, 255, 0)) return composed;
  for (const auto& item : importedImages()) {
    if (!IsPastedOn(item.get(), page)) continue;
    std::shared_ptr<QuorImageToolKit> pixels = item->image;
    if (!pixels && item->origin) {
      pixels = DecodeOriginAgain(*item->origin);
      if (!pixels) {
        composed.failure = CouldNotOpenSourcePath(item->origin->path);
        return composed;
      }
      if (bleeding > 0 && !pixels->Bleed(bleeding, 0, 0, 0, 0)) {
        composed.failure = "Unable to create image '" + item->name + "'";
        return composed;
      }
    }
    if (!pixels) continue;
    image->paste(pixels, item->rect->X, item->rect->Y, 255, 0, 0, 0, -1, -1);
    if (item->origin) {
      item->image.reset();
      item->imageHold.Reset();
    }
  }
  composed.encoding = encoder.Start(*image, pool);
  composed.image = std::move(image);
  return composed;
}

}  // namespace

TItemGeometry ItemGeometry(const TImportedImage& item, int bleeding) {
  TItemGeometry geometry;
  if (!item.rect) return geometry;
  const int margin = std::max(bleeding, 0);
  geometry.x = item.rect->X + margin;
  geometry.y = item.rect->Y + margin;
  geometry.width = item.rect->width - 2 * margin;
  geometry.height = item.rect->Height - 2 * margin;
  geometry.trimmed = item.Area != item.sourceArea;
  if (geometry.trimmed) {
    geometry.frameX = -item.X;
    geometry.frameY = -item.Y;
    geometry.frameWidth = item.sourceWidth;
    geometry.frameHeight = item.sourceHeight;
  }
  return geometry;
}

int IsPageItem(const TImportedImage& item, int page) {
  if (item.rect) return item.rect->sheet == page ? 1 : 0;
  return page == 0 ? 1 : 0;
}

namespace {

struct PageOutputModule {
  TBandedPngPages encoder;
};

}  // namespace

TPageEncoder& BandedPngPages() { return platform::ModuleState<PageOutputModule>().encoder; }

int WritePages(TAtlasOutput& output, const QuorPacker& packer, int pageCount, int bleeding,
               TPageWriter& writer, std::string& message) {
  return WritePages(output, packer, pageCount, bleeding, writer, BandedPngPages(), message);
}

int WritePages(TAtlasOutput& output, const QuorPacker& packer, int pageCount, int bleeding,
               TPageWriter& writer, TPageEncoder& encoder, std::string& message) {
  // The make's budget and plan, or ones of its size for pages made outside
  // a make.
  std::shared_ptr<SharedBudget> budget = makeBudget();
  if (!budget) budget = std::make_shared<SharedBudget>(makeByteLimit());
  // Declared before the pages, so it outlives every encode they start.
  WorkerPool pool(HardwareWorkerCount());
  std::shared_ptr<TMakePlan> plan = makePlan();
  if (!plan) {
    plan = std::make_shared<TMakePlan>(
        TMakePlan::ForPages(packer, importedImages(), bleeding, budget->Limit(), pool.ThreadCount()));
  }
  const auto pagesInWork = static_cast<std::size_t>(plan->PagesInWork());
  std::deque<TComposedPage> ahead;
  int composed = 0;
  for (int page = 0; page < pageCount; ++page) {
    // No page after one that cannot be created is ever needed. The plan
    // leaves room for its pages in work beside what the make keeps. The
    // next page waits for its share when it is the only one in work (alone,
    // it may pass the budget rather than never go); a page ahead is begun
    // only when its share fits now, as this thread gives back the shares of
    // those before it.
    while (composed < pageCount && ahead.size() < pagesInWork && (ahead.empty() || ahead.back().image)) {
      const std::int64_t bytes = plan->PageShare(composed);
      BudgetShare share = ahead.empty() ? BudgetShare(*budget, bytes) : BudgetShare::TryTake(*budget, bytes);
      if (share.empty()) break;
      ahead.push_back(ComposePage(composed++, packer, bleeding, encoder, pool, std::move(share)));
    }
    TComposedPage current = std::move(ahead.front());
    ahead.pop_front();
    const std::string pageFileName = output.names().PageFileName(page);
    writer.BeginPage(page, pageFileName);
    if (!current.image) {
      message = current.failure.empty() ? "Unable to create image '" + pageFileName + "'" : current.failure;
      return 0;
    }
    for (const auto& item : importedImages()) {
      if (item && IsPageItem(*item, page)) writer.WriteItem(*item, ItemGeometry(*item, bleeding));
    }
    const std::optional<std::string> bytes = current.encoding->Finish();
    const int saved = bytes && output.WriteNextPage(*bytes);
    current.encoding.reset();
    current.image->Free(0);
    if (!saved) {
      message = "Unable to save image '" + pageFileName + "'";
      return 0;
    }
  }
  return 1;
}

}  // namespace ornivel
