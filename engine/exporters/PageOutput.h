// The steps every exporter shares around its own format: composing each page
// image from the placed images and writing it into the make's output, and
// the geometry each description gives for one item. How the output files are
// named and put in place is AtlasOutput.h; the formats themselves are the
// TExporter subclasses beside this file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/build/ImportedImage.h"
#include "engine/exporters/AtlasOutput.h"

namespace ornivel {

class QuorImageToolKit;
class QuorPacker;
class WorkerPool;

// What a description gives for one item. x, y, width and height are the
// trimmed pixels on the page inside the bleed margin (-1, -1, 0, 0 for an
// item without a rectangle); the frame values, set only for a trimmed item,
// place them in the image as loaded (frameX and frameY are 0 or below).
struct TItemGeometry {
  int x = -1;
  int y = -1;
  int width = 0;
  int height = 0;
  bool trimmed = false;
  int frameX = 0;
  int frameY = 0;
  int frameWidth = 0;
  int frameHeight = 0;
};

// The geometry of an item whose image was bled by `bleeding` pixels (a
// negative value counts as none, as the make bleeds nothing then).
TItemGeometry ItemGeometry(const TImportedImage& item, int bleeding);

// 1 when the item belongs on page `page`: it was placed there, or it has no
// rectangle and the page is 0.
int IsPageItem(const TImportedImage& item, int page);

// What an exporter writes while the pages are made, in this order per page:
// BeginPage, then for every page item (importedImages order) WriteItem
// before its image is pasted.
class TPageWriter {
 public:
  virtual ~TPageWriter() = default;
  virtual void BeginPage(int page, const std::string& pageFileName) = 0;
  virtual void WriteItem(const TImportedImage& item, const TItemGeometry& geometry) = 0;
};

// A page's PNG file being made on the workers of a pool; destroying it
// waits for them.
class TPendingPage {
 public:
  virtual ~TPendingPage() = default;
  // Waits for the workers: the bytes of the page's file, or nullopt when
  // they could not be made.
  virtual std::optional<std::string> Finish() = 0;
};

// Turns composed page images into the bytes of their PNG files.
class TPageEncoder {
 public:
  virtual ~TPageEncoder() = default;
  // Starts encoding the page image on the pool. The image stays alive and
  // unchanged until the pending page is finished or destroyed.
  virtual std::unique_ptr<TPendingPage> Start(const QuorImageToolKit& page, WorkerPool& pool) = 0;
};

// The encoder of every make: the banded PNG encoder (toolkit/png) on all
// the workers.
TPageEncoder& BandedPngPages();

// Makes pages 0 to pageCount - 1: each one a new transparent-magenta image of
// the packer's size with its items pasted at their rectangles (bleed margin
// included), encoded as PNG by the banded encoder and written into the
// output (TAtlasOutput::WriteNextPage: under a temporary name; nothing is
// put in place before the output's Commit). An item whose image the make
// did not keep is decoded again from its origin and bled by `bleeding`
// first; every pasted image that has an origin is let go once its page is
// composed. Pages are composed on the calling thread as many ahead of the
// one being written as the make's plan (makePlan, MakePlan.h; without one, a
// plan of the packer's pages) has in work, and encoded side by side on
// every core, each holding the plan's share of the make's budget (makeBudget:
// its pixels, the decode of the largest image it lacks, its encode's work,
// its output and the file joined from it) until it is written: the make
// holds at most its budget, and a single page larger than the budget goes
// alone.
// The writer calls and the writes still come strictly in page order, each
// page's BeginPage and items before its write, and nothing of a page after
// the first failing one. 1 when every page was written. 0 at the first page
// that cannot be created ("Unable to create image '<page file name>'"),
// whose image cannot be decoded again (the file cannot be read, changed or
// gives none: "Couldn't open source path '<path>'") or bled ("Unable to
// create image '<item name>'"), or that cannot be written ("Unable to save
// image '<page file name>'"); the pages written before it stay in the output
// until it goes.
int WritePages(TAtlasOutput& output, const QuorPacker& packer, int pageCount, int bleeding,
               TPageWriter& writer, std::string& message);
// The same with the given page encoder; a page whose encode gives nothing
// fails as a page that cannot be saved.
int WritePages(TAtlasOutput& output, const QuorPacker& packer, int pageCount, int bleeding,
               TPageWriter& writer, TPageEncoder& encoder, std::string& message);

}  // namespace ornivel
