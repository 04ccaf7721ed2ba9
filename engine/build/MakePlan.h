// The memory plan of one make: how large its budget is, the one layout of
// its images (found from their measured sizes, then handed to the pack),
// and, from that layout, which images keep their pixels until their page,
// which keep their file's checked copy until they are decoded, how many
// pages are composed side by side and what each page takes of the budget.
// Every share a make takes is the plan's; the budget itself is
// toolkit/parallel/SharedBudget.h, the pipeline that follows the plan
// MakePipeline.h and the pages engine/exporters/PageOutput.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/build/Atlas.h"
#include "engine/build/ImportedImage.h"

namespace ornivel {

class QuorPacker;

using TImportedImageList = std::vector<std::shared_ptr<TImportedImage>>;

// The bytes a make holds at one time: every copy, decode, kept image, page
// and page file it holds is counted against it while it is held. A single
// page that needs more goes alone.
inline constexpr std::int64_t kMakeByteBudget = std::int64_t{1} << 30;

// The smallest page side a layout tries.
inline constexpr int kSmallestPageSide = 64;

// The side a record's rectangle has once bled: its side after trimming and
// the bleed on both edges, as Bleed grows its pixels.
std::int64_t BledSide(int side, int bleeding);

// A bled side as the packer takes it: one beyond the int range is given as
// INT_MAX, which no page places either.
int PackerSide(std::int64_t side);

// True when the record's pixels go onto a page: it has content, and pixels
// or an origin to decode them from.
bool TakesPlace(const TImportedImage& record);

// The images by trimmed area, largest first, equal areas in list order.
void SortByArea(TImportedImageList& images);

// The packer of a make of the atlas, with the atlas's size, border, bleed
// and spacing: a format that describes one page only (its exporter cannot
// split) is packed with splitting off.
std::unique_ptr<QuorPacker> PackerForAtlas(const TAtlas& atlas);

class TMakePlan {
 public:
  // The plan of a collected make: records are the collection's, each with
  // its measured size and, where the collection kept them, its pixels or
  // its origin's copy. With forPages unset (the collection fails after its
  // files) nothing is kept and there is no layout. Else the layout of the
  // measured sizes, bled, sorted by area as the pack sorts them; none when
  // a record is too large for any page or they cannot be placed. Pixels are
  // kept in the order of their pages while, bled, they leave room for the
  // pages in work and for the largest decode; without a layout, when only
  // the bleed decides it (bleedDecides), in list order and unbled, so that
  // the bleed is tried; else none. Copies are kept, in list order, for the
  // records decoded next while they leave room beside the kept pixels for
  // the largest decode.
  static TMakePlan ForCollection(const TAtlas& atlas, const TImportedImageList& records, bool forPages,
                                 bool bleedDecides, std::int64_t limit, std::size_t workers);
  // The plan of pages laid out by the packer (pages made without a
  // collection's plan): nothing more is kept, every page's share as below.
  static TMakePlan ForPages(const QuorPacker& packer, const TImportedImageList& records, int bleeding,
                            std::int64_t limit, std::size_t workers);

  TMakePlan(TMakePlan&&) noexcept;
  TMakePlan& operator=(TMakePlan&&) noexcept;
  ~TMakePlan();

  std::int64_t Limit() const { return limit_; }
  // The layout found for the collection, placed (every rectangle's extra
  // the record it stands for); nullptr when there is none or it was taken.
  const QuorPacker* Layout() const { return layout_.get(); }
  // Hands the layout over to the pack, once; nullptr when there is none.
  std::unique_ptr<QuorPacker> TakeLayout();
  // True once TakeLayout was called: a pack after it lays the images out
  // itself, from the sizes they have then.
  bool LayoutTaken() const { return layoutTaken_; }
  // True when the record's pixels are kept for its page.
  bool Keeps(const TImportedImage* record) const;
  // True when the record's checked copy is kept until its decode.
  bool KeepsCopy(const TImportedImage* record) const;
  // The pages composed and encoded side by side: at least 1.
  int PagesInWork() const { return pagesInWork_; }
  // What page `page` takes of the budget from its creation until its file
  // is written: its pixels, the decode and bleed of the largest image it
  // decodes again, its encode's work on the workers and its output with the
  // joined file beside it. A page the layout does not have (a pack that laid
  // the images out again) is counted as the largest.
  std::int64_t PageShare(int page) const;
  // The largest of those shares; 0 without pages.
  std::int64_t LargestPageShare() const;

 private:
  TMakePlan() = default;
  // Sets the share of every page of the layout, the records for which
  // decodedAgain is true counted as decoded again by their page.
  void PlanPageShares(const QuorPacker& packer, const TImportedImageList& records, int bleeding,
                      std::size_t workers, const std::function<bool(const TImportedImage&)>& decodedAgain);
  // Sets the pages in work for the page shares set.
  void PlanPagesInWork(const QuorPacker& packer, std::size_t workers);

  std::int64_t limit_ = 0;
  std::unique_ptr<QuorPacker> layout_;
  bool layoutTaken_ = false;
  std::map<const TImportedImage*, bool> keeps_;
  std::map<const TImportedImage*, bool> keepsCopy_;
  std::vector<std::int64_t> pageShares_;
  int pagesInWork_ = 1;
};

}  // namespace ornivel
