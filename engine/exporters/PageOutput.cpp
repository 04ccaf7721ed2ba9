#include "engine/exporters/PageOutput.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>

#include "engine/build/MakeState.h"
#include "engine/packer/QuorPacker.h"
#include "platform/state/ModuleState.h"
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

// A page composed ahead of its save: its image (nullptr when it could not be
// created) and its encode. The encode is declared after the image it reads,
// so it goes first.
struct TComposedPage {
  std::shared_ptr<QuorImageToolKit> image;
  std::unique_ptr<TPendingPage> encoding;
};

// How many pages are composed ahead of the one being saved: two, so one is
// encoded while the other is composed or saved; of small pages as many as
// give every worker about two bands of pixels.
std::size_t PagesAhead(const QuorPacker& packer, const WorkerPool& pool) {
  const std::size_t workers = std::max<std::size_t>(pool.ThreadCount(), 1);
  const std::size_t pageBytes =
      std::max<std::size_t>(4 * static_cast<std::size_t>(std::max(packer.Width, 1)) * std::max(packer.Height, 1), 1);
  return std::max<std::size_t>(2, 2 * workers * kPngBandBytes / pageBytes);
}

// Creates page `page`, pastes its items at their rectangles and starts its
// encode.
TComposedPage ComposePage(int page, const QuorPacker& packer, TPageEncoder& encoder, WorkerPool& pool) {
  TComposedPage composed;
  auto image = std::make_shared<QuorImageToolKit>();
  if (!image->Create(packer.Width, packer.Height, 255, 0, 255, 0)) return composed;
  for (const auto& item : importedImages()) {
    if (item && item->rect && item->image && IsPageItem(*item, page)) {
      image->paste(item->image, item->rect->X, item->rect->Y, 255, 0, 0, 0, -1, -1);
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
  // Declared before the pages, so it outlives every encode they start.
  WorkerPool pool(HardwareWorkerCount());
  const std::size_t pagesAhead = PagesAhead(packer, pool);
  std::deque<TComposedPage> ahead;
  int composed = 0;
  for (int page = 0; page < pageCount; ++page) {
    // No page after one that cannot be created is ever needed.
    while (composed < pageCount && ahead.size() < pagesAhead && (ahead.empty() || ahead.back().image)) {
      ahead.push_back(ComposePage(composed++, packer, encoder, pool));
    }
    TComposedPage current = std::move(ahead.front());
    ahead.pop_front();
    const std::string pageFileName = output.names().PageFileName(page);
    writer.BeginPage(page, pageFileName);
    if (!current.image) {
      message = "Unable to create image '" + pageFileName + "'";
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
